// Frame timing: frame times come from the exact unsigned difference of two tick
// counts, at any uptime and across the 32-bit wrap.
#include <gtest/gtest.h>

#include "support/gl_context.h"

namespace {

struct ClockCase {
    const char* name;
    uint32_t start;
    // Absolute tick counts, not steps: the first is measured from start, each later one from the
    // count before it.
    uint32_t ticks[3];
    float frameMs[3];
};

TEST(FrameClock, FrameTimesAreExactTickDifferences) {
    // A float cannot hold 16777217, which rounds to 16777216 and would make that case's first step
    // 18 instead of 17. Across the wrap, 5 - 0xFFFFFFFF is 6 in unsigned 32-bit arithmetic.
    const ClockCase cases[] = {
        {"tick not advanced", 1000, {1000, 1000, 1016}, {0, 0, 16}},
        {"ordinary steps", 0, {16, 33, 83}, {16, 17, 50}},
        {"above 2^24 ms", 16777216u + 1, {16777216u + 18, 16777216u + 35, 16777216u + 36}, {17, 17, 1}},
        {"six days of uptime", 518400000u + 3, {518400000u + 19, 518400000u + 35, 518400000u + 52}, {16, 16, 17}},
        {"across the wrap", 0xFFFFFFF0u, {0xFFFFFFFFu, 5u, 21u}, {15, 6, 16}},
    };
    for (const ClockCase& c : cases) {
        resetGame();
        game.startClock(c.start);
        for (int i = 0; i < 3; ++i) {
            game.advanceClock(c.ticks[i]);
            EXPECT_EQ(game.frameMs, c.frameMs[i]) << c.name << ", frame " << i;
            // Equal to the unscaled time because resetGame leaves timeScale at 1.
            EXPECT_EQ(game.scaledFrameMs, c.frameMs[i]) << c.name << ", frame " << i;
            EXPECT_EQ(game.lastMs, (float)c.ticks[i]) << c.name;
        }
    }
}

TEST(FrameClock, TimeScaleOfThePreviousFrameScalesTheFrameTime) {
    resetGame();
    game.startClock(100);
    game.timeScale = 0;
    game.advanceClock(150);
    EXPECT_EQ(game.frameMs, 50);
    EXPECT_EQ(game.scaledFrameMs, 0);
    // The frame at scale 0 still moved the last tick to 150, so the next one gives 170 - 150 = 20,
    // not 70.
    game.timeScale = 1;
    game.advanceClock(170);
    EXPECT_EQ(game.scaledFrameMs, 20);
}

}  // namespace
