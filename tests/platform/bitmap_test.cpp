// The bitmap reader on files the tests write byte by byte: one table of good
// pictures in every accepted form with the RGB rows they must decode to, one table
// of bad files with the one message each must give, and a sweep of truncated and
// corrupted copies of the good pictures, which must never crash or read out of
// bounds (run under the sanitizers) and give either an image or exactly one box;
// and a table of odd files (huge, endless, blocking, folders, over the size cap)
// each read with its peak memory measured. Checking a file now and reading its
// rows later passes and refuses exactly the files a whole read does, with the same
// box, gives the same picture, and gives black rows from a file changed in place
// meanwhile.
#include <ctype.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <initializer_list>
#include <algorithm>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "platform/linux/testing.h"
#include "support/gl_context.h"

namespace {

using Bytes = std::vector<uint8_t>;

const uint32_t R = 0xFF0000, G = 0x00FF00, B = 0x0000FF, W = 0xFFFFFF, K = 0x000000;
const uint32_t Y = 0xFFFF00, C = 0x00FFFF, M = 0xFF00FF;

void put16(Bytes& b, uint32_t v) {
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
}

void put32(Bytes& b, uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

Bytes join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// A 40-byte information header.
Bytes infoHeader(int32_t width, int32_t height, uint16_t bits, uint32_t compression = 0, uint32_t coloursUsed = 0,
                 uint16_t planes = 1) {
    Bytes b;
    put32(b, 40);
    put32(b, (uint32_t)width);
    put32(b, (uint32_t)height);
    put16(b, planes);
    put16(b, bits);
    put32(b, compression);
    put32(b, 0);  // image size
    put32(b, 2835);
    put32(b, 2835);
    put32(b, coloursUsed);
    put32(b, 0);
    return b;
}

// A 12-byte core header.
Bytes coreHeader(uint16_t width, uint16_t height, uint16_t bits) {
    Bytes b;
    put32(b, 12);
    put16(b, width);
    put16(b, height);
    put16(b, 1);
    put16(b, bits);
    return b;
}

// Palette entries of a 40-byte header (blue, green, red, 0).
Bytes quads(std::initializer_list<uint32_t> colours) {
    Bytes b;
    for (uint32_t c : colours) b.insert(b.end(), {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), 0});
    return b;
}

// The 256-entry ramp palette: index i is (i, 255 - i, 7); core headers take triples.
Bytes rampPalette(bool triples) {
    Bytes b;
    for (int i = 0; i < 256; ++i) {
        b.insert(b.end(), {7, uint8_t(255 - i), uint8_t(i)});
        if (!triples) b.push_back(0);
    }
    return b;
}
uint32_t ramp(int i) { return (uint32_t(i) << 16) | (uint32_t(255 - i) << 8) | 7; }

// Sixteen entries: black, red, green, blue, white, then greys.
Bytes palette16() {
    return quads({K, R, G, B, W, 0x111111, 0x222222, 0x333333, 0x444444, 0x555555, 0x666666, 0x777777, 0x888888,
                  0x999999, 0xAAAAAA, 0xBBBBBB});
}

// One 24-bit row, blue-green-red, padded to 4 bytes.
Bytes row24(std::initializer_list<uint32_t> colours) {
    Bytes b;
    for (uint32_t c : colours) b.insert(b.end(), {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16)});
    while (b.size() % 4) b.push_back(0);
    return b;
}

// Raw bytes padded to a multiple of 4 (one row of indices or 16-bit pixels).
Bytes padded(std::initializer_list<uint8_t> bytes) {
    Bytes b(bytes);
    while (b.size() % 4) b.push_back(0);
    return b;
}

Bytes row16(std::initializer_list<uint32_t> pixels) {
    Bytes b;
    for (uint32_t p : pixels) put16(b, p);
    while (b.size() % 4) b.push_back(0);
    return b;
}

Bytes row32(std::initializer_list<uint32_t> pixels) {
    Bytes b;
    for (uint32_t p : pixels) put32(b, p);
    return b;
}

Bytes masks(uint32_t red, uint32_t green, uint32_t blue) {
    Bytes b;
    put32(b, red);
    put32(b, green);
    put32(b, blue);
    return b;
}

// A file with the "BM" header; pixel data starts right after headers (which holds
// the information header, masks and palette).
Bytes bmFile(const Bytes& headers, const Bytes& pixels) {
    Bytes b = {'B', 'M'};
    put32(b, uint32_t(14 + headers.size() + pixels.size()));
    put32(b, 0);
    put32(b, uint32_t(14 + headers.size()));
    return join({b, headers, pixels});
}

// The same with the pixel offset field set to offset.
Bytes bmFileWithOffset(const Bytes& headers, const Bytes& pixels, uint32_t offset) {
    Bytes b = bmFile(headers, pixels);
    b[10] = offset & 0xFF;
    b[11] = (offset >> 8) & 0xFF;
    b[12] = (offset >> 16) & 0xFF;
    b[13] = offset >> 24;
    return b;
}

