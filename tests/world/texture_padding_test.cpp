// Pictures whose sides are not powers of two, on real GL with the screen read back:
// backgrounds, colour-keyed sprites and the character's skin show every texel where
// it belongs, and a screen drawn from padded textures (the way for an OpenGL that
// takes only power-of-two sizes) matches the one drawn from textures at their own
// size within one level per channel at every pixel, edges included, where linear
// filtering reaches round to the opposite side. The test command also runs these
// with Mesa told to hide non-power-of-two support, where padding is the only way.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "character/character_files.h"
#include "platform/linux/testing.h"
#include "world/room.h"
#include "world/texture.h"

namespace {

struct Size {
    int width, height;
};

// Whether the current context takes textures of any size, as its version and
// extensions say.
bool contextTakesAnySize() {
    const char* version = (const char*)glGetString(GL_VERSION);
    const char* extensions = (const char*)glGetString(GL_EXTENSIONS);
    return (version && version[0] >= '2') ||
           (extensions && strstr(extensions, "GL_ARB_texture_non_power_of_two"));
}

// Texel (x, y) of the test pictures: every texel its own colour, and neighbours,
// including the first and last of a row or column, far apart.
void texelColour(int x, int y, uint8_t* rgb) {
    rgb[0] = (uint8_t)(30 + 37 * x);
    rgb[1] = (uint8_t)(20 + 41 * y);
    rgb[2] = (uint8_t)((x * y * 23 + 60) % 256);
}

// A width × height picture of texelColour; dark texels (a black frame one texel
// wide) where `framed` is set, for sprites.
void writePicture(const char* name, Size size, bool framed) {
    std::vector<uint8_t> rgb;
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x) {
            uint8_t c[3];
            texelColour(x, y, c);
            if (framed && (x == 0 || y == 0 || x == size.width - 1 || y == size.height - 1))
                c[0] = c[1] = c[2] = 0;
            else if (framed)
                c[0] = (uint8_t)(c[0] | 0x80);  // bright enough to stay opaque
            rgb.insert(rgb.end(), c, c + 3);
        }
    writeBitmap24(name, size.width, size.height, rgb.data());
}

// The size of the bound texture's level 0.
Size boundSize() {
    Size s = {};
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &s.width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &s.height);
    return s;
}

bool isPowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

class TexturePadding : public ::testing::Test {
protected:
    void SetUp() override {
        testGLContext();
        platformCaptureMessageBoxes(true);
        platformClearCapturedMessageBoxes();
        textureForcePadding(false);
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(0, 0, 0, 1);
    }
    void TearDown() override {
        textureForcePadding(false);
        EXPECT_EQ(platformCapturedMessageBoxCount(), 0) << platformCapturedMessageBoxText(0);
        platformCaptureMessageBoxes(false);
    }
};

// A full-screen background of the picture as room drawing draws it, and a sprite
// of the framed picture over its middle half, blended; returns the screen.
std::vector<uint8_t> drawBackgroundAndSprite(const char* background, const char* sprite) {
    TexturedQuad quad = {};
    quad.texture.loadOpaqueTexture(background);
    quad.textured = 1;
    quad.colour[0] = quad.colour[1] = quad.colour[2] = quad.colour[3] = 1;
    quad.bottomLeft.set(-1, -1, -1);
    quad.topRight.set(1, 1, -1);
    TexturedQuad spriteQuad = quad;
    spriteQuad.texture.loadColourKeyTexture(sprite);
    spriteQuad.blend = 1;
    spriteQuad.bottomLeft.set(-0.5f, -0.5f, -1);
    spriteQuad.topRight.set(0.5f, 0.5f, -1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    quad.draw();
    spriteQuad.draw();
    return readFrame();
}

// Largest difference of one channel between two screens, and where.
int largestDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int& at) {
    int largest = 0;
    at = -1;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        const int d = abs((int)a[i] - (int)b[i]);
        if (d > largest) {
            largest = d;
            at = (int)(i / 3);
        }
    }
    return largest;
}

