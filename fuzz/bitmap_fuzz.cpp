// Fuzz target of the bitmap reader: the input is a picture file. Whatever it holds,
// the read must give an image within the size cap whose every promised byte is
// there, or exactly one of the reader's messages (checked in fuzz_support.cpp).
// Depends on the game library; no rendering context.
#include <stddef.h>
#include <stdint.h>

#include "fuzz/fuzz_support.h"
#include "platform/bitmap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    enterFuzzFolder();
    clearFuzzRecords();
    writeFuzzFile("picture.bmp", data, size);
    releaseBitmapImage(readBitmapFile("picture.bmp"));
    fuzzCheck(fuzzBitmapReads() == 1, "the read was not counted");
    return 0;
}
