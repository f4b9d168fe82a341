// The sound side files as the game reads them: a room's .sound file and the walk's
// .steps file, each from a table of texts, good ones with what they must give and
// bad ones that must leave the room silent (or the walk without footsteps); the
// footstep under the player (later floor areas win, the room's own elsewhere); an
// ambience's volume with distance; and the side file's name beside its file.
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "sound/room_sounds.h"
#include "sound/side_file.h"
#include "sound/steps_file.h"
#include "support/gl_context.h"
#include "wave_write.h"

namespace {

// ASSERT_TRUE in a helper leaves only the helper, so when the write fails the failure is recorded
// but the calling test still goes on.
void writeSound(const char* name) {
    const int16_t s[4] = {100, -100, 200, -200};
    ASSERT_TRUE(writeWave16(name, 44100, 1, s, 4));
}

// One .sound text and what reading it must give. A bad file has 0 for both counts, since nothing
// of it may remain.
struct RoomCase {
    const char* name;
    const char* text;
    bool good;
    int floors, ambiences;
};

TEST(RoomSoundFile, ReadsGoodFilesAndIgnoresBadOnesWhole) {
    writeSound("a.wav");
    writeSound("b.wav");
    // The case below keeps only the c_str() pointer of this string, so it is a local that outlives
    // the table rather than a temporary inside it.
    const std::string longWord = std::string("sound 1\nsteps ") + std::string(300, 'a') + " 1\n";
    const std::vector<RoomCase> cases = {
        {"every kind of line", "sound 1\nsteps a.wav 0.5\nfloor 0 0 1 1 b.wav 1\nambience a.wav 0.2\n"
                               "ambience b.wav 1 0 0 1 5\non message a.wav 1\non take a.wav 1\non door b.wav 0\n"
                               "on locked b.wav 0.3\n", true, 1, 2},
        {"comments, blank lines and CR LF", "# a room\r\nsound 1\r\n\r\n  steps a.wav 1 # soft\r\n", true, 0, 0},
        {"a missing WAV is silent but the file stands", "sound 1\nsteps none.wav 1\nfloor 0 0 1 1 a.wav 1\n", true, 1, 0},
        {"just the header", "sound 1\n", true, 0, 0},
        {"an empty file", "", false, 0, 0},
        {"no header", "steps a.wav 1\n", false, 0, 0},
        {"a later version", "sound 2\nsteps a.wav 1\n", false, 0, 0},
        {"an unknown line kind", "sound 1\nsteps a.wav 1\nmusic a.wav 1\n", false, 0, 0},
        {"a volume above 1", "sound 1\nsteps a.wav 1.5\n", false, 0, 0},
        {"a volume that is no number", "sound 1\nsteps a.wav loud\n", false, 0, 0},
        {"a corner that is no number", "sound 1\nfloor 0 0 x 1 a.wav 1\n", false, 0, 0},
        {"too few words", "sound 1\nfloor 0 0 1 a.wav 1\n", false, 0, 0},
        {"an unknown event", "sound 1\non open a.wav 1\n", false, 0, 0},
        {"far not beyond near", "sound 1\nambience a.wav 1 0 0 5 5\n", false, 0, 0},
        {"a fading ambience short of a distance", "sound 1\nambience a.wav 1 0 0 5\n", false, 0, 0},
        {"five ambiences", "sound 1\nambience a.wav 1\nambience a.wav 1\nambience a.wav 1\nambience a.wav 1\n"
                           "ambience a.wav 1\n", false, 0, 0},
        {"a nan", "sound 1\nsteps a.wav nan\n", false, 0, 0},
        {"a word too long", longWord.c_str(), false, 0, 0},
    };
    for (const RoomCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case overwrites the same file, so the text of one case never reaches the next.
        writeTextFile("room.sound", c.text);
        SoundBank bank = {};
        // Being static, it enters each case with what the last one left. The first case gives 1
        // floor and 2 ambiences and the second expects 0 of both, so read has to start afresh.
        static RoomSounds sounds;
        EXPECT_EQ(sounds.read("room.sound", bank), c.good);
        EXPECT_EQ(sounds.present != 0, c.good);
        EXPECT_EQ(sounds.floorCount, c.floors);
        EXPECT_EQ(sounds.ambienceCount, c.ambiences);
        // Several bad texts have a good line before the bad one: "steps a.wav 1" comes before
        // "music a.wav 1". The step clip must still be -1, which shows that lines already taken
        // are dropped with the rest.
        if (!c.good) {
            EXPECT_EQ(sounds.step.clip, -1);
            for (int e = 0; e < kSoundEventCount; ++e) EXPECT_EQ(sounds.events[e].clip, -1);
        }
        bank.clear();
    }
}

// The message is compared whole, so a second line on stderr, another line number or another quoted
// word fails the case.
TEST(SideFiles, EachRefusalIsOneLineNamingFileLineAndWord) {
    writeSound("a.wav");
    // "steps", "a.wav" and the numbers 1 to 10 make 12 words, the most a line may have, so
    // "eleven" is the 13th.
    const std::string tooMany = "sound 1\nsteps a.wav 1 2 3 4 5 6 7 8 9 10 eleven\n";
    // The length is given because the constructor would otherwise stop at the NUL: 8 bytes of
    // header line, 9 up to "a.w", the NUL itself, then 5 more make 23.
    const std::string nul = std::string("sound 1\nsteps a.w\0av 1\n", 23);
    const struct {
        const char* file;
        // A std::string rather than a char pointer, so that the text with a NUL inside keeps its
        // full length.
        std::string text;
        const char* message;
    } cases[] = {
        {"room.sound", "sound 1\nmusic a.wav 1\n", "adventure: room.sound:2: unknown line kind \"music\" (steps, floor, ambience, on); the file is ignored\n"},
        {"room.sound", "sound 1\n\nsteps a.wav loud\n",
         "adventure: room.sound:3: the volume \"loud\" is not a number from 0 to 1; the file is ignored\n"},
        {"room.sound", "sound 1\nfloor 0 0 x 1 a.wav 1\n", "adventure: room.sound:2: the corner \"x\" is not a number; the file is ignored\n"},
        {"room.sound", "sound 1\nambience a.wav 1 0 far 1 5\n",
         "adventure: room.sound:2: the place or distance \"far\" is not a number; the file is ignored\n"},
        {"room.sound", "sound 1\non open a.wav 1\n",
         "adventure: room.sound:2: the event \"open\" is not message, take, door or locked; the file is ignored\n"},
        {"room.sound", tooMany,
         "adventure: room.sound:2: too many words (\"eleven\" is word 13 of at most 12); the file is ignored\n"},
        {"room.sound", nul, "adventure: room.sound:2: a word is too long or not text (a NUL byte after \"a.w\"); the file is ignored\n"},
        {"walk.steps", "steps 1\nland 3\njump 4\n", "adventure: walk.steps:3: a line must be \"land KEYFRAME\", not \"jump ...\"; the file is ignored\n"},
        {"walk.steps", "steps 1\nland 300\n",
         "adventure: walk.steps:2: the keyframe \"300\" is not a whole number from 0 to 255; the file is ignored\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // Written by size, not with writeTextFile, whose strlen would cut the NUL case off after
        // "a.w".
        writeFile(c.file, c.text.data(), c.text.size());
        // Capturing starts just before the read and ends at GetCapturedStderr, so the text
        // compared is what was printed between the two.
        testing::internal::CaptureStderr();
        SoundBank bank = {};
        static RoomSounds sounds;
        static StepKeyframes steps;
        // The file's ending picks the reader. Both return false on a refusal, so one check serves
        // both kinds.
        const bool read = strstr(c.file, ".steps") ? steps.read(c.file) : sounds.read(c.file, bank);
        EXPECT_FALSE(read);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
        bank.clear();
    }
}

TEST(RoomSoundFile, TheFloorUnderThePlayerAndTheAmbienceByDistance) {
    writeSound("a.wav");
    writeSound("b.wav");
    writeSound("c.wav");
    // The second floor lies inside the first and has its corners the other way round, from 2 down
    // to -2, yet must cover the same square as if they were in rising order.
    writeTextFile("room.sound", "sound 1\nsteps a.wav 0.5\nfloor -4 -4 4 4 b.wav 0.6\nfloor 2 2 -2 -2 c.wav 0.7\n"
                                "ambience a.wav 0.8 10 0 2 6\n");
    SoundBank bank = {};
    static RoomSounds sounds;
    ASSERT_TRUE(sounds.read("room.sound", bank));
    // Cues carry clip numbers, not names, so the numbers are looked up in the same bank that was
    // given to read.
    const int a = bank.find("a.wav"), b = bank.find("b.wav"), c = bank.find("c.wav");
    // (0, 0) lies on both floors and takes the later one. (2, 2) and (-4, -4) are corners, so
    // edges count as inside. (3, 0) is only on the first floor, and (5, 0) is on neither and gets
    // the room's own step.
    struct Place {
        float x, z;
        int clip;
        float volume;
    } places[] = {{0, 0, c, 0.7f}, {2, 2, c, 0.7f}, {3, 0, b, 0.6f}, {-4, -4, b, 0.6f}, {5, 0, a, 0.5f}};
    for (const Place& p : places) {
        const SoundCue cue = sounds.stepAt(p.x, p.z);
        EXPECT_EQ(cue.clip, p.clip) << p.x << " " << p.z;
        EXPECT_FLOAT_EQ(cue.volume, p.volume);
    }
    // Volume 0.8 at (10, 0), NEAR 2, FAR 6. At (14, 0) the distance is 4, so (6 - 4) / (6 - 2) =
    // 0.5 of 0.8 is left, and at (10, -6) the distance is exactly FAR.
    const Ambience& fire = sounds.ambiences[0];
    EXPECT_FLOAT_EQ(fire.volumeAt(10, 0), 0.8f);
    EXPECT_FLOAT_EQ(fire.volumeAt(10, 2), 0.8f) << "full within NEAR";
    EXPECT_FLOAT_EQ(fire.volumeAt(14, 0), 0.4f) << "halfway from NEAR to FAR";
    EXPECT_FLOAT_EQ(fire.volumeAt(10, -6), 0.0f);
    EXPECT_FLOAT_EQ(fire.volumeAt(-50, 0), 0.0f);
    bank.clear();
}

// The fade read where its formula shows: off the midpoint, along a diagonal, at
// NEAR and FAR themselves, from NEAR 0, and an ambience that does not fade.
TEST(RoomSoundFile, TheAmbienceFadesInProportionFromNearToFar) {
    writeSound("a.wav");
    writeTextFile("room.sound", "sound 1\nambience a.wav 0.8 10 0 2 6\nambience a.wav 0.5 -3 4 0 10\n"
                                "ambience a.wav 0.6\nambience a.wav 1 0 0 1 1.5\n");
    SoundBank bank = {};
    static RoomSounds sounds;
    ASSERT_TRUE(sounds.read("room.sound", bank));
    // An ASSERT, since the cases index ambiences 0 to 3. Four are accepted here, while the table
    // of room files has five refused.
    ASSERT_EQ(sounds.ambienceCount, 4);
    // Ambience 0 at (13, 4) is 3 and 4 away, so 5 along the diagonal, and (6 - 5) / 4 * 0.8 = 0.2,
    // the same as straight out at (15, 0). Ambience 1 at (-2, 4) is 1 away with NEAR 0 and FAR 10,
    // giving 0.9 * 0.5 = 0.45. Ambience 2 has no place, so it keeps 0.6 everywhere.
    const struct {
        int ambience;
        float x, z, volume;
    } cases[] = {
        {0, 13, 0, 0.6f},   {0, 15, 0, 0.2f},  {0, 13, 4, 0.2f},   {0, 12, 0, 0.8f},   {0, 16, 0, 0.0f},
        {0, 10, 5.5f, 0.1f}, {1, -3, 4, 0.5f}, {1, -2, 4, 0.45f},  {1, 0, 8, 0.25f},   {1, 3, 12, 0.0f},
        {1, -9, -4, 0.0f},  {2, 1000, -1000, 0.6f}, {2, 0, 0, 0.6f}, {3, 0, 1.25f, 0.5f}, {3, -1.5f, 0, 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(sounds.ambiences[c.ambience].volumeAt(c.x, c.z), c.volume, 1e-6f)
            << c.ambience << " at " << c.x << ", " << c.z;
    bank.clear();
}

// The keyframes in lands are distinct, so their number is also the count expected from the file,
// even where the text names one twice.
struct StepsCase {
    const char* name;
    const char* text;
    bool good;
    std::vector<int> lands;
};

TEST(StepsFile, ReadsTheLandingKeyframes) {
    const std::vector<StepsCase> cases = {
        {"two feet", "steps 1\nland 5\nland 13\n", true, {5, 13}},
        {"in any order, twice counted once", "steps 1\nland 200\nland 0\nland 200\n", true, {0, 200}},
        {"none", "steps 1\n# no foot lands\n", true, {}},
        {"the largest keyframe", "steps 1\nland 255\n", true, {255}},
        {"past the largest", "steps 1\nland 256\n", false, {}},
        {"negative", "steps 1\nland -1\n", false, {}},
        {"not whole", "steps 1\nland 2.5\n", false, {}},
        {"no header", "land 3\n", false, {}},
        {"another kind", "steps 1\nland 3\nstep 4\n", false, {}},
        {"empty", "", false, {}},
    };
    for (const StepsCase& c : cases) {
        SCOPED_TRACE(c.name);
        writeTextFile("run.steps", c.text);
        StepKeyframes steps;
        EXPECT_EQ(steps.read("run.steps"), c.good);
        // Checked after refused files too: "land 3" followed by the unknown "step 4" must leave a
        // count of 0, not 1.
        EXPECT_EQ(steps.count, (int)c.lands.size());
        int marked = 0;
        // Asks past both ends as well, where the answer must be no. The total matching, together
        // with every expected keyframe answering yes below, proves that no other keyframe is
        // marked.
        for (int k = -5; k < kMaxStepKeyframes + 5; ++k) marked += steps.lands(k);
        EXPECT_EQ(marked, (int)c.lands.size());
        for (int k : c.lands) EXPECT_TRUE(steps.lands(k)) << k;
    }
}

// Only an ending in the last part of the path is replaced: the dot in the folder "a.b" stays,
// "hall.old.txt" loses just ".txt", and a name without an ending gets one added.
TEST(SideFileName, EndsBesideItsFile) {
    struct Case {
        const char* file;
        const char* ending;
        const char* expected;
    } cases[] = {
        {"hall.txt", ".sound", "hall.sound"},     {"run.txt", ".steps", "run.steps"},
        {"rooms/hall.txt", ".sound", "rooms/hall.sound"}, {"a.b/hall", ".sound", "a.b/hall.sound"},
        {"hall.old.txt", ".sound", "hall.old.sound"}, {"hall", ".sound", "hall.sound"},
    };
    for (const Case& c : cases) {
        char out[64];
        ASSERT_TRUE(sideFileName(c.file, c.ending, out, sizeof out)) << c.file;
        EXPECT_STREQ(out, c.expected);
    }
    // "hall.sound" needs 11 bytes with its NUL, more than the 8 here. ".sound" alone needs 7 and
    // would fit, so the second refusal can only come from the missing base name.
    char tiny[8];
    EXPECT_FALSE(sideFileName("hall.txt", ".sound", tiny, sizeof tiny)) << "it does not fit";
    EXPECT_FALSE(sideFileName(".txt", ".sound", tiny, sizeof tiny)) << "no base name";
}

TEST(SideFileName, RefusesNamesThatAreNoRegularFile) {
    static SideFile file;
    // This device opens like a file but never ends, so a reader that went on to the end of it
    // would not return.
    EXPECT_FALSE(file.open("/dev/zero"));
    // On Linux fopen can open a directory for reading and only the read fails, so a successful
    // open alone does not prove a regular file.
    EXPECT_FALSE(file.open("."));
    EXPECT_FALSE(file.open("missing.sound"));
}

}  // namespace
