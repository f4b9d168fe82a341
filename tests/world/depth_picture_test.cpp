// Depth pictures: the reader refuses every kind of bad file as a whole (and says
// which), converts good ones to the window depth of the game's frustum, rooms pick
// up the picture beside each background without a message for a bad one, and the
// upload writes exactly the asked rectangle of depth on real GL, leaving the colour
// buffer and every setting it touches as they were.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "depth_write.h"
#include "image_write.h"
#include "platform/linux/testing.h"
#include "support/gl_context.h"
#include "world/depth_picture.h"

namespace {

const int kW = kDepthPictureWidth, kH = kDepthPictureHeight;

// The distance the test pictures hold at (x, y): a pattern that tells rows and
// columns apart.
float patternDistance(int x, int y) { return 2.0f + (float)(x % 7) + 3.0f * (float)(y % 5); }

std::vector<float> patternDistances() {
    std::vector<float> d((size_t)kW * kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) d[(size_t)y * kW + x] = patternDistance(x, y);
    return d;
}

// The bytes of a good depth file of the pattern.
std::vector<uint8_t> goodFileBytes() {
    const std::vector<float> d = patternDistances();
    writeDepthPicture("dp-good.depth", kW, kH, d.data());
    FILE* f = fopen("dp-good.depth", "rb");
    std::vector<uint8_t> bytes(16 + 4 * d.size());
    EXPECT_EQ(fread(bytes.data(), 1, bytes.size(), f), bytes.size());
    fclose(f);
    return bytes;
}

void putFloat(std::vector<uint8_t>& bytes, long pixel, float value) { memcpy(&bytes[16 + 4 * pixel], &value, 4); }

TEST(DepthPicture, DistancesBecomeTheFrustumsWindowDepth) {
    EXPECT_EQ(depthValueOfDistance(1), 0u);
    EXPECT_EQ(depthValueOfDistance(0.25f), 0u);
    EXPECT_EQ(depthValueOfDistance(100), 0xFFFFFFFFu);
    EXPECT_EQ(depthValueOfDistance(1e30f), 0xFFFFFFFFu);
    EXPECT_NEAR(depthValueOfDistance(2) / 4294967295.0, 100.0 / 198, 1e-9);
    struct Case {
        float distance, windowDepth;
    } cases[] = {
        {1, 0}, {100, 1}, {2, 100.0f / 198}, {10, 100.0f * 9 / 990}, {0.5f, 0}, {1e6f, 1},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(windowDepthOfDistance(c.distance), c.windowDepth, 1e-7) << c.distance;
        const float clamped = c.distance < 1 ? 1 : (c.distance > 100 ? 100 : c.distance);
        EXPECT_NEAR(distanceOfWindowDepth(windowDepthOfDistance(c.distance)), clamped, clamped * 1e-5);
    }
}

TEST(DepthPicture, FileNameIsThePicturesWithItsExtensionReplaced) {
    struct Case {
        const char *picture, *depth;
    } cases[] = {
        {"hall-middle.bmp", "hall-middle.depth"}, {"x", "x.depth"},       {"a.b/c", "a.b/c.depth"},
        {"dir\\pic.BMP", "dir\\pic.depth"},       {"two.dots.bmp", "two.dots.depth"},
    };
    for (const Case& c : cases) {
        char out[64];
        ASSERT_TRUE(depthFileName(c.picture, out, sizeof out)) << c.picture;
        EXPECT_STREQ(out, c.depth);
    }
    char small[8];
    EXPECT_FALSE(depthFileName("long-name.bmp", small, sizeof small));
    char exact[9];
    EXPECT_TRUE(depthFileName("ab.bmp", exact, sizeof exact));
    EXPECT_STREQ(exact, "ab.depth");
}

// Every kind of bad file, each made from a good one by one change.
TEST(DepthPicture, BadFilesAreRefusedAsAWholeWithTheirReason) {
    const std::vector<uint8_t> good = goodFileBytes();
    const float nan = nanf(""), inf = INFINITY;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        DepthFileStatus status;
        long badPixel;
    } cases[] = {
        {"empty", {}, kDepthFileBadMagic, -1},
        {"another magic", good, kDepthFileBadMagic, -1},
        {"header cut short", std::vector<uint8_t>(good.begin(), good.begin() + 12), kDepthFileTruncated, -1},
        {"width 1023", good, kDepthFileWrongSize, -1},
        {"huge height", good, kDepthFileWrongSize, -1},
        {"one byte short", std::vector<uint8_t>(good.begin(), good.end() - 1), kDepthFileTruncated, -1},
        {"half the pixels", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2), kDepthFileTruncated, -1},
        {"one byte too many", good, kDepthFileTooLong, -1},
        {"not a number", good, kDepthFileNotFinite, 1000},
        {"infinite", good, kDepthFileNotFinite, 0},
        {"minus infinity at the end", good, kDepthFileNotFinite, (long)kW * kH - 1},
        {"zero", good, kDepthFileNotPositive, 5},
        {"negative", good, kDepthFileNotPositive, 7},
    };
    cases[1].bytes[7] = '2';
    cases[3].bytes[8] = 0xFF;
    cases[3].bytes[9] = 0x03;
    for (int i = 12; i < 16; ++i) cases[4].bytes[i] = 0xFF;
    cases[7].bytes.push_back(0);
    putFloat(cases[8].bytes, 1000, nan);
    putFloat(cases[9].bytes, 0, inf);
    putFloat(cases[10].bytes, (long)kW * kH - 1, -inf);
    putFloat(cases[11].bytes, 5, 0.0f);
    putFloat(cases[12].bytes, 7, -3.0f);

    DepthPicture picture;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.bytes.empty())
            writeTextFile("dp-bad.depth", "");
        else
            writeFile("dp-bad.depth", c.bytes.data(), c.bytes.size());
        long badPixel = -1;
        EXPECT_EQ(readDepthFile("dp-bad.depth", nullptr, &badPixel), c.status) << depthFileProblem(c.status);
        EXPECT_EQ(badPixel, c.badPixel);
        ASSERT_EQ(picture.load("dp-good.depth"), kDepthFileOk);
        EXPECT_EQ(picture.load("dp-bad.depth"), c.status);
        EXPECT_FALSE(picture.loaded()) << "a bad file replaces a good picture with none";
    }
    mkdir("dp-folder.depth", 0755);
    EXPECT_EQ(picture.load("dp-folder.depth"), kDepthFileNotRegular);
    EXPECT_EQ(picture.load("dp-no-such.depth"), kDepthFileMissing);
    EXPECT_FALSE(picture.loaded());
}

