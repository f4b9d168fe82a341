// Writing pictures from the world-building tools: 24-bit Windows bitmaps (what the
// game reads) and PNG files (for people to look at). Both take RGB rows, bottom row
// first, packed (width × 3 bytes a row), as OpenGL reads them back.
// Depends on the C library only; PNG data is stored uncompressed.
#pragma once

#include <stdint.h>

// Writes a 24-bit bitmap with a 40-byte information header; false on failure.
bool writeBitmap24(const char* fileName, int width, int height, const uint8_t* rgbBottomUp);
// Writes an 8-bit-per-channel RGB PNG; false on failure.
bool writePng(const char* fileName, int width, int height, const uint8_t* rgbBottomUp);