TEST_F(TexturePadding, BackgroundsAndSpritesShowEveryTexelAndMatchUnpadded) {
    const Size sizes[] = {{6, 5}, {3, 7}, {8, 3}, {5, 8}, {1, 1}, {7, 2}};
    for (const Size size : sizes) {
        const std::string tag = std::to_string(size.width) + "x" + std::to_string(size.height);
        SCOPED_TRACE(tag);
        const std::string background = "padding_background_" + tag + ".bmp";
        const std::string sprite = "padding_sprite_" + tag + ".bmp";
        writePicture(background.c_str(), size, false);
        writePicture(sprite.c_str(), Size{size.width + 2, size.height + 2}, true);

        // As the context takes them, then padded on purpose.
        const std::vector<uint8_t> plain = drawBackgroundAndSprite(background.c_str(), sprite.c_str());
        textureForcePadding(true);
        const std::vector<uint8_t> padded = drawBackgroundAndSprite(background.c_str(), sprite.c_str());
        const Size paddedSize = boundSize();  // the padded sprite is still bound
        textureForcePadding(false);
        EXPECT_TRUE(isPowerOfTwo(paddedSize.width) && isPowerOfTwo(paddedSize.height))
            << paddedSize.width << "x" << paddedSize.height;
        int at = 0;
        EXPECT_LE(largestDifference(plain, padded, at), 1)
            << "at pixel " << at % 1024 << "," << at / 1024;

        // Texel centres of the background, outside the sprite's half of the screen.
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x) {
                const int px = (int)((x + 0.5) * 1024 / size.width);
                const int py = (int)((y + 0.5) * 768 / size.height);
                if (px > 256 && px < 768 && py > 192 && py < 576) continue;
                uint8_t want[3];
                texelColour(x, y, want);
                const uint8_t* got = &padded[((size_t)py * 1024 + px) * 3];
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(got[c], want[c], 2) << "texel " << x << "," << y << " channel " << c;
            }
        // The sprite's keyed frame lets the background through at its corner texel,
        // and its first inner texel shows the sprite.
        const int sw = size.width + 2, sh = size.height + 2;
        const int cornerX = 256 + (int)(0.5 * 512 / sw), cornerY = 192 + (int)(0.5 * 384 / sh);
        const uint8_t* corner = &padded[((size_t)cornerY * 1024 + cornerX) * 3];
        EXPECT_GT((int)corner[0] + corner[1] + corner[2], 0) << "the background shows through";
        const int innerX = 256 + (int)(1.5 * 512 / sw), innerY = 192 + (int)(1.5 * 384 / sh);
        uint8_t want[3];
        texelColour(1, 1, want);
        want[0] |= 0x80;
        const uint8_t* inner = &padded[((size_t)innerY * 1024 + innerX) * 3];
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(inner[c], want[c], 12) << "sprite channel " << c;

        GLint mode = 0;
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        EXPECT_EQ(mode, GL_MODELVIEW) << "binding leaves the matrix mode as it was";
    }
}

TEST_F(TexturePadding, ATextureAtItsOwnSizeIsBoundWithTheIdentityTextureMatrix) {
    writePicture("padding_odd.bmp", Size{5, 3}, false);
    writePicture("padding_square.bmp", Size{4, 4}, false);
    textureForcePadding(true);
    Texture odd = {}, square = {};
    odd.loadOpaqueTexture("padding_odd.bmp");
    square.loadOpaqueTexture("padding_square.bmp");
    textureForcePadding(false);
    GLfloat m[16] = {};
    odd.bind();
    glGetFloatv(GL_TEXTURE_MATRIX, m);
    EXPECT_FLOAT_EQ(m[0], 5.0f / 8);
    EXPECT_FLOAT_EQ(m[5], 3.0f / 8);
    square.bind();
    glGetFloatv(GL_TEXTURE_MATRIX, m);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m[i], i % 5 == 0 ? 1.0f : 0.0f) << i;
    EXPECT_EQ(boundSize().width, 4);
}

// The character's skin on a square of two triangles with texture coordinates 0 to 1,
// as the character drawing draws it; returns the screen.
std::vector<uint8_t> drawSkinnedSquare(const char* skin) {
    SkinnedModel model;
    const float z = -10;
    const std::vector<CornerSpec> corners = {
        {0, -5, -5, z, 0, 0}, {0, 5, -5, z, 1, 0}, {0, 5, 5, z, 1, 1},
        {0, -5, -5, z, 0, 0}, {0, 5, 5, z, 1, 1}, {0, -5, 5, z, 0, 1},
    };
    loadModelText(model, "padding_model.txt",
                  modelText(corners, {{skin, {"0", "1"}}}, {{-1, 0, 0, 0, 0, 0, 0}}));
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    model.draw(0);
    return readFrame();
}

TEST_F(TexturePadding, TheCharactersSkinShowsEveryTexelAndMatchesUnpadded) {
    const Size size = {3, 5};
    writePicture("padding_skin.bmp", size, false);
    const std::vector<uint8_t> plain = drawSkinnedSquare("padding_skin.bmp");
    textureForcePadding(true);
    const std::vector<uint8_t> padded = drawSkinnedSquare("padding_skin.bmp");
    textureForcePadding(false);
    int at = 0;
    EXPECT_LE(largestDifference(plain, padded, at), 1) << "at pixel " << at % 1024 << "," << at / 1024;
    // The square covers x 256 .. 768 and y 192 .. 576 of the screen.
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x) {
            const int px = 256 + (int)((x + 0.5) * 512 / size.width);
            const int py = 192 + (int)((y + 0.5) * 384 / size.height);
            uint8_t want[3];
            texelColour(x, y, want);
            const uint8_t* got = &padded[((size_t)py * 1024 + px) * 3];
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(got[c], want[c], 2) << "texel " << x << "," << y << " channel " << c;
        }
}

TEST_F(TexturePadding, TheContextDecidesWhenNothingIsForced) {
    // Where the context takes any size a picture keeps its own; where it does not
    // (the test command's run with Mesa's override) it is padded.
    writePicture("padding_decides.bmp", Size{6, 5}, false);
    Texture texture = {};
    texture.loadOpaqueTexture("padding_decides.bmp");
    const Size got = boundSize();
    if (contextTakesAnySize()) {
        EXPECT_EQ(got.width, 6);
        EXPECT_EQ(got.height, 5);
    } else {
        EXPECT_EQ(got.width, 8);
        EXPECT_EQ(got.height, 8);
    }
}

}  // namespace
