// BitmapFont: a platform font turned into 256 OpenGL display lists, one per
// character code, and printing with them at a raster position. Depends on the
// platform's CreateFontA, SelectObject and wglUseFontBitmapsA, and OpenGL.
#pragma once

#include "platform/platform.h"

struct BitmapFont {
    HDC deviceContext;
    GLuint listBase;
    // The first of 256 more lists, one per code: the glyph, then the raster moved on
    // to exactly the font's width from where it began, whatever the glyph's own
    // advance. Text is printed with these; 0 (until create, and where every glyph's
    // own advance is the width already) prints with the glyph lists themselves.
    GLuint fixedBase;

    // Stores the device context the font is selected into and made from.
    void setDeviceContext(HDC dc);
    // Makes the bold fixed-pitch font faceName of the given width and height, its 256
    // glyph lists and, unless each already advances by exactly width pixels, the 256
    // lists that do. Needs
    // the rendering context current and a projection under which the raster position
    // at the message's place is valid.
    void create(const char* faceName, int width, int height);
    // Formats the text (cut to 255 characters) and draws it from raster position
    // (x, y, z) in the current colour.
    void print(float x, float y, float z, const char* format, ...);
    // Draws one glyph as print does from raster position (x, y, z), but moved far
    // outside the window first, so nothing shows: the driver readies its drawing of
    // glyphs now rather than at the first text printed.
    void prepare(float x, float y, float z);
};
