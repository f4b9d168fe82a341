// The drawing readied after the first frame (every room's views and objects, depth
// rectangles, a door's fade, a message) on real GL in the sample world: the frame
// the game draws is left exactly as it was, pixel for pixel, with the GL states a
// frame relies on as they were; and the frames do it by themselves, the rooms only
// once no picture waits for its texture.
#include <gtest/gtest.h>
#include <unistd.h>

#include <vector>

#include "platform/linux/testing.h"
#include "support/gl_context.h"
#include "world/texture.h"

namespace {

TEST(LaterDrawing, LeavesTheFrameAsItWas) {
#ifndef GAME_SAMPLE_WORLD_DIR
    GTEST_SKIP() << "built without the tools, so without the sample world";
#else
    std::string here;
    ASSERT_TRUE(startGameIn(GAME_SAMPLE_WORLD_DIR, here));
    ASSERT_EQ(game.laterDrawingPrepared, 0);
    // Every picture in its texture, as the frames leave them in time.
    while (textureUploadPending(1 << 30)) {
    }
    ASSERT_GE(game.roomCount, 2);
    // Each view of the hall in turn, with the character, its line, the shadow and
    // the objects in front: what a frame drew stays, wherever the message line,
    // another view's background or an object would have gone.
    for (int v = 0; v < game.rooms[0].viewCount && v < kMaxViews; ++v) {
        SCOPED_TRACE(v);
        Room& hall = game.rooms[0];
        hall.currentView = v;
        hall.player.position.set(0, 0, 0);
        game.frameMs = game.scaledFrameMs = 0;
        game.drawFrame();
        const GLboolean depthTest = glIsEnabled(GL_DEPTH_TEST);
        const std::vector<uint8_t> drawn = readFrame();
        game.laterDrawingPrepared = 0;
        while (game.laterDrawingPrepared != kPreparedAll) game.prepareLaterDrawing();
        EXPECT_TRUE(drawn == readFrame());
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
        EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST), depthTest);
        GLboolean colourMask[4] = {};
        glGetBooleanv(GL_COLOR_WRITEMASK, colourMask);
        for (GLboolean write : colourMask) EXPECT_TRUE(write);
        GLint depthFunc = 0;
        glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
        EXPECT_EQ(depthFunc, GL_LESS);
    }

    // In play, the frames from the first on ready the depth rectangles, the fade and
    // the text one a frame, and the rooms follow once the frames have filled every
    // picture: readying leaves the pictures to the frames' slices (drawn with their
    // textures now, they would all be put in at once).
    const HWND window = game.window;
    resetGame();
    game.window = window;
    game.frame();
    const uint8_t steps[] = {kPreparedDepth, kPreparedDepth | kPreparedFade,
                             kPreparedDepth | kPreparedFade | kPreparedText};
    for (uint8_t done : steps) {
        game.frame();
        EXPECT_EQ(game.laterDrawingPrepared, done);
    }
    game.frame();
    EXPECT_GT(texturePendingUploads(), 0);
    EXPECT_EQ(game.laterDrawingPrepared, steps[2]);
    for (int i = 0; i < 10000 && game.laterDrawingPrepared != kPreparedAll; ++i) {
        EXPECT_GT(texturePendingUploads(), 0);
        game.frame();
    }
    EXPECT_EQ(game.laterDrawingPrepared, kPreparedAll);
    EXPECT_EQ(texturePendingUploads(), 0);
    platformCaptureMessageBoxes(false);
    EXPECT_EQ(platformCapturedMessageBoxCount(), 0);
    ASSERT_EQ(chdir(here.c_str()), 0);
    resetGame();
#endif
}

}  // namespace
