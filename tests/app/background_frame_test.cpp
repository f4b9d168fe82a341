// Every view of every room of the sample world, drawn by the frame driver on real GL
// with nothing in front of its background (no objects, no character, no line):
// the screen holds exactly the view's picture, byte for byte, so the background
// maps its texels one to one onto the screen's pixels and covers all of them (the
// frame draws it with nearest filtering and clears only the depth buffer).
#include <gtest/gtest.h>
#include <string.h>
#include <unistd.h>

#include <vector>

#include "platform/bitmap.h"
#include "platform/linux/testing.h"
#include "support/gl_context.h"

namespace {

TEST(BackgroundFrame, EveryViewShowsItsPictureExactly) {
#ifndef GAME_SAMPLE_WORLD_DIR
    GTEST_SKIP() << "built without the tools, so without the sample world";
#else
    std::string here;
    ASSERT_TRUE(startGameIn(GAME_SAMPLE_WORLD_DIR, here));
    const int32_t groups = game.character.groupCount;
    game.character.groupCount = 0;
    glEnable(GL_LINE_STIPPLE);
    glLineStipple(1, 0);
    int views = 0;
    for (int r = 0; r < game.roomCount; ++r) {
        Room& room = game.rooms[r];
        const int32_t objects = room.objectCount;
        room.objectCount = 0;
        for (int v = 0; v < room.viewCount && v < kMaxViews; ++v) {
            // Far from every camera area, so the view stays the one chosen.
            game.currentRoom = r;
            room.currentView = v;
            room.player.position.set(1000, 0, 1000);
            room.player.box.size.set(kPlayerBoxSize[0], kPlayerBoxSize[1], kPlayerBoxSize[2]);
            game.frameMs = game.scaledFrameMs = 0;
            game.frame();
            ASSERT_EQ(room.currentView, v);
            const std::vector<uint8_t> screen = readFrame();
            // The view's picture, named as its depth picture is with ".bmp" (roombuild's
            // pictures); the bitmap reader gives RGB rows, bottom row first, as the
            // screen is read.
            char picture[kDepthFileNameSize + 8] = "";
            strncpy(picture, room.views[v].depth.fileName, kDepthFileNameSize);
            char* dot = strrchr(picture, '.');
            if (dot) strcpy(dot, ".bmp");
            BitmapImage* image = readBitmapFile(picture);
            ASSERT_NE(image, nullptr) << picture;
            ASSERT_EQ(image->width * image->height * 3, (int)screen.size());
            long differ = 0;
            int first = -1;
            for (size_t i = 0; i < screen.size(); ++i) {
                if (screen[i] == image->pixels[i]) continue;
                ++differ;
                if (first < 0) first = (int)(i / 3);
            }
            EXPECT_EQ(differ, 0) << "room " << r << " view " << v << " (" << picture << "), first at "
                                 << first % 1024 << "," << first / 1024;
            releaseBitmapImage(image);
            ++views;
        }
        room.objectCount = objects;
    }
    glDisable(GL_LINE_STIPPLE);
    game.character.groupCount = groups;
    game.currentRoom = 0;
    platformCaptureMessageBoxes(false);
    EXPECT_EQ(platformCapturedMessageBoxCount(), 0);
    EXPECT_GE(views, 4);
    ASSERT_EQ(chdir(here.c_str()), 0);
    resetGame();
#endif
}

}  // namespace
