// Bitmap reader. Reads the whole file into memory, checks the headers against what
// the file really holds, then decodes from the buffer into packed RGB rows, bottom
// row first. Accepted: an optional 14-byte "BM" file header; 40-byte and 12-byte
// information headers; 1-, 4- and 8-bit palette pictures, plain or run-length coded
// (RLE4, RLE8); 16-bit (5-5-5 or bit-field masks); 24-bit; 32-bit (plain or bit-field
// masks); bottom-up or top-down rows. Depends on the C library and on MessageBoxA /
// GetFocus from platform/platform.h. Every read is checked against the buffer's end
// and nothing is allocated before the headers prove the file can describe it
// (uncompressed pixel data must be present in full; run-length pictures, which may
// legitimately skip whole areas, are held to kMaxBitmapPixels like every picture).
#include "platform/bitmap.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "platform/platform.h"

namespace {

// Sizes of the file header, the two information headers and the bit-field masks.
const uint32_t kFileHeaderSize = 14;
const uint32_t kInfoHeaderSize = 40;
const uint32_t kCoreHeaderSize = 12;
const uint32_t kMaskBytes = 12;

// Compression codes of the 40-byte header.
const uint32_t kCompressionNone = 0;
const uint32_t kCompressionRle8 = 1;
const uint32_t kCompressionRle4 = 2;
const uint32_t kCompressionBitFields = 3;

// Chunk by which the file buffer grows while the file is read.
const size_t kReadChunk = 64 * 1024;

// Outcome of one step of reading; each failure has its own message.
enum BitmapResult {
    kBitmapOk,
    kBitmapUnknownFormat,
    kBitmapOutOfMemory,
    kBitmapConversionError,
};

// Shows the reader's one failure box for a result other than kBitmapOk.
void showFailure(BitmapResult result) {
    const char* text = "Image file conversion error.";
    if (result == kBitmapUnknownFormat) text = "Unknown DIB file format.";
    if (result == kBitmapOutOfMemory) text = "Out of memory.";
    MessageBoxA(GetFocus(), text, "Error", MB_OK);
}

// Shows the box for a file that could not be opened or read, naming the file.
void showOpenFailure(const char* fileName) {
    const char* format = "Failed to open DIB file %s.\n";
    size_t size = strlen(format) + strlen(fileName) + 1;
    char* text = (char*)malloc(size);
    if (!text) {
        MessageBoxA(GetFocus(), "Out of memory.", "Error", MB_OK);
        return;
    }
    snprintf(text, size, format, fileName);
    MessageBoxA(GetFocus(), text, "Error", MB_OK);
    free(text);
}

// Little-endian 16- and 32-bit values at p (the caller has checked the bounds).
uint16_t readU16(const uint8_t* p) { return (uint16_t)(p[0] | (p[1] << 8)); }

uint32_t readU32(const uint8_t* p) {
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

// The whole file in memory.
struct FileBytes {
    uint8_t* data;
    size_t size;

    // Reads the named file to its end. False when it cannot be opened or read, or is
    // empty; outOfMemory tells the caller the buffer could not be grown.
    bool read(const char* fileName, bool& outOfMemory);
    // Frees the buffer.
    void release();
};

bool FileBytes::read(const char* fileName, bool& outOfMemory) {
    data = nullptr;
    size = 0;
    outOfMemory = false;
    FILE* file = fopen(fileName, "rb");
    if (!file) return false;
    size_t capacity = 0;
    bool good = true;
    for (;;) {
        if (size == capacity) {
            size_t grown = capacity ? capacity * 2 : kReadChunk;
            uint8_t* bigger = grown > capacity ? (uint8_t*)realloc(data, grown) : nullptr;
            if (!bigger) {
                outOfMemory = true;
                good = false;
                break;
            }
            data = bigger;
            capacity = grown;
        }
        size_t got = fread(data + size, 1, capacity - size, file);
        size += got;
        if (got == 0) {
            if (ferror(file)) good = false;
            break;
        }
    }
    fclose(file);
    if (!good || size == 0) {
        release();
        return false;
    }
    return true;
}

void FileBytes::release() {
    free(data);
    data = nullptr;
    size = 0;
}

// One colour channel of a bit-field pixel: where it sits and how wide it is.
struct ChannelMask {
    uint32_t mask;
    uint32_t shift;
    uint64_t maxValue;

    // Takes a mask; false when it is empty or its bits are not one contiguous run.
    bool set(uint32_t bits);
    // This channel of a pixel, scaled to 0..255.
    uint8_t extract(uint32_t pixel) const {
        uint64_t value = (pixel & mask) >> shift;
        return (uint8_t)((value * 255 + maxValue / 2) / maxValue);
    }
};

bool ChannelMask::set(uint32_t bits) {
    if (bits == 0) return false;
    mask = bits;
    shift = 0;
    while (!(bits & 1)) {
        bits >>= 1;
        ++shift;
    }
    if ((uint64_t(bits) & (uint64_t(bits) + 1)) != 0) return false;
    maxValue = bits;
    return true;
}

// Everything the decoder needs from the headers, checked against the file's size.
struct BitmapLayout {
    int32_t width;
    int32_t height;
    bool topDown;
    uint32_t bitCount;
    uint32_t compression;
    ChannelMask channels[3];  // red, green, blue: 16- and 32-bit pictures
    uint8_t palette[256][3];  // red, green, blue; entries the file lacks stay black
    size_t pixelOffset;

    // Reads and checks the headers, the masks and the palette of the file in data.
    BitmapResult parse(const uint8_t* data, size_t size);
    // Bytes per stored row of an uncompressed picture: padded to a multiple of 4.
    uint64_t rowStride() const { return (uint64_t(width) * bitCount + 31) / 32 * 4; }
};

// True when this depth may be stored with this compression under this header.
bool depthFitsCompression(uint32_t headerSize, uint32_t bitCount, uint32_t compression) {
    bool core = headerSize == kCoreHeaderSize;
    switch (compression) {
    case kCompressionNone:
        return bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 24 ||
               (!core && (bitCount == 16 || bitCount == 32));
    case kCompressionRle8:
        return !core && bitCount == 8;
    case kCompressionRle4:
        return !core && bitCount == 4;
    case kCompressionBitFields:
        return !core && (bitCount == 16 || bitCount == 32);
    default:
        return false;
    }
}

BitmapResult BitmapLayout::parse(const uint8_t* data, size_t size) {
    memset(this, 0, sizeof(*this));
    size_t header = 0;
    bool hasFileHeader = size >= 2 && data[0] == 'B' && data[1] == 'M';
    uint32_t fileOffset = 0;
    if (hasFileHeader) {
        if (size < kFileHeaderSize + 4) return kBitmapUnknownFormat;
        fileOffset = readU32(data + 10);
        header = kFileHeaderSize;
    }
    if (size - header < 4) return kBitmapUnknownFormat;
    uint32_t headerSize = readU32(data + header);
    if (headerSize != kInfoHeaderSize && headerSize != kCoreHeaderSize) return kBitmapUnknownFormat;
    if (size - header < headerSize) return kBitmapUnknownFormat;

    const uint8_t* h = data + header;
    int64_t fileWidth, fileHeight;
    uint32_t planes, coloursUsed = 0;
    if (headerSize == kInfoHeaderSize) {
        fileWidth = (int32_t)readU32(h + 4);
        fileHeight = (int32_t)readU32(h + 8);
        planes = readU16(h + 12);
        bitCount = readU16(h + 14);
        compression = readU32(h + 16);
        coloursUsed = readU32(h + 32);
    } else {
        fileWidth = readU16(h + 4);
        fileHeight = readU16(h + 6);
        planes = readU16(h + 8);
        bitCount = readU16(h + 10);
        compression = kCompressionNone;
    }
    if (planes != 1) return kBitmapUnknownFormat;
    if (!depthFitsCompression(headerSize, bitCount, compression)) return kBitmapUnknownFormat;
    topDown = fileHeight < 0;
    if (topDown) fileHeight = -fileHeight;
    bool runLength = compression == kCompressionRle4 || compression == kCompressionRle8;
    if (topDown && runLength) return kBitmapUnknownFormat;
    if (fileWidth <= 0 || fileHeight <= 0) return kBitmapUnknownFormat;
    if (fileWidth * fileHeight > kMaxBitmapPixels) return kBitmapUnknownFormat;
    width = (int32_t)fileWidth;
    height = (int32_t)fileHeight;

    uint64_t fullPalette = bitCount <= 8 ? uint64_t(1) << bitCount : 0;
    if (bitCount <= 8 && coloursUsed > fullPalette) return kBitmapUnknownFormat;
    uint64_t paletteCount = coloursUsed ? coloursUsed : fullPalette;
    uint64_t entrySize = headerSize == kCoreHeaderSize ? 3 : 4;

    uint64_t position = header + headerSize;
    if (compression == kCompressionBitFields) {
        if (position + kMaskBytes > size) return kBitmapConversionError;
        for (int c = 0; c < 3; ++c) {
            uint32_t bits = readU32(data + position + 4 * c);
            if (bitCount == 16 && bits > 0xFFFF) return kBitmapUnknownFormat;
            if (!channels[c].set(bits)) return kBitmapUnknownFormat;
        }
        position += kMaskBytes;
    } else if (bitCount == 16) {
        channels[0].set(0x7C00);
        channels[1].set(0x03E0);
        channels[2].set(0x001F);
    } else if (bitCount == 32) {
        channels[0].set(0x00FF0000);
        channels[1].set(0x0000FF00);
        channels[2].set(0x000000FF);
    }

    // Palettes of deeper pictures are only stepped over.
    uint64_t paletteBytes = paletteCount * entrySize;
    if (bitCount <= 8) {
        if (position + paletteBytes > size) return kBitmapConversionError;
        for (uint64_t i = 0; i < paletteCount; ++i) {
            const uint8_t* entry = data + position + i * entrySize;
            palette[i][0] = entry[2];
            palette[i][1] = entry[1];
            palette[i][2] = entry[0];
        }
    }
    position += paletteBytes;

    uint64_t offset = hasFileHeader ? fileOffset : position;
    if (offset >= size) return kBitmapConversionError;
    pixelOffset = (size_t)offset;
    return kBitmapOk;
}

// Decodes uncompressed rows (any depth) into out, turning top-down files upright.
// The caller has checked that every row lies inside data.
void decodeRows(const BitmapLayout& layout, const uint8_t* data, uint8_t* out) {
    uint64_t stride = layout.rowStride();
    size_t width = (size_t)layout.width;
    for (int32_t row = 0; row < layout.height; ++row) {
        const uint8_t* src = data + layout.pixelOffset + row * stride;
        int32_t outRow = layout.topDown ? layout.height - 1 - row : row;
        uint8_t* dst = out + (size_t)outRow * width * 3;
        for (size_t x = 0; x < width; ++x, dst += 3) {
            switch (layout.bitCount) {
            case 1:
            case 4:
            case 8: {
                uint32_t bitPos = (uint32_t)x * layout.bitCount;
                uint32_t byte = src[bitPos / 8];
                uint32_t index = (byte >> (8 - layout.bitCount - bitPos % 8)) & ((1u << layout.bitCount) - 1);
                memcpy(dst, layout.palette[index], 3);
                break;
            }
            case 16:
            case 32: {
                uint32_t pixel = layout.bitCount == 16 ? readU16(src + x * 2) : readU32(src + x * 4);
                for (int c = 0; c < 3; ++c) dst[c] = layout.channels[c].extract(pixel);
                break;
            }
            default:  // 24
                dst[0] = src[x * 3 + 2];
                dst[1] = src[x * 3 + 1];
                dst[2] = src[x * 3];
                break;
            }
        }
    }
}

// Decodes RLE4 or RLE8 codes into out (zero-filled beforehand: skipped pixels stay
// black). Codes that would draw outside the picture, or data that ends before the
// end-of-bitmap code with rows still unfinished, are conversion errors.
BitmapResult decodeRunLength(const BitmapLayout& layout, const uint8_t* data, size_t size, uint8_t* out) {
    bool nibbles = layout.compression == kCompressionRle4;
    int64_t width = layout.width, height = layout.height;
    int64_t x = 0, y = 0;
    size_t p = layout.pixelOffset;
    for (;;) {
        if (size - p < 2) return y >= height ? kBitmapOk : kBitmapConversionError;
        uint32_t first = data[p], second = data[p + 1];
        p += 2;
        if (first > 0) {  // encoded run: 'first' pixels of colour(s) 'second'
            if (y >= height || x + first > width) return kBitmapConversionError;
            uint8_t* dst = out + (size_t)((y * width + x) * 3);
            for (uint32_t i = 0; i < first; ++i, dst += 3) {
                uint32_t index = nibbles ? ((i & 1) ? second & 15 : second >> 4) : second;
                memcpy(dst, layout.palette[index], 3);
            }
            x += first;
        } else if (second == 0) {  // end of line
            if (y >= height) return kBitmapConversionError;
            x = 0;
            ++y;
        } else if (second == 1) {  // end of bitmap
            return kBitmapOk;
        } else if (second == 2) {  // delta: move right and up
            if (size - p < 2) return kBitmapConversionError;
            x += data[p];
            y += data[p + 1];
            p += 2;
            if (x > width || y >= height) return kBitmapConversionError;
        } else {  // absolute run: 'second' indices follow, padded to a 16-bit boundary
            uint32_t count = second;
            size_t bytes = nibbles ? (count + 1) / 2 : count;
            if (size - p < bytes) return kBitmapConversionError;
            if (y >= height || x + count > width) return kBitmapConversionError;
            uint8_t* dst = out + (size_t)((y * width + x) * 3);
            for (uint32_t i = 0; i < count; ++i, dst += 3) {
                uint32_t index = nibbles ? ((i & 1) ? data[p + i / 2] & 15 : data[p + i / 2] >> 4) : data[p + i];
                memcpy(dst, layout.palette[index], 3);
            }
            x += count;
            p += bytes + (bytes & 1);
            if (p > size) p = size;
        }
    }
}

// Decodes a file already in memory; the result's pixels are set only on kBitmapOk.
BitmapResult decodeBitmap(const uint8_t* data, size_t size, BitmapImage*& image) {
    image = nullptr;
    BitmapLayout* layout = (BitmapLayout*)malloc(sizeof(BitmapLayout));
    if (!layout) return kBitmapOutOfMemory;
    BitmapResult result = layout->parse(data, size);
    bool runLength = layout->compression == kCompressionRle4 || layout->compression == kCompressionRle8;
    if (result == kBitmapOk && !runLength) {
        // Refuse truncated rows before anything is allocated for them.
        if (layout->rowStride() * uint64_t(layout->height) > size - layout->pixelOffset) {
            result = kBitmapConversionError;
        }
    }
    uint8_t* pixels = nullptr;
    if (result == kBitmapOk) {
        pixels = (uint8_t*)calloc((size_t)layout->width * (size_t)layout->height, 3);
        if (!pixels) result = kBitmapOutOfMemory;
    }
    if (result == kBitmapOk) {
        if (runLength) {
            result = decodeRunLength(*layout, data, size, pixels);
        } else {
            decodeRows(*layout, data, pixels);
        }
    }
    if (result == kBitmapOk) {
        image = (BitmapImage*)malloc(sizeof(BitmapImage));
        if (!image) result = kBitmapOutOfMemory;
    }
    if (result == kBitmapOk) {
        image->width = layout->width;
        image->height = layout->height;
        image->pixels = pixels;
    } else {
        free(pixels);
    }
    free(layout);
    return result;
}

}  // namespace

BitmapImage* readBitmapFile(const char* fileName) {
    if (!fileName) fileName = "";
    FileBytes file;
    bool outOfMemory = false;
    if (!file.read(fileName, outOfMemory)) {
        if (outOfMemory) {
            showFailure(kBitmapOutOfMemory);
        } else {
            showOpenFailure(fileName);
        }
        return nullptr;
    }
    BitmapImage* image = nullptr;
    BitmapResult result = decodeBitmap(file.data, file.size, image);
    file.release();
    if (result != kBitmapOk) {
        showFailure(result);
        return nullptr;
    }
    return image;
}

void releaseBitmapImage(BitmapImage* image) {
    if (!image) return;
    free(image->pixels);
    free(image);
}
