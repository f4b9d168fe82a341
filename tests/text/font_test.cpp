// BitmapFont on a real GL context with the game's projection: the message font
// ("Courier", 20 wide, 30 high) printed where the overlay prints it, read back as
// pixels and as the raster position the glyph lists leave behind.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/linux/layer.h"
#include "support/gl_context.h"
#include "text/bitmap_font.h"

namespace {

// The overlay's message position, under an identity modelview matrix.
const float kX = -0.9f, kY = -0.8f, kZ = -1.01f;
// Where that position lands in the window, in pixels from the bottom left.
const float kWindowX = (1 + kX / -kZ) * 512;
const float kWindowY = (1 + kY / -kZ) * 384;

// The game's message font, made once for this test program.
BitmapFont& messageFont() {
    static BitmapFont font = {};
    if (!font.listBase) {
        font.setDeviceContext(testGLContext());
        font.create("Courier", 20, 30);
    }
    return font;
}

// A cleared frame with the game's matrices and white as the current colour.
void startFrame() {
    testGLContext();
    game.setProjection();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    glColor4f(1, 1, 1, 1);
}

// How far the raster position has moved right of the message position, in pixels.
float rasterAdvance() {
    GLfloat raster[4] = {};
    glGetFloatv(GL_CURRENT_RASTER_POSITION, raster);
    GLboolean valid = GL_FALSE;
    glGetBooleanv(GL_CURRENT_RASTER_POSITION_VALID, &valid);
    EXPECT_TRUE(valid);
    return raster[0] - kWindowX;
}

// The frame after the glyph lists of `bytes` are called directly at the message position.
std::vector<uint8_t> expectedFrame(const std::string& bytes) {
    startFrame();
    glListBase(messageFont().listBase);
    glRasterPos3f(kX, kY, kZ);
    glCallLists(static_cast<GLsizei>(bytes.size()), GL_UNSIGNED_BYTE, bytes.data());
    return readFrame();
}

TEST(BitmapFont, CreateSelectsTheFontAndBuildsAListPerCode) {
    BitmapFont& font = messageFont();
    HDC dc = testGLContext();
    ASSERT_NE(font.listBase, 0u);
    EXPECT_EQ(font.deviceContext, dc);
    ASSERT_NE(dc->font, nullptr);
    // The font asked for is the bold monospaced Courier at 20 by 30.
    EXPECT_GE(dc->font->weight, FW_BOLD);
    EXPECT_TRUE(dc->font->monospaced);
    EXPECT_NEAR(dc->font->ascent + dc->font->descent, 30, 1);
    EXPECT_EQ(dc->font->averageWidth, 20);
    for (GLuint c : {0u, 'A' + 0u, 255u}) EXPECT_TRUE(glIsList(font.listBase + c)) << c;
}

TEST(BitmapFont, AMessageStartsNearTheBottomLeftInWhite) {
    startFrame();
    messageFont().print(kX, kY, kZ, "%s", "HELLO");
    EXPECT_FLOAT_EQ(rasterAdvance(), 5 * 20.0f);
    std::vector<uint8_t> frame = readFrame();
    int left = 1024, bottom = 768, right = -1, lit = 0;
    for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 1024; ++x) {
            const uint8_t* p = &frame[(y * 1024 + x) * 3];
            if (p[0] == 0 && p[1] == 0 && p[2] == 0) continue;
            EXPECT_TRUE(p[0] == 255 && p[1] == 255 && p[2] == 255) << x << "," << y;
            ++lit;
            left = std::min(left, x);
            right = std::max(right, x);
            bottom = std::min(bottom, y);
        }
    ASSERT_GT(lit, 0);
    // The first glyph's origin is at about (56, 80); capitals sit on the baseline.
    EXPECT_GE(left, 55);
    EXPECT_LE(left, 60);
    EXPECT_NEAR(bottom, 80, 1);
    EXPECT_LE(right, 56 + 5 * 20);
}