TEST(DepthPicture, AGoodFileHoldsEveryPixelInItsPlace) {
    goodFileBytes();
    DepthPicture picture;
    ASSERT_EQ(picture.load("dp-good.depth"), kDepthFileOk);
    ASSERT_TRUE(picture.loaded());
    const int probes[][2] = {{0, 0}, {1, 0}, {0, 1}, {1023, 0}, {0, 767}, {1023, 767}, {500, 301}};
    for (const auto& p : probes)
        EXPECT_NEAR(picture.windowDepthAt((size_t)p[1] * kW + p[0]), windowDepthOfDistance(patternDistance(p[0], p[1])), 1e-7)
            << p[0] << "," << p[1];
}

// A room picks up the picture beside each background; a bad or missing one leaves
// the view without, and no message box comes up for either.
TEST(DepthPicture, RoomsReadThePictureBesideEachBackground) {
    testGLContext();
    resetGame();
    platformCaptureMessageBoxes(true);
    platformClearCapturedMessageBoxes();
    const std::vector<uint8_t> pixels(4 * 4 * 3, 90);
    for (const char* name : {"dp-a.bmp", "dp-b.bmp", "dp-c"}) writeBitmap24(name, 4, 4, pixels.data());
    const std::vector<float> d = patternDistances();
    writeDepthPicture("dp-a.depth", kW, kH, d.data());
    writeDepthPicture("dp-b.depth", 16, 16, d.data());
    writeDepthPicture("dp-c.depth", kW, kH, d.data());
    writeTextFile("dp-room.txt", "4 dp-a.bmp 0 0 0 0 0 0 dp-b.bmp 0 0 0 0 0 0 dp-c 0 0 0 0 0 0 dp-a.bmp 0 0 0 0 0 0 0 0");
    game.rooms[0].load("dp-room.txt");
    // Named at load, read when a view is first drawn.
    EXPECT_FALSE(game.rooms[0].views[0].depth.loaded());
    EXPECT_TRUE(game.rooms[0].views[0].depth.prepare());
    EXPECT_FALSE(game.rooms[0].views[1].depth.prepare());
    EXPECT_TRUE(game.rooms[0].views[2].depth.prepare());
    EXPECT_TRUE(game.rooms[0].views[3].depth.prepare());
    EXPECT_EQ(platformCapturedMessageBoxCount(), 0);

    // Read again without its depth file, the view has none.
    remove("dp-a.depth");
    game.rooms[0].load("dp-room.txt");
    EXPECT_FALSE(game.rooms[0].views[0].depth.prepare());
    EXPECT_TRUE(game.rooms[0].views[2].depth.prepare());
    platformCaptureMessageBoxes(false);
    resetGame();
}

