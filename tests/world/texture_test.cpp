// Textures on real OpenGL, read back with glGetTexImage: opaque pictures keep their
// colours and stay upright and unsheared at odd widths, sprites are keyed by the
// brightness of their colours, a missing picture leaves a named texture without an
// image after one message, every load makes a new name, pictures past the bound
// on all of them together are left out with one message naming the first, and
// pictures whose upload waits are read and checked at once and end up with the same
// texels whether binding puts them in or the frames' slices do.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "platform/linux/testing.h"
#include "support/gl_context.h"
#include "world/texture.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Colour {
    uint8_t r, g, b;
};

void put32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

// A "BM" file with a 40-byte header; palette entries are given for 8-bit pictures.
Bytes bitmapFile(int width, int height, int bits, const Bytes& palette, const Bytes& rows) {
    Bytes h = {'B', 'M'};
    put32(h, uint32_t(54 + palette.size() + rows.size()));
    put32(h, 0);
    put32(h, uint32_t(54 + palette.size()));
    put32(h, 40);
    put32(h, uint32_t(width));
    put32(h, uint32_t(height));
    put32(h, 1 | (bits << 16));  // planes, depth
    put32(h, 0);
    put32(h, 0);
    put32(h, 0);
    put32(h, 0);
    put32(h, uint32_t(palette.size() / 4));
    put32(h, 0);
    h.insert(h.end(), palette.begin(), palette.end());
    h.insert(h.end(), rows.begin(), rows.end());
    return h;
}

// A 24-bit file from colours given bottom row first.
void write24(const char* name, int width, int height, const std::vector<Colour>& pixels) {
    Bytes rows;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Colour& c = pixels[y * width + x];
            rows.insert(rows.end(), {c.b, c.g, c.r});
        }
        while (rows.size() % 4) rows.push_back(0);
    }
    Bytes file = bitmapFile(width, height, 24, {}, rows);
    writeFile(name, file.data(), file.size());
}

// The bound texture's level 0 as bytes of the given format, rows from t = 0.
Bytes boundImage(GLenum format, int channels) {
    GLint width = 0, height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    Bytes pixels(size_t(width) * height * channels);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (!pixels.empty()) glGetTexImage(GL_TEXTURE_2D, 0, format, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

GLint boundTexture() {
    GLint name = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
    return name;
}

GLint boundTextureWidth() {
    GLint width = -1;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    return width;
}

// Both filters of the bound texture are linear.
void expectLinearFilters() {
    GLint mag = 0, min = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &mag);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min);
    EXPECT_EQ(mag, GL_LINEAR);
    EXPECT_EQ(min, GL_LINEAR);
}

class TextureTest : public ::testing::Test {
protected:
    void SetUp() override {
        testGLContext();
        platformCaptureMessageBoxes(true);
        platformClearCapturedMessageBoxes();
    }
    void TearDown() override {
        platformClearCapturedMessageBoxes();
        platformCaptureMessageBoxes(false);
        textureSetPictureBound(kMaxPictureBytesInAll);
    }
};

// Red bottom row, blue top row, every other pixel its own colour.
std::vector<Colour> testPicture(int width, int height) {
    std::vector<Colour> pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (y == 0) {
                pixels.push_back({255, 0, 0});
            } else if (y == height - 1) {
                pixels.push_back({0, 0, 255});
            } else {
                pixels.push_back({uint8_t(40 + 50 * x), uint8_t(30 + 60 * y), uint8_t(200 - 20 * x)});
            }
        }
    }
    return pixels;
}

