// Screenshots of the game's frame: the back buffer read back whole (1024 × 768 RGB)
// and written as a binary PPM or a 24-bit BMP, chosen by the file name's ending.
// Depends on OpenGL 1.1 and the C library. Limits: one frame buffer for the whole
// process, overwritten by each read.
#pragma once

#include <stdint.h>

// Whether a file name ends in ".ppm" or ".bmp" (any case).
bool screenshotNameKnown(const char* fileName);
// Reads the back buffer of the current context into the one frame buffer and
// returns it: RGB rows, bottom row first.
const uint8_t* readBackBuffer();
// Writes 1024 × 768 RGB pixels (bottom row first) to fileName as PPM or BMP, by its
// ending; false when the name has neither ending or the file cannot be written.
bool writeScreenshot(const char* fileName, const uint8_t* rgb);
