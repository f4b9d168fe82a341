// The sample world's adventure played through real frames of the game on a real GL
// context, on the game's own clock (32 ms a frame), with the keys a player would
// hold: the lantern from the hall's side table opens the dark closet, the small key
// on the closet's shelf opens the chest, the iron key in the chest opens the study,
// and the recipe on the study's desk ends the story. Each step is judged by where
// the player is, which room it is in, what the message line says and what is carried.
#include <gtest/gtest.h>
#include <math.h>
#include <unistd.h>

#include <string>

#include "platform/linux/testing.h"
#include "support/gl_context.h"

namespace {

uint32_t tick = 1000;

// Milliseconds of game time a frame: 3 units of walking a second are 0.096 a frame.
const uint32_t kFrameMs = 32;

// Runs n frames with the keys as they are.
void frames(int n) {
    for (int i = 0; i < n; ++i) {
        tick += kFrameMs;
        game.advanceClock(tick);
        game.frame();
    }
}

// Holds key for n frames, then lets go and runs one frame more.
void hold(int key, int n) {
    game.room().keys[key] = 1;
    frames(n);
    game.room().keys[key] = 0;
    frames(1);
}

// Walks on (Up) until the player is in room `room`, at most n frames; lets go then.
void walkInto(int room, int n) {
    game.room().keys[VK_UP] = 1;
    for (int i = 0; i < n && game.currentRoom != room; ++i) frames(1);
    game.room().keys[VK_UP] = 0;
    frames(1);
}

// Turns a quarter to the right (+1) or left (-1): 5 radians a second, so 9.8 frames;
// the last bit is set exactly, as a player turns until it looks right.
void quarterTurn(int direction) {
    hold(direction > 0 ? VK_RIGHT : VK_LEFT, 10);
    PlayerState& player = game.room().player;
    player.heading = roundf(player.heading / (float)(M_PI / 2)) * (float)(M_PI / 2);
}

// Presses Space for one frame: what the message line then says.
std::string space() {
    hold(VK_SPACE, 1);
    return game.overlay.visible ? game.overlay.text : "";
}

// Takes the message down with Space once it has been up long enough (half a second).
void dismiss() {
    frames(20);
    hold(VK_SPACE, 1);
    frames(2);
}

std::string carried() {
    std::string names;
    for (int i = 0; i < game.story.carriedCount; ++i)
        names += std::string(i ? " " : "") + game.story.things[game.story.carried[i]].name;
    return names;
}

class SampleAdventure : public ::testing::Test {
protected:
    void SetUp() override {
#ifndef GAME_SAMPLE_WORLD_DIR
        GTEST_SKIP() << "built without the tools, so without the sample world";
#else
        ASSERT_NE(getcwd(here, sizeof here), nullptr);
        ASSERT_EQ(chdir(GAME_SAMPLE_WORLD_DIR), 0);
        platformCaptureMessageBoxes(true);
        HWND window = testGameWindow();
        resetGame();
        game.window = window;
        game.frame();
        MSG message = {};
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        }
        game.startClock(tick);
        ASSERT_TRUE(game.story.present);
        ASSERT_EQ(game.roomCount, 3);
#endif
    }
    void TearDown() override {
        platformCaptureMessageBoxes(false);
        if (here[0]) ASSERT_EQ(chdir(here), 0);
    }
    char here[4096] = "";
};

// Whether the player of the current room stands within 0.15 of (x, z).
#define EXPECT_AT(wantX, wantZ)                                         \
    do {                                                                \
        EXPECT_NEAR(game.room().player.position.x, (wantX), 0.15f);    \
        EXPECT_NEAR(game.room().player.position.z, (wantZ), 0.15f);    \
    } while (0)

TEST_F(SampleAdventure, FromTheHallToTheRecipeInFourSteps) {
    // East along the rug to the wall (7.5 units at 3 a second): the notice board.
    hold(VK_UP, 85);
    EXPECT_AT(7.5f, 0.0f);
    EXPECT_EQ(space(), "Notice: dinner is cancelled. Again.");
    dismiss();
    // South to the side table; the lantern is taken and carried.
    quarterTurn(+1);
    hold(VK_UP, 30);
    EXPECT_AT(7.5f, 2.5f);
    EXPECT_EQ(space(), "A brass lantern, still warm.");
    dismiss();
    EXPECT_EQ(carried(), "lantern");
    // West along the south side of the table to the closet door, which the lantern opens.
    quarterTurn(+1);
    walkInto(1, 200);
    ASSERT_EQ(game.currentRoom, 1) << "the closet door did not take the player in";
    EXPECT_AT(2.0f, 0.0f);
    frames(15);
    dismiss();
    // In the closet: two units west, then north to the shelf: the small key.
    hold(VK_UP, 21);
    quarterTurn(+1);
    hold(VK_UP, 20);
    EXPECT_AT(0.0f, -1.0f);
    EXPECT_EQ(space(), "A small brass key, hung on a nail.");
    dismiss();
    EXPECT_EQ(carried(), "lantern small_key");
    // Back a step, east through the door into the hall by the closet door.
    hold(VK_DOWN, 10);
    quarterTurn(+1);
    walkInto(0, 60);
    ASSERT_EQ(game.currentRoom, 0) << "the closet's door did not lead back";
    EXPECT_AT(-6.6f, 2.4f);
    frames(15);
    dismiss();
    // East to the wall, north to the chest: the small key opens it, the iron key is inside.
    hold(VK_UP, 155);
    EXPECT_AT(7.5f, 2.4f);
    quarterTurn(-1);
    hold(VK_UP, 75);
    EXPECT_AT(7.5f, -4.3f);
    EXPECT_EQ(space(), "The key turns. Inside lies a heavy iron key.");
    dismiss();
    EXPECT_EQ(carried(), "lantern iron_key");
    // West to the study door and north to it: Space opens it with the iron key.
    quarterTurn(-1);
    hold(VK_UP, 60);
    quarterTurn(+1);
    hold(VK_UP, 20);
    EXPECT_AT(1.7f, -5.5f);
    space();
    frames(15);
    ASSERT_EQ(game.currentRoom, 2) << "the study door did not open";
    EXPECT_AT(0.0f, 2.8f);
    dismiss();
    // North to the desk: the recipe, and the end.
    hold(VK_UP, 50);
    EXPECT_AT(0.0f, -1.7f);
    EXPECT_EQ(space(), "The lost pie recipe! Dinner is saved. The end.");
    EXPECT_EQ(carried(), "lantern iron_key recipe");
}

}  // namespace