TEST_F(TextureTest, OpaqueTextureKeepsColoursUprightAtOddWidths) {
    struct Size {
        int width, height;
    };
    for (Size size : {Size{1, 1}, Size{3, 2}, Size{5, 3}, Size{4, 2}}) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        std::string name = "texture_opaque_" + std::to_string(size.width) + "x" + std::to_string(size.height) + ".bmp";
        std::vector<Colour> picture = testPicture(size.width, size.height);
        write24(name.c_str(), size.width, size.height, picture);

        Texture texture = {};
        texture.loadOpaqueTexture(name.c_str());
        ASSERT_NE(texture.id, 0u);
        EXPECT_EQ(boundTexture(), GLint(texture.id));
        expectLinearFilters();
        GLint alignment = 0;
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
        EXPECT_EQ(alignment, 4) << "the load puts the unpack alignment back";

        Bytes expected;
        for (const Colour& c : picture) expected.insert(expected.end(), {c.r, c.g, c.b});
        EXPECT_EQ(boundImage(GL_RGB, 3), expected);
        EXPECT_EQ(platformCapturedMessageBoxCount(), 0);
    }
}

TEST_F(TextureTest, ColourKeyComesFromTheSumOfTheChannels) {
    std::vector<Colour> picture = {{50, 50, 50}, {50, 50, 49}, {0, 0, 0}, {255, 255, 255}, {255, 0, 0}, {0, 149, 0}};
    const uint8_t alpha[] = {255, 0, 0, 255, 255, 0};
    write24("texture_key_sums.bmp", 3, 2, picture);

    Texture texture = {};
    texture.loadColourKeyTexture("texture_key_sums.bmp");
    ASSERT_NE(texture.id, 0u);
    EXPECT_EQ(boundTexture(), GLint(texture.id));
    expectLinearFilters();
    Bytes expected;
    for (size_t i = 0; i < picture.size(); ++i) {
        expected.insert(expected.end(), {picture[i].r, picture[i].g, picture[i].b, alpha[i]});
    }
    EXPECT_EQ(boundImage(GL_RGBA, 4), expected);
}

// Palette indices and colours disagree on purpose: a high index that is dark and a
// low index that is bright.
TEST_F(TextureTest, PaletteSpriteIsKeyedByItsColoursNotItsIndices) {
    Bytes palette(256 * 4, 0);
    auto entry = [&](int index, Colour c) {
        palette[index * 4] = c.b;
        palette[index * 4 + 1] = c.g;
        palette[index * 4 + 2] = c.r;
    };
    entry(0, {200, 200, 200});
    entry(1, {0, 0, 0});
    entry(2, {50, 50, 50});
    entry(255, {10, 20, 30});
    Bytes rows = {255, 0, 1, 0, 2, 0, 255, 0};  // two rows of 3 indices, padded
    Bytes file = bitmapFile(3, 2, 8, palette, rows);
    writeFile("texture_key_palette.bmp", file.data(), file.size());

    Texture texture = {};
    texture.loadColourKeyTexture("texture_key_palette.bmp");
    Bytes expected = {10, 20, 30, 0, 200, 200, 200, 255, 0, 0, 0, 0,
                      50, 50, 50, 255, 200, 200, 200, 255, 10, 20, 30, 0};
    EXPECT_EQ(boundImage(GL_RGBA, 4), expected);
}

TEST_F(TextureTest, MissingPictureLeavesANamedTextureWithoutImage) {
    struct Loader {
        const char* name;
        void (Texture::*load)(const char*);
    };
    for (Loader loader : {Loader{"opaque", &Texture::loadOpaqueTexture}, Loader{"colour key", &Texture::loadColourKeyTexture}}) {
        SCOPED_TRACE(loader.name);
        platformClearCapturedMessageBoxes();
        Texture texture = {};
        (texture.*loader.load)("texture_no_such_picture.bmp");
        ASSERT_NE(texture.id, 0u);
        EXPECT_TRUE(glIsTexture(texture.id));
        EXPECT_EQ(boundTexture(), GLint(texture.id));
        expectLinearFilters();
        EXPECT_EQ(boundTextureWidth(), 0);
        ASSERT_EQ(platformCapturedMessageBoxCount(), 1);
        EXPECT_STREQ(platformCapturedMessageBoxText(0), "Failed to open DIB file texture_no_such_picture.bmp.\n");
        EXPECT_STREQ(platformCapturedMessageBoxCaption(0), "Error");
    }
}

