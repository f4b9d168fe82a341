// The font calls of the stand-in layer on a real GL context: which face fontconfig
// matches and how it is sized, and what the glyph display lists draw, read back as
// pixels and raster positions.
#include <gtest/gtest.h>

#include <limits.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "platform/linux/layer.h"
#include "support/gl_context.h"

namespace {

// Where the glyphs under test are drawn, in window pixels: the raster position sits
// a quarter pixel inside pixel (kOriginX, kOriginY), so the glyph origin is that pixel.
const int kOriginX = 100;
const int kOriginY = 200;

HFONT makeFont(int height, int width, int weight, const char* face) {
    return CreateFontA(height, width, 0, 0, weight, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, 0, face);
}

// A font with its 256 glyph lists built through the device context of the test window.
struct GlyphSet {
    HFONT font = nullptr;
    GLuint base = 0;

    void build(int height, int width, int weight, const char* face) {
        HDC dc = testGLContext();
        font = makeFont(height, width, weight, face);
        base = glGenLists(256);
        SelectObject(dc, font);
        wglUseFontBitmapsA(dc, 0, 256, base);
    }
};

// The square around the glyph origin that drawList reads back, in pixels.
const int kAreaLeft = -40;
const int kAreaBottom = -40;
const int kAreaSize = 160;

// The lit pixels around the glyph origin: how many, their bounds relative to the
// origin, and each pixel's state (row by row from the bottom of the area).
struct Ink {
    int count = 0;
    int left = 0, right = -1, bottom = 0, top = -1;
    float advance = 0;  // how far the raster position moved
    std::vector<bool> lit;

