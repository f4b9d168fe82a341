// Fuzz target of the bitmap reader: the input is a picture file. Whatever it holds,
// the read must give an image within the size cap whose every promised byte is
// there, or exactly one of the reader's messages (checked in fuzz_support.cpp).
// Checking the file for reading its rows later must pass exactly when the read
// does, and the rows it gives later must be the read's image.
// Depends on the game library and the platform layer's message-box capture; no
// rendering context.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/bitmap.h"
#include "platform/linux/testing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    enterFuzzFolder();
    clearFuzzRecords();
    writeFuzzFile("picture.bmp", data, size);
    BitmapImage* image = readBitmapFile("picture.bmp");
    fuzzCheck(fuzzBitmapReads() == 1, "the read was not counted");
    const int boxes = platformCapturedMessageBoxCount();
    BitmapRowSource source = {};
    BitmapImage* checked = nullptr;
    const bool passed = checkBitmapFileWithin("picture.bmp", kMaxBitmapPixels, nullptr, &source, &checked);
    fuzzCheck(passed == (image != nullptr), "the check and the read disagree on the file");
    fuzzCheck(platformCapturedMessageBoxCount() == boxes + (passed ? 0 : 1), "the check showed other than one box");
    if (passed && !checked) {
        fuzzCheck(source.width == image->width && source.height == image->height, "the check gives another size");
        std::vector<uint8_t> rows((size_t)image->width * image->height * 3);
        fuzzCheck(readBitmapRows(source, 0, image->height, rows.data()), "the checked rows did not come");
        fuzzCheck(memcmp(rows.data(), image->pixels, rows.size()) == 0, "the rows read later are not the picture");
    } else if (passed) {
        fuzzCheck(checked->width == image->width && checked->height == image->height &&
                      memcmp(checked->pixels, image->pixels, (size_t)image->width * image->height * 3) == 0,
                  "the check read another picture");
    }
    closeBitmapRows(source);
    releaseBitmapImage(checked);
    releaseBitmapImage(image);
    return 0;
}
