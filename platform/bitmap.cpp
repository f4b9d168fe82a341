// Bitmap reader. Reads the headers, then exactly the pixel data they describe, and
// decodes it into packed RGB rows, bottom row first. Accepted: an optional 14-byte
// "BM" file header; 40-byte and 12-byte information headers; 1-, 4- and 8-bit
// palette pictures, plain or run-length coded (RLE4, RLE8); 16-bit (5-5-5 or
// bit-field masks); 24-bit; 32-bit (plain or bit-field masks); bottom-up or
// top-down rows. Depends on the C library, platform/regular_file.h and on
// MessageBoxA / GetFocus from platform/platform.h. Every box names its file
// ("hall.bmp: Unknown DIB file format.").
// Memory follows the picture, never the file: the headers and palette go into a
// fixed buffer; uncompressed rows are read a block of rows at a time straight into
// the picture (bottom-up 24-bit rows with no padding land in it directly); a
// run-length stream is read only as far as a picture of this size can need
// (kRunLengthBytesPerPixel bytes a pixel, an end-of-line code a row, the
// end-of-bitmap code). Nothing is allocated before the headers and the file's size
// prove the file can describe the picture. Only regular files are opened. A plain
// 24-bit picture can also be checked now and its rows read later, a few at a time,
// straight from the file, kept open and unbuffered, into the caller's rows
// (checkBitmapFileWithin, readBitmapRows, closeBitmapRows).
#include "platform/bitmap.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "platform/file_size.h"
#include "platform/platform.h"
#include "platform/regular_file.h"

