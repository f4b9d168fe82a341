// The bitmap font: a bold fixed-pitch platform font made into 256 glyph display
// lists, one per character code, and one-line printing with them at a raster
// position, every glyph advancing exactly the font's width (a platform may give a
// glyph, the space above all, an advance of its own: Wine gives the space none; then
// each glyph gets a list of its own that moves on by what is left of the width).
// Depends on the platform's CreateFontA, SelectObject and wglUseFontBitmapsA, and
// on OpenGL display lists. Limits: a printed line holds at most 255 characters;
// longer results are cut. The font and its lists are never freed.
#include "text/bitmap_font.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

namespace {

// Characters a printed line can hold, with its terminating NUL.
const int kPrintBufferSize = 256;
// One display list for every character code.
const int kGlyphCount = 256;
// Pixels the glyph drawn by prepare() is moved down and to the left: more than any
// window is wide or high.
const float kOutOfSight = 100000.0f;
// Where glyphs are measured from before they are moved out of sight: the message's
// place, inside the view volume under the identity modelview.
const float kMeasureX = -0.9f;
const float kMeasureY = -0.8f;
const float kMeasureZ = -1.01f;

}  // namespace

void BitmapFont::setDeviceContext(HDC dc) { deviceContext = dc; }

void BitmapFont::create(const char* faceName, int width, int height) {
    listBase = glGenLists(kGlyphCount);
    // Fixed pitch asked for by name: a font mapping that finds no face called
    // faceName then takes another fixed-pitch one, not a proportional one.
    HFONT font = CreateFontA(height, width, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN,
                             faceName);
    SelectObject(deviceContext, font);
    wglUseFontBitmapsA(deviceContext, 0, kGlyphCount, listBase);

    // Each glyph's own advance, measured by drawing it out of sight.
    GLfloat advances[kGlyphCount];
    bool allFixed = true;
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    for (int code = 0; code < kGlyphCount; ++code) {
        glRasterPos3f(kMeasureX, kMeasureY, kMeasureZ);
        glBitmap(0, 0, 0, 0, -kOutOfSight, -kOutOfSight, nullptr);
        GLfloat before[4] = {}, after[4] = {};
        glGetFloatv(GL_CURRENT_RASTER_POSITION, before);
        glCallList(listBase + code);
        glGetFloatv(GL_CURRENT_RASTER_POSITION, after);
        advances[code] = after[0] - before[0];
        allFixed = allFixed && advances[code] == (GLfloat)width && after[1] == before[1];
    }
    // Where every glyph moves on by exactly width already, its own list is printed
    // with: one bitmap a list, which the driver can draw a line of at once.
    if (allFixed) return;
    // Else a list per code that draws the glyph and moves on by what is left of width.
    fixedBase = glGenLists(kGlyphCount);
    for (int code = 0; code < kGlyphCount; ++code) {
        // A 1 x 1 bitmap of no set bit: it draws nothing, and a list can hold it (Mesa
        // runs out of memory keeping a bitmap of no size in a list).
        static const GLubyte kNothing[4] = {};
        glNewList(fixedBase + code, GL_COMPILE);
        glCallList(listBase + code);
        glBitmap(1, 1, 0, 0, (GLfloat)width - advances[code], 0, kNothing);
        glEndList();
    }
}

void BitmapFont::print(float x, float y, float z, const char* format, ...) {
    char text[kPrintBufferSize];
    text[0] = 0;
    if (format) {
        va_list arguments;
        va_start(arguments, format);
        vsnprintf(text, sizeof(text), format, arguments);
        va_end(arguments);
    }
    text[kPrintBufferSize - 1] = 0;

    glListBase(fixedBase ? fixedBase : listBase);
    glRasterPos3f(x, y, z);
    glCallLists(static_cast<GLsizei>(strlen(text)), GL_UNSIGNED_BYTE, text);
}

void BitmapFont::prepare(float x, float y, float z) {
    glListBase(fixedBase ? fixedBase : listBase);
    glRasterPos3f(x, y, z);
    // A bitmap of no size only moves the raster position, which stays valid.
    glBitmap(0, 0, 0, 0, -kOutOfSight, -kOutOfSight, nullptr);
    // Every printable character: the driver may draw some glyphs one way and a line
    // of them another.
    char text[kGlyphCount];
    int length = 0;
    for (int code = ' '; code < kGlyphCount - 1; ++code) text[length++] = (char)code;
    glCallLists(length, GL_UNSIGNED_BYTE, text);
}
