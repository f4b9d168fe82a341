// Texture groups' bitmaps; see group_picture.h.
#include "group_picture.h"

#include <math.h>

#include <algorithm>

#include "import_limits.h"

namespace {

// Doubles p to the largest power of two not above n, then takes the next one only when n lies
// nearer to it. 700 gives 512, 800 gives 1024, the tie at 768 stays at 512, and anything from 2048
// up gives kMaxTextureSize.
int powerOfTwoNear(int n) {
    int p = 1;
    while (p * 2 <= n && p < kMaxTextureSize) p *= 2;
    if (p < kMaxTextureSize && n - p > 2 * p - n) p *= 2;
    return p;
}

// Adding 0.5 before the cast rounds to the nearest byte, so 0.5 becomes 128. The clamp matters
// because a tint factor may lie outside 0 .. 1.
uint8_t channel(double v) { return (uint8_t)(v <= 0 ? 0 : v >= 1 ? 255 : v * 255 + 0.5); }

// Every colour at kPaletteLevels levels a channel, 2 × 2 texels each.
Picture palettePicture() {
    Picture out;
    out.width = kPaletteWidth;
    out.height = kPaletteHeight;
    out.rgb.resize((size_t)out.width * out.height * 3);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            // The cell number's digits in base kPaletteLevels are the colour, blue the lowest, so
            // this layout must stay the same as the one usePaletteCell computes.
            int cell = y / 2 * (kPaletteWidth / 2) + x / 2;
            for (int c = 2; c >= 0; --c) {
                out.rgb[((size_t)y * out.width + x) * 3 + c] = channel((cell % kPaletteLevels) / (kPaletteLevels - 1.0));
                cell /= kPaletteLevels;
            }
        }
    return out;
}

// The image resampled bilinearly to power-of-two sides, times the factor.
Picture resampledImage(const tinygltf::Image& image, const double factor[4]) {
    Picture out;
    const int components = image.component;
    const int bytes = image.bits == 16 ? 2 : 1;
    auto texel = [&](int x, int y, int c) {
        // The filter asks for columns and rows just outside the image at its borders; clamping
        // repeats the edge texel there.
        x = std::min(std::max(x, 0), image.width - 1);
        y = std::min(std::max(y, 0), image.height - 1);
        // With one or two components the first is a grey that serves all three channels.
        const int source = components >= 3 ? c : 0;
        const size_t at = (((size_t)y * image.width + x) * components + source) * bytes;
        return bytes == 2 ? image.image[at + 1] / 255.0 : image.image[at] / 255.0;  // little-endian high byte
    };
    out.width = powerOfTwoNear(image.width);
    out.height = powerOfTwoNear(image.height);
    out.rgb.resize((size_t)out.width * out.height * 3);
    for (int y = 0; y < out.height; ++y) {
        // Output row y counts from the bottom; the image's rows from the top.
        const double sy = (out.height - 1 - y + 0.5) * image.height / out.height - 0.5;
        // floor, not a cast, because the position can be negative: 7 texels enlarged to 8 start at
        // -0.0625, which must give -1 and a fraction of 0.9375.
        const int y0 = (int)floor(sy);
        const double fy = sy - y0;
        for (int x = 0; x < out.width; ++x) {
            const double sx = (x + 0.5) * image.width / out.width - 0.5;
            const int x0 = (int)floor(sx);
            const double fx = sx - x0;
            for (int c = 0; c < 3; ++c) {
                const double v = (texel(x0, y0, c) * (1 - fx) + texel(x0 + 1, y0, c) * fx) * (1 - fy) +
                                 (texel(x0, y0 + 1, c) * (1 - fx) + texel(x0 + 1, y0 + 1, c) * fx) * fy;
                out.rgb[((size_t)y * out.width + x) * 3 + c] = channel(v * factor[c]);
            }
        }
    }
    return out;
}

}  // namespace

Picture groupPicture(const Source& s, const GroupSource& g) {
    // Tested before the sign check below, which takes any negative image for a plain colour.
    if (g.image == kVertexColours) return palettePicture();
    if (g.image < 0) {
        Picture out;
        out.width = out.height = 8;
        for (int i = 0; i < 64; ++i)
            for (int c = 0; c < 3; ++c) out.rgb.push_back(channel(g.factor[c]));
        return out;
    }
    // The texel reads rely on groupSourceOf having refused an image with fewer bytes than its
    // sides need.
    return resampledImage(s.model.images[g.image], g.factor);
}
