// Shared parts of the reader fuzz targets: a private working folder, the input
// written to a real file there (the readers take file names), the game record made
// fresh, and the promises every target checks: each bitmap read that fails shows
// exactly one message and each that succeeds none, every message is one of the
// reader's texts, terminated, under the caption "Error". A broken promise aborts
// with a line on standard error, which libFuzzer reports as a finding.
// Depends on the game library and the platform layer's message-box capture. No
// rendering context is ever made: the readers' OpenGL calls reach the GL library's
// no-context stubs and do nothing. Built only with -DGAME_FUZZ=ON (clang).
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "app/game.h"

// Enters a fresh folder of this process's own (once) and turns message boxes into
// records; removes the folder at exit.
void enterFuzzFolder();
// Writes bytes to the named file in the working folder, replacing it.
void writeFuzzFile(const char* name, const uint8_t* data, size_t size);
// Writes a NUL-terminated text to the named file.
void writeFuzzText(const char* name, const char* text);
// Destroys the global game record and makes it fresh and zero-filled.
void resetFuzzGame();
// Aborts with what when ok is false.
void fuzzCheck(bool ok, const char* what);
// True when the NUL-terminated text fits its buffer of size bytes.
bool terminatedWithin(const char* text, size_t size);
// Bitmap reads since the last clear (every call of readBitmapFile by the game).
int fuzzBitmapReads();
// Forgets the recorded message boxes and the bitmap read count.
void clearFuzzRecords();