TEST(BitmapFont, PrintsTheFormattedTextGlyphForGlyph) {
    // Each format and argument against the bytes that must be drawn.
    struct Case {
        const char* format;
        const char* argument;
        std::string drawn;
    };
    const Case cases[] = {
        {"%s", "100%", "100%"},
        {"%s", "%d%%s", "%d%%s"},      // an argument is never formatted again
        {"50%%", "", "50%"},           // the format itself is
        {"%s", "caf\xE9 \x80", "caf\xE9 \x80"},  // codes above 127 are taken unsigned
        {"%s", "", ""},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> expected = expectedFrame(c.drawn);
        startFrame();
        messageFont().print(kX, kY, kZ, c.format, c.argument);
        EXPECT_FLOAT_EQ(rasterAdvance(), 20.0f * c.drawn.size()) << c.format << " " << c.argument;
        EXPECT_TRUE(readFrame() == expected) << c.format << " " << c.argument;
    }
}

// A line printed at once is the very pixels of its glyphs drawn one list call at a
// time: where every glyph advances by the font's width the line is printed with the
// glyph lists themselves, which a driver may draw as one picture of the whole line
// (Mesa does), and that must not move a pixel.
TEST(BitmapFont, ALinePrintedAtOnceIsItsGlyphsDrawnOneByOne) {
    for (const char* text : {"Too dark in there to go in without a light.", "A brass lantern, still warm.",
                             "!\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`{|}~",
                             "\xC0\xE9\xFF \x80 gjpqy"}) {
        BitmapFont& font = messageFont();
        const GLuint lists = font.fixedBase ? font.fixedBase : font.listBase;
        startFrame();
        glListBase(0);
        glRasterPos3f(kX, kY, kZ);
        for (const char* c = text; *c; ++c) glCallList(lists + (unsigned char)*c);
        const std::vector<uint8_t> oneByOne = readFrame();
        startFrame();
        font.print(kX, kY, kZ, "%s", text);
        EXPECT_FLOAT_EQ(rasterAdvance(), 20.0f * strlen(text)) << text;
        EXPECT_TRUE(readFrame() == oneByOne) << text;
    }
    printf("the message font prints with %s\n",
           messageFont().fixedBase ? "lists of its own (a glyph advances by other than 20)" : "its glyph lists");
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(BitmapFont, ALongTextIsCutTo255Characters) {
    for (size_t length : {254u, 255u, 256u, 300u, 1000u}) {
        std::string text(length, 'x');
        startFrame();
        messageFont().print(kX, kY, kZ, "%s", text.c_str());
        EXPECT_FLOAT_EQ(rasterAdvance(), 20.0f * std::min<size_t>(length, 255)) << length;
    }
}

TEST(BitmapFont, PrintWithoutAFormatDrawsNothing) {
    startFrame();
    messageFont().print(kX, kY, kZ, nullptr);
    EXPECT_EQ(rasterAdvance(), 0.0f);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace

namespace {

// Every code prints with an advance of exactly the font's width, the space and the
// codes without a glyph too, even from a face whose own glyphs advance by their own
// widths: a proportional face asked for by name keeps its glyph lists' advances,
// and the printed text still steps 20 pixels a character, as Wine's faces must.
TEST(BitmapFont, EveryCodeAdvancesExactlyTheFontsWidth) {
    static BitmapFont proportional = {};
    proportional.setDeviceContext(testGLContext());
    startFrame();
    proportional.create("DejaVu Sans", 20, 30);
    for (BitmapFont* font : {&messageFont(), &proportional}) {
        std::vector<float> own;
        for (int code = 0; code < 256; ++code) {
            startFrame();
            const char text[2] = {(char)code, 0};
            if (code) font->print(kX, kY, kZ, "%s", text);
            else {
                glListBase(font->fixedBase ? font->fixedBase : font->listBase);
                glRasterPos3f(kX, kY, kZ);
                const GLubyte zero = 0;
                glCallLists(1, GL_UNSIGNED_BYTE, &zero);
            }
            EXPECT_FLOAT_EQ(rasterAdvance(), 20.0f) << code;
            startFrame();
            glRasterPos3f(kX, kY, kZ);
            glCallList(font->listBase + code);
            own.push_back(rasterAdvance());
        }
        startFrame();
        font->print(kX, kY, kZ, "%s", "A brass lantern, still warm.");
        EXPECT_FLOAT_EQ(rasterAdvance(), 28 * 20.0f);
        if (font == &proportional) EXPECT_NE(own['i'], own['W']) << "the face is not proportional";
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
