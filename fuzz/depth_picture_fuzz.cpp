// Fuzz target of the game's depth picture reader (world/depth_picture.cpp): the
// input becomes a depth file. A depth file is exactly 3 MB, so a small input is
// grown into one: when it starts with the 16-byte header, its remaining bytes are
// repeated over all 1024 × 768 distances and its last byte, mod 3, leaves the file
// whole, a byte short or four bytes long; any other input is the file as it
// stands (the header and size checks). Checks: the status is one the reader
// names; a picture read holds window depths only when it is whole and every value
// is finite and above 0; a bad value's index is within the picture.
// Depends on the game library; no rendering context.
#include <math.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "world/depth_picture.h"

namespace {

const size_t kDistances = (size_t)kDepthPictureWidth * kDepthPictureHeight;

// The depth file an input stands for (see above), into file.
void depthFileOf(const uint8_t* data, size_t size, std::vector<uint8_t>& file) {
    file.assign(data, data + size);
    if (size <= (size_t)kDepthHeaderBytes || memcmp(data, kDepthMagic, 8) != 0) return;
    const size_t whole = kDepthHeaderBytes + 4 * kDistances;
    file.resize(whole);
    // The body repeated: copied once, then the filled part copied onto the rest,
    // doubling each time.
    size_t filled = size;
    while (filled < whole) {
        const size_t step = std::min(filled - kDepthHeaderBytes, whole - filled);
        memcpy(&file[filled], &file[kDepthHeaderBytes], step);
        filled += step;
    }
    const int cut = data[size - 1] % 3;
    if (cut == 1) file.pop_back();
    if (cut == 2) file.insert(file.end(), {0, 0, 128, 63});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = false;
    static std::vector<uint32_t> windowDepth(kDistances);
    static std::vector<uint8_t> file;
    if (!ready) {
        enterFuzzFolder();
        ready = true;
    }
    depthFileOf(data, size, file);
    writeFuzzFile("view.depth", file.data(), file.size());
    long badPixel = -1;
    const DepthFileStatus status = readDepthFile("view.depth", windowDepth.data(), &badPixel);
    fuzzCheck(status >= kDepthFileOk && status <= kDepthFileNotPositive, "an unnamed status");
    fuzzCheck(depthFileProblem(status) != nullptr, "a status without a sentence");
    if (status == kDepthFileOk) {
        fuzzCheck(file.size() == kDepthHeaderBytes + 4 * kDistances, "a picture read from a file of the wrong size");
        // A grown file repeats its input's bytes, so its first input-length of
        // distances holds every distinct one.
        for (size_t i = 0; i < kDistances && i < size; ++i) {
            float d;
            memcpy(&d, &file[kDepthHeaderBytes + 4 * i], 4);
            fuzzCheck(std::isfinite(d) && d > 0, "a bad distance read as good");
        }
    }
    if (status == kDepthFileNotFinite || status == kDepthFileNotPositive)
        fuzzCheck(badPixel >= 0 && (size_t)badPixel < kDistances, "a bad pixel outside the picture");
    return 0;
}