namespace {

// Sizes of the file header, the two information headers and the bit-field masks.
const uint32_t kFileHeaderSize = 14;
const uint32_t kInfoHeaderSize = 40;
const uint32_t kCoreHeaderSize = 12;
const uint32_t kMaskBytes = 12;
// The most the headers, masks and palette can take: all of it is read at once.
const size_t kHeadBytes = kFileHeaderSize + kInfoHeaderSize + kMaskBytes + 256 * 4;

// Compression codes of the 40-byte header.
const uint32_t kCompressionNone = 0;
const uint32_t kCompressionRle8 = 1;
const uint32_t kCompressionRle4 = 2;
const uint32_t kCompressionBitFields = 3;

// The most run-length bytes one pixel can take in a sensible stream: a one-pixel
// delta code (4 bytes) is the dearest way to reach a pixel.
const uint64_t kRunLengthBytesPerPixel = 4;
// Uncompressed rows are read in blocks of about this many bytes (at least one row).
const uint64_t kRowBlockBytes = 256 * 1024;

// Outcome of one step of reading; each failure has its own message.
enum BitmapResult {
    kBitmapOk,
    kBitmapUnknownFormat,
    kBitmapTooLarge,
    kBitmapOutOfMemory,
    kBitmapConversionError,
    kBitmapOverAllowance,
};

// Shows a box of the reader's with this text.
void showText(const char* text) { MessageBoxA(GetFocus(), text, "Error", MB_OK); }

// Shows the reader's box of text for the file fileName: "NAME: text".
void showTextOf(const char* fileName, const char* text) {
    const size_t size = strlen(fileName) + strlen(text) + 3;
    char* named = (char*)malloc(size);
    if (!named) {
        showText(text);
        return;
    }
    snprintf(named, size, "%s: %s", fileName, text);
    showText(named);
    free(named);
}

// Shows the box for a picture whose headers give more pixels than the reader takes.
void showTooLarge(const char* fileName, int64_t width, int64_t height) {
    char text[160];
    snprintf(text, sizeof text, "The picture is too large: %lld x %lld pixels, more than %lld in all.",
             (long long)width, (long long)height, (long long)kMaxBitmapPixels);
    showTextOf(fileName, text);
}

// Shows the reader's one failure box for a result other than kBitmapOk and
// kBitmapTooLarge, naming the file.
void showFailure(const char* fileName, BitmapResult result) {
    const char* text = "Image file conversion error.";
    if (result == kBitmapUnknownFormat) text = "Unknown DIB file format.";
    if (result == kBitmapOutOfMemory) text = "Out of memory.";
    showTextOf(fileName, text);
}

// Shows the box for a file that could not be opened or read, naming the file.
void showOpenFailure(const char* fileName) {
    const char* format = "Failed to open DIB file %s.\n";
    size_t size = strlen(format) + strlen(fileName) + 1;
    char* text = (char*)malloc(size);
    if (!text) {
        showText("Out of memory.");
        return;
    }
    snprintf(text, size, format, fileName);
    showText(text);
    free(text);
}

// Little-endian 16- and 32-bit values at p (the caller has checked the bounds).
uint16_t readU16(const uint8_t* p) { return (uint16_t)(p[0] | (p[1] << 8)); }

uint32_t readU32(const uint8_t* p) {
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

// Moves an open file to a 64-bit offset; false when it cannot.
bool seekTo(FILE* file, uint64_t offset) {
#ifdef _WIN32
    return _fseeki64(file, (int64_t)offset, SEEK_SET) == 0;
#else
    return fseeko(file, (off_t)offset, SEEK_SET) == 0;
#endif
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
    int64_t width;
    int64_t height;
    bool topDown;
    uint32_t bitCount;
    uint32_t compression;
    ChannelMask channels[3];  // red, green, blue: 16- and 32-bit pictures
    uint8_t palette[256][3];  // red, green, blue; entries the file lacks stay black
    uint64_t pixelOffset;

    // Reads and checks the headers, the masks and the palette from head, the first
    // headLength bytes of a file of fileSize bytes. On kBitmapTooLarge width and
    // height hold the picture's size.
    BitmapResult parse(const uint8_t* head, size_t headLength, uint64_t fileSize);
    // Bytes per stored row of an uncompressed picture: padded to a multiple of 4.
    uint64_t rowStride() const { return (uint64_t(width) * bitCount + 31) / 32 * 4; }
    // Whether the pixel data is a run-length stream.
    bool runLength() const { return compression == kCompressionRle4 || compression == kCompressionRle8; }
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

BitmapResult BitmapLayout::parse(const uint8_t* data, size_t size, uint64_t fileSize) {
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
    if (topDown && runLength()) return kBitmapUnknownFormat;
    if (fileWidth <= 0 || fileHeight <= 0) return kBitmapUnknownFormat;
    width = fileWidth;
    height = fileHeight;
    if (fileWidth * fileHeight > kMaxBitmapPixels) return kBitmapTooLarge;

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
    if (offset >= fileSize) return kBitmapConversionError;
    pixelOffset = offset;
    return kBitmapOk;
}

// Decodes rows stored rows of an uncompressed picture (any depth, stride bytes each)
// into out, the first of them being stored row firstRow; top-down files are turned
// upright.
void decodeRows(const BitmapLayout& layout, const uint8_t* data, int64_t firstRow, int64_t rows, uint8_t* out) {
    const uint64_t stride = layout.rowStride();
    const size_t width = (size_t)layout.width;
    for (int64_t r = 0; r < rows; ++r) {
        const uint8_t* src = data + r * stride;
        const int64_t row = firstRow + r;
        const int64_t outRow = layout.topDown ? layout.height - 1 - row : row;
        uint8_t* dst = out + (size_t)outRow * width * 3;
        switch (layout.bitCount) {
        case 24:
            for (size_t x = 0; x < width; ++x, dst += 3, src += 3) {
                dst[0] = src[2];
                dst[1] = src[1];
                dst[2] = src[0];
            }
            break;
        case 16:
        case 32: {
            const bool wide = layout.bitCount == 32;
            for (size_t x = 0; x < width; ++x, dst += 3) {
                const uint32_t pixel = wide ? readU32(src + x * 4) : readU16(src + x * 2);
                for (int c = 0; c < 3; ++c) dst[c] = layout.channels[c].extract(pixel);
            }
            break;
        }
        default: {  // 1, 4 and 8 bits: palette indices, the leftmost pixel in the high bits
            const uint32_t bits = layout.bitCount;
            const uint32_t mask = (1u << bits) - 1;
            for (size_t x = 0; x < width; ++x, dst += 3) {
                const uint32_t bitPos = (uint32_t)x * bits;
                const uint32_t index = (src[bitPos / 8] >> (8 - bits - bitPos % 8)) & mask;
                memcpy(dst, layout.palette[index], 3);
            }
            break;
        }
        }
    }
}

// Turns blue-green-red pixels into red-green-blue in place.
void swapRedAndBlue(uint8_t* pixels, size_t count) {
    for (size_t i = 0; i < count; ++i, pixels += 3) {
        const uint8_t blue = pixels[0];
        pixels[0] = pixels[2];
        pixels[2] = blue;
    }
}

// Decodes the RLE4 or RLE8 stream data (size bytes, from the pixel offset on) into out (zero-filled beforehand: skipped pixels stay
// black). Codes that would draw outside the picture, or data that ends before the
// end-of-bitmap code with rows still unfinished, are conversion errors.
BitmapResult decodeRunLength(const BitmapLayout& layout, const uint8_t* data, size_t size, uint8_t* out) {
    bool nibbles = layout.compression == kCompressionRle4;
    int64_t width = layout.width, height = layout.height;
    int64_t x = 0, y = 0;
    size_t p = 0;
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

// Reads and decodes the uncompressed rows from the open file into out.
BitmapResult readRows(const BitmapLayout& layout, FILE* file, uint8_t* out) {
    const uint64_t stride = layout.rowStride();
    const size_t rowBytes = (size_t)layout.width * 3;
    if (!seekTo(file, layout.pixelOffset)) return kBitmapConversionError;
    if (layout.bitCount == 24 && !layout.topDown && stride == rowBytes) {
        // Rows without padding in the order the image wants: straight into it.
        const size_t bytes = rowBytes * (size_t)layout.height;
        if (fread(out, 1, bytes, file) != bytes) return kBitmapConversionError;
        swapRedAndBlue(out, (size_t)layout.width * (size_t)layout.height);
        return kBitmapOk;
    }
    int64_t rowsPerBlock = (int64_t)(kRowBlockBytes / stride);
    if (rowsPerBlock < 1) rowsPerBlock = 1;
    if (rowsPerBlock > layout.height) rowsPerBlock = layout.height;
    uint8_t* block = (uint8_t*)malloc((size_t)(stride * rowsPerBlock));
    if (!block) return kBitmapOutOfMemory;
    BitmapResult result = kBitmapOk;
    for (int64_t row = 0; row < layout.height && result == kBitmapOk; row += rowsPerBlock) {
        const int64_t rows = layout.height - row < rowsPerBlock ? layout.height - row : rowsPerBlock;
        const size_t bytes = (size_t)(stride * rows);
        if (fread(block, 1, bytes, file) != bytes) {
            result = kBitmapConversionError;
        } else {
            decodeRows(layout, block, row, rows, out);
        }
    }
    free(block);
    return result;
}

// Reads the run-length stream from the open file, no further than the picture can
// need, and decodes it into out (zero-filled).
BitmapResult readRunLength(const BitmapLayout& layout, FILE* file, uint64_t fileSize, uint8_t* out) {
    const uint64_t need = kRunLengthBytesPerPixel * uint64_t(layout.width) * uint64_t(layout.height) +
                          2 * uint64_t(layout.height) + 2;
    const uint64_t available = fileSize - layout.pixelOffset;
    const size_t bytes = (size_t)(available < need ? available : need);
    if (!seekTo(file, layout.pixelOffset)) return kBitmapConversionError;
    uint8_t* stream = (uint8_t*)malloc(bytes);
    if (!stream) return kBitmapOutOfMemory;
    BitmapResult result = kBitmapConversionError;
    if (fread(stream, 1, bytes, file) == bytes) result = decodeRunLength(layout, stream, bytes, out);
    free(stream);
    return result;
}

// Reads and checks the headers of the open file of fileSize bytes into layout, and
// that the file holds every uncompressed row they describe. On kBitmapTooLarge and
// kBitmapOverAllowance (more than allowance pixels) the layout holds the size the
// headers gave.
BitmapResult checkOpenBitmap(FILE* file, uint64_t fileSize, int64_t allowance, BitmapLayout& layout) {
    uint8_t head[kHeadBytes];
    const size_t headLength = fread(head, 1, sizeof head, file);
    BitmapResult result = layout.parse(head, headLength, fileSize);
    if (result != kBitmapOk) return result;
    if (layout.width * layout.height > allowance) return kBitmapOverAllowance;
    // Refuse truncated rows before anything is allocated for them.
    if (!layout.runLength() && layout.rowStride() * uint64_t(layout.height) > fileSize - layout.pixelOffset)
        return kBitmapConversionError;
    return kBitmapOk;
}

// Reads the pixels of the open file whose headers checkOpenBitmap has passed into a
// new image; the image is set only on kBitmapOk.
BitmapResult readCheckedBitmap(FILE* file, uint64_t fileSize, const BitmapLayout& layout, BitmapImage*& image) {
    image = nullptr;
    BitmapResult result = kBitmapOk;
    const size_t pixelCount = (size_t)layout.width * (size_t)layout.height;
    uint8_t* pixels = (uint8_t*)(layout.runLength() ? calloc(pixelCount, 3) : malloc(pixelCount * 3));
    if (!pixels) return kBitmapOutOfMemory;
    result = layout.runLength() ? readRunLength(layout, file, fileSize, pixels) : readRows(layout, file, pixels);
    if (result == kBitmapOk) {
        image = (BitmapImage*)malloc(sizeof(BitmapImage));
        if (!image) result = kBitmapOutOfMemory;
    }
    if (result != kBitmapOk) {
        free(pixels);
        return result;
    }
    image->width = (int32_t)layout.width;
    image->height = (int32_t)layout.height;
    image->pixels = pixels;
    return kBitmapOk;
}

// Opens a picture file and checks its headers, showing the box for a failure (none
// past the allowance: then *refused gets the size). The open file, its size and its
// layout come back on success; the caller closes the file and frees the layout.
bool openCheckedBitmap(const char* fileName, int64_t allowance, BitmapSize* refused, FILE*& file,
                       int64_t& size, BitmapLayout*& layout) {
    if (refused) *refused = BitmapSize{0, 0};
    if (!fileName) fileName = "";
    layout = nullptr;
    // FIFOs, devices and folders are refused before they are opened: they would
    // block or never end.
    file = isRegularFile(fileName) ? fopen(fileName, "rb") : nullptr;
    // Unbuffered: every read is of whole headers or rows, and a file kept open for its
    // rows (checkBitmapFileWithin) then needs no buffer when they are read.
    if (file) setvbuf(file, nullptr, _IONBF, 0);
    size = file ? openFileSize(file) : -1;
    if (size <= 0) {
        if (file) fclose(file);
        showOpenFailure(fileName);
        return false;
    }
    layout = (BitmapLayout*)malloc(sizeof(BitmapLayout));
    if (!layout) {
        fclose(file);
        showFailure(fileName, kBitmapOutOfMemory);
        return false;
    }
    const BitmapResult result = checkOpenBitmap(file, (uint64_t)size, allowance, *layout);
    if (result == kBitmapOk) return true;
    fclose(file);
    if (result == kBitmapOverAllowance) {
        if (refused) *refused = BitmapSize{layout->width, layout->height};
    } else if (result == kBitmapTooLarge) {
        showTooLarge(fileName, layout->width, layout->height);
    } else {
        showFailure(fileName, result);
    }
    free(layout);
    layout = nullptr;
    return false;
}

// Reads the rest of a picture openCheckedBitmap has opened, closes the file, frees
// the layout and shows the box for a failure.
BitmapImage* finishCheckedBitmap(const char* fileName, FILE* file, int64_t size, BitmapLayout* layout) {
    BitmapImage* image = nullptr;
    const BitmapResult result = readCheckedBitmap(file, (uint64_t)size, *layout, image);
    fclose(file);
    free(layout);
    if (result != kBitmapOk) showFailure(fileName, result);
    return image;
}

}  // namespace

BitmapImage* readBitmapFile(const char* fileName) { return readBitmapFileWithin(fileName, kMaxBitmapPixels, nullptr); }

BitmapImage* readBitmapFileWithin(const char* fileName, int64_t allowance, BitmapSize* refused) {
    FILE* file = nullptr;
    int64_t size = 0;
    BitmapLayout* layout = nullptr;
    if (!openCheckedBitmap(fileName, allowance, refused, file, size, layout)) return nullptr;
    return finishCheckedBitmap(fileName, file, size, layout);
}

bool checkBitmapFileWithin(const char* fileName, int64_t allowance, BitmapSize* refused, BitmapRowSource* source,
                           BitmapImage** image) {
    *image = nullptr;
    if (!fileName) fileName = "";
    FILE* file = nullptr;
    int64_t size = 0;
    BitmapLayout* layout = nullptr;
    if (!openCheckedBitmap(fileName, allowance, refused, file, size, layout)) return false;
    const bool later = layout->bitCount == 24 && layout->compression == kCompressionNone;
    if (!later) {
        *image = finishCheckedBitmap(fileName, file, size, layout);
        return *image != nullptr;
    }
    memset(source, 0, sizeof *source);
    source->file = file;
    source->fileSize = size;
    source->pixelOffset = layout->pixelOffset;
    source->stride = layout->rowStride();
    source->width = (int32_t)layout->width;
    source->height = (int32_t)layout->height;
    source->topDown = layout->topDown;
    free(layout);
    return true;
}

bool readBitmapRows(const BitmapRowSource& source, int32_t first, int32_t count, uint8_t* out) {
    const size_t rowBytes = (size_t)source.width * 3;
    if (count <= 0) return true;
    FILE* file = source.file;
    bool whole = file && first >= 0 && first <= source.height - count && openFileSize(file) == source.fileSize;
    // The rows asked for lie one after another in the file (bottom-up from the
    // first, top-down from the last), padding between them: they are read as one
    // run, a block of whole rows at a time through a buffer on the stack, so a
    // picture of many narrow rows takes few reads of the unbuffered file. A row
    // wider than the buffer is read straight into its place, its padding skipped.
    const uint64_t stride = source.stride;
    const int64_t storedFirst = source.topDown ? (int64_t)source.height - first - count : first;
    uint8_t block[32768];
    const int64_t rowsPerBlock = stride <= sizeof block ? (int64_t)(sizeof block / stride) : 0;
    if (whole && !seekTo(file, source.pixelOffset + (uint64_t)storedFirst * stride)) whole = false;
    for (int64_t done = 0; done < count && whole;) {
        // Stored row storedFirst + done goes to output row done (bottom-up) or
        // count - 1 - done (top-down).
        if (rowsPerBlock == 0) {
            const int64_t to = source.topDown ? count - 1 - done : done;
            if (fread(out + (size_t)to * rowBytes, 1, rowBytes, file) != rowBytes) whole = false;
            else if (done + 1 < count && stride > rowBytes && !seekTo(file, source.pixelOffset + (uint64_t)(storedFirst + done + 1) * stride))
                whole = false;
            ++done;
            continue;
        }
        const int64_t rows = count - done < rowsPerBlock ? count - done : rowsPerBlock;
        // The last row of the run needs no padding after it.
        const size_t bytes = (size_t)(stride * (uint64_t)(rows - 1)) + rowBytes;
        if (fread(block, 1, bytes, file) != bytes) {
            whole = false;
            break;
        }
        for (int64_t r = 0; r < rows; ++r) {
            const int64_t to = source.topDown ? count - 1 - (done + r) : done + r;
            memcpy(out + (size_t)to * rowBytes, block + (size_t)(stride * (uint64_t)r), rowBytes);
        }
        done += rows;
        // Past the padding of the block's last row, to where the next block starts.
        if (done < count && stride > rowBytes && !seekTo(file, source.pixelOffset + (uint64_t)(storedFirst + done) * stride))
            whole = false;
    }
    if (whole) swapRedAndBlue(out, (size_t)source.width * (size_t)count);
    else memset(out, 0, rowBytes * (size_t)count);
    return whole;
}

void closeBitmapRows(BitmapRowSource& source) {
    if (source.file) fclose(source.file);
    source.file = nullptr;
}

void releaseBitmapImage(BitmapImage* image) {
    if (!image) return;
    free(image->pixels);
    free(image);
}
