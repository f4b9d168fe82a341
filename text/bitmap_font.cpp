// The bitmap font: a bold platform font made into 256 glyph display lists, one per
// character code, and one-line printing with them at a raster position.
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

}  // namespace

void BitmapFont::setDeviceContext(HDC dc) { deviceContext = dc; }

void BitmapFont::create(const char* faceName, int width, int height) {
    listBase = glGenLists(kGlyphCount);
    HFONT font = CreateFontA(height, width, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, 0,
                             faceName);
    SelectObject(deviceContext, font);
    wglUseFontBitmapsA(deviceContext, 0, kGlyphCount, listBase);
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

    glListBase(listBase);
    glRasterPos3f(x, y, z);
    glCallLists(static_cast<GLsizei>(strlen(text)), GL_UNSIGNED_BYTE, text);
}

void BitmapFont::prepare(float x, float y, float z) {
    glListBase(listBase);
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
