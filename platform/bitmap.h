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

#include <stdio.h>

// Where the rows of a plain 24-bit picture lie in its file, for reading them later
// a few at a time: the file has been checked and stays open, unbuffered, so that
// reading its rows allocates nothing.
struct BitmapRowSource {
    FILE* file;
    int64_t fileSize;
    uint64_t pixelOffset;
    uint64_t stride;
    int32_t width;
    int32_t height;
    uint8_t topDown;
};

// Checks a bitmap file as readBitmapFileWithin reads it, with the same boxes and the
// same refusal past allowance, but reads no pixels of an uncompressed 24-bit
// picture: that fills *source (close it with closeBitmapRows) and leaves *image
// null. Any other picture is read whole into *image, as readBitmapFileWithin reads
// it. False for a file that fails. For a plain 24-bit picture the checks are all a
// whole read would make, so its rows can later fail to come only if the file is
// changed in place meanwhile.
bool checkBitmapFileWithin(const char* fileName, int64_t allowance, BitmapSize* refused,
                           BitmapRowSource* source, BitmapImage** image);

// Reads count rows from row first on (the bottom row is row 0) as packed RGB rows
// into out (count * width * 3 bytes). False, with every row black, when the rows
// are outside the picture or the file is closed or no longer its size.
bool readBitmapRows(const BitmapRowSource& source, int32_t first, int32_t count, uint8_t* out);

// Closes the file of a row source; does nothing for one already closed.
void closeBitmapRows(BitmapRowSource& source);

// Frees an image returned by readBitmapFile; does nothing for nullptr.
void releaseBitmapImage(BitmapImage* image);
