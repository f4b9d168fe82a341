// Fuzz target of depthconvert's reading: the input is a depth image (a 16-bit grey
// PNG or a PFM), read from memory through depthconvert's own reader with both grey
// orders. Checks: a picture read is exactly the screen's size and every distance
// finite, above 0 and at most the game's far distance; a refusal gives a reason.
// libpng's errors come back as a refusal, never past the reader's own objects, so
// AddressSanitizer's leak check at exit would catch a longjmp over a vector.
// Depends on depthconvert's reader and libpng.
#include <math.h>
#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "convert.h"
#include "fuzz/fuzz_support.h"
#include "world/depth_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (bool whiteNear : {false, true}) {
        const GreyRange range = {2.0f, 50.0f, whiteNear};
        std::vector<float> distances;
        std::string error;
        if (!readDepthImageBytes(data, size, range, distances, error)) {
            fuzzCheck(!error.empty(), "a refusal without a reason");
            continue;
        }
        fuzzCheck(distances.size() == (size_t)kDepthPictureWidth * kDepthPictureHeight, "picture size");
        for (float d : distances) fuzzCheck(std::isfinite(d) && d > 0 && d <= kDepthFar, "a distance out of range");
    }
    return 0;
}
