// The tools' WAV writer. Depends on the C library only.
#include "wave_write.h"

#include <stdio.h>

namespace {

// Splitting by shifts gives the low byte first, as WAV needs, whatever the machine's own byte
// order.
void put16(FILE* f, uint32_t v) {
    fputc((int)(v & 0xFF), f);
    fputc((int)((v >> 8) & 0xFF), f);
}

void put32(FILE* f, uint32_t v) {
    put16(f, v & 0xFFFF);
    put16(f, v >> 16);
}

}  // namespace

bool writeWave16(const char* fileName, int rate, int channels, const int16_t* samples, size_t frames) {
    FILE* f = fopen(fileName, "wb");
    if (!f) return false;
    const uint32_t dataBytes = (uint32_t)(frames * (size_t)channels * 2);
    fwrite("RIFF", 1, 4, f);
    // The RIFF size leaves out its own 8 bytes: 4 for WAVE, 24 for the format chunk and 8 for the
    // data header make 36.
    put32(f, 36 + dataBytes);
    fwrite("WAVEfmt ", 1, 8, f);
    put32(f, 16);
    put16(f, 1);
    put16(f, (uint32_t)channels);
    put32(f, (uint32_t)rate);
    put32(f, (uint32_t)(rate * channels * 2));
    put16(f, (uint32_t)(channels * 2));
    put16(f, 16);
    fwrite("data", 1, 4, f);
    put32(f, dataBytes);
    for (size_t i = 0; i < frames * (size_t)channels; ++i) put16(f, (uint32_t)(uint16_t)samples[i]);
    const bool ok = !ferror(f);
    // fclose comes first so the file is closed even after a failed write, and it can itself fail
    // while flushing.
    return fclose(f) == 0 && ok;
}
