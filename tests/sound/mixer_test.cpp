// The mixer against samples worked out by hand: one table of cases, each a few
// voices of short clips with their volumes and loop flags, the frames mixed and
// the exact output expected (volume as gain in 1/32768ths, floored; sums clipped
// to 16 bits; a looped clip starting over, a one-shot one ending and freeing its
// voice; eight voices at once); then muting, voices running out, and mixing in
// pieces giving the same samples as at once.
#include <gtest/gtest.h>

#include <vector>

#include "sound/mixer.h"

namespace {

// A stereo clip from left/right pairs.
struct TestClip {
    // Holds the buffer that clip.samples points into, so this vector must not grow or be
    // reassigned once the constructor has run, or the clip would point at freed memory.
    std::vector<int16_t> samples;
    SoundClip clip;
    // Two values make one frame, so {100, -100, 200, -200} gives frameCount 2. An empty list gives
    // a clip of 0 frames, which a later test needs.
    explicit TestClip(std::vector<int16_t> s) : samples(std::move(s)) {
        clip.samples = samples.data();
        clip.frameCount = (int32_t)(samples.size() / 2);
    }
};

struct VoiceSpec {
    // Index into the case's clips, so two voices may name the same clip.
    int clip;
    float volume;
    bool loop;
};

struct MixCase {
    const char* name;
    std::vector<std::vector<int16_t>> clips;
    std::vector<VoiceSpec> voices;
    int frames;
    // Must hold exactly 2 * frames values, since the whole output vector is compared with it,
    // length included.
    std::vector<int16_t> expected;
    // What playing() must give after the mix: one-shot voices that reached their end no longer
    // count, looped ones still do.
    int playingAfter;
};

TEST(Mixer, MixesVoicesToHandWorkedSamples) {
    // Flooring goes towards minus infinity, not towards zero: -1001 at half volume is -500.5 and
    // must give -501, and -3 gives -2. In the loop case, 7 frames of a 3-frame clip are two full
    // passes and the first frame of a third. In the last case the 3-frame one-shot adds 10 to the
    // looped 1 for three frames, then the loop is heard alone.
    const std::vector<MixCase> cases = {
        {"one voice at full volume is copied, then silence", {{100, -100, 200, -200}}, {{0, 1.0f, false}}, 3,
         {100, -100, 200, -200, 0, 0}, 0},
        {"half volume halves, flooring odd values", {{1001, -1001, 3, -3}}, {{0, 0.5f, false}}, 2,
         {500, -501, 1, -2}, 0},
        {"a quarter and zero", {{4000, 4000}, {5000, 5000}}, {{0, 0.25f, false}, {1, 0.0f, false}}, 1,
         {1000, 1000}, 0},
        {"volumes outside 0..1 are clamped", {{1000, 1000}, {1000, 1000}}, {{0, 3.0f, false}, {1, -2.0f, false}}, 1,
         {1000, 1000}, 0},
        {"a looped clip starts over and keeps its voice", {{1, 2, 3, 4, 5, 6}}, {{0, 1.0f, true}}, 7,
         {1, 2, 3, 4, 5, 6, 1, 2, 3, 4, 5, 6, 1, 2}, 1},
        {"sums above full scale clip at 32767", {{30000, 20000}, {10000, 20000}}, {{0, 1, false}, {1, 1, false}}, 1,
         {32767, 32767}, 0},
        {"sums below full scale clip at -32768", {{-30000, -32768}, {-10000, -32768}},
         {{0, 1, false}, {1, 1, false}}, 1, {-32768, -32768}, 0},
        {"eight voices add up, each at its own volume",
         {{1000, -1000}, {2000, -2000}, {3000, -3000}, {4000, -4000}, {-1000, 1000}, {500, 500}, {6, 6}, {8000, 0}},
         {{0, 1, false}, {1, 0.5f, false}, {2, 0.25f, false}, {3, 0.125f, false}, {4, 1, false}, {5, 0.5f, false},
          {6, 0.5f, false}, {7, 0.0625f, false}},
         2,
         // left: 1000 + 1000 + 750 + 500 - 1000 + 250 + 3 + 500 = 3003
         // right: -1000 - 1000 - 750 - 500 + 1000 + 250 + 3 + 0 = -1997
         {3003, -1997, 0, 0}, 0},
        {"clips of different lengths end one by one", {{10, 10, 10, 10, 10, 10}, {1, 1}}, {{0, 1, false}, {1, 1, true}},
         4, {11, 11, 11, 11, 11, 11, 1, 1}, 1},
    };
    for (const MixCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TestClip> clips;
        clips.reserve(c.clips.size());
        // All clips are built before any address is taken below, because a growing vector may move
        // its elements.
        for (const auto& s : c.clips) clips.emplace_back(s);
        SoundMixer mixer = {};
        for (const VoiceSpec& v : c.voices) EXPECT_GE(mixer.play(&clips[v.clip].clip, v.volume, v.loop), 0);
        // The filler 12345 is there to show up in the comparison if the mixer leaves a frame
        // unwritten, such as the silent third frame of the first case.
        std::vector<int16_t> out(c.frames * 2, 12345);
        mixer.mix(out.data(), c.frames);
        EXPECT_EQ(out, c.expected);
        EXPECT_EQ(mixer.playing(), c.playingAfter);
    }
}

// Frame 1 (value 1) passes while muted, so the first frame heard after unmuting must be frame 2,
// with value 2. A mixer that paused its voices when muted would give 1 instead.
TEST(Mixer, MutedGivesSilenceWhileVoicesGoOn) {
    TestClip clip({1, 1, 2, 2, 3, 3});
    SoundMixer mixer = {};
    mixer.play(&clip.clip, 1, false);
    mixer.muted = 1;
    int16_t out[2] = {9, 9};
    mixer.mix(out, 1);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 0);
    mixer.muted = 0;
    mixer.mix(out, 1);
    EXPECT_EQ(out[0], 2) << "the muted frame was still played";
}