    // Whether the pixel at (dx, dy) from the origin is lit.
    bool at(int dx, int dy) const {
        int x = dx - kAreaLeft, y = dy - kAreaBottom;
        if (x < 0 || y < 0 || x >= kAreaSize || y >= kAreaSize) return false;
        return lit[y * kAreaSize + x];
    }
};

// Draws list `list` in white at the glyph origin on black and measures what it drew.
Ink drawList(GLuint list) {
    testGLContext();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 1024, 0, 768, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor3f(1, 1, 1);
    glRasterPos2f(kOriginX + 0.25f, kOriginY + 0.25f);
    glCallList(list);
    GLfloat raster[4] = {};
    glGetFloatv(GL_CURRENT_RASTER_POSITION, raster);
    std::vector<uint8_t> area(kAreaSize * kAreaSize * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(kOriginX + kAreaLeft, kOriginY + kAreaBottom, kAreaSize, kAreaSize, GL_RGB,
                 GL_UNSIGNED_BYTE, area.data());
    game.setProjection();

    Ink ink;
    ink.advance = raster[0] - (kOriginX + 0.25f);
    ink.lit.assign(kAreaSize * kAreaSize, false);
    for (int y = 0; y < kAreaSize; ++y)
        for (int x = 0; x < kAreaSize; ++x) {
            if (area[(y * kAreaSize + x) * 3] < 128) continue;
            ink.lit[y * kAreaSize + x] = true;
            int dx = x + kAreaLeft, dy = y + kAreaBottom;
            if (ink.count == 0) {
                ink.left = ink.right = dx;
                ink.bottom = ink.top = dy;
            }
            ++ink.count;
            ink.left = std::min(ink.left, dx);
            ink.right = std::max(ink.right, dx);
            ink.bottom = std::min(ink.bottom, dy);
            ink.top = std::max(ink.top, dy);
        }
    return ink;
}

// Bold and regular "Courier" at the game's size, built once for the whole program.
GlyphSet& boldCourier() {
    static GlyphSet set;
    if (!set.base) set.build(30, 20, FW_BOLD, "Courier");
    return set;
}
GlyphSet& regularCourier() {
    static GlyphSet set;
    if (!set.base) set.build(30, 20, FW_NORMAL, "Courier");
    return set;
}

TEST(FontLayer, CourierMatchesAMonospacedFaceOfTheAskedWeight) {
    struct Case {
        int weight;
        bool bold;
    };
    const Case cases[] = {{FW_BOLD, true}, {FW_NORMAL, false}, {0, false}};
    for (const Case& c : cases) {
        HFONT font = makeFont(30, 20, c.weight, "Courier");
        ASSERT_NE(font, nullptr) << c.weight;
        EXPECT_TRUE(font->monospaced) << font->family;
        EXPECT_EQ(font->weight >= FW_BOLD, c.bold) << font->family << " " << font->weight;
        EXPECT_FALSE(font->embolden) << font->family;
        EXPECT_NE(strstr(font->file, "/"), nullptr);
        delete font;
    }
}

TEST(FontLayer, SizesAsGdiDoes) {
    // Positive height: the cell (ascent + descent); negative: the em; zero width keeps
    // the face's proportions, so the em is square.
    struct Case {
        int height, width;
        int cell;          // expected ascent + descent, or 0 when it must exceed -height
        int averageWidth;  // expected average width, or 0 when not checked
    };
    const Case cases[] = {{30, 20, 30, 20}, {12, 7, 12, 7}, {60, 10, 60, 10}, {30, -20, 30, 20},
                          {-30, 0, 0, 0}};
    for (const Case& c : cases) {
        HFONT font = makeFont(c.height, c.width, FW_BOLD, "Courier");
        ASSERT_NE(font, nullptr);
        if (c.cell) {
            EXPECT_NEAR(font->ascent + font->descent, c.cell, 1) << c.height;
        } else {
            EXPECT_GT(font->ascent + font->descent, -c.height);
        }
        if (c.averageWidth) {
            EXPECT_EQ(font->averageWidth, c.averageWidth) << c.width;
        }
        if (c.height < 0) {
            EXPECT_DOUBLE_EQ(font->emHeight, 30.0);
            EXPECT_DOUBLE_EQ(font->emWidth, 30.0);
        }
        delete font;
    }
    // Absurd sizes are held to a 2048-pixel em instead of failing or overflowing.
    HFONT huge = makeFont(INT_MIN, INT_MIN, FW_BOLD, "Courier");
    ASSERT_NE(huge, nullptr);
    EXPECT_DOUBLE_EQ(huge->emHeight, 2048.0);
    EXPECT_DOUBLE_EQ(huge->emWidth, 2048.0);
    delete huge;
}

TEST(FontLayer, GlyphsSitOnTheBaselineInsideTheCellAndAdvanceByTheWidth) {
    GlyphSet& set = boldCourier();
    ASSERT_NE(set.font, nullptr);
    const int ascent = set.font->ascent, descent = set.font->descent;

    // Monospaced: every printable glyph moves the raster position by 20.
    for (int c : {int('M'), int('i'), int(' '), int('W'), int('.'), 0xC9})
        EXPECT_FLOAT_EQ(drawList(set.base + c).advance, 20.0f) << c;

    Ink x = drawList(set.base + 'x');
    EXPECT_GT(x.count, 0);
    EXPECT_EQ(x.bottom, 0);  // sits on the baseline
    EXPECT_GE(x.left, 0);
    EXPECT_LT(x.right, 20);

    Ink g = drawList(set.base + 'g');
    EXPECT_LT(g.bottom, 0);  // descends below it
    EXPECT_GE(g.bottom, -descent);

    Ink capital = drawList(set.base + 0xC9);  // E with acute, the tallest Latin-1 letter
    EXPECT_LE(capital.top, ascent - 1);
    EXPECT_GT(capital.top, x.top);

    // Rows are bottom-up: a T is wider at the top than at its foot.
    Ink t = drawList(set.base + 'T');
    int topRow = 0, bottomRow = 0;
    for (int dx = t.left; dx <= t.right; ++dx) {
        topRow += t.at(dx, t.top);
        bottomRow += t.at(dx, t.bottom);
    }
    EXPECT_GT(topRow, bottomRow);
}

TEST(FontLayer, BoldDrawsHeavierStrokesThanRegular) {
    for (int c : {'M', 'l', 'o'}) {
        Ink bold = drawList(boldCourier().base + c);
        Ink regular = drawList(regularCourier().base + c);
        EXPECT_GT(bold.count, regular.count * 5 / 4) << c;
        EXPECT_FLOAT_EQ(bold.advance, regular.advance) << c;
    }
}

TEST(FontLayer, CodesAreWindows1252) {
    // Each code against a glyph it must look like: the accented or quoted form of
    // a plain glyph stands higher, dashes are flat, undefined codes draw nothing or
    // the face's default glyph like any other code the face lacks.
    GlyphSet& set = boldCourier();
    struct Case {
        int code;
        int tallerThan;  // a code whose glyph must reach less high, or 0
        bool flat;       // wider than twice its height, above the baseline
        bool above;      // all ink above the x-height's middle
    };
    const Case cases[] = {
        {0x80, 0, false, false},     // euro sign
        {0x8A, 'S', false, false},   // S with caron
        {0x9F, 'Y', false, false},   // Y with diaeresis
        {0xE9, 'e', false, false},   // e with acute
        {0xFF, 'y', false, false},   // y with diaeresis
        {0x96, 0, true, false},      // en dash
        {0x97, 0, true, false},      // em dash
        {0x92, 0, false, true},      // right single quotation mark
        {0x93, 0, false, true},      // left double quotation mark
        {0x99, 0, false, true},      // trade mark sign
    };
    const Ink notdef = drawList(set.base + 0x81);
    EXPECT_FLOAT_EQ(notdef.advance, 20.0f);
    for (const Case& c : cases) {
        Ink ink = drawList(set.base + c.code);
        EXPECT_GT(ink.count, 0) << c.code;
        EXPECT_FLOAT_EQ(ink.advance, 20.0f) << c.code;
        EXPECT_FALSE(ink.lit == notdef.lit) << c.code;
        if (c.tallerThan) {
            EXPECT_GT(ink.top, drawList(set.base + c.tallerThan).top) << c.code;
        }
        if (c.flat) {
            EXPECT_GT(ink.right - ink.left + 1, 2 * (ink.top - ink.bottom + 1)) << c.code;
            EXPECT_GT(ink.bottom, 0) << c.code;
        }
        if (c.above) {
            EXPECT_GT(ink.bottom, drawList(set.base + 'x').top / 2) << c.code;
        }
    }
    // The dashes differ in length; the no-break space is blank.
    EXPECT_GT(drawList(set.base + 0x97).right - drawList(set.base + 0x97).left,
              drawList(set.base + 0x96).right - drawList(set.base + 0x96).left);
    EXPECT_EQ(drawList(set.base + 0xA0).count, 0);
}

TEST(FontLayer, ListsIgnoreAndKeepTheCallersUnpackState) {
    HDC dc = testGLContext();
    GlyphSet& reference = boldCourier();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_TRUE);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 3);
    GLuint base = glGenLists(256);
    SelectObject(dc, reference.font);
    EXPECT_TRUE(wglUseFontBitmapsA(dc, 0, 256, base));

