// Screenshot writing: PPM rows run top to bottom in RGB; BMP rows bottom to top in
// BGR, each a multiple of four bytes long (3072 is).
#include "replay/screenshot.h"

#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include "world/projection.h"  // the viewport's size

namespace {

// Copies the drawn frame out of OpenGL and writes it as a picture file. readBackBuffer fills one
// static buffer with RGB rows, bottom row first, and writeScreenshot expects that order: it turns
// the rows over for PPM, and swaps red and blue for BMP through a one-row buffer. Both static
// buffers are shared by all calls, so calls must not overlap.
const int kRowBytes = kViewportWidth * 3;
uint8_t frameBuffer[kViewportWidth * kViewportHeight * 3];
uint8_t rowBuffer[kRowBytes];

// ending must be in lower case, since only name is lowered. A name that is nothing but the ending,
// such as ".bmp", is refused.
bool endsWith(const char* name, const char* ending) {
    const size_t n = strlen(name), e = strlen(ending);
    if (n <= e) return false;
    for (size_t i = 0; i < e; ++i)
        if (tolower((unsigned char)name[n - e + i]) != ending[i]) return false;
    return true;
}

// Lowest byte first, whatever the machine's own order: the file size 54 + 2359296 = 2359350
// (0x240036) becomes 36 00 24 00.
void putLittle(uint8_t* at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) at[i] = (uint8_t)(value >> (8 * i));
}

}  // namespace

bool screenshotNameKnown(const char* fileName) {
    return fileName && (endsWith(fileName, ".ppm") || endsWith(fileName, ".bmp"));
}

const uint8_t* readBackBuffer() {
    // Packs rows without padding, as the buffer's size assumes; 4, OpenGL's default, is put back
    // afterwards.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, kViewportWidth, kViewportHeight, GL_RGB, GL_UNSIGNED_BYTE, frameBuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    return frameBuffer;
}

bool writeScreenshot(const char* fileName, const uint8_t* rgb) {
    const bool ppm = endsWith(fileName, ".ppm");
    // Tested before fopen, so an unknown ending neither creates nor empties a file.
    if (!ppm && !endsWith(fileName, ".bmp")) return false;
    FILE* file = fopen(fileName, "wb");
    if (!file) return false;
    bool ok = true;
    if (ppm) {
        ok = fprintf(file, "P6\n%d %d\n255\n", kViewportWidth, kViewportHeight) > 0;
        // Starts from the last row in memory, which is the top of the picture.
        for (int y = kViewportHeight - 1; y >= 0 && ok; --y)
            ok = fwrite(rgb + (size_t)y * kRowBytes, 1, kRowBytes, file) == (size_t)kRowBytes;
    } else {
        // The remaining bytes are zero, so fields not set below, such as the compression, read as
        // 0 (none).
        uint8_t header[54] = {'B', 'M'};
        const uint32_t pixelBytes = (uint32_t)kRowBytes * kViewportHeight;
        putLittle(header + 2, 54 + pixelBytes, 4);  // file size
        putLittle(header + 10, 54, 4);              // where the pixels start
        putLittle(header + 14, 40, 4);              // the info header's size
        putLittle(header + 18, kViewportWidth, 4);
        putLittle(header + 22, kViewportHeight, 4);  // positive: bottom row first
        putLittle(header + 26, 1, 2);                // planes
        putLittle(header + 28, 24, 2);               // bits a pixel
        putLittle(header + 34, pixelBytes, 4);
        putLittle(header + 38, 2835, 4);  // 72 dots an inch
        putLittle(header + 42, 2835, 4);
        ok = fwrite(header, 1, sizeof header, file) == sizeof header;
        for (int y = 0; y < kViewportHeight && ok; ++y) {
            const uint8_t* row = rgb + (size_t)y * kRowBytes;
            for (int x = 0; x < kViewportWidth; ++x) {
                rowBuffer[3 * x] = row[3 * x + 2];
                rowBuffer[3 * x + 1] = row[3 * x + 1];
                rowBuffer[3 * x + 2] = row[3 * x];
            }
            ok = fwrite(rowBuffer, 1, kRowBytes, file) == (size_t)kRowBytes;
        }
    }
    // Closing writes out what is still buffered, so a full disk may show only here.
    if (fclose(file) != 0) ok = false;
    return ok;
}