TEST_F(TextureTest, EveryLoadMakesItsOwnNameAndBindSelectsIt) {
    write24("texture_twice.bmp", 1, 1, {{255, 0, 0}});
    Texture first = {}, second = {}, third = {};
    first.loadOpaqueTexture("texture_twice.bmp");
    second.loadOpaqueTexture("texture_twice.bmp");
    third.loadColourKeyTexture("texture_twice.bmp");
    EXPECT_NE(first.id, second.id);
    EXPECT_NE(second.id, third.id);
    EXPECT_NE(first.id, third.id);
    first.bind();
    EXPECT_EQ(boundTexture(), GLint(first.id));
    EXPECT_EQ(boundImage(GL_RGB, 3), (Bytes{255, 0, 0}));
}

TEST_F(TextureTest, PicturesPastTheBoundOnAllOfThemAreLeftOutNamingTheFirst) {
    // Room for 100 pixels in all: each picture in turn either fits in what is left
    // (and counts) or is left out, and only the first left out is named.
    textureSetPictureBound(kPictureBytesPerPixel * 100);
    struct Case {
        const char* name;
        int side;
        bool sprite;
        int widthAfter;  // the texture's width: 0 when it was left out
    };
    const Case cases[] = {
        {"texture_bound_a.bmp", 8, false, 8},  // 64 of 100
        {"texture_bound_b.bmp", 8, true, 0},   // 128 would be past it
        {"texture_bound_c.bmp", 6, true, 6},   // 100: exactly at the bound
        {"texture_bound_d.bmp", 1, false, 0},  // 101: past it, and not named
    };
    for (const Case& c : cases) {
        write24(c.name, c.side, c.side, std::vector<Colour>(size_t(c.side * c.side), Colour{200, 100, 50}));
        Texture texture = {};
        if (c.sprite)
            texture.loadColourKeyTexture(c.name);
        else
            texture.loadOpaqueTexture(c.name);
        EXPECT_NE(texture.id, 0u) << c.name;
        EXPECT_EQ(boundTextureWidth(), c.widthAfter) << c.name;
    }
    ASSERT_EQ(platformCapturedMessageBoxCount(), 1);
    EXPECT_STREQ(platformCapturedMessageBoxText(0),
                 "The pictures are too large in all: texture_bound_b.bmp (8 x 8 pixels) would bring them past 400 bytes, "
                 "so it is left out, as is any later picture that does not fit.");
}

TEST_F(TextureTest, EachLoadOfTheRoomsCountsItsOwnPicturesAgainstTheBound) {
    // Room for 100 pixels: one 8 x 8 picture fits, a second only after the count
    // starts again, as each load of a world's rooms starts it.
    textureSetPictureBound(kPictureBytesPerPixel * 100);
    write24("texture_count.bmp", 8, 8, std::vector<Colour>(64, Colour{10, 20, 30}));
    for (int load = 0; load < 3; ++load) {
        textureStartPictureCount();
        Texture texture = {};
        texture.loadOpaqueTexture("texture_count.bmp");
        EXPECT_EQ(boundTextureWidth(), 8) << "load " << load;
    }
    EXPECT_EQ(platformCapturedMessageBoxCount(), 0);
}