// A 40-byte header grown to another header size, as the newer header forms are.
Bytes largerHeader(uint32_t size) {
    Bytes h = infoHeader(1, 1, 24);
    h[0] = uint8_t(size);
    h.resize(size, 0);
    return bmFile(h, row24({R}));
}

// Writes the bytes to a file (an empty file for no bytes).
void writeBytes(const std::string& name, const Bytes& bytes) {
    static const uint8_t none = 0;
    writeFile(name.c_str(), bytes.empty() ? &none : bytes.data(), bytes.size());
}

std::string fileFor(const char* prefix, const std::string& caseName) {
    std::string name = std::string(prefix) + "_";
    for (char c : caseName) name += isalnum((unsigned char)c) ? c : '_';
    return name + ".bmp";
}

struct GoodBitmap {
    const char* name;
    Bytes file;
    int width, height;
    std::vector<uint32_t> rgb;  // bottom row first
};

std::vector<GoodBitmap> goodBitmaps() {
    return {
        {"24-bit 1x1 with file header", bmFile(infoHeader(1, 1, 24), row24({R})), 1, 1, {R}},
        {"24-bit 3x2 padded rows", bmFile(infoHeader(3, 2, 24), join({row24({R, G, B}), row24({W, K, Y})})), 3, 2,
         {R, G, B, W, K, Y}},
        {"24-bit 5x1 header only", join({infoHeader(5, 1, 24), row24({R, G, B, W, Y})}), 5, 1, {R, G, B, W, Y}},
        {"24-bit top-down 3x2", bmFile(infoHeader(3, -2, 24), join({row24({W, K, Y}), row24({R, G, B})})), 3, 2,
         {R, G, B, W, K, Y}},
        {"24-bit palette stepped over", join({infoHeader(1, 1, 24, 0, 2), quads({G, B}), row24({R})}), 1, 1, {R}},
        {"1-bit 5x2", bmFile(join({infoHeader(5, 2, 1), quads({K, W})}), join({padded({0xB0}), padded({0x48})})), 5,
         2, {W, K, W, W, K, K, W, K, K, W}},
        {"4-bit 3x2 full palette", bmFile(join({infoHeader(3, 2, 4), palette16()}),
                                          join({padded({0x12, 0xF0}), padded({0x30, 0x10})})),
         3, 2, {R, G, 0xBBBBBB, B, K, R}},
        {"4-bit 5x1 three colours used", join({infoHeader(5, 1, 4, 0, 3), quads({Y, C, M}), padded({0x21, 0x02, 0x10})}),
         5, 1, {M, C, Y, M, C}},
        {"8-bit 3x1 full palette header only", join({infoHeader(3, 1, 8), rampPalette(false), padded({0, 128, 255})}),
         3, 1, {ramp(0), ramp(128), ramp(255)}},
        {"8-bit 3x1 two colours used", bmFile(join({infoHeader(3, 1, 8, 0, 2), quads({G, B})}), padded({1, 0, 1})), 3,
         1, {B, G, B}},
        {"8-bit index past a short palette is black",
         bmFile(join({infoHeader(2, 1, 8, 0, 1), quads({W})}), padded({0, 9})), 2, 1, {W, K}},
        {"core 8-bit header only", join({coreHeader(3, 1, 8), rampPalette(true), padded({255, 0, 128})}), 3, 1,
         {ramp(255), ramp(0), ramp(128)}},
        {"core 1-bit", bmFile(join({coreHeader(3, 1, 1), Bytes{0, 0, 0xFF, 0xFF, 0, 0}}), padded({0xA0})), 3, 1,
         {B, R, B}},
        {"core 24-bit 2x2", bmFile(coreHeader(2, 2, 24), join({row24({R, G}), row24({B, W})})), 2, 2, {R, G, B, W}},
        {"16-bit 5-5-5, top bit ignored", bmFile(infoHeader(3, 1, 16), row16({0xFC00, 0x03E0, 0x4101})), 3, 1,
         {R, G, 0x844208}},
        {"16-bit bit fields 5-6-5",
         bmFile(join({infoHeader(4, 1, 16, 3), masks(0xF800, 0x07E0, 0x001F)}), row16({0xF800, 0x07E0, 0x001F, 0x0400})),
         4, 1, {R, G, B, 0x008200}},
        {"16-bit bit fields 4-4-4 reversed",
         join({infoHeader(2, 1, 16, 3), masks(0x000F, 0x00F0, 0x0F00), row16({0x0F0F, 0x0050})}), 2, 1, {M, 0x005500}},
        {"32-bit plain 1x2", bmFile(infoHeader(1, 2, 32), row32({0xFF302010, 0x00FFFFFF})), 1, 2, {0x302010, W}},
        {"32-bit bit fields 10-10-10",
         bmFile(join({infoHeader(2, 1, 32, 3), masks(0x000003FF, 0x000FFC00, 0x3FF00000)}),
                row32({0x200003FF, 0xC00FFC00})),
         2, 1, {0xFF0080, G}},
        {"32-bit bit fields in the top bytes",
         join({infoHeader(1, 1, 32, 3), masks(0xFF000000, 0x00FF0000, 0x0000FF00), row32({0x11223344})}), 1, 1,
         {0x112233}},
        {"RLE8 runs, end of line, absolute, delta",
         bmFile(join({infoHeader(4, 3, 8, 1, 5), quads({K, R, G, B, W})}),
                {4, 1, 0, 0, 0, 3, 2, 3, 4, 0, 1, 1, 0, 0, 0, 2, 1, 0, 2, 4, 0, 1}),
         4, 3, {R, R, R, R, G, B, W, R, K, W, W, K}},
        {"RLE8 delta up a row", bmFile(join({infoHeader(3, 3, 8, 1, 3), quads({K, R, G})}), {1, 1, 0, 2, 1, 1, 1, 2, 0, 1}),
         3, 3, {R, K, K, K, K, G, K, K, K}},
        {"RLE8 ends after the last end of line", bmFile(join({infoHeader(2, 1, 8, 1, 2), quads({K, R})}), {2, 1, 0, 0}),
         2, 1, {R, R}},
        {"RLE4 runs, absolute, delta",
         bmFile(join({infoHeader(5, 2, 4, 2), palette16()}), {5, 0x12, 0, 0, 0, 3, 0x34, 0x10, 0, 2, 1, 0, 1, 0x40, 0, 1}),
         5, 2, {R, G, R, G, R, B, W, R, K, W}},
        {"RLE4 padded absolute run", bmFile(join({infoHeader(5, 1, 4, 2), palette16()}), {0, 5, 0x12, 0x34, 0x10, 0, 0, 1}),
         5, 1, {R, G, B, W, R}},
    };
}

class BitmapReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        platformCaptureMessageBoxes(true);
        platformClearCapturedMessageBoxes();
    }
    void TearDown() override {
        platformClearCapturedMessageBoxes();
        platformCaptureMessageBoxes(false);
    }
};

TEST_F(BitmapReaderTest, DecodesEveryFormToBottomUpPackedRgb) {
    for (const GoodBitmap& c : goodBitmaps()) {
        SCOPED_TRACE(c.name);
        std::string name = fileFor("bitmap_good", c.name);
        writeBytes(name, c.file);
        BitmapImage* image = readBitmapFile(name.c_str());
        ASSERT_NE(image, nullptr) << platformCapturedMessageBoxText(0);
        EXPECT_EQ(platformCapturedMessageBoxCount(), 0);
        ASSERT_EQ(image->width, c.width);
        ASSERT_EQ(image->height, c.height);
        std::vector<uint32_t> got;
        for (int i = 0; i < c.width * c.height; ++i) {
            const uint8_t* p = image->pixels + i * 3;
            got.push_back((uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2]);
        }
        EXPECT_EQ(got, c.rgb);
        releaseBitmapImage(image);
    }
}

// Packed RGB rows as 0xRRGGBB values.
std::vector<uint32_t> colours(const uint8_t* rows, int count) {
    std::vector<uint32_t> got;
    for (int i = 0; i < count; ++i, rows += 3) got.push_back((uint32_t(rows[0]) << 16) | (uint32_t(rows[1]) << 8) | rows[2]);
    return got;
}

// Checks a good file now and reads it later: plain 24-bit pictures give a row
// source whose rows, read whole, one at a time or in two parts, are the picture's;
// every other form gives the whole image at once.
TEST_F(BitmapReaderTest, CheckingNowAndReadingRowsLaterGivesTheSamePicture) {
    int sources = 0;
    for (const GoodBitmap& c : goodBitmaps()) {
        SCOPED_TRACE(c.name);
        std::string name = fileFor("bitmap_later", c.name);
        writeBytes(name, c.file);
        BitmapRowSource source = {};
        BitmapImage* image = nullptr;
        ASSERT_TRUE(checkBitmapFileWithin(name.c_str(), kMaxBitmapPixels, nullptr, &source, &image));
        EXPECT_EQ(platformCapturedMessageBoxCount(), 0);
        const bool plain = std::string(c.name).find("24-bit") != std::string::npos;
        struct Closer {
            BitmapRowSource& source;
            ~Closer() { closeBitmapRows(source); }
        } closer{source};
        if (!plain) {
            ASSERT_NE(image, nullptr) << "only plain 24-bit pictures wait in their files";
            EXPECT_EQ(colours(image->pixels, c.width * c.height), c.rgb);
            releaseBitmapImage(image);
            continue;
        }
        ++sources;
        ASSERT_EQ(image, nullptr);
        ASSERT_EQ(source.width, c.width);
        ASSERT_EQ(source.height, c.height);
        std::vector<uint8_t> rows(size_t(c.width) * c.height * 3, 0xAB);
        ASSERT_TRUE(readBitmapRows(source, 0, c.height, rows.data()));
        EXPECT_EQ(colours(rows.data(), c.width * c.height), c.rgb) << "whole";
        std::fill(rows.begin(), rows.end(), 0xAB);
        for (int r = 0; r < c.height; ++r) ASSERT_TRUE(readBitmapRows(source, r, 1, rows.data() + size_t(r) * c.width * 3));
        EXPECT_EQ(colours(rows.data(), c.width * c.height), c.rgb) << "a row at a time";
        if (c.height > 1) {
            std::fill(rows.begin(), rows.end(), 0xAB);
            ASSERT_TRUE(readBitmapRows(source, 1, c.height - 1, rows.data() + size_t(c.width) * 3));
            ASSERT_TRUE(readBitmapRows(source, 0, 1, rows.data()));
            EXPECT_EQ(colours(rows.data(), c.width * c.height), c.rgb) << "the top part first";
        }
    }
    EXPECT_GE(sources, 5);
}

