// Bitmap reader: turns a Windows bitmap (BMP/DIB) file into packed RGB rows, bottom
// row first, and reports an unreadable picture in one modal "Error" box. Portable C
// and C++ only, plus MessageBoxA and GetFocus from platform/platform.h, so every
// build of the game uses this same reader. Limits: only the 40-byte and 12-byte
// information headers; no JPEG or PNG payloads; alpha is dropped; pictures of more
// than kMaxBitmapPixels pixels are refused with a box saying so; only regular files
// are opened (FIFOs, devices and folders get the open-failure box); memory follows
// the picture's size, never the file's.
#pragma once

#include <stdint.h>

// Largest picture (width times height) the reader accepts: 4096 x 4096.
const int64_t kMaxBitmapPixels = int64_t(1) << 24;

// A decoded picture: width * height * 3 bytes of red, green, blue; each row exactly
// width * 3 bytes with no padding; the picture's bottom row first.
struct BitmapImage {
    int32_t width;
    int32_t height;
    uint8_t* pixels;
};

// Reads a bitmap file into a new image the caller releases with releaseBitmapImage;
// on failure shows one message box (caption "Error") and returns nullptr.
BitmapImage* readBitmapFile(const char* fileName);

// The size a picture's headers give.
struct BitmapSize {
    int64_t width;
    int64_t height;
};

// Reads as readBitmapFile does, except that a picture of more than allowance pixels
// (and at most kMaxBitmapPixels) is refused without a box: nullptr, with its size in
// *refused (which is left at 0 x 0 otherwise). Nothing is allocated for it.
BitmapImage* readBitmapFileWithin(const char* fileName, int64_t allowance, BitmapSize* refused);

// Frees an image returned by readBitmapFile; does nothing for nullptr.
void releaseBitmapImage(BitmapImage* image);
