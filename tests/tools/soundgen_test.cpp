// soundgen, the real executable: every sound it writes is read by the game's own
// WAV reader, stays below full scale and is heard; the footsteps start at once and
// die away, as the footstep timing needs; the looped sounds (the fire, the room
// tone) meet their own start with no jump larger than any inside them and no change
// of loudness, so they loop without a click; and two runs write the same bytes.
#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "run_tool.h"
#include "sound/wave_file.h"
#include "support/gl_context.h"

namespace {

// The left channel of a sound as the game reads it.
std::vector<int> heard(const std::string& name) {
    SoundClip clip = {};
    char reason[200];
    std::vector<int> left;
    if (!readWaveFile(name.c_str(), clip, reason, sizeof reason)) {
        ADD_FAILURE() << name << ": " << reason;
        return left;
    }
    for (int i = 0; i < clip.frameCount; ++i) left.push_back(clip.samples[2 * i]);
    releaseSoundClip(clip);
    return left;
}

double rms(const std::vector<int>& s, size_t from, size_t count) {
    double sum = 0;
    for (size_t i = from; i < from + count; ++i) sum += (double)s[i] * s[i];
    return sqrt(sum / (double)count);
}

const char* const kSounds[] = {"step-wood.wav", "step-stone.wav", "step-cloth.wav", "chime.wav", "pick-up.wav",
                               "door.wav",      "locked.wav",     "fire.wav",       "room-tone.wav"};

TEST(Soundgen, WritesSoundsTheGameReadsAndHears) {
    ASSERT_EQ(runTool(std::string(GAME_SOUNDGEN_PATH) + " -q gen").status, 0);
    for (const char* name : kSounds) {
        SCOPED_TRACE(name);
        const std::vector<int> s = heard(std::string("gen/") + name);
        ASSERT_GT(s.size(), 4410u) << "at least 0.1 s";
        int peak = 0;
        for (int v : s) peak = std::max(peak, abs(v));
        EXPECT_LT(peak, 32767) << "never clipped";
        EXPECT_GT(peak, 3000) << "heard";
    }
}

TEST(Soundgen, FootstepsStartAtOnceAndDieAway) {
    ASSERT_EQ(runTool(std::string(GAME_SOUNDGEN_PATH) + " -q gen").status, 0);
    for (const char* name : {"step-wood.wav", "step-stone.wav", "step-cloth.wav"}) {
        SCOPED_TRACE(name);
        const std::vector<int> s = heard(std::string("gen/") + name);
        int peak = 0;
        size_t peakAt = 0;
        for (size_t i = 0; i < s.size(); ++i)
            if (abs(s[i]) > peak) peak = abs(s[i]), peakAt = i;
        size_t first = 0;
        while (first < s.size() && abs(s[first]) < peak / 4) ++first;
        EXPECT_LT(first, 44100u * 5 / 1000) << "a quarter of the peak within 5 ms";
        EXPECT_LT(peakAt, 44100u * 25 / 1000) << "the peak within 25 ms";
        EXPECT_LT(rms(s, s.size() - 882, 882), peak / 100.0) << "the last 20 ms nearly silent";
    }
}

TEST(Soundgen, LoopedSoundsMeetTheirStartWithoutAClick) {
    ASSERT_EQ(runTool(std::string(GAME_SOUNDGEN_PATH) + " -q gen").status, 0);
    for (const char* name : {"fire.wav", "room-tone.wav"}) {
        SCOPED_TRACE(name);
        const std::vector<int> s = heard(std::string("gen/") + name);
        ASSERT_GT(s.size(), 44100u);
        int largestInside = 0;
        for (size_t i = 1; i < s.size(); ++i) largestInside = std::max(largestInside, abs(s[i] - s[i - 1]));
        const int seam = abs(s.front() - s.back());
        // The seam is an ordinary step of the sound: no larger than a tenth of the
        // largest anywhere inside it, which for noise is its usual size.
        EXPECT_LE(seam, largestInside / 10 + 64) << "seam " << seam << ", largest inside " << largestInside;
        const size_t tenth = 4410;
        const double end = rms(s, s.size() - tenth, tenth), start = rms(s, 0, tenth);
        EXPECT_LT(fabs(end - start), 0.5 * std::max(end, start)) << "as loud at the end as at the start";
    }
}

TEST(Soundgen, TwoRunsWriteTheSameBytes) {
    ASSERT_EQ(runTool(std::string(GAME_SOUNDGEN_PATH) + " -q one").status, 0);
    ASSERT_EQ(runTool(std::string(GAME_SOUNDGEN_PATH) + " -q two").status, 0);
    for (const char* name : kSounds)
        EXPECT_EQ(readWholeFile(std::string("one/") + name), readWholeFile(std::string("two/") + name)) << name;
}

TEST(Soundgen, AnswersHelpAndRefusesBadCommandLines) {
    const ToolRun help = runTool(std::string(GAME_SOUNDGEN_PATH) + " --help");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("usage: soundgen", 0), 0u) << help.out;
    EXPECT_EQ(runTool(std::string(GAME_SOUNDGEN_PATH)).status, 2);
    EXPECT_EQ(runTool(std::string(GAME_SOUNDGEN_PATH) + " --loud x").status, 2);
    FILE* f = fopen("a-file", "w");
    if (f) fclose(f);
    EXPECT_EQ(runTool(std::string(GAME_SOUNDGEN_PATH) + " -q a-file/x").status, 1) << "no folder can be made there";
}

}  // namespace