// The uploaded rectangle, clamped to the screen, holds the picture's depth; the rest
// of the depth buffer and all of the colour buffer are untouched, and the settings
// and the modelview matrix are as before.
TEST(DepthPicture, UploadWritesJustTheRectangleAndPutsEverythingBack) {
    testGLContext();
    goodFileBytes();
    DepthPicture picture;
    ASSERT_EQ(picture.load("dp-good.depth"), kDepthFileOk);
    struct Case {
        int x0, y0, x1, y1;
    } cases[] = {
        {100, 50, 300, 200}, {0, 0, kW, kH}, {-20, -5, 17, 9}, {1000, 700, 1100, 800}, {511, 383, 512, 384}, {5, 5, 5, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x0) + "," + std::to_string(c.y0) + " to " + std::to_string(c.x1) + "," +
                     std::to_string(c.y1));
        glClearColor(0.2f, 0.4f, 0.6f, 1);
        glClearDepth(1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glLoadIdentity();
        glRotatef(30, 1, 0, 0);
        glTranslatef(1, -2, -3);
        GLfloat before[16], after[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, before);
        const std::vector<uint8_t> colourBefore = readFrame();

        picture.upload(c.x0, c.y0, c.x1, c.y1);

        std::vector<float> depth((size_t)kW * kH);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadPixels(0, 0, kW, kH, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
        int wrong = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const bool inside = x >= c.x0 && x < c.x1 && y >= c.y0 && y < c.y1;
                const float want = inside ? windowDepthOfDistance(patternDistance(x, y)) : 1.0f;
                wrong += fabsf(depth[(size_t)y * kW + x] - want) > 2e-7f;
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_TRUE(readFrame() == colourBefore) << "the colour buffer changed";

        glGetFloatv(GL_MODELVIEW_MATRIX, after);
        for (int i = 0; i < 16; ++i) EXPECT_EQ(after[i], before[i]) << i;
        GLint value = -1;
        glGetIntegerv(GL_DEPTH_FUNC, &value);
        EXPECT_EQ(value, GL_LESS);
        for (GLenum setting : {GL_UNPACK_ROW_LENGTH, GL_UNPACK_SKIP_PIXELS, GL_UNPACK_SKIP_ROWS}) {
            glGetIntegerv(setting, &value);
            EXPECT_EQ(value, 0) << setting;
        }
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &value);
        EXPECT_EQ(value, 4);
        GLboolean mask[4] = {};
        glGetBooleanv(GL_COLOR_WRITEMASK, mask);
        for (int k = 0; k < 4; ++k) EXPECT_TRUE(mask[k]);
        glGetBooleanv(GL_DEPTH_WRITEMASK, mask);
        EXPECT_TRUE(mask[0]);
        EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    }
    glClearColor(0, 0, 0, 1);
    glLoadIdentity();
}

}  // namespace