TEST_F(TextureTest, DeferredPicturesAreCheckedAtOnceAndShowTheSameTexelsWhenBoundOrPutInBySlices) {
    // 5 x 7 goes up at its own size, or padded to 8 x 16 where padding is forced.
    const std::vector<Colour> picture = testPicture(5, 7);
    write24("texture_deferred.bmp", 5, 7, picture);
    struct Case {
        const char* name;
        bool padded;
        bool bySlices;
    };
    const Case cases[] = {
        {"bound first", false, false},
        {"by slices", false, true},
        {"padded, bound first", true, false},
        {"padded, by slices", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        textureForcePadding(c.padded);
        Texture now = {}, sprite = {};
        now.loadOpaqueTexture("texture_deferred.bmp");
        sprite.loadColourKeyTexture("texture_deferred.bmp");
        now.bind();
        const Bytes expected = boundImage(GL_RGB, 3);
        sprite.bind();
        const Bytes expectedSprite = boundImage(GL_RGBA, 4);

        platformClearCapturedMessageBoxes();
        textureDeferUploads(true);
        Texture later = {}, laterSprite = {}, missing = {};
        later.loadOpaqueTexture("texture_deferred.bmp");
        laterSprite.loadColourKeyTexture("texture_deferred.bmp");
        missing.loadOpaqueTexture("texture_no_such_deferred.bmp");
        textureDeferUploads(false);
        EXPECT_EQ(platformCapturedMessageBoxCount(), 1) << "a missing picture is named at the load, not later";
        glBindTexture(GL_TEXTURE_2D, later.id);
        EXPECT_EQ(boundTextureWidth(), 0) << "nothing is uploaded at the load";

        if (c.bySlices) {
            glBindTexture(GL_TEXTURE_2D, now.id);
            int calls = 0;
            // One row a call (at least a row goes up, however few the bytes).
            while (textureUploadPending(1) && calls < 100) ++calls;
            EXPECT_EQ(calls + 1, (c.padded ? 16 : 7) + (c.padded ? 16 : 7)) << "a row a call, picture after picture";
            EXPECT_EQ(boundTexture(), GLint(now.id)) << "the slices leave the binding as it was";
            EXPECT_FALSE(textureUploadPending(1 << 20));
        }
        later.bind();
        EXPECT_EQ(boundImage(GL_RGB, 3), expected);
        laterSprite.bind();
        EXPECT_EQ(boundImage(GL_RGBA, 4), expectedSprite);
        textureUploadPending(1 << 20);
        textureForcePadding(false);
    }
}

TEST_F(TextureTest, APictureAskedForSoonIsFilledNextAndTheOthersKeepTheirOrder) {
    write24("texture_soon.bmp", 2, 2, testPicture(2, 2));
    textureDeferUploads(true);
    Texture a = {}, b = {}, c = {};
    a.loadOpaqueTexture("texture_soon.bmp");
    b.loadOpaqueTexture("texture_soon.bmp");
    c.loadOpaqueTexture("texture_soon.bmp");
    textureDeferUploads(false);
    textureUploadSoon(c.id);
    textureUploadSoon(12345);  // no such texture waits: nothing moves
    const uint32_t order[3] = {c.id, a.id, b.id};
    for (int filled = 1; filled <= 3; ++filled) {
        EXPECT_EQ(textureUploadPending(1 << 20), filled < 3);
        for (int k = 0; k < 3; ++k) {
            glBindTexture(GL_TEXTURE_2D, order[k]);
            EXPECT_EQ(boundTextureWidth(), k < filled ? 2 : 0) << "after " << filled << " filled, texture " << k;
        }
    }
}

TEST_F(TextureTest, APictureCutShortBeforeItsTextureIsFilledGoesInBlackWithoutABox) {
    write24("texture_cut.bmp", 3, 2, testPicture(3, 2));
    textureDeferUploads(true);
    Texture texture = {};
    texture.loadOpaqueTexture("texture_cut.bmp");
    textureDeferUploads(false);
    writeFile("texture_cut.bmp", "BM", 2);  // the same file, rewritten
    texture.bind();
    EXPECT_EQ(boundImage(GL_RGB, 3), Bytes(3 * 2 * 3, 0));
    EXPECT_EQ(platformCapturedMessageBoxCount(), 0);
}

}  // namespace
