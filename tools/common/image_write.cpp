// Bitmap and PNG writers for the tools.
#include "image_write.h"

#include <stdio.h>
#include <string.h>

#include <vector>

namespace {

// Each picture is assembled in a byte vector and handed to save, which reports a short write or a
// failed close. writeBitmap24 puts a 54-byte header before padded rows, using the low-byte-first
// helpers. writePng wraps its rows in a zlib stream and passes that to chunk, which adds length
// and checksum; PNG numbers go high byte first through putBig32, while the deflate block lengths
// use put16.
void put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(v & 0xFF);
    out.push_back((v >> 8) & 0xFF);
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

void putBig32(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(v >> 24);
    out.push_back((v >> 16) & 0xFF);
    out.push_back((v >> 8) & 0xFF);
    out.push_back(v & 0xFF);
}

bool save(const char* fileName, const std::vector<uint8_t>& bytes) {
    FILE* f = fopen(fileName, "wb");
    if (!f) return false;
    const bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return fclose(f) == 0 && ok;
}

uint32_t crc32(const uint8_t* data, size_t size, uint32_t crc = 0xFFFFFFFFu) {
    static uint32_t table[256];
    // Entry 0 is zero even in a filled table, so entry 1 tells whether it has been built.
    if (!table[1]) {
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
    }
    for (size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    putBig32(out, (uint32_t)data.size());
    // Taken after the length is written, because the checksum covers the type and data but not the
    // length.
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    // crc32 returns the running value, so the closing inversion happens here.
    putBig32(out, crc32(out.data() + start, out.size() - start) ^ 0xFFFFFFFFu);
}

}  // namespace

bool writeBitmap24(const char* fileName, int width, int height, const uint8_t* rgb) {
    if (width <= 0 || height <= 0) return false;
    // Bitmap rows are padded to a multiple of four bytes: a width of 5 gives 15 bytes, rounded up
    // to 16.
    const uint32_t rowBytes = ((uint32_t)width * 3 + 3) & ~3u;
    const uint32_t pixelBytes = rowBytes * (uint32_t)height;
    std::vector<uint8_t> out;
    out.reserve(54 + pixelBytes);
    out.push_back('B');
    out.push_back('M');
    put32(out, 54 + pixelBytes);
    put32(out, 0);
    put32(out, 54);
    put32(out, 40);
    put32(out, (uint32_t)width);
    put32(out, (uint32_t)height);
    put16(out, 1);
    put16(out, 24);
    put32(out, 0);
    put32(out, pixelBytes);
    put32(out, 2835);
    put32(out, 2835);
    put32(out, 0);
    put32(out, 0);
    // A positive height in the header means bottom row first, so rows go out in the order given;
    // only the channels are swapped, to blue, green, red.
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = rgb + (size_t)y * width * 3;
        for (int x = 0; x < width; ++x) {
            out.push_back(row[x * 3 + 2]);
            out.push_back(row[x * 3 + 1]);
            out.push_back(row[x * 3 + 0]);
        }
        for (uint32_t pad = (uint32_t)width * 3; pad < rowBytes; ++pad) out.push_back(0);
    }
    return save(fileName, out);
}

bool writePng(const char* fileName, int width, int height, const uint8_t* rgb) {
    if (width <= 0 || height <= 0) return false;
    // Raw scanlines, top row first, each behind filter byte 0.
    std::vector<uint8_t> raw;
    const size_t rowBytes = (size_t)width * 3;
    raw.reserve((rowBytes + 1) * height);
    // The input starts at the bottom row and PNG at the top, so rows are taken from the last back.
    for (int y = height - 1; y >= 0; --y) {
        raw.push_back(0);
        const uint8_t* row = rgb + (size_t)y * rowBytes;
        raw.insert(raw.end(), row, row + rowBytes);
    }
    // A zlib stream of stored deflate blocks.
    std::vector<uint8_t> z = {0x78, 0x01};
    for (size_t at = 0; at < raw.size() || at == 0;) {
        // A stored block's length field has 16 bits. For 70000 raw bytes, the first block takes
        // 65535 with flag 0 and the second 4465 with flag 1, which marks the last.
        const size_t n = raw.size() - at < 65535 ? raw.size() - at : 65535;
        z.push_back(at + n == raw.size() ? 1 : 0);
        put16(z, (uint32_t)n);
        // The format wants the length repeated with its bits inverted.
        put16(z, (uint32_t)(~n & 0xFFFF));
        z.insert(z.end(), raw.begin() + at, raw.begin() + at + n);
        at += n;
        if (n == 0) break;
    }
    // The Adler-32 checksum that ends a zlib stream, taken over the raw bytes without the block
    // headers.
    uint32_t a = 1, b = 0;
    for (uint8_t v : raw) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    putBig32(z, (b << 16) | a);

    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    putBig32(header, (uint32_t)width);
    putBig32(header, (uint32_t)height);
    header.push_back(8);  // bits per channel
    header.push_back(2);  // RGB
    header.push_back(0);
    header.push_back(0);
    header.push_back(0);
    chunk(out, "IHDR", header);
    chunk(out, "IDAT", z);
    chunk(out, "IEND", {});
    return save(fileName, out);
}
