// The sample world's adventure played from its start to its closing message through
// real frames of the game, steered only by the arrow keys and Space in the key table,
// with frame times chosen so that each turn or walk ends where it is aimed (at most
// 100 ms, so no frame walks further than the game lets one frame walk), so every run
// walks the same path: the lantern in the hall, the
// closet behind a door that needs it, the small key there, the chest in the hall that
// it opens and that gives the iron key, the study door that needs that, and the
// recipe in the study. Each room, once entered, must show a picture that is not black.
// The route's waypoints are places of the sample world's scenes (sample-world/); the
// steering turns toward each, walks, and stops when it is there or walls stop it.
// Skips when the sample world has no story files. With GAME_ADVENTURE_RECORD=FILE it
// also writes the keys and frame times it played as recorded play (the replay
// format: "down KEY", "up KEY", "tick MS", "shot FILE"), with a shot in each room and
// F5 at the end, for the real executable to play back (tests/e2e/test_adventure.sh).
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "app/recorded_play.h"  // the kept frame of the closing message
#include "app/screenshot.h"
#include "platform/linux/testing.h"
#include "support/gl_context.h"

namespace {

uint32_t tick = 1000;

// Milliseconds of turning per radian and of walking per unit, as steering does them.
const float kMsPerRadian = 1 / 0.005f;
const float kMsPerUnit = 1 / 0.003f;

// The recorded play, and the keys it has down.
std::string record;
bool recordedDown[256];

const char* keyName(int key) {
    switch (key) {
    case VK_UP: return "Up";
    case VK_LEFT: return "Left";
    case VK_RIGHT: return "Right";
    case VK_SPACE: return "Space";
    case VK_F5: return "F5";
    default: return "?";
    }
}

void frameOf(float ms) {
    const uint32_t step = ms < 1 ? 1 : (uint32_t)ms;
    for (int key : {VK_UP, VK_LEFT, VK_RIGHT, VK_SPACE, VK_F5}) {
        const bool down = game.room().keys[key] != 0;
        if (down == recordedDown[key]) continue;
        record += std::string(down ? "down " : "up ") + keyName(key) + "\n";
        recordedDown[key] = down;
    }
    record += "tick " + std::to_string(step) + "\n";
    tick += step;
    game.advanceClock(tick);
    game.frame();
}

void frame16() { frameOf(16); }

void setKey(int key, bool down) { game.room().keys[key] = down ? 1 : 0; }

void releaseAll() {
    for (int key : {VK_UP, VK_LEFT, VK_RIGHT, VK_SPACE}) setKey(key, false);
}

// Takes a message down with Space once it has been up long enough; false when it
// would not go.
bool dismiss() {
    for (int i = 0; i < 20 && game.overlay.visible; ++i) {
        setKey(VK_SPACE, true);
        frameOf(100);
    }
    setKey(VK_SPACE, false);
    frame16();
    return !game.overlay.visible;
}

// Presses Space for one frame; returns the message it put up ("" for none).
std::string pressSpace() {
    setKey(VK_SPACE, true);
    frame16();
    setKey(VK_SPACE, false);
    const std::string text = game.overlay.visible ? game.overlay.text : "";
    frame16();
    return text;
}

// Turns toward (x, z) and walks there; stops when within 0.05, when the player has
// gone through a door, or when something has stopped the walk for 3 frames.
void walkTo(float x, float z) {
    const int room = game.currentRoom;
    int still = 0;
    for (int guard = 0; guard < 300; ++guard) {
        if (game.overlay.visible) {
            releaseAll();
            dismiss();
        }
        const PlayerState& p = game.room().player;
        const float dx = x - p.position.x, dz = z - p.position.z;
        const float distance = sqrtf(dx * dx + dz * dz);
        if (distance < 0.05f) break;
        float turn = atan2f(dz, dx) - p.heading;
        while (turn > (float)M_PI) turn -= 2 * (float)M_PI;
        while (turn < -(float)M_PI) turn += 2 * (float)M_PI;
        const bool turning = fabsf(turn) > 0.02f;
        setKey(VK_RIGHT, turning && turn > 0);
        setKey(VK_LEFT, turning && turn < 0);
        setKey(VK_UP, !turning);
        const float ms = turning ? fabsf(turn) * kMsPerRadian : distance * kMsPerUnit;
        const Vec3 before = p.position;
        frameOf(ms < 100 ? ms : 100);
        if (game.currentRoom != room) break;
        const Vec3 after = game.room().player.position;
        const bool moved = fabsf(after.x - before.x) + fabsf(after.z - before.z) > 0.005f;
        still = !turning && !moved ? still + 1 : 0;
        if (still > 3) break;
    }
    releaseAll();
    frame16();
}

std::string carried() {
    std::string names;
    for (int i = 0; i < game.story.carriedCount; ++i)
        names += std::string(i ? " " : "") + game.story.things[game.story.carried[i]].name;
    return names;
}

// After the fade: how many pixels of the frame are lit. The recording takes a shot.
long litPixels() {
    for (int i = 0; i < 4; ++i) frameOf(100);
    record += "shot room-" + std::to_string(game.currentRoom) + ".ppm\n";
    long lit = 0;
    for (uint8_t v : readFrame()) lit += v > 24;
    return lit;
}

TEST(SampleAdventure, PlaysFromTheStartToTheClosingMessage) {
#ifndef GAME_SAMPLE_WORLD_DIR
    GTEST_SKIP() << "built without the tools, so without the sample world";
#else
    const char* world = getenv("GAME_ADVENTURE_WORLD") ? getenv("GAME_ADVENTURE_WORLD") : GAME_SAMPLE_WORLD_DIR;
    if (access((std::string(world) + "/hall.story").c_str(), F_OK) != 0)
        GTEST_SKIP() << "the sample world has no story files";
    HWND window = testGameWindow();
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    // Saves go to the test's own folder; the game plays in the world's, as the real
    // executable does (depth pictures and sounds are read when first needed).
    setenv("XDG_DATA_HOME", here, 1);
    ASSERT_EQ(chdir(world), 0) << world;
    struct Back {
        const char* folder;
        ~Back() {
            if (chdir(folder) != 0) perror(folder);
            unsetenv("XDG_DATA_HOME");
        }
    } back = {here};
    platformCaptureMessageBoxes(true);
    resetGame();
    game.window = window;
    game.frame();
    game.startClock(tick);
    ASSERT_TRUE(game.story.present);
    const long hallLit = litPixels();
    EXPECT_GT(hallLit, 100000);

    // The hall: the lantern on the east side.
    walkTo(3.0f, 2.4f);
    walkTo(7.0f, 2.4f);
    EXPECT_EQ(pressSpace(), "A brass lantern, still warm.");
    EXPECT_EQ(carried(), "lantern");

    // West along the north side of the table, into the closet door.
    walkTo(-6.6f, 2.6f);
    walkTo(-7.9f, 2.6f);
    ASSERT_EQ(game.currentRoom, 1) << "not in the closet";
    EXPECT_GT(litPixels(), 100000);

    // The closet: the small key on its nail, then back through the door.
    walkTo(0.0f, -0.9f);
    EXPECT_EQ(pressSpace(), "A small brass key, hung on a nail.");
    EXPECT_EQ(carried(), "lantern small_key");
    walkTo(2.9f, 0.0f);
    ASSERT_EQ(game.currentRoom, 0) << "not back in the hall";

    // The chest in the south-east corner, round the table's west end.
    walkTo(-2.0f, 2.6f);
    walkTo(-2.0f, -3.0f);
    walkTo(6.7f, -3.9f);
    walkTo(6.7f, -4.4f);
    EXPECT_EQ(pressSpace(), "The key turns. Inside lies a heavy iron key.");
    EXPECT_EQ(carried(), "lantern iron_key");

    // The study door in the north wall, opened with Space.
    walkTo(1.7f, -4.3f);
    walkTo(1.7f, -5.7f);
    EXPECT_EQ(pressSpace(), "The iron key turns. The door creaks open.");
    ASSERT_EQ(game.currentRoom, 2) << "not in the study";
    EXPECT_GT(litPixels(), 100000);

    // The study: the recipe on the desk ends it.
    walkTo(0.0f, -1.6f);
    EXPECT_EQ(pressSpace(), "The lost pie recipe! Dinner is saved. The end.");
    EXPECT_EQ(carried(), "lantern iron_key recipe");
    platformCaptureMessageBoxes(false);

    if (const char* file = getenv("GAME_ADVENTURE_RECORD")) {
        // One more frame with the closing message up, kept as this process drew it:
        // the picture of the message line the replayed game must end on (FILE.end.ppm).
        recordedPlay.keepNextFrame = true;
        recordedPlay.keptFrame = nullptr;
        frame16();
        recordedPlay.keepNextFrame = false;
        ASSERT_NE(recordedPlay.keptFrame, nullptr);
        EXPECT_EQ(std::string(game.overlay.text), "The lost pie recipe! Dinner is saved. The end.");
        EXPECT_TRUE(writeScreenshot((std::string(file) + ".end.ppm").c_str(), recordedPlay.keptFrame));
        record += "shot end.ppm\n";
        setKey(VK_F5, true);
        frame16();
        setKey(VK_F5, false);
        frame16();
        EXPECT_EQ(std::string(game.overlay.text), "Game saved.");
        FILE* out = fopen(file, "w");
        ASSERT_NE(out, nullptr) << file;
        fputs("# The sample adventure from its start to its closing message, then F5.\nstep 16\n", out);
        fputs(record.c_str(), out);
        fclose(out);
    }

#endif
}

}  // namespace