// Pictures of every shape read later through the block of rows: narrow and tall
// (1 x 100000, rows of 3 bytes padded to 4, read in blocks of thousands), wider
// than the block (11000 pixels a row: one row at a time), bottom-up and top-down,
// read whole and in uneven parts; every part is the whole read's. The legal
// 1 x 16,777,216 background is read whole too.
TEST_F(BitmapReaderTest, RowsOfEveryShapeReadLaterAreTheWholeReadsRows) {
    const struct {
        int32_t width, height;
        bool topDown;
    } shapes[] = {{1, 100000, false}, {1, 100000, true}, {7, 5003, false}, {7, 5003, true},
                  {11000, 3, false}, {11000, 3, true},  {1, 16777216, false}};
    for (const auto& shape : shapes) {
        SCOPED_TRACE(std::to_string(shape.width) + " x " + std::to_string(shape.height) +
                     (shape.topDown ? " top-down" : " bottom-up"));
        const size_t stride = (size_t(shape.width) * 3 + 3) / 4 * 4;
        Bytes pixels(stride * size_t(shape.height), 0);
        for (int32_t row = 0; row < shape.height; ++row)
            for (int32_t x = 0; x < shape.width; ++x) {
                uint8_t* p = pixels.data() + size_t(row) * stride + size_t(x) * 3;
                p[0] = uint8_t(row * 7 + x);
                p[1] = uint8_t(row >> 8);
                p[2] = uint8_t(row >> 16 ^ x);
            }
        const std::string name = "bitmap_shape.bmp";
        writeBytes(name, bmFile(infoHeader(shape.width, shape.topDown ? -shape.height : shape.height, 24), pixels));
        pixels = Bytes();
        BitmapImage* whole = readBitmapFile(name.c_str());
        ASSERT_NE(whole, nullptr);
        BitmapRowSource source = {};
        BitmapImage* image = nullptr;
        ASSERT_TRUE(checkBitmapFileWithin(name.c_str(), kMaxBitmapPixels, nullptr, &source, &image));
        ASSERT_EQ(image, nullptr);
        const size_t rowBytes = size_t(shape.width) * 3;
        std::vector<uint8_t> rows(rowBytes * size_t(shape.height), 0xAB);
        ASSERT_TRUE(readBitmapRows(source, 0, shape.height, rows.data()));
        EXPECT_EQ(memcmp(rows.data(), whole->pixels, rows.size()), 0) << "whole";
        if (shape.height <= 200000) {
            std::fill(rows.begin(), rows.end(), 0xAB);
            const int32_t parts[] = {1, 2, 1365, 8193};
            int32_t at = 0;
            for (int i = 0; at < shape.height; ++i) {
                const int32_t count = std::min(parts[i % 4], shape.height - at);
                ASSERT_TRUE(readBitmapRows(source, at, count, rows.data() + size_t(at) * rowBytes));
                at += count;
            }
            EXPECT_EQ(memcmp(rows.data(), whole->pixels, rows.size()), 0) << "in parts";
        }
        closeBitmapRows(source);
        releaseBitmapImage(whole);
        remove(name.c_str());
    }
}

