// Material patterns: repeatable value noise and the four procedural patterns.
#include "material_pattern.h"

#include <math.h>
#include <stdint.h>

namespace {

// A repeatable hash of two integers, 0..1.
float hashNoise(int x, int y) {
    uint32_t h = (uint32_t)x * 374761393u + (uint32_t)y * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return (float)((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}

// Smooth value noise over a grid of `cells` across the texture, wrapping at its edge.
float smoothNoise(float u, float v, int cells) {
    const float x = u * cells, y = v * cells;
    const int x0 = (int)floorf(x), y0 = (int)floorf(y);
    const float fx = x - x0, fy = y - y0;
    auto at = [&](int i, int j) { return hashNoise(((i % cells) + cells) % cells, ((j % cells) + cells) % cells); };
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const float top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
    const float bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
    return top + (bottom - top) * sy;
}

}  // namespace

void patternTexel(const Material& m, float u, float v, float out[3]) {
    float mix = 0;     // 0: colour, 1: colour2
    float shade = 1;   // brightness variation
    switch (m.pattern) {
        case kPatternChecker: {
            mix = ((u < 0.5f) != (v < 0.5f)) ? 1.0f : 0.0f;
            shade = 0.94f + 0.06f * smoothNoise(u, v, 16);
            break;
        }
        case kPatternStripes: {
            // Four planks across v, with grain running along u and a dark seam.
            const float plank = v * 4;
            const int index = (int)plank;
            const float inPlank = plank - index;
            const float grain = sinf((u * 6 + smoothNoise(u, v, 8) * 2.5f + index * 1.7f) * 6.2831853f);
            mix = 0.5f + 0.5f * grain * (0.6f + 0.4f * hashNoise(index, 7));
            shade = (inPlank < 0.04f || inPlank > 0.96f) ? 0.55f : 0.9f + 0.1f * hashNoise(index, 3);
            break;
        }
        case kPatternBricks: {
            // Four rows of two bricks, every other row shifted by half a brick.
            const float row = v * 4;
            const int index = (int)row;
            float across = u * 2 + ((index & 1) ? 0.5f : 0.0f);
            across -= floorf(across);
            const float inRow = row - index;
            const bool mortar = inRow < 0.08f || across < 0.04f;
            mix = mortar ? 1.0f : 0.0f;
            const int brick = index * 4 + (int)(u * 2 + ((index & 1) ? 0.5f : 0.0f));
            shade = mortar ? 1.0f : 0.82f + 0.18f * hashNoise(brick, 11) - 0.06f * smoothNoise(u, v, 16);
            break;
        }
        default:
            shade = 0.95f + 0.05f * smoothNoise(u, v, 8);
            break;
    }
    for (int k = 0; k < 3; ++k) {
        const float c = (m.colour[k] + (m.colour2[k] - m.colour[k]) * mix) * shade;
        out[k] = c < 0 ? 0 : (c > 1 ? 1 : c);
    }
}

