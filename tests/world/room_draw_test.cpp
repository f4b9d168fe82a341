// Room drawing on real GL with pixels and state read back: rooms come from room files
// and bitmaps that the tests write, and are drawn as the frame driver draws them
// (cleared buffers, identity modelview matrix, then Room::draw).
#include <gtest/gtest.h>
#include <math.h>
#include <stdint.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/linux/testing.h"
#include "image_write.h"
#include "support/gl_context.h"

namespace {

struct Colour {
    uint8_t r, g, b;
};

const Colour kRed = {255, 0, 0};
const Colour kGreen = {0, 255, 0};
const Colour kBlue = {0, 0, 255};
const Colour kWhite = {255, 255, 255};
const Colour kYellow = {255, 255, 0};
const Colour kBlack = {0, 0, 0};

// Writes a 24-bit bitmap file; pixels are given bottom row first, left to right.
void writeBitmap(const char* name, int width, int height, const std::vector<Colour>& pixels) {
    static_assert(sizeof(Colour) == 3, "pixels are handed over as RGB bytes");
    writeBitmap24(name, width, height, reinterpret_cast<const uint8_t*>(pixels.data()));
}

// A 4 × 4 picture in four 2 × 2 blocks: red lower left, green lower right, blue
// upper left, white upper right.
void writeQuadrantPicture(const char* name) {
    std::vector<Colour> pixels;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            pixels.push_back(y < 2 ? (x < 2 ? kRed : kGreen) : (x < 2 ? kBlue : kWhite));
    writeBitmap(name, 4, 4, pixels);
}

// An 8 × 8 sprite: a yellow 4 × 4 centre in a black surround two pixels wide.
void writeSpritePicture(const char* name) {
    std::vector<Colour> pixels;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) pixels.push_back(x >= 2 && x < 6 && y >= 2 && y < 6 ? kYellow : kBlack);
    writeBitmap(name, 8, 8, pixels);
}

void expectPixel(int x, int y, Colour want) {
    const Rgb got = readPixel(x, y);
    EXPECT_NEAR(got.r, want.r, 2) << "at " << x << "," << y;
    EXPECT_NEAR(got.g, want.g, 2) << "at " << x << "," << y;
    EXPECT_NEAR(got.b, want.b, 2) << "at " << x << "," << y;
}

// Column-major 4 × 4 matrices, as OpenGL reports them.
struct Mat {
    double m[16];
};

Mat identity() {
    Mat r = {};
    r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1;
    return r;
}

Mat multiply(const Mat& a, const Mat& b) {
    Mat r = {};
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row)
            for (int k = 0; k < 4; ++k) r.m[col * 4 + row] += a.m[k * 4 + row] * b.m[col * 4 + k];
    return r;
}

// Rotation by degrees about one axis (0 = X, 1 = Y, 2 = Z), right-handed.
Mat rotation(double degrees, int axis) {
    const double a = degrees * M_PI / 180, c = cos(a), s = sin(a);
    Mat r = identity();
    const int i = (axis + 1) % 3, j = (axis + 2) % 3;
    r.m[i * 4 + i] = c;
    r.m[j * 4 + j] = c;
    r.m[i * 4 + j] = s;   // column i, row j
    r.m[j * 4 + i] = -s;  // column j, row i
    return r;
}

Mat translation(double x, double y, double z) {
    Mat r = identity();
    r.m[12] = x;
    r.m[13] = y;
    r.m[14] = z;
    return r;
}

void expectModelview(const Mat& want) {
    GLfloat got[16] = {};
    glGetFloatv(GL_MODELVIEW_MATRIX, got);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(got[i], want.m[i], 1e-5) << "element " << i;
}

class RoomDraw : public ::testing::Test {
protected:
    void SetUp() override {
        testGLContext();
        resetGame();
        platformCaptureMessageBoxes(true);
        platformClearCapturedMessageBoxes();
        writeQuadrantPicture("room_draw_quadrants.bmp");
        writeSpritePicture("room_draw_sprite.bmp");
    }
    void TearDown() override {
        EXPECT_EQ(platformCapturedMessageBoxCount(), 0) << platformCapturedMessageBoxText(0);
        platformCaptureMessageBoxes(false);
    }

    // Loads room 0 from the given room-file text.
    Room& load(const std::string& text) {
        writeTextFile("room_draw_room.txt", text.c_str());
        game.rooms[0].load("room_draw_room.txt");
        return game.rooms[0];
    }

    // One frame's room step as the frame driver runs it.
    void drawFrame(Room& room) {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glLoadIdentity();
        room.draw();
    }

    void expectBlendAndTextureOff() {
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    }
};

struct Camera {
    float rx, ry, rz, px, py, pz;
};

const Camera kCameras[] = {
    {0, 0, 0, 0, 0, 0},
    {30, 0, 0, 0, -2, -10},
    {-20, 135, 10, 4, -1.5f, 7},
    {0, 180, 0, 0, 0, 0},
    {90, 0, 270, -3, 8, 0.25f},
};

std::string viewBlock(const char* picture, const Camera& c) {
    char text[300];
    snprintf(text, sizeof text, " %s %g %g %g %g %g %g", picture, c.rx, c.ry, c.rz, c.px, c.py, c.pz);
    return text;
}

