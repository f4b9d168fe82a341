// BitmapFont: a platform font turned into 256 OpenGL display lists, one per
// character code, and printing with them at a raster position. Depends on the
// platform's CreateFontA, SelectObject and wglUseFontBitmapsA, and OpenGL.
#pragma once

#include "platform/platform.h"

struct BitmapFont {
    HDC deviceContext;
    GLuint listBase;

    // Stores the device context the font is selected into and made from.
    void setDeviceContext(HDC dc);
    // Makes the bold font faceName of the given width and height and its 256 glyph
    // lists. Needs the rendering context current.
    void create(const char* faceName, int width, int height);
    // Formats the text (cut to 255 characters) and draws it from raster position
    // (x, y, z) in the current colour.
    void print(float x, float y, float z, const char* format, ...);
    // Draws one glyph as print does from raster position (x, y, z), but moved far
    // outside the window first, so nothing shows: the driver readies its drawing of
    // glyphs now rather than at the first text printed.
    void prepare(float x, float y, float z);
};
