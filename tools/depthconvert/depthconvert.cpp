// depthconvert: turns a depth image made elsewhere into the game's depth picture of
// a view, for authors who paint or render their backgrounds in another program.
// Usage: depthconvert [--near N] [--far F] [--white-near] IN.png|IN.pfm OUT.depth
// A 16-bit greyscale PNG maps grey 0 to N and 65535 to F (defaults 1 and 100, the
// game's own planes; --white-near turns that round); a PFM holds distances as they
// are. Depends on convert.h and tools/common's depth writer.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "convert.h"
#include "depth_write.h"
#include "world/depth_picture.h"

namespace {

int usage() {
    fprintf(stderr, "usage: depthconvert [--near N] [--far F] [--white-near] IN.png|IN.pfm OUT.depth\n");
    return 2;
}

// A positive number from an argument; false when it is not one.
bool positiveNumber(const char* text, float& out) {
    char* end = nullptr;
    out = strtof(text, &end);
    return end != text && *end == 0 && out > 0;
}

}  // namespace

int main(int argc, char** argv) {
    GreyRange range = {kDepthNear, kDepthFar, false};
    int i = 1;
    for (; i < argc && argv[i][0] == '-' && argv[i][1] == '-'; ++i) {
        if (!strcmp(argv[i], "--white-near")) {
            range.whiteNear = true;
        } else if ((!strcmp(argv[i], "--near") || !strcmp(argv[i], "--far")) && i + 1 < argc) {
            float& value = argv[i][2] == 'n' ? range.nearDistance : range.farDistance;
            if (!positiveNumber(argv[i + 1], value)) {
                fprintf(stderr, "depthconvert: %s needs a number above 0, not \"%s\"\n", argv[i], argv[i + 1]);
                return 2;
            }
            ++i;
        } else {
            return usage();
        }
    }
    if (argc - i != 2) return usage();
    if (!(range.farDistance > range.nearDistance)) {
        fprintf(stderr, "depthconvert: --far must be beyond --near\n");
        return 2;
    }
    std::vector<float> distances;
    std::string error;
    if (!readDepthImage(argv[i], range, distances, error)) {
        fprintf(stderr, "%s: %s\n", argv[i], error.c_str());
        return 1;
    }
    if (!writeDepthPicture(argv[i + 1], kDepthPictureWidth, kDepthPictureHeight, distances.data())) {
        fprintf(stderr, "%s: cannot write\n", argv[i + 1]);
        return 1;
    }
    return 0;
}