    GLint alignment = 0, lsbFirst = 0, rowLength = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glGetIntegerv(GL_UNPACK_LSB_FIRST, &lsbFirst);
    glGetIntegerv(GL_UNPACK_ROW_LENGTH, &rowLength);
    EXPECT_EQ(alignment, 8);
    EXPECT_EQ(lsbFirst, GL_TRUE);
    EXPECT_EQ(rowLength, 3);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);

    for (int c : {int('R'), int('g'), 0xC9}) {
        Ink built = drawList(base + c);
        EXPECT_GT(built.count, 0) << c;
        EXPECT_TRUE(built.lit == drawList(reference.base + c).lit) << c;
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(FontLayer, PartialRangesMapCodesToTheirOwnLists) {
    HDC dc = testGLContext();
    SelectObject(dc, boldCourier().font);
    GLuint base = glGenLists(3);
    ASSERT_TRUE(wglUseFontBitmapsA(dc, 'A', 3, base));
    for (int i = 0; i < 3; ++i) {
        Ink ink = drawList(base + i);
        EXPECT_GT(ink.count, 0) << i;
        EXPECT_TRUE(ink.lit == drawList(boldCourier().base + 'A' + i).lit) << i;
    }
}

TEST(FontLayer, SelectObjectReturnsTheFontSelectedBefore) {
    PlatformDeviceContext dc = {};
    HFONT a = makeFont(30, 20, FW_BOLD, "Courier");
    HFONT b = makeFont(20, 10, FW_BOLD, "Courier");
    EXPECT_EQ(SelectObject(&dc, a), nullptr);
    EXPECT_EQ(SelectObject(&dc, b), static_cast<HGDIOBJ>(a));
    EXPECT_EQ(dc.font, b);
    EXPECT_EQ(SelectObject(nullptr, a), nullptr);
    EXPECT_EQ(SelectObject(&dc, nullptr), nullptr);  // refused: b stays selected
    EXPECT_EQ(dc.font, b);
    delete a;
    delete b;
}

TEST(FontLayer, BadRequestsFailWithoutHarm) {
    HDC dc = testGLContext();
    SelectObject(dc, boldCourier().font);
    PlatformDeviceContext noFont = {};
    GLuint base = glGenLists(4);
    EXPECT_FALSE(wglUseFontBitmapsA(nullptr, 0, 4, base));
    EXPECT_FALSE(wglUseFontBitmapsA(&noFont, 0, 4, base));
    EXPECT_FALSE(wglUseFontBitmapsA(dc, 0, 4, 0));
    EXPECT_FALSE(wglUseFontBitmapsA(dc, 0xFFFFFFF0u, 0x20, base));
    EXPECT_FALSE(wglUseFontBitmapsA(dc, 0, 0x20, 0xFFFFFFF0u));
    EXPECT_TRUE(wglUseFontBitmapsA(dc, 0, 0, base));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // Unknown or missing face names still map to some face, as the system's
    // font mapping substitutes one.
    for (const char* face : {"No such face at all", "", static_cast<const char*>(nullptr)}) {
        HFONT font = makeFont(30, 20, FW_BOLD, face);
        ASSERT_NE(font, nullptr);
        EXPECT_GT(font->ascent + font->descent, 0);
        delete font;
    }
}

TEST(FontLayer, ARegularOnlyFaceIsDrawnBolderWhenBoldIsAsked) {
    // Any installed family without a bold face shows this; skipped where none is.
    const char* face = "Droid Sans Fallback";
    GlyphSet bold, regular;
    bold.build(30, 0, FW_BOLD, face);
    regular.build(30, 0, FW_NORMAL, face);
    ASSERT_NE(bold.font, nullptr);
    ASSERT_NE(regular.font, nullptr);
    if (strcmp(bold.font->family, face) != 0 || !bold.font->embolden) {
        SelectObject(testGLContext(), boldCourier().font);
        delete bold.font;
        delete regular.font;
        GTEST_SKIP() << "no regular-only family here";
    }
    EXPECT_FALSE(regular.font->embolden);
    Ink heavy = drawList(bold.base + 'l');
    Ink light = drawList(regular.base + 'l');
    EXPECT_GT(light.count, 0);
    EXPECT_GT(heavy.count, light.count);
    SelectObject(testGLContext(), boldCourier().font);
    delete bold.font;
    delete regular.font;
}

}  // namespace
