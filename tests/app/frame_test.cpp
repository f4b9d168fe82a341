// The frame driver on a real GL context: start-up runs once, sets the projection and
// the played room's player, draws nothing and presents nothing; the Escape test runs
// after every call; within a frame the player is steered before its box is placed
// and the boxes push it; the time scale a frame sets freezes the player from the
// next frame on; and no frame, however slow, walks the player through a wall or
// past a box without touching it.
#include <gtest/gtest.h>
#include <string.h>

#include "platform/linux/testing.h"
#include "support/gl_context.h"

namespace {

// Takes every pending message, returning whether WM_QUIT was among them.
bool drainQuit() {
    MSG message = {};
    bool quit = false;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        if (message.message == WM_QUIT) quit = true;
    return quit;
}

TEST(FrameDriver, StartUpRunsOnceThenFramesRun) {
    HWND window = testGameWindow();
    resetGame();
    game.window = window;
    EXPECT_EQ(game.phase, kPhaseStartup);
    EXPECT_EQ(game.timeScale, 1.0f);
    EXPECT_EQ(game.overlay.sinceShownMs, 500.0f);
    EXPECT_FALSE(game.overlay.visible);

    game.frame();
    EXPECT_EQ(game.phase, kPhaseRunning);
    EXPECT_NE(game.renderContext, nullptr);
    EXPECT_EQ(game.deviceContext, GetDC(window));

    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 0);
    EXPECT_EQ(viewport[1], 0);
    EXPECT_EQ(viewport[2], 1024);
    EXPECT_EQ(viewport[3], 768);

    // glFrustum(-1, 1, -1, 1, 1, 100), column-major as GL reports it.
    GLfloat projection[16] = {};
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    const float expected[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -101.0f / 99, -1, 0, 0, -200.0f / 99, 0};
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(projection[i], expected[i], 1e-5) << i;
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);

    // Only the played room's player gets its box and speed.
    EXPECT_EQ(game.rooms[0].player.speed, 0.003f);
    EXPECT_EQ(game.rooms[0].player.box.size.y, 5.0f);
    EXPECT_EQ(game.rooms[1].player.speed, 0.0f);
    EXPECT_EQ(game.rooms[1].player.box.size.x, 0.0f);

    // With no data files a frame clears to black and swaps; the phase stays.
    game.advanceClock(GetTickCount());
    game.frame();
    EXPECT_EQ(game.phase, kPhaseRunning);
    Rgb centre = readPixel(512, 384);
    EXPECT_EQ(centre.r + centre.g + centre.b, 0);
    EXPECT_FALSE(drainQuit());
}

TEST(FrameDriver, EscapeHeldAtStartUpPostsQuitInThatCall) {
    HWND window = testGameWindow();
    resetGame();
    game.window = window;
    drainQuit();
    game.rooms[0].keys[VK_ESCAPE] = 1;
    game.frame();
    EXPECT_EQ(game.phase, kPhaseRunning);
    EXPECT_TRUE(drainQuit());
    // And again on every call while the key stays down.
    game.frame();
    EXPECT_TRUE(drainQuit());
    game.rooms[0].keys[VK_ESCAPE] = 0;
    game.frame();
    EXPECT_FALSE(drainQuit());
}

// Start-up on the game's window, with no data files in the folder.
void startGame() {
    HWND window = testGameWindow();
    resetGame();
    game.window = window;
    game.frame();
    drainQuit();
}

// A box of the given centre, full size and kind.
TriggerBox box(float cx, float cy, float cz, float sx, float sy, float sz, int kind) {
    TriggerBox b = {};
    b.centre.set(cx, cy, cz);
    b.size.set(sx, sy, sz);
    b.kind = kind;
    return b;
}

// One turn of the loop with no message pending, the tick count ms later.
void runFrame(uint32_t& tick, uint32_t ms) {
    tick += ms;
    game.advanceClock(tick);
    game.frame();
}

