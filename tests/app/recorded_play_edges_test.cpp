// Recorded play's edges, through the game's own executable on SDL's offscreen
// driver in a world with one plain room: a recording onto a full disk (/dev/full)
// is said in one box and ends the run with status 1 instead of a recording cut
// short in silence; a replay asking more than 16 shots after one frame is refused
// at that line before anything runs, and 16 are all written.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <string>

#include "support/gl_context.h"
#include "tools/bounded_run.h"

namespace {

// The game's executable goes without the leak check under the sanitizer build (its
// fontconfig and Mesa keep what they allocate), as the test command runs the tests
// that start the whole game.
std::string leakCheckOff() {
    const char* asan = getenv("ASAN_OPTIONS");
    return "ASAN_OPTIONS=" + std::string(asan ? asan : "") + ":detect_leaks=0";
}

const std::vector<std::string> kEnvironment = {"SDL_VIDEODRIVER=offscreen", "GAME_MESSAGE_BOXES=stderr",
                                               "GAME_UNCAPPED=1", "GAME_MUTE=1", leakCheckOff()};

std::vector<std::string> with(std::vector<std::string> environment, const std::string& entry) {
    environment.push_back(entry);
    return environment;
}

void writePlainWorld() {
    mkdir("plain", 0777);
    writeTextFile("plain/Room.txt", "1 room.txt\n");
    writeTextFile("plain/room.txt", "0 0 0\n");
}

TEST(RecordedPlayEdges, ARecordingOntoAFullDiskIsSaidAndEndsWithStatusOne) {
    writePlainWorld();
    writeTextFile("walk.replay", "wait 5\nhold Up 20\nwait 5\n");
    std::vector<std::string> environment = with(kEnvironment, "GAME_REPLAY=walk.replay");
    const BoundedRun good = runBounded(GAME_EXECUTABLE_PATH, {"plain"}, with(environment, "GAME_RECORD=walk.record"));
    EXPECT_EQ(good.status, 0) << good.output;
    const BoundedRun full = runBounded(GAME_EXECUTABLE_PATH, {"plain"}, with(environment, "GAME_RECORD=/dev/full"));
    EXPECT_EQ(full.status, 1) << "signal " << full.signal << ": " << full.output;
    EXPECT_NE(full.output.find("GAME_RECORD /dev/full cannot be written on (No space left on device); the recording "
                               "is cut short."),
              std::string::npos)
        << full.output;
    EXPECT_EQ(full.output.find("cannot be written on"), full.output.rfind("cannot be written on")) << "one box";
}

TEST(RecordedPlayEdges, MoreThanSixteenShotsAfterOneFrameAreRefusedAtTheirLine) {
    writePlainWorld();
    std::string sixteen = "wait 2\n", seventeen;
    for (int i = 0; i < 16; ++i) sixteen += "shot shot" + std::to_string(i) + ".ppm\n";
    seventeen = sixteen + "shot shot16.ppm\n";
    writeTextFile("sixteen.replay", sixteen.c_str());
    writeTextFile("seventeen.replay", seventeen.c_str());
    const BoundedRun refused = runBounded(GAME_EXECUTABLE_PATH, {"plain"}, with(kEnvironment, "GAME_REPLAY=seventeen.replay"));
    EXPECT_EQ(refused.status, 1) << refused.output;
    EXPECT_NE(refused.output.find("GAME_REPLAY seventeen.replay line 18: more than 16 shots after one frame."),
              std::string::npos)
        << refused.output;
    struct stat status;
    EXPECT_NE(stat("shot0.ppm", &status), 0) << "nothing ran";
    const BoundedRun run = runBounded(GAME_EXECUTABLE_PATH, {"plain"}, with(kEnvironment, "GAME_REPLAY=sixteen.replay"));
    EXPECT_EQ(run.status, 0) << run.output;
    for (int i = 0; i < 16; ++i) EXPECT_EQ(stat(("shot" + std::to_string(i) + ".ppm").c_str(), &status), 0) << i;
}

}  // namespace
