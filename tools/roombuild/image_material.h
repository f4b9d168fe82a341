// Image materials: a material line "material NAME image FILE SIZE" tiles a PNG picture
// every SIZE units over the faces it covers. The PNG is read with libpng (any colour
// type, to 8-bit RGB) from a regular file, never a link, of at most
// kMaxMaterialImageBytes and kMaxMaterialImageSide texels a side.
// Depends on libpng and the C library.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

const uint64_t kMaxMaterialImageBytes = 64u << 20;
const int kMaxMaterialImageSide = 4096;

// A decoded picture: RGB texels, top row first.
struct MaterialImage {
    int width;
    int height;
    std::vector<uint8_t> rgb;

    // Reads the PNG file; false with the reason in error.
    bool read(const char* path, std::string& error);
    // The colour (0..1) at (u, v) of a tile, u rightwards and v upwards, each 0..1:
    // the nearest texel.
    void texel(float u, float v, float out[3]) const;
    // The mean colour of every texel (0..1).
    void mean(float out[3]) const;
};
