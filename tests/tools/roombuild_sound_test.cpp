// roombuild's sound lines, the real executable on small scenes: each good scene
// gives exactly the room sound file it should (a material's floor boxes in the
// order of the boxes, then the floor areas, the ambiences and the events) and the
// WAV files copied once into the world's sounds folder; each bad one is refused at
// its line, with nothing written; a sound the game's reader refuses is refused
// here too; and a scene without sound lines writes no sound file and no folder.
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "run_tool.h"
#include "support/gl_context.h"
#include "wave_write.h"

namespace {

// One view over a stone floor with a rug on it, and a camera area over the start.
const char* const kRoom =
    "room r.txt\n"
    "material stone plain 0.5 0.5 0.5\n"
    "material cloth plain 0.6 0.1 0.1\n"
    "box stone -3 -1.3 -3 3 -1 3\n"
    "box cloth -1 -1 -1 1 -0.98 1\n"
    "box stone 2 -1 2 2.5 1 2.5\n"  // a pillar: stone, but no floor
    "view v.bmp 0 5 5 0 -1 0\n"
    "camera 0 -3 -3 3 3\n";

bool exists(const std::string& name) {
    struct stat info;
    return stat(name.c_str(), &info) == 0;
}

class RoombuildSound : public ::testing::Test {
protected:
    void SetUp() override {
        mkdir("snd", 0777);
        const int16_t s[4] = {1, 2, 3, 4};
        for (const char* name : {"snd/step.wav", "snd/rug.wav", "snd/air.wav", "snd/bell.wav"})
            ASSERT_TRUE(writeWave16(name, 22050, 1, s, 4));
        writeTextFile("snd/bad.wav", "RIFF....WAVEjunk");
    }

    // Runs roombuild on the scene into a fresh world folder.
    ToolRun build(const std::string& world, const std::string& lines, const char* options = "--sounds snd") {
        mkdir(world.c_str(), 0777);
        writeTextFile((world + ".scene").c_str(), (std::string(kRoom) + lines).c_str());
        return runTool(std::string(GAME_ROOMBUILD_PATH) + " -q " + options + " " + world + " " + world + ".scene");
    }
};

TEST_F(RoombuildSound, WritesTheRoomsSoundFileAndCopiesItsSounds) {
    const ToolRun run = build("good", "sound steps step.wav 0.8\nmaterialsound stone step.wav 0.9\n"
                                      "materialsound cloth rug.wav 0.5\nfloorsound 3 3 -3 2 rug.wav 1\n"
                                      "ambience air.wav 0.4\nambience bell.wav 0.6 1 2 0.5 4\n"
                                      "sound message bell.wav 0.5\nsound door step.wav 1\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readWholeFile("good/r.sound"),
              "sound 1\n# written by roombuild; the sounds live in the world's sounds folder\n"
              "steps sounds/step.wav 0.8\n"
              "floor -3 -3 3 3 sounds/step.wav 0.9\n"
              "floor -1 -1 1 1 sounds/rug.wav 0.5\n"
              "floor -3 2 3 3 sounds/rug.wav 1\n"
              "ambience sounds/air.wav 0.4\n"
              "ambience sounds/bell.wav 0.6 1 2 0.5 4\n"
              "on message sounds/bell.wav 0.5\n"
              "on door sounds/step.wav 1\n");
    for (const char* name : {"step.wav", "rug.wav", "air.wav", "bell.wav"})
        EXPECT_EQ(readWholeFile(std::string("good/sounds/") + name), readWholeFile(std::string("snd/") + name)) << name;
    EXPECT_FALSE(exists("good/sounds/bad.wav"));
}

TEST_F(RoombuildSound, FindsSoundsBesideTheSceneWithoutTheOption) {
    mkdir("beside", 0777);
    const int16_t s[2] = {5, 6};
    ASSERT_TRUE(writeWave16("here.wav", 44100, 1, s, 2));
    const ToolRun run = build("beside", "sound take here.wav 1\n", "");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readWholeFile("beside/sounds/here.wav"), readWholeFile("here.wav"));
    EXPECT_NE(readWholeFile("beside/r.sound").find("on take sounds/here.wav 1\n"), std::string::npos);
}

TEST_F(RoombuildSound, ASceneWithoutSoundLinesWritesNoSoundFile) {
    const ToolRun run = build("silent", "");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(exists("silent/r.txt"));
    EXPECT_FALSE(exists("silent/r.sound"));
    EXPECT_FALSE(exists("silent/sounds"));
}

struct BadCase {
    const char* name;
    const char* lines;
    const char* error;
};

TEST_F(RoombuildSound, RefusesBadSoundLinesAtTheirLine) {
    // The scene's own lines are 1-8; the sound lines start at 9.
    const std::vector<BadCase> cases = {
        {"unknown event", "sound open bell.wav 1\n", "S:9: error: sound: unknown event 'open'; events are steps"},
        {"misspelt event", "sound lockd bell.wav 1\n", "S:9: error: sound: unknown event 'lockd'; did you mean 'locked'?"},
        {"loud", "sound message bell.wav 2\n", "S:9: error: sound VOLUME must be from 0 to 1, not 2"},
        {"unknown material", "materialsound wood step.wav 1\n", "S:9: error: unknown material wood"},
        {"short floor", "floorsound 0 0 1 step.wav 1\n", "S:9: error: floorsound"},
        {"fading ambience short", "ambience air.wav 1 0 0 1\n", "S:9: error: ambience needs FILE VOLUME"},
        {"far before near", "ambience air.wav 1 0 0 4 2\n", "S:9: error: ambience NEAR must be 0 or more and FAR above it"},
        {"two for one event", "sound take bell.wav 1\nsound take air.wav 1\n",
         "S:10: error: a second sound for take (the first is on line 9)"},
        {"five ambiences", "ambience air.wav 1\nambience air.wav 1\nambience air.wav 1\nambience air.wav 1\n"
                           "ambience air.wav 1\n", "S:13: error: more than 4 ambiences in one room"},
        {"a missing sound", "sound take none.wav 1\n",
         "S:9: error: sound 'none.wav' (snd/none.wav): it is missing or not a regular file"},
        {"a sound the game refuses", "sound take bad.wav 1\n", "S:9: error: sound 'bad.wav' (snd/bad.wav): it has no format chunk"},
        {"a folder as a sound", "sound take . 1\n", "S:9: error: sound '.' (snd/.): it is missing or not a regular file"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string world = std::string("bad-") + c.name;
        for (char& ch : world)
            if (ch == ' ') ch = '-';
        const ToolRun run = build(world, c.lines);
        EXPECT_EQ(run.status, 1);
        std::string expected = c.error;
        expected.replace(0, 1, world + ".scene");
        EXPECT_NE(run.err.find(expected), std::string::npos) << run.err;
        EXPECT_FALSE(exists(world + "/r.txt")) << "nothing is written";
        EXPECT_FALSE(exists(world + "/sounds"));
    }
}

}  // namespace