// Whatever the camera, the background fills the viewport upright and unmirrored, and
// the camera's rotations and translation are left on the modelview matrix.
TEST_F(RoomDraw, BackgroundFillsTheScreenAndTheCameraStaysOnTheMatrix) {
    std::string text = std::to_string(sizeof kCameras / sizeof kCameras[0]);
    for (const Camera& c : kCameras) text += viewBlock("room_draw_quadrants.bmp", c);
    Room& room = load(text + " 0 0");
    for (int v = 0; v < room.viewCount; ++v) {
        const Camera& c = kCameras[v];
        SCOPED_TRACE(v);
        room.currentView = v;
        drawFrame(room);
        expectPixel(256, 192, kRed);
        expectPixel(768, 192, kGreen);
        expectPixel(256, 576, kBlue);
        expectPixel(768, 576, kWhite);
        expectModelview(multiply(multiply(multiply(rotation(c.rx, 0), rotation(c.ry, 1)), rotation(c.rz, 2)),
                                 translation(c.px, c.py, c.pz)));
        expectBlendAndTextureOff();
    }

    // The world origin under the camera (30, 0, 0), (0, -2, -10) lands at Rx(30°)·(0, -2, -10).
    room.currentView = 1;
    drawFrame(room);
    GLfloat m[16] = {};
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    const double a = 30 * M_PI / 180;
    EXPECT_NEAR(m[12], 0, 1e-5);
    EXPECT_NEAR(m[13], -2 * cos(a) - (-10) * sin(a), 1e-5);
    EXPECT_NEAR(m[14], -2 * sin(a) + (-10) * cos(a), 1e-5);

    // A current view out of range is drawn as view 0.
    for (int stray : {-1, kMaxViews, 1000}) {
        room.currentView = stray;
        drawFrame(room);
        expectModelview(identity());
        expectPixel(256, 192, kRed);
    }
}

TEST_F(RoomDraw, ARoomWithNoViewsDrawsNothingAndLeavesTheIdentity) {
    Room& room = game.rooms[0];
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glLoadIdentity();
    room.draw();
    glClearColor(0, 0, 0, 0);
    expectPixel(512, 384, kBlue);
    expectModelview(identity());
    expectBlendAndTextureOff();
}

// Objects through the identity camera at z = -2: the quad (-1, -1)..(1, 1) covers
// the screen from 256 to 768 across and 192 to 576 up.
const char kObjectView[] = "1 room_draw_quadrants.bmp 0 0 0 0 0 0 0";

std::string objectBlock(float x0, float y0, float z0, float x1, float y1, float z1, const char* picture,
                        Colour c, int blend, int textured) {
    char text[400];
    snprintf(text, sizeof text, " %g %g %g %g %g %g %s %g %g %g 1 %d %d 0 0 0 1 1 1 thing", x0, y0, z0, x1, y1,
             z1, picture, c.r / 255.0, c.g / 255.0, c.b / 255.0, blend, textured);
    return text;
}

struct SpriteCase {
    const char* what;
    int blend, textured;
    Colour surround;  // seen through the sprite's black border, over the red quadrant
    Colour centre;
};

const SpriteCase kSpriteCases[] = {
    {"blended and textured: the dark surround shows the background", 1, 1, kRed, kYellow},
    {"textured without blending: the surround is drawn black", 0, 1, kBlack, kYellow},
    {"not textured: a flat rectangle in its colour", 0, 0, kWhite, kWhite},
    {"blended but not textured: still flat and opaque", 1, 0, kWhite, kWhite},
};

TEST_F(RoomDraw, SpritesFollowTheirBlendAndTextureFlags) {
    for (const SpriteCase& c : kSpriteCases) {
        SCOPED_TRACE(c.what);
        resetGame();
        // topRight.z differs from bottomLeft.z; the quad is still flat at z = -2.
        Room& room = load(std::string(kObjectView) + " 1" +
                          objectBlock(-1, -1, -2, 1, 1, -50, "room_draw_sprite.bmp", kWhite, c.blend, c.textured));
        drawFrame(room);
        expectPixel(280, 216, c.surround);  // sprite texel (0.4, 0.4): black
        expectPixel(512, 384, c.centre);    // sprite centre: yellow
        expectPixel(190, 140, kRed);        // outside the sprite: background
        expectPixel(830, 630, kWhite);
        expectModelview(identity());
        expectBlendAndTextureOff();
    }
}

TEST_F(RoomDraw, HigherIndexIsDrawnOverLowerWhateverTheDistance) {
    // Object 0 near the camera in red, object 1 far behind it in blue; both flat
    // (textured 0) although each names a sprite picture.
    Room& room = load(std::string(kObjectView) + " 2" +
                      objectBlock(-1, -1, -2, 0, 0, -2, "room_draw_sprite.bmp", kRed, 0, 0) +
                      objectBlock(-10, -10, -20, 0, 0, -20, "room_draw_sprite.bmp", kBlue, 0, 0));
    drawFrame(room);
    expectPixel(300, 250, kBlue);  // overlap: object 1 wins
    expectPixel(480, 360, kBlue);
    // The far quad (-10 .. 0 at z = -20) covers the same screen square as the near
    // one (-1 .. 0 at z = -2), so the near one never shows.
    expectPixel(830, 630, kWhite);  // background where neither is

    // Drawn the other way round, the near red one shows.
    std::swap(room.objects[0], room.objects[1]);
    drawFrame(room);
    expectPixel(300, 250, kRed);
}

}  // namespace
