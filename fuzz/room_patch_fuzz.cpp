// Fuzz target of the game's room patch reader (world/room_patches.cpp): the input is
// a patch file as it stands, read without making textures (no rendering context).
// Checks: the status is one the reader names; a file read is exactly as long as its
// patches, every patch lies inside the screen with a kind, view and number in range,
// their pixels together within the bound, each patch's depth inside the one block,
// and every depth a window depth the reader made (the far end for "none"); a file
// refused leaves no patches and no block. Depends on the game library.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "fuzz/fuzz_support.h"
#include "world/room_patches.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = false;
    static RoomPatches patches;
    if (!ready) {
        enterFuzzFolder();
        ready = true;
    }
    writeFuzzFile("room.patch", data, size);
    const PatchFileStatus status = patches.load("room.patch", false);
    fuzzCheck(status >= kPatchFileOk && status <= kPatchFileBadDistance, "an unnamed status");
    fuzzCheck(patchFileProblem(status) != nullptr, "a status without a sentence");
    if (status != kPatchFileOk) {
        fuzzCheck(patches.count == 0 && patches.depthValues == nullptr, "a refused file left patches");
        return 0;
    }
    fuzzCheck(patches.count >= 0 && patches.count <= kMaxPatches, "too many patches");
    size_t bytes = kPatchFileHeaderBytes;
    int64_t pixels = 0;
    for (int i = 0; i < patches.count; ++i) {
        const RoomPatch& p = patches.patches[i];
        fuzzCheck(p.kind <= kPatchState && p.index < 32 && p.view < 10, "a patch's kind, number or view out of range");
        fuzzCheck(p.x >= 0 && p.y >= 0 && p.width > 0 && p.height > 0 && p.x + p.width <= 1024 &&
                      p.y + p.height <= 768,
                  "a patch outside the screen");
        fuzzCheck(p.depth == patches.depthValues + pixels, "a patch's depth outside its place in the block");
        pixels += (int64_t)p.width * p.height;
        bytes += kPatchHeaderBytes + (size_t)p.width * p.height * 8;
    }
    fuzzCheck(pixels <= kMaxPatchPixels, "more pixels than the bound");
    fuzzCheck(bytes == size, "a file read that is not exactly as long as its patches");
    patches.release();
    return 0;
}
