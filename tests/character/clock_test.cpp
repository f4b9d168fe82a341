// The keyframe clock: one table of frame sequences with the keyframe and the
// accumulated time expected after each frame.
#include <gtest/gtest.h>

#include <vector>

#include "character/skinned_model.h"

namespace {

struct ClockCase {
    const char* name;
    int keyframeCount;
    bool moving;
    int startKeyframe;
    float startElapsed;
    std::vector<float> frames;
    std::vector<int> keyframes;
    std::vector<float> elapsed;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const ClockCase& c, std::ostream* os) { *os << c.name; }

class ClockTable : public ::testing::TestWithParam<ClockCase> {};

TEST_P(ClockTable, StepsAsExpected) {
    const ClockCase& c = GetParam();
    // The clock looks only at the count, so no keyframe arrays are needed.
    SkinnedModel model;
    model.keyframeCount = c.keyframeCount;
    model.setKeyframe(c.startKeyframe, 22);
    model.elapsedMs = c.startElapsed;
    model.moving = c.moving;
    for (size_t f = 0; f < c.frames.size(); ++f) {
        model.stepClock(c.frames[f]);
        EXPECT_EQ(model.currentKeyframe, c.keyframes[f]) << "frame " << f;
        EXPECT_FLOAT_EQ(model.elapsedMs, c.elapsed[f]) << "frame " << f;
    }
    model.keyframeCount = 0;
}

INSTANTIATE_TEST_SUITE_P(
    Character, ClockTable,
    ::testing::Values(
        ClockCase{"SixteenMsAdvancesEverySecondFrame", 4, true, 0, 0,
                  {16, 16, 16, 16, 16}, {0, 1, 1, 2, 2}, {16, 0, 16, 0, 16}},
        ClockCase{"FiftyMsAdvancesEveryFrameAndWraps", 3, true, 0, 0,
                  {50, 50, 50, 50}, {1, 2, 0, 1}, {0, 0, 0, 0}},
        ClockCase{"LongFrameAdvancesOneKeyframeOnly", 5, true, 0, 0, {1000}, {1}, {0}},
        ClockCase{"ElapsedEqualToHoldDoesNotAdvance", 4, true, 0, 0,
                  {22, 0.5f}, {0, 1}, {22, 0}},
        ClockCase{"OneKeyframeStaysAtZero", 1, true, 0, 0, {50, 50}, {0, 0}, {0, 0}},
        ClockCase{"NoKeyframesStaysAtZero", 0, true, 0, 0, {50, 50}, {0, 0}, {0, 0}},
        ClockCase{"StandingStillAddsNoTime", 4, false, 2, 10, {50, 50}, {2, 2}, {10, 10}},
        ClockCase{"TimeLeftOverAdvancesOnceWhileStill", 4, false, 0, 30, {16, 16}, {1, 1}, {0, 0}},
        ClockCase{"KeyframeSetOutOfRangeRestartsAtZero", 4, true, 9, 0, {50}, {0}, {0}},
        ClockCase{"NegativeKeyframeRestartsAtZero", 4, true, -3, 0, {50}, {0}, {0}}),
    [](const ::testing::TestParamInfo<ClockCase>& info) { return std::string(info.param.name); });

}  // namespace
