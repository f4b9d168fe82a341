// preview: each kind of box shows as a wireframe in its own colour over the view the
// game draws, and the player's start box is always there. Real GL, offscreen.
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "depth_write.h"
#include "image_write.h"
#include "preview_depth.h"
#include "preview_draw.h"
#include "support/gl_context.h"

namespace {

// Pixels of exactly this colour in a frame.
int pixelsOf(const std::vector<uint8_t>& frame, const uint8_t colour[3]) {
    int n = 0;
    for (size_t i = 0; i + 2 < frame.size(); i += 3)
        n += frame[i] == colour[0] && frame[i + 1] == colour[1] && frame[i + 2] == colour[2];
    return n;
}

// One view from above and in front, on a plain dark picture, then one box.
void writeRoom(const char* name, const char* boxes, int objects) {
    std::vector<uint8_t> picture((size_t)64 * 64 * 3, 20);
    char text[1024];
    snprintf(text, sizeof text,
             "1\npv-dark.bmp 40 0 0 0 -5 -7\n%s%d\n%s", boxes, objects,
             objects ? "-0.2 0 2 0.2 0.4 2 pv-dark.bmp 1 1 1 1 1 1 2 0.5 2 1 3 1 Mine.\n" : "");
    writeBitmap24("pv-dark.bmp", 64, 64, picture.data());
    writeTextFile(name, text);
}

TEST(Preview, EachKindOfBoxHasItsColour) {
    testGLContext();
    struct Case {
        const char* boxes;  // the trigger count and blocks
        int objects;
        const uint8_t* colour;
    } cases[] = {
        {"1\n2 0 0 1 2 1 1\n", 0, kPreviewSolidColour},
        {"1\n-2 0 0 1 2 1 2 0\n", 0, kPreviewCameraColour},
        {"1\n0 0 -2 1 2 1 3 Hello.\n", 0, kPreviewMessageColour},
        {"0\n", 1, kPreviewZoneColour},
        {"1\n0 0 -2 1 2 1 9\n", 0, kPreviewOtherColour},
    };
    const uint8_t* kinds[] = {kPreviewSolidColour, kPreviewCameraColour, kPreviewMessageColour, kPreviewZoneColour,
                              kPreviewOtherColour};
    static Room room;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.boxes);
        writeRoom("pv-room.txt", c.boxes, c.objects);
        memset(static_cast<void*>(&room), 0, sizeof(Room));
        room.load("pv-room.txt");
        const std::vector<uint8_t> frame = renderPreview(room, 0);
        EXPECT_GT(pixelsOf(frame, kPreviewStartColour), 200) << "no start box";
        for (const uint8_t* kind : kinds) {
            if (kind == c.colour) EXPECT_GT(pixelsOf(frame, kind), 200);
            else EXPECT_EQ(pixelsOf(frame, kind), 0);
        }
        // The view's picture is under the lines.
        const uint8_t dark[3] = {20, 20, 20};
        EXPECT_GT(pixelsOf(frame, dark), 500000);
    }
}

}  // namespace

namespace {

// The depth as grey: nearer scenery is brighter, the nearest is white, the farthest
// the darkest grey, and where nothing stands is black; rows stay in their order.
TEST(Preview, DepthShowsAsGreyNearWhiteFarDarkNothingBlack) {
    std::vector<float> distances((size_t)kDepthPictureWidth * kDepthPictureHeight, 100.0f);
    for (int x = 0; x < kDepthPictureWidth; ++x) {
        distances[x] = 2.0f;                              // bottom row: nearest
        distances[(size_t)10 * kDepthPictureWidth + x] = 6.0f;  // row 10: between
        distances[(size_t)20 * kDepthPictureWidth + x] = 10.0f; // row 20: farthest
    }
    ASSERT_TRUE(writeDepthPicture("pv-grey.depth", kDepthPictureWidth, kDepthPictureHeight, distances.data()));
    DepthPicture picture;
    ASSERT_EQ(picture.load("pv-grey.depth"), kDepthFileOk);
    const std::vector<uint8_t> grey = depthAsGrey(picture);
    auto level = [&](int row) { return (int)grey[(size_t)row * kDepthPictureWidth * 3 + 3 * 17]; };
    EXPECT_EQ(level(0), 255);
    EXPECT_EQ(level(20), kDepthGreyFarthest);
    EXPECT_NEAR(level(10), (255 + kDepthGreyFarthest) / 2, 2);
    EXPECT_EQ(level(30), 0);
    EXPECT_EQ(grey[3 * 17], grey[3 * 17 + 1]);
    picture.release();
    EXPECT_EQ(depthAsGrey(picture)[0], 0);
}

}  // namespace