TEST(Mixer, MutedMovesEveryVoiceOnAsFarAsHeard) {
    // A clip of 5 frames, looped and not, mixed in runs of several lengths: muted,
    // each voice ends where the same mixing heard would leave it, stopped or wrapped.
    TestClip clip({1, 1, 2, 2, 3, 3, 4, 4, 5, 5});
    for (int frames : {1, 4, 5, 6, 13, 700}) {
        SoundMixer heard = {}, muted = {};
        for (SoundMixer* m : {&heard, &muted}) {
            m->play(&clip.clip, 1, false);
            m->play(&clip.clip, 0.5f, true);
        }
        muted.muted = 1;
        std::vector<int16_t> out((size_t)frames * 2, 7);
        for (int pass = 0; pass < 2; ++pass) {
            heard.mix(out.data(), frames);
            muted.mix(out.data(), frames);
            EXPECT_EQ(out, std::vector<int16_t>((size_t)frames * 2, 0)) << frames;
            for (int v = 0; v < 2; ++v) {
                EXPECT_EQ(muted.voices[v].active, heard.voices[v].active) << frames << " voice " << v;
                EXPECT_EQ(muted.voices[v].position, heard.voices[v].position) << frames << " voice " << v;
            }
        }
    }
}

// Voices are handed out from index 0 upwards, and -1 means that none was given: for a clip without
// frames, for a null clip, or when all kMaxVoices are taken.
TEST(Mixer, RefusesAVoiceWhenAllPlayAndFreesThemAtTheEnd) {
    TestClip clip({7, 7});
    TestClip empty({});
    SoundMixer mixer = {};
    EXPECT_EQ(mixer.play(&empty.clip, 1, false), -1);
    EXPECT_EQ(mixer.play(nullptr, 1, false), -1);
    for (int i = 0; i < kMaxVoices; ++i) EXPECT_EQ(mixer.play(&clip.clip, 1, false), i);
    EXPECT_EQ(mixer.play(&clip.clip, 1, false), -1);
    int16_t out[4];
    mixer.mix(out, 2);
    // Each voice adds 7 at full volume, so the sum is 7 * kMaxVoices. The 16 is written out here
    // and must change together with that constant.
    EXPECT_EQ(out[0], 16 * 7) << "every voice is heard";
    EXPECT_EQ(out[2], 0) << "the one-frame clips have ended";
    EXPECT_EQ(mixer.playing(), 0);
    // A voice freed by its clip's end is given out again, the lowest index first.
    EXPECT_EQ(mixer.play(&clip.clip, 1, false), 0);
    mixer.stop(0);
    // Together with the next call this tries the indices just outside 0..kMaxVoices - 1.
    mixer.stop(-1);
    mixer.stop(kMaxVoices);
    EXPECT_EQ(mixer.playing(), 0);
}

TEST(Mixer, MixingInPiecesGivesTheSameSamples) {
    std::vector<int16_t> a, b;
    // The values stay within -10000..9999 here and -15000..14999 below. At 0.7 and 0.9 the sum
    // stays under about 20500, so clipping cannot hide a difference.
    for (int i = 0; i < 2 * 700; ++i) a.push_back((int16_t)(i * 37 % 20000 - 10000));
    for (int i = 0; i < 2 * 300; ++i) b.push_back((int16_t)(i * 91 % 30000 - 15000));
    TestClip ca(a), cb(b);
    SoundMixer whole = {}, pieces = {};
    for (SoundMixer* m : {&whole, &pieces}) {
        m->play(&ca.clip, 0.7f, true);
        m->play(&cb.clip, 0.9f, true);
    }
    std::vector<int16_t> one(2 * 1500), many(2 * 1500);
    whole.mix(one.data(), 1500);
    int done = 0;
    // The pieces end at frames 1, 256, 512, 769, 1069 and 1500, while the clips start over every
    // 700 and 300 frames. Most restarts therefore fall inside a piece, and each voice's position
    // has to carry over from one call to the next.
    for (int size : {1, 255, 256, 257, 300, 431}) {
        pieces.mix(many.data() + 2 * done, size);
        done += size;
    }
    // If the sizes added up to less, the tail of the second buffer would stay zero and the
    // comparison would fail for the wrong reason.
    ASSERT_EQ(done, 1500);
    EXPECT_EQ(one, many);
}

}  // namespace
