// Texture groups' bitmaps: a material's image resampled to a power-of-two size
// (OpenGL 1.1 takes no other) and tinted by its base colour factor, a small plain
// picture of a colour, or the palette of vertex colours.
// Depends on source.h. Limits: sides of at most kMaxTextureSize; 16-bit images
// keep their high byte.
#pragma once

#include <stdint.h>

#include <vector>

#include "source.h"

// An RGB picture, bottom row first, as the bitmap writer takes it.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

// The bitmap of texture group g.
Picture groupPicture(const Source& s, const GroupSource& g);
