// Depth as grey: two passes over the picture, one for the range, one for the levels.
#include "preview_depth.h"

#include <math.h>

std::vector<uint8_t> depthAsGrey(const DepthPicture& picture) {
    const size_t count = (size_t)kDepthPictureWidth * kDepthPictureHeight;
    std::vector<uint8_t> rgb(count * 3, 0);
    if (!picture.loaded()) return rgb;
    // The range starts inside out, so the first pixel with scenery sets both ends. A picture
    // without any leaves it so, and the second pass then skips every pixel too.
    float nearest = kDepthFar, farthest = kDepthNear;
    for (size_t i = 0; i < count; ++i) {
        const float w = picture.windowDepthAt(i);
        if (w >= 1.0f) continue;
        const float d = distanceOfWindowDepth(w);
        if (d < nearest) nearest = d;
        if (d > farthest) farthest = d;
    }
    // With all scenery at one distance the span would be 0; using 1 avoids dividing by it and
    // makes every share 0, which is white.
    const float span = farthest > nearest ? farthest - nearest : 1.0f;
    for (size_t i = 0; i < count; ++i) {
        const float w = picture.windowDepthAt(i);
        if (w >= 1.0f) continue;
        const float share = (distanceOfWindowDepth(w) - nearest) / span;
        // Share 0 gives 255, 0.2 gives 255 - 43 = 212 and 1 gives 40.
        const long level = lrintf(255.0f - share * (255.0f - kDepthGreyFarthest));
        const uint8_t grey = (uint8_t)(level < kDepthGreyFarthest ? kDepthGreyFarthest : (level > 255 ? 255 : level));
        rgb[i * 3] = rgb[i * 3 + 1] = rgb[i * 3 + 2] = grey;
    }
    return rgb;
}
