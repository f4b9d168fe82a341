// Depth picture writer: header and distances, little-endian whatever the machine.
#include "depth_write.h"

#include <stdio.h>
#include <string.h>

#include <vector>

namespace {

// The picture is put together whole in memory, a 16-byte header then four bytes a distance, and
// written in one call; splitting values by shifts keeps the machine's own byte order out of the
// file.
void putLittleEndian32(uint8_t* out, uint32_t value) {
    out[0] = (uint8_t)value;
    out[1] = (uint8_t)(value >> 8);
    out[2] = (uint8_t)(value >> 16);
    out[3] = (uint8_t)(value >> 24);
}

}  // namespace

bool writeDepthPicture(const char* fileName, int width, int height, const float* distances) {
    if (width <= 0 || height <= 0) return false;
    const size_t count = (size_t)width * (size_t)height;
    std::vector<uint8_t> bytes(16 + 4 * count);
    memcpy(bytes.data(), "DEPTH v1", 8);
    putLittleEndian32(&bytes[8], (uint32_t)width);
    putLittleEndian32(&bytes[12], (uint32_t)height);
    for (size_t i = 0; i < count; ++i) {
        uint32_t bits;
        // Copies the float's bit pattern rather than converting its value: 1.0f becomes
        // 0x3F800000, stored as 00 00 80 3F.
        memcpy(&bits, &distances[i], sizeof bits);
        putLittleEndian32(&bytes[16 + 4 * i], bits);
    }
    FILE* f = fopen(fileName, "wb");
    if (!f) return false;
    const bool written = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return fclose(f) == 0 && written;
}
