// Worlds that cannot be played, given to the game's own executable on SDL's
// offscreen driver: a Room.txt that is empty, garbage, without a count, of count 0
// or below, a folder, a FIFO, 10 GB of sparse zeros, or naming only room files
// that are missing or lie outside the world folder. Each ends at start-up with
// status 1 and one box saying why (boxes go to stderr here); a world with one
// readable room plays on to the end of its recorded walk with status 0. A FIFO is
// never opened, so nothing can wait on it.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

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

struct Unplayable {
    const char* name;
    void (*make)(const std::string& world);  // writes the world's Room.txt and what it names
    const char* reason;                      // a part of the box's text; nullptr: plays
};

void writeList(const std::string& world, const char* text) { writeTextFile((world + "/Room.txt").c_str(), text); }

const Unplayable kWorlds[] = {
    {"Empty", [](const std::string& w) { writeList(w, ""); }, "Room.txt names no room"},
    {"Blank", [](const std::string& w) { writeList(w, "  \n\n "); }, "Room.txt names no room"},
    {"Garbage", [](const std::string& w) { writeList(w, "hello, world\n"); }, "Room.txt names no room"},
    {"NoCount", [](const std::string& w) {
         writeList(w, "hall.txt\n");
         writeTextFile((w + "/hall.txt").c_str(), "0 0 0\n");
     }, "Room.txt names no room"},
    {"CountZero", [](const std::string& w) { writeList(w, "0 hall.txt\n"); }, "Room.txt names no room"},
    {"CountNegative", [](const std::string& w) { writeList(w, "-3 hall.txt\n"); }, "Room.txt names no room"},
    {"CountWithoutNames", [](const std::string& w) { writeList(w, "2\n"); }, "Room.txt ends before the name"},
    {"AllMissing", [](const std::string& w) { writeList(w, "2 gone.txt lost.txt\n"); },
     "None of the 2 room files Room.txt names can be read (the first is gone.txt)"},
    {"OnlyOutside", [](const std::string& w) {
         writeList(w, "2 ../outside.txt /etc/hostname\n");
         writeTextFile((w + "/../outside.txt").c_str(), "0 0 0\n");
     }, "None of the 2 room files Room.txt names can be read (the first is ../outside.txt)"},
    {"RoomFileIsAFolder", [](const std::string& w) {
         writeList(w, "1 hall.txt\n");
         mkdir((w + "/hall.txt").c_str(), 0777);
     }, "None of the 1 room files"},
    {"Folder", [](const std::string& w) { mkdir((w + "/Room.txt").c_str(), 0777); }, "Room.txt is not a file"},
    {"Fifo", [](const std::string& w) { mkfifo((w + "/Room.txt").c_str(), 0666); }, "Room.txt is not a file"},
    {"TenGigabytes", [](const std::string& w) {
         writeList(w, "1 hall.txt ");
         truncate((w + "/Room.txt").c_str(), off_t(10) << 30);
     }, "Room.txt is larger than 1048576 bytes"},
    {"OneReadableRoom", [](const std::string& w) {
         writeList(w, "2 gone.txt hall.txt\n");
         writeTextFile((w + "/hall.txt").c_str(), "0 0 0\n");
     }, nullptr},
};

TEST(UnplayableWorld, EachEndsAtStartUpWithOneBoxSayingWhyAndStatusOne) {
    writeTextFile("short.replay", "wait 3\n");
    for (const Unplayable& c : kWorlds) {
        SCOPED_TRACE(c.name);
        const std::string root = std::string("unplayable-") + c.name;
        ASSERT_EQ(mkdir(root.c_str(), 0777), 0);
        const std::string world = root + "/world";
        ASSERT_EQ(mkdir(world.c_str(), 0777), 0);
        c.make(world);
        const BoundedRun run = runBounded(GAME_EXECUTABLE_PATH, {world},
                                          {"SDL_VIDEODRIVER=offscreen", "GAME_MESSAGE_BOXES=stderr",
                                           "GAME_UNCAPPED=1", "GAME_MUTE=1", leakCheckOff(), "GAME_REPLAY=short.replay"});
        if (!c.reason) {
            EXPECT_EQ(run.status, 0) << run.output;
            EXPECT_EQ(run.output.find("there is no room to play"), std::string::npos) << run.output;
            continue;
        }
        EXPECT_EQ(run.status, 1) << "signal " << run.signal << ": " << run.output;
        EXPECT_NE(run.output.find(c.reason), std::string::npos) << run.output;
        // One box: the reason once.
        size_t boxes = 0;
        for (size_t at = run.output.find("there is no room to play"); at != std::string::npos;
             at = run.output.find("there is no room to play", at + 1))
            ++boxes;
        EXPECT_EQ(boxes, 1u) << run.output;
    }
}

}  // namespace