TEST(FrameDriver, StartUpDrawsNothingAndDoesNotSwap) {
    HWND window = testGameWindow();
    // Paint the window's back buffer through a context of the test's own.
    HDC dc = GetDC(window);
    setGamePixelFormat(dc);
    HGLRC painter = wglCreateContext(dc);
    ASSERT_TRUE(wglMakeCurrent(dc, painter));
    glClearColor(1, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glFinish();

    resetGame();
    game.window = window;
    const int swaps = platformSwapCount();
    game.frame();
    ASSERT_EQ(game.phase, kPhaseRunning);
    EXPECT_EQ(platformSwapCount(), swaps);
    // The game's own context is current now, on the same buffer: still all magenta.
    const int points[][2] = {{0, 0}, {512, 384}, {1023, 767}, {100, 700}};
    for (const auto& p : points) {
        const Rgb c = readPixel(p[0], p[1]);
        EXPECT_TRUE(c.r == 255 && c.g == 0 && c.b == 255) << p[0] << ", " << p[1];
    }

    // The next call draws the first picture and presents it.
    game.advanceClock(GetTickCount());
    game.frame();
    EXPECT_EQ(platformSwapCount(), swaps + 1);
    const Rgb centre = readPixel(512, 384);
    EXPECT_EQ(centre.r + centre.g + centre.b, 0);
    wglDeleteContext(painter);
}

// Up held for one 100 ms frame towards a wall 0.1 from the player's face: steering
// walks 0.3, the update puts the box there, and the pass pushes the player back to
// 0.1 in that same frame.
TEST(FrameDriver, SteeringPlacesTheBoxThatTheSameFramePushes) {
    startGame();
    Room& r = game.room();
    r.triggers[r.triggerCount++] = box(1.1f, 0, 0, 1, 4, 4, kTriggerSolid);
    uint32_t tick = 1000;
    game.startClock(tick);
    runFrame(tick, 16);  // the first frame sets the facing direction
    ASSERT_EQ(r.player.position.x, 0.0f);
    r.keys[VK_UP] = 1;
    runFrame(tick, 100);
    EXPECT_NEAR(r.player.box.centre.x, 0.3f, 1e-5);
    EXPECT_NEAR(r.player.position.x, 0.1f, 1e-5);
    EXPECT_EQ(r.player.position.z, 0.0f);
}

// Up held throughout inside a message box, Space held from frame 1 to frame 7: the
// message goes up in frame 1, which still walks; frames 2 to 7 stand; frame 7 takes
// the message down (its timer passed 500 ms) and still stands; frame 8 walks again.
TEST(FrameDriver, TimeScaleFreezesThePlayerFromTheNextFrameOn) {
    startGame();
    Room& r = game.room();
    TriggerBox sign = box(0, 0, 0, 20, 4, 20, kTriggerMessage);
    strcpy(sign.text, "A sign");
    r.triggers[r.triggerCount++] = sign;
    uint32_t tick = 1000;
    game.startClock(tick);
    runFrame(tick, 100);  // sets the facing direction; the overlay's timer reaches 600
    r.keys[VK_UP] = 1;

    const struct {
        bool space;
        bool walks;
        bool shown;  // the message is on screen after the frame
        float timeScale;
    } frames[] = {
        {true, true, true, 0},     // 1: up, timer 100
        {true, false, true, 0},    // 2 … 6: timer 200 … 600
        {true, false, true, 0},    {true, false, true, 0}, {true, false, true, 0},
        {true, false, true, 0},
        {true, false, false, 1},   // 7: timer 600 > 500, taken down
        {false, true, false, 1},   // 8
        {false, true, false, 1},   // 9
    };
    for (size_t i = 0; i < sizeof frames / sizeof frames[0]; ++i) {
        SCOPED_TRACE(i + 1);
        r.keys[VK_SPACE] = frames[i].space;
        const float before = r.player.position.x;
        runFrame(tick, 100);
        if (frames[i].walks) {
            EXPECT_NEAR(r.player.position.x - before, 0.3f, 1e-5);
        } else {
            EXPECT_EQ(r.player.position.x, before);
        }
        EXPECT_EQ(game.overlay.visible != 0, frames[i].shown);
        EXPECT_EQ(game.timeScale, frames[i].timeScale);
    }
}

// A notice (the game's own word, "Game saved.") holds nobody still: the walk goes on
// under it, it goes by itself after 3 s, and a message box's text replaces it at once.
TEST(FrameDriver, ANoticeHoldsNobodyStillAndGoesByItself) {
    startGame();
    Room& r = game.room();
    uint32_t tick = 1000;
    game.startClock(tick);
    runFrame(tick, 100);  // sets the facing direction
    r.keys[VK_UP] = 1;
    game.overlay.notify("Game saved.");
    for (int i = 0; i < 29; ++i) {
        SCOPED_TRACE(i);
        const float before = r.player.position.x;
        runFrame(tick, 100);
        EXPECT_NEAR(r.player.position.x - before, 0.3f, 1e-5);
        EXPECT_TRUE(game.overlay.visible);
        EXPECT_EQ(game.timeScale, 1.0f);
    }
    runFrame(tick, 200);  // past 3 s
    EXPECT_FALSE(game.overlay.visible);
    // Up again, and replaced by a sign's text, which does hold the player.
    game.overlay.notify("Game saved.");
    runFrame(tick, 100);
    TriggerBox sign = box(r.player.position.x, 0, 0, 20, 4, 20, kTriggerMessage);
    strcpy(sign.text, "A sign");
    r.triggers[r.triggerCount++] = sign;
    r.keys[VK_SPACE] = 1;
    runFrame(tick, 100);
    EXPECT_STREQ(game.overlay.text, "A sign");
    EXPECT_FALSE(game.overlay.notice);
    EXPECT_EQ(game.timeScale, 0.0f);
}

// Up held towards a wall across the walk, its near face 2 units ahead, for at least
// three seconds of frames: whatever the frame time and the wall's thickness, the
// player walks up to the wall and stays on its near side, touching it.
TEST(FrameDriver, NoFrameWalksThePlayerThroughAWall) {
    startGame();
    Room& r = game.room();
    const uint32_t frameTimes[] = {16, 33, 100, 133, 250, 500, 2000, 60000};
    const float thicknesses[] = {0.01f, 0.05f, 0.4f, 1, 3};
    for (uint32_t ms : frameTimes) {
        for (float t : thicknesses) {
            SCOPED_TRACE(testing::Message() << ms << " ms frames, wall " << t << " thick");
            r.player.position.set(0, 0, 0);
            r.player.heading = 0;
            r.triggerCount = 0;
            r.triggers[r.triggerCount++] = box(2 + t / 2, 0, 0, t, 4, 20, kTriggerSolid);
            r.keys[VK_UP] = 0;
            uint32_t tick = 1000;
            game.startClock(tick);
            runFrame(tick, 16);
            r.keys[VK_UP] = 1;
            const int frames = ms * 12 >= 3000 ? 12 : (int)(3000 / ms) + 1;
            float furthest = 0;
            for (int f = 0; f < frames; ++f) {
                runFrame(tick, ms);
                if (r.player.position.x > furthest) furthest = r.player.position.x;
            }
            EXPECT_LE(furthest, 1.5f + 1e-4f);
            EXPECT_NEAR(r.player.position.x, 1.5f, 1e-4);
            EXPECT_EQ(r.player.position.z, 0.0f);
        }
    }
}

// The bound keeps every box on the walk in reach of the one pass of each frame: a
// 0.05-thick camera box 3 units ahead, walked at 2 s a frame, still switches the view.
TEST(FrameDriver, SlowFramesStillTouchAThinCameraBoxOnTheWay) {
    startGame();
    Room& r = game.room();
    r.viewCount = 2;
    r.loadedViews = 0x3;
    TriggerBox camera = box(3, 0, 0, 0.05f, 4, 20, kTriggerCamera);
    camera.targetView = 1;
    r.triggers[r.triggerCount++] = camera;
    uint32_t tick = 1000;
    game.startClock(tick);
    runFrame(tick, 16);
    r.keys[VK_UP] = 1;
    for (int f = 0; f < 12; ++f) runFrame(tick, 2000);
    EXPECT_GT(r.player.position.x, 4.0f);
    EXPECT_EQ(r.currentView, 1);
}

}  // namespace
