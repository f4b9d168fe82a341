// The frame driver on a real GL context: start-up runs once, sets the projection and
// the played room's player, and the Escape test runs after every call.
#include <gtest/gtest.h>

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

}  // namespace
