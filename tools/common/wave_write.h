// The WAV writer of the tools: 16-bit PCM, one or two channels, any rate, in the
// plain RIFF form the game's reader takes (a 16-byte format chunk, then the data).
// Depends on the C library only.
#pragma once

#include <stddef.h>
#include <stdint.h>

// Writes frames frames of channels interleaved samples; false when the file cannot
// be written.
bool writeWave16(const char* fileName, int rate, int channels, const int16_t* samples, size_t frames);
