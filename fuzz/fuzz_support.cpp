// Shared parts of the reader fuzz targets; see fuzz_support.h. readBitmapFile is
// wrapped at link time (-Wl,--wrap=readBitmapFile), so every picture the game's
// loaders read is checked here for its one message.
#include "fuzz/fuzz_support.h"

#include <ftw.h>
#include <new>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "platform/bitmap.h"
#include "platform/linux/testing.h"
#include "platform/regular_file.h"  // staysInWorld: what a world may name

// The real reader and its wrapper, by the symbol name of readBitmapFile(const char*).
extern "C" BitmapImage* __real__Z14readBitmapFilePKc(const char* fileName);
extern "C" BitmapImage* __real__Z20readBitmapFileWithinPKclP10BitmapSize(const char* fileName, int64_t allowance,
                                                                        BitmapSize* refused);

namespace {

char folder[] = "/tmp/adventure-fuzz-XXXXXX";
int bitmapReads = 0;

int removeEntry(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

void removeFolder() {
    if (chdir("/tmp") == 0) nftw(folder, removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

// True when text is one of the bitmap reader's messages.
bool isReaderMessage(const char* text) {
    const size_t n = strlen(text);
    const char* open = "Failed to open DIB file ";
    if (strncmp(text, open, strlen(open)) == 0 && n >= 2 && strcmp(text + n - 2, ".\n") == 0) return true;
    // The others name the file first: "NAME: text".
    static const char* const fixed[] = {"Unknown DIB file format.", "Image file conversion error.",
                                        "Out of memory."};
    for (const char* f : fixed)
        if (n > strlen(f) + 2 && strcmp(text + n - strlen(f), f) == 0 && !strncmp(text + n - strlen(f) - 2, ": ", 2))
            return true;
    const char* large = strstr(text, ": The picture is too large: ");
    return large != nullptr;
}

}  // namespace

namespace {

// Counts one read and checks what it showed and gave; before is the message count
// before the read.
BitmapImage* checkedRead(BitmapImage* image, int before) {
    const int shown = platformCapturedMessageBoxCount() - before;
    ++bitmapReads;
    fuzzCheck(shown == (image ? 0 : 1), "a bitmap read showed other than one message for a failure, none for success");
    for (int i = before; i < platformCapturedMessageBoxCount(); ++i) {
        const char* text = platformCapturedMessageBoxText(i);
        fuzzCheck(terminatedWithin(text, 4096) && isReaderMessage(text), "a message that is not the reader's");
        fuzzCheck(strcmp(platformCapturedMessageBoxCaption(i), "Error") == 0, "a message without the caption Error");
    }
    if (image) {
        fuzzCheck(image->width > 0 && image->height > 0, "an image without pixels");
        fuzzCheck(int64_t(image->width) * image->height <= kMaxBitmapPixels, "an image over the cap");
        // Touch the last byte the image promises (ASan checks the block's size).
        volatile uint8_t last = image->pixels[(size_t)image->width * image->height * 3 - 1];
        (void)last;
    }
    // The records would grow without end over a long run.
    if (platformCapturedMessageBoxCount() > 1000) platformClearCapturedMessageBoxes();
    return image;
}

}  // namespace

// The game's calls of readBitmapFile, and of readBitmapFileWithin (the textures read
// within the bound on all pictures), land here (the C++ names of the functions).
extern "C" BitmapImage* __wrap__Z14readBitmapFilePKc(const char* fileName) {
    fuzzCheck(!fileName || !fileName[0] || staysInWorld(fileName), "a picture named outside the world was read");
    const int before = platformCapturedMessageBoxCount();
    return checkedRead(__real__Z14readBitmapFilePKc(fileName), before);
}
extern "C" BitmapImage* __wrap__Z20readBitmapFileWithinPKclP10BitmapSize(const char* fileName, int64_t allowance,
                                                                        BitmapSize* refused) {
    fuzzCheck(!fileName || !fileName[0] || staysInWorld(fileName), "a picture named outside the world was read");
    const int before = platformCapturedMessageBoxCount();
    return checkedRead(__real__Z20readBitmapFileWithinPKclP10BitmapSize(fileName, allowance, refused), before);
}

void enterFuzzFolder() {
    static bool entered = false;
    if (entered) return;
    entered = true;
    if (!mkdtemp(folder) || chdir(folder) != 0) {
        perror("fuzz folder");
        abort();
    }
    atexit(removeFolder);
    platformCaptureMessageBoxes(true);
}

void writeFuzzFile(const char* name, const uint8_t* data, size_t size) {
    FILE* f = fopen(name, "wb");
    fuzzCheck(f != nullptr, "cannot write the input file");
    if (size) fwrite(data, 1, size, f);
    fclose(f);
}

void writeFuzzText(const char* name, const char* text) { writeFuzzFile(name, (const uint8_t*)text, strlen(text)); }

void resetFuzzGame() {
    game.~Game();
    memset((void*)&game, 0, sizeof game);
    new (&game) Game();
}

void fuzzCheck(bool ok, const char* what) {
    if (ok) return;
    fprintf(stderr, "reader promise broken: %s\n", what);
    abort();
}

bool terminatedWithin(const char* text, size_t size) { return memchr(text, 0, size) != nullptr; }

int fuzzBitmapReads() { return bitmapReads; }

void clearFuzzRecords() {
    platformClearCapturedMessageBoxes();
    bitmapReads = 0;
}
