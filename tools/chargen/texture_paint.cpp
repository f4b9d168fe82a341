// The sample character's painted texture; see texture_paint.h.
#include "texture_paint.h"

#include <math.h>
#include <stddef.h>

#include <initializer_list>

#include "body.h"
#include "character_light.h"

namespace {

// A small repeatable noise value in -1 .. 1 for a pixel.
float noise(int x, int y, int seed) {
    unsigned h = (unsigned)x * 73856093u ^ (unsigned)y * 19349663u ^ (unsigned)seed * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return (h & 0xFFFF) / 32767.5f - 1.0f;
}

struct Colour {
    float r, g, b;
};

Colour mix(Colour a, Colour b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// 1 inside a soft-edged ellipse around (cu, cv) with radii (ru, rv), 0 well outside.
float spot(float u, float v, float cu, float cv, float ru, float rv) {
    const float du = (u - cu) / ru;
    const float dv = (v - cv) / rv;
    const float d = sqrtf(du * du + dv * dv);
    return d < 0.8f ? 1 : (d > 1.2f ? 0 : (1.2f - d) / 0.4f);
}

// The unshaded colour of region at (u, v): u runs once round the tube, v along it.
// On the head u = 0.75 faces the front (-Y) and v = 1 is the crown.
Colour material(int region, float u, float v, int x, int y) {
    const Colour skin = {226, 182, 148};
    switch (region) {
        case kRegionShirt: {
            Colour c = {150, 42, 40};
            const float weave = 6 * noise(x, y, 1) + 5 * ((x / 2 + y / 2) % 2);
            return {c.r + weave, c.g + weave * 0.4f, c.b + weave * 0.4f};
        }
        case kRegionTrousers: {
            Colour c = {48, 62, 112};
            const float grain = 8 * noise(x, y, 2) + 4 * noise(x / 3, y, 3);
            c = {c.r + grain, c.g + grain, c.b + grain * 1.3f};
            // Side seams where the tube faces straight left and right.
            const float seam = fminf(fabsf(u - 0.5f), fminf(u, 1 - u));
            if (seam < 0.012f) c = mix(c, {30, 38, 70}, 0.8f);
            return c;
        }
        case kRegionSkin:
            return {skin.r + 3 * noise(x, y, 4), skin.g + 3 * noise(x, y, 4), skin.b + 3 * noise(x, y, 4)};
        case kRegionShoe: {
            Colour c = {74, 46, 30};
            // The sole: the bottom of the tube, u = 0.75.
            if (fabsf(u - 0.75f) < 0.1f) c = {34, 30, 28};
            return {c.r + 4 * noise(x, y, 5), c.g + 3 * noise(x, y, 5), c.b + 2 * noise(x, y, 5)};
        }
        default: {
            Colour c = skin;
            const float angle = 2 * kPi * u;
            const float towardBack = sinf(angle);  // +1 at the back of the head
            // Hair over the crown and down the back.
            const float hairLine = 0.74f - 0.45f * (towardBack > 0 ? towardBack : 0);
            const Colour hair = {54, 36, 24};
            if (v > hairLine) c = mix(hair, {40, 26, 18}, 0.5f + 0.5f * noise(x, y / 3, 6));
            // Face: brows, eyes, nose shadow, mouth, around u = 0.75.
            const Colour brow = {70, 46, 32};
            const Colour white = {235, 232, 225};
            const Colour iris = {50, 70, 60};
            const Colour lips = {170, 90, 85};
            for (int s = -1; s <= 1; s += 2) {
                const float cu = 0.75f + s * 0.052f;
                c = mix(c, brow, spot(u, v, cu, 0.615f, 0.035f, 0.014f));
                c = mix(c, white, spot(u, v, cu, 0.54f, 0.026f, 0.028f));
                c = mix(c, iris, spot(u, v, cu + s * 0.004f, 0.54f, 0.011f, 0.02f));
            }
            c = mix(c, {196, 150, 120}, 0.6f * spot(u, v, 0.75f, 0.44f, 0.014f, 0.06f));
            c = mix(c, lips, spot(u, v, 0.75f, 0.31f, 0.045f, 0.016f));
            // Ears, darker, at the sides.
            for (float side : {0.0f, 0.5f, 1.0f})
                c = mix(c, {205, 158, 128}, spot(u, v, side, 0.5f, 0.02f, 0.09f));
            return c;
        }
    }
}

}  // namespace

// The texture: every region painted with its material and shaded for the way its
// tubes face. The unused corner stays mid grey.
void paintTexture(uint8_t* rgb) {
    for (int i = 0; i < kTextureSize * kTextureSize * 3; ++i) rgb[i] = 128;
    for (int region = 0; region < kRegionCount; ++region) {
        const RegionRect& r = kRegionRects[region];
        for (int y = r.y; y < r.y + r.height; ++y) {
            for (int x = r.x; x < r.x + r.width; ++x) {
                float u = (x + 0.5f - r.x - kRegionMargin) / (r.width - 2 * kRegionMargin);
                float v = (y + 0.5f - r.y - kRegionMargin) / (r.height - 2 * kRegionMargin);
                u = fminf(fmaxf(u, 0), 1);
                v = fminf(fmaxf(v, 0), 1);
                const float angle = 2 * kPi * u;
                const Vec3 normal = region == kRegionShoe ? Vec3(cosf(angle), 0, sinf(angle))
                                                          : Vec3(cosf(angle), sinf(angle), 0);
                float light = characterLight(normal);
                // Ends of limbs and the torso's lower edge sit a little in shadow.
                if (region != kRegionHead) light *= 0.84f + 0.16f * v;
                const Colour c = material(region, u, v, x, y);
                uint8_t* out = rgb + ((size_t)y * kTextureSize + x) * 3;
                const float channel[3] = {c.r * light, c.g * light, c.b * light};
                for (int k = 0; k < 3; ++k)
                    out[k] = (uint8_t)(channel[k] < 0 ? 0 : (channel[k] > 255 ? 255 : channel[k] + 0.5f));
            }
        }
    }
}
