// The sample world's first frame, drawn by the frame driver on real GL, once with
// its pictures at their own sizes (1024 × 768 backgrounds, sprites of odd sizes) and
// once padded to powers of two as for an OpenGL that takes no other sizes: the two
// screens agree within one level per channel at every pixel. Reads the sample world
// from the build folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <vector>

#include "platform/linux/testing.h"
#include "support/gl_context.h"
#include "world/texture.h"

namespace {

// Start-up in the sample world, then one frame with no time passing; the screen.
std::vector<uint8_t> firstFrame(HWND window) {
    resetGame();
    game.window = window;
    game.frame();
    game.frameMs = 0;
    game.scaledFrameMs = 0;
    game.frame();
    return readFrame();
}

TEST(PaddedFrame, TheSampleWorldLooksTheSameFromPaddedPictures) {
#ifndef GAME_SAMPLE_WORLD_DIR
    GTEST_SKIP() << "built without the tools, so without the sample world";
#else
    HWND window = testGameWindow();
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    ASSERT_EQ(chdir(GAME_SAMPLE_WORLD_DIR), 0) << GAME_SAMPLE_WORLD_DIR;
    platformCaptureMessageBoxes(true);
    const std::vector<uint8_t> plain = firstFrame(window);
    textureForcePadding(true);
    const std::vector<uint8_t> padded = firstFrame(window);
    GLint height = 0;
    game.room().views[game.room().currentView].background.texture.bind();
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    textureForcePadding(false);
    platformCaptureMessageBoxes(false);
    ASSERT_EQ(chdir(here), 0);

    EXPECT_EQ(platformCapturedMessageBoxCount(), 0);
    EXPECT_EQ(height, 1024) << "the background was padded";
    ASSERT_EQ(plain.size(), padded.size());
    int largest = 0, at = 0;
    long lit = 0;
    for (size_t i = 0; i < plain.size(); ++i) {
        const int d = abs((int)plain[i] - (int)padded[i]);
        if (d > largest) {
            largest = d;
            at = (int)(i / 3);
        }
        lit += plain[i] > 16;
    }
    EXPECT_GT(lit, (long)plain.size() / 2) << "the sample world was drawn";
    EXPECT_LE(largest, 1) << "at pixel " << at % 1024 << "," << at / 1024;
#endif
}

}  // namespace