// Rows that are not in the picture, or a file changed in place since its check,
// give false and black rows, never stray bytes; a file removed or replaced by a new
// one meanwhile still gives the rows that were checked, from the file kept open.
TEST_F(BitmapReaderTest, RowsFromAFileChangedInPlaceComeBlack) {
    const char* name = "bitmap_changed.bmp";
    const Bytes file = bmFile(infoHeader(3, 2, 24), join({row24({R, G, B}), row24({W, Y, C})}));
    const Bytes other = bmFile(infoHeader(3, 2, 24), join({row24({K, K, K}), row24({K, K, K})}));
    Bytes grown = file, cut = file;
    grown.push_back(0);
    cut.resize(cut.size() - 4);
    enum Change { kNone, kRemoved, kReplaced, kGrown, kCut };
    struct Case {
        const char* name;
        int first, count;
        Change change;
        bool ok;
    };
    const Case cases[] = {
        {"all rows", 0, 2, kNone, true},          {"past the top", 1, 2, kNone, false},
        {"below the bottom", -1, 1, kNone, false}, {"file removed", 0, 2, kRemoved, true},
        {"file replaced", 0, 2, kReplaced, true}, {"file grown in place", 0, 2, kGrown, false},
        {"file cut short in place", 0, 1, kCut, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        remove(name);
        writeBytes(name, file);
        BitmapRowSource source;
        BitmapImage* image = nullptr;
        ASSERT_TRUE(checkBitmapFileWithin(name, kMaxBitmapPixels, nullptr, &source, &image));
        if (c.change == kRemoved || c.change == kReplaced) remove(name);
        if (c.change == kReplaced) writeBytes(name, other);
        if (c.change == kGrown) writeBytes(name, grown);  // the same file, rewritten
        if (c.change == kCut) writeBytes(name, cut);
        Bytes rows(3 * 3 * 2, 0xAB);
        EXPECT_EQ(readBitmapRows(source, c.first, c.count, rows.data()), c.ok);
        const int shown = c.count < 2 ? c.count : 2;
        const std::vector<uint32_t> got = colours(rows.data(), 3 * shown);
        if (c.ok) {
            EXPECT_EQ(got, (std::vector<uint32_t>{R, G, B, W, Y, C}));
        } else {
            EXPECT_EQ(got, std::vector<uint32_t>(size_t(3 * shown), K));
        }
        closeBitmapRows(source);
        EXPECT_EQ(source.file, nullptr);
        closeBitmapRows(source);
        EXPECT_FALSE(readBitmapRows(source, 0, 1, rows.data())) << "a closed source gives nothing";
    }
    EXPECT_EQ(platformCapturedMessageBoxCount(), 0) << "a changed file shows no box";
}

struct BadBitmap {
    const char* name;
    Bytes file;
    const char* text;  // nullptr: the open failure naming the file
};

const char* const kUnknown = "Unknown DIB file format.";
const char* const kConversion = "Image file conversion error.";

std::vector<BadBitmap> badBitmaps() {
    const char* notBitmap = "This is a text file and not a picture at all.\n";
    Bytes rle8 = join({infoHeader(2, 2, 8, 1, 2), quads({K, R})});
    Bytes cutHeader = infoHeader(1, 1, 24);
    cutHeader.resize(20);
    return {
        {"empty file", {}, nullptr},
        {"not a bitmap", Bytes(notBitmap, notBitmap + strlen(notBitmap)), kUnknown},
        {"108-byte header", largerHeader(108), kUnknown},
        {"124-byte header", largerHeader(124), kUnknown},
        {"BM and nothing else", {'B', 'M', 0, 0, 0}, kUnknown},
        {"information header cut short", cutHeader, kUnknown},
        {"two planes", bmFile(infoHeader(1, 1, 24, 0, 0, 2), row24({R})), kUnknown},
        {"depth 7", bmFile(infoHeader(1, 1, 7), row24({R})), kUnknown},
        {"depth 0", bmFile(infoHeader(1, 1, 0), row24({R})), kUnknown},
        {"RLE8 at 4 bits", bmFile(join({infoHeader(1, 1, 4, 1), palette16()}), {1, 1, 0, 1}), kUnknown},
        {"RLE4 at 8 bits", bmFile(join({infoHeader(1, 1, 8, 2), rampPalette(false)}), {1, 1, 0, 1}), kUnknown},
        {"bit fields at 24 bits", bmFile(join({infoHeader(1, 1, 24, 3), masks(0xFF0000, 0xFF00, 0xFF)}), row24({R})),
         kUnknown},
        {"JPEG payload", bmFile(infoHeader(1, 1, 24, 4), row24({R})), kUnknown},
        {"core header at 16 bits", bmFile(coreHeader(1, 1, 16), row16({0})), kUnknown},
        {"zero width", bmFile(infoHeader(0, 1, 24), row24({R})), kUnknown},
        {"zero height", bmFile(infoHeader(1, 0, 24), row24({R})), kUnknown},
        {"negative width", bmFile(infoHeader(-1, 1, 24), row24({R})), kUnknown},
        {"60000 x 60000 in 1 KB", bmFile(infoHeader(60000, 60000, 24), Bytes(1000, 0)),
         "The picture is too large: 60000 x 60000 pixels, more than 16777216 in all."},
        {"65536 x 65536 wraps 32 bits to 0", bmFile(infoHeader(65536, 65536, 8), Bytes(1000, 0)),
         "The picture is too large: 65536 x 65536 pixels, more than 16777216 in all."},
        {"largest width and height", bmFile(infoHeader(INT_MAX, INT_MAX, 1), Bytes(1000, 0)),
         "The picture is too large: 2147483647 x 2147483647 pixels, more than 16777216 in all."},
        {"height of INT_MIN", bmFile(infoHeader(1, INT_MIN, 24), Bytes(1000, 0)),
         "The picture is too large: 1 x 2147483648 pixels, more than 16777216 in all."},
        {"core 65535 x 65535", bmFile(coreHeader(65535, 65535, 24), Bytes(1000, 0)),
         "The picture is too large: 65535 x 65535 pixels, more than 16777216 in all."},
        {"one pixel over the cap, RLE8", bmFile(join({infoHeader(4097, 4096, 8, 1, 1), quads({R})}), {0, 1}),
         "The picture is too large: 4097 x 4096 pixels, more than 16777216 in all."},
        {"17 colours used at 4 bits", bmFile(join({infoHeader(1, 1, 4, 0, 17), palette16(), quads({K})}), padded({0})),
         kUnknown},
        {"top-down RLE8", bmFile(join({infoHeader(1, -1, 8, 1, 2), quads({K, R})}), {1, 1, 0, 1}), kUnknown},
        {"mask with a gap", bmFile(join({infoHeader(1, 1, 16, 3), masks(0x7C00, 0x03E0, 0x0015)}), row16({0})),
         kUnknown},
        {"empty mask", bmFile(join({infoHeader(1, 1, 32, 3), masks(0xFF0000, 0, 0xFF)}), row32({0})), kUnknown},
        {"16-bit mask beyond 16 bits", bmFile(join({infoHeader(1, 1, 16, 3), masks(0x1F0000, 0x03E0, 0x1F)}), row16({0})),
         kUnknown},
        {"pixel data one byte short", bmFile(infoHeader(3, 2, 24), Bytes(23, 0)), kConversion},
        {"1000 x 1000 in 1 KB", bmFile(infoHeader(1000, 1000, 24), Bytes(1000, 0)), kConversion},
        {"palette cut short", join({infoHeader(2, 1, 8), Bytes(400, 0)}), kConversion},
        {"core palette cut short", join({coreHeader(2, 1, 8), Bytes(300, 0)}), kConversion},
        {"bit-field masks missing", infoHeader(1, 1, 16, 3), kConversion},
        {"pixel offset past the end", bmFileWithOffset(infoHeader(1, 1, 24), row24({R}), 5000), kConversion},
        {"pixel offset at the end", bmFileWithOffset(infoHeader(1, 1, 24), row24({R}), 58), kConversion},
        {"no pixel data at all", bmFile(infoHeader(1, 1, 24), {}), kConversion},
        {"RLE8 run past the right edge", bmFile(rle8, {3, 1, 0, 1}), kConversion},
        {"RLE8 absolute run past the right edge", bmFile(rle8, {0, 3, 1, 1, 1, 0, 0, 1}), kConversion},
        {"RLE8 delta past the top", bmFile(rle8, {0, 2, 0, 2, 0, 1}), kConversion},
        {"RLE8 delta past the right edge", bmFile(rle8, {0, 2, 3, 0, 0, 1}), kConversion},
        {"RLE8 run above the last row", bmFile(rle8, {0, 0, 0, 0, 1, 1, 0, 1}), kConversion},
        {"RLE8 end of line above the last row", bmFile(rle8, {0, 0, 0, 0, 0, 0, 0, 1}), kConversion},
        {"RLE8 data ends mid-picture", bmFile(rle8, {2, 1, 0, 0}), kConversion},
        {"RLE8 absolute run cut short", bmFile(rle8, {0, 4, 1}), kConversion},
        {"RLE8 delta cut short", bmFile(rle8, {0, 2, 1}), kConversion},
        {"RLE4 run past the right edge", bmFile(join({infoHeader(3, 1, 4, 2), palette16()}), {4, 0x11, 0, 1}),
         kConversion},
        {"RLE4 absolute run past the right edge",
         bmFile(join({infoHeader(3, 1, 4, 2), palette16()}), {0, 5, 0x11, 0x11, 0x10, 0, 0, 1}), kConversion},
    };
}

// Checks that the last read showed exactly the one expected box and gave no image.
void expectOneBox(BitmapImage* image, const std::string& text) {
    EXPECT_EQ(image, nullptr);
    releaseBitmapImage(image);
    ASSERT_EQ(platformCapturedMessageBoxCount(), 1);
    EXPECT_EQ(std::string(platformCapturedMessageBoxText(0)), text);
    EXPECT_STREQ(platformCapturedMessageBoxCaption(0), "Error");
    EXPECT_EQ(platformCapturedMessageBoxOwner(0), GetFocus());
    platformClearCapturedMessageBoxes();
}

TEST_F(BitmapReaderTest, RefusesBadFilesWithExactlyOneMessage) {
    for (const BadBitmap& c : badBitmaps()) {
        SCOPED_TRACE(c.name);
        std::string name = fileFor("bitmap_bad", c.name);
        writeBytes(name, c.file);
        BitmapImage* image = readBitmapFile(name.c_str());
        // Each box names the file: "NAME: text".
        expectOneBox(image, c.text ? name + ": " + c.text : "Failed to open DIB file " + name + ".\n");
        // Checking it now for reading later refuses it at once, with the same box.
        BitmapRowSource source;
        EXPECT_FALSE(checkBitmapFileWithin(name.c_str(), kMaxBitmapPixels, nullptr, &source, &image));
        expectOneBox(image, c.text ? name + ": " + c.text : "Failed to open DIB file " + name + ".\n");
    }
}

TEST_F(BitmapReaderTest, NamesTheFileItCannotOpen) {
    const char* names[] = {"bitmap_test_no_such_file.bmp", "bitmap_test_folder.bmp", ""};
    mkdir("bitmap_test_folder.bmp", 0755);
    for (const char* name : names) {
        SCOPED_TRACE(name);
        expectOneBox(readBitmapFile(name), std::string("Failed to open DIB file ") + name + ".\n");
    }
}

// Every prefix of every good file, and every header byte of it set to a few telling
// values, gives either an image or exactly one box; the sanitizers watch the rest.
TEST_F(BitmapReaderTest, SurvivesTruncatedAndCorruptedFiles) {
    const char* name = "bitmap_test_mangled.bmp";
    auto readOnce = [&](const Bytes& bytes) {
        remove(name);  // a fresh file each time: rewriting one in place waits for the disk
        writeBytes(name, bytes);
        BitmapImage* image = readBitmapFile(name);
        if (image) {
            EXPECT_GT(image->width, 0);
            EXPECT_GT(image->height, 0);
            EXPECT_LE(int64_t(image->width) * image->height, kMaxBitmapPixels);
        }
        EXPECT_EQ(platformCapturedMessageBoxCount(), image ? 0 : 1);
        const std::string box = image ? "" : platformCapturedMessageBoxText(0);
        platformClearCapturedMessageBoxes();
        // The check for reading later passes exactly the files a whole read takes,
        // and its rows are the whole read's.
        BitmapRowSource source;
        BitmapImage* checked = nullptr;
        const bool passed = checkBitmapFileWithin(name, kMaxBitmapPixels, nullptr, &source, &checked);
        EXPECT_EQ(passed, image != nullptr);
        if (passed && !checked) {
            std::vector<uint8_t> rows(size_t(source.width) * source.height * 3);
            EXPECT_TRUE(readBitmapRows(source, 0, source.height, rows.data()));
            EXPECT_EQ(memcmp(rows.data(), image->pixels, rows.size()), 0);
            closeBitmapRows(source);
        }
        if (!passed) {
            ASSERT_EQ(platformCapturedMessageBoxCount(), 1);
            EXPECT_EQ(platformCapturedMessageBoxText(0), box);
        }
        releaseBitmapImage(checked);
        releaseBitmapImage(image);
        platformClearCapturedMessageBoxes();
    };
    for (const GoodBitmap& c : goodBitmaps()) {
        SCOPED_TRACE(c.name);
        for (size_t length = 0; length < c.file.size(); ++length) {
            readOnce(Bytes(c.file.begin(), c.file.begin() + length));
        }
        for (size_t at = 0; at < c.file.size() && at < 80; ++at) {
            for (uint8_t value : {0x00, 0x01, 0x7F, 0x80, 0xFF}) {
                Bytes bytes = c.file;
                bytes[at] = value;
                readOnce(bytes);
            }
        }
    }
}

// Peak resident memory while a function runs, above what was resident before it:
// the kernel's high-water mark is reset to the current size first.
struct PeakMemory {
    // Resident kilobytes of the given /proc/self/status field, or -1.
    static long statusKb(const char* field) {
        FILE* f = fopen("/proc/self/status", "r");
        if (!f) return -1;
        char line[256];
        long kb = -1;
        const size_t n = strlen(field);
        while (fgets(line, sizeof line, f))
            if (strncmp(line, field, n) == 0) kb = atol(line + n + 1);
        fclose(f);
        return kb;
    }
    // Starts a measurement; false when the high-water mark cannot be reset.
    bool start() {
        FILE* f = fopen("/proc/self/clear_refs", "w");
        if (!f) return false;
        const bool reset = fputs("5", f) >= 0;
        if (fclose(f) != 0 || !reset) return false;
        baseKb = statusKb("VmRSS:");
        return baseKb >= 0;
    }
    // Growth of the high-water mark since start, in bytes.
    int64_t grownBytes() const { return (int64_t)(statusKb("VmHWM:") - baseKb) * 1024; }
    long baseKb = 0;
};

// The file for an odd case: made by the case's setup, which returns its name.
struct OddFile {
    const char* name;
    std::string (*make)();
    int width, height;      // 0: refused
    const char* text;       // the refusal's box; nullptr: the open failure naming the file
    int64_t peakBoundBytes; // peak memory allowed while it is read
};

const int64_t kMegabyte = 1024 * 1024;

// A picture's bytes followed by a hole up to size bytes: a sparse file of that size.
std::string sparseFile(const char* name, const Bytes& start, int64_t size) {
    writeBytes(name, start);
    if (truncate(name, (off_t)size) != 0) return "";
    return name;
}

Bytes picture24(int width, int height) {
    Bytes row;
    for (int x = 0; x < width; ++x) {
        const Bytes one = row24({uint32_t(x * 3) << 16 | 0x4080});
        row.insert(row.end(), one.begin(), one.begin() + 3);
    }
    while (row.size() % 4) row.push_back(0);
    Bytes rows;
    for (int y = 0; y < height; ++y) rows.insert(rows.end(), row.begin(), row.end());
    return bmFile(infoHeader(width, height, 24), rows);
}

const OddFile kOddFiles[] = {
    {"a 1.5 GB file holding a 64 x 48 picture",
     [] { return sparseFile("odd_huge.bmp", picture24(64, 48), int64_t(1536) * kMegabyte); }, 64, 48, nullptr,
     kMegabyte},
    {"a 1.5 GB run-length stream for a 64 x 48 picture",
     [] {
         return sparseFile("odd_huge_rle.bmp", bmFile(join({infoHeader(64, 48, 8, 1, 1), quads({R})}), {}),
                           int64_t(1536) * kMegabyte);
     },
     0, 0, "Image file conversion error.", kMegabyte},
    {"/dev/zero", [] { return std::string("/dev/zero"); }, 0, 0, nullptr, kMegabyte},
    {"a FIFO",
     [] {
         remove("odd_fifo.bmp");
         return std::string(mkfifo("odd_fifo.bmp", 0644) == 0 ? "odd_fifo.bmp" : "");
     },
     0, 0, nullptr, kMegabyte},
    {"a folder",
     [] {
         mkdir("odd_folder.bmp", 0755);
         return std::string("odd_folder.bmp");
     },
     0, 0, nullptr, kMegabyte},
    {"a 24-bit picture one row over the cap, with all its pixels",
     [] {
         return sparseFile("odd_over_cap.bmp", bmFile(infoHeader(4096, 4097, 24), {}),
                           54 + int64_t(4096) * 3 * 4097);
     },
     0, 0, "The picture is too large: 4096 x 4097 pixels, more than 16777216 in all.", kMegabyte},
    {"a 24-bit picture at the cap, with all its pixels",
     [] {
         return sparseFile("odd_at_cap.bmp", bmFile(infoHeader(4096, 4096, 24), {}),
                           54 + int64_t(4096) * 3 * 4096);
     },
     4096, 4096, nullptr, int64_t(4096) * 4096 * 3 + 2 * kMegabyte},
    {"an 8-bit picture at the cap with padded rows",
     [] {
         return sparseFile("odd_at_cap_8.bmp", bmFile(join({infoHeader(4095, 4097, 8, 0, 1), quads({G})}), {}),
                           58 + int64_t(4096) * 4097);
     },
     4095, 4097, nullptr, int64_t(4095) * 4097 * 3 + 2 * kMegabyte},
};

// Each odd file is decoded or refused with its one box, and no read takes more
// memory than its bound: the picture's own pixels and a little, never the file's size.
TEST_F(BitmapReaderTest, OddFilesTakeMemoryByThePictureNotTheFile) {
    // A reader that opened the FIFO would wait for ever; end the test instead.
    alarm(120);
    for (const OddFile& c : kOddFiles) {
        SCOPED_TRACE(c.name);
        const std::string name = c.make();
        ASSERT_NE(name, "");
        PeakMemory peak;
        ASSERT_TRUE(peak.start());
        BitmapImage* image = readBitmapFile(name.c_str());
        const int64_t grown = peak.grownBytes();
        EXPECT_LE(grown, c.peakBoundBytes);
        if (c.width) {
            ASSERT_NE(image, nullptr) << platformCapturedMessageBoxText(0);
            EXPECT_EQ(platformCapturedMessageBoxCount(), 0);
            EXPECT_EQ(image->width, c.width);
            EXPECT_EQ(image->height, c.height);
            releaseBitmapImage(image);
        } else {
            expectOneBox(image, c.text ? name + ": " + c.text : "Failed to open DIB file " + name + ".\n");
        }
        if (name != "/dev/zero") remove(name.c_str());
        if (name == "odd_folder.bmp") rmdir(name.c_str());
    }
    alarm(0);
}

// The pixels of the 1.5 GB file's small picture come out right.
TEST_F(BitmapReaderTest, AHugeFileStillGivesItsPicture) {
    const std::string name = sparseFile("odd_huge_pixels.bmp", picture24(64, 48), int64_t(1536) * kMegabyte);
    BitmapImage* image = readBitmapFile(name.c_str());
    ASSERT_NE(image, nullptr);
    for (int x : {0, 1, 63}) {
        const uint8_t* p = image->pixels + (47 * 64 + x) * 3;
        EXPECT_EQ(p[0], x * 3);
        EXPECT_EQ(p[1], 0x40);
        EXPECT_EQ(p[2], 0x80);
    }
    releaseBitmapImage(image);
    remove(name.c_str());
}

}  // namespace
