// depthconvert, run as the program it is: 16-bit greyscale PNGs map their grey
// levels linearly onto near .. far (either way round, top row of the PNG at the top
// of the screen), PFMs give their distances as they are, nothing-there becomes the
// far distance, and images the game cannot use are refused with the reason as
// "file:0: error: ..."; the command line is read as every tool reads it.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <utility>
#include <vector>

#include "support/gl_context.h"
#include "world/depth_picture.h"

namespace {

const int kW = kDepthPictureWidth, kH = kDepthPictureHeight;

// Writes a greyscale PNG of the given depth (8 or 16 bits); level(x, row) counts
// rows from the top, as PNG stores them.
template <typename Level>
void writeGreyPng(const char* name, int width, int height, int bits, Level level) {
    FILE* f = fopen(name, "wb");
    ASSERT_NE(f, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_set_IHDR(png, info, width, height, bits, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<uint8_t> row((size_t)width * 2);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int v = level(x, y);
            if (bits == 16) {
                row[2 * x] = (uint8_t)(v >> 8);
                row[2 * x + 1] = (uint8_t)v;
            } else {
                row[x] = (uint8_t)v;
            }
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    fclose(f);
}

// Runs the converter; its exit status, with what it said on standard error.
int convert(const std::string& arguments, std::string& said) {
    const std::string command = std::string(GAME_DEPTHCONVERT_PATH) + " " + arguments + " 2>&1";
    said.clear();
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    char buffer[1024];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) said.append(buffer, n);
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The distance the written picture holds at (x, y), counted from the bottom left.
float distanceAt(const DepthPicture& picture, int x, int y) {
    return distanceOfWindowDepth(picture.windowDepthAt((size_t)y * kW + x));
}

TEST(DepthConvert, GreyLevelsBecomeDistancesBetweenNearAndFar) {
    // Grey rises down the picture, from 0 in the top row to 65535 in the bottom one.
    writeGreyPng("dc-grey.png", kW, kH, 16, [](int x, int row) { return row == kH - 1 ? 65535 : (row * 85) % 65535; });
    struct Case {
        const char* options;
        float top, middle, bottom;  // distances at rows 767, 383 and 0 (from the bottom);
                                    // the far end of the greys (black with --white-near) is nothing, 100
    } cases[] = {
        {"", 1.0f, 1.0f + 99.0f * (float)((384 * 85) % 65535) / 65535, 100.0f},
        {"--near 2 --far 50", 2.0f, 2.0f + 48.0f * (float)((384 * 85) % 65535) / 65535, 100.0f},
        {"--near 2 --far 50 --white-near", 100.0f, 2.0f + 48.0f * (float)(65535 - (384 * 85) % 65535) / 65535, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        std::string said;
        ASSERT_EQ(convert(std::string(c.options) + " dc-grey.png dc-grey.depth", said), 0) << said;
        DepthPicture picture;
        ASSERT_EQ(picture.load("dc-grey.depth"), kDepthFileOk);
        EXPECT_NEAR(distanceAt(picture, 5, kH - 1), c.top, c.top * 1e-4);
        EXPECT_NEAR(distanceAt(picture, 700, 383), c.middle, c.middle * 1e-4);
        EXPECT_NEAR(distanceAt(picture, 1023, 0), c.bottom, c.bottom * 1e-4);
    }
}

TEST(DepthConvert, PfmDistancesAreKeptAndNothingBecomesFar) {
    std::vector<float> values((size_t)kW * kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) values[(size_t)y * kW + x] = 3.0f + (float)(x % 5) + 0.5f * (float)(y % 3);
    values[10] = INFINITY;
    values[11] = 250.0f;
    FILE* f = fopen("dc-raw.pfm", "wb");
    ASSERT_NE(f, nullptr);
    fprintf(f, "Pf\n%d %d\n-1.0\n", kW, kH);
    fwrite(values.data(), 4, values.size(), f);
    fclose(f);
    std::string said;
    ASSERT_EQ(convert("dc-raw.pfm dc-raw.depth", said), 0) << said;
    DepthPicture picture;
    ASSERT_EQ(picture.load("dc-raw.depth"), kDepthFileOk);
    for (int probe : {0, 1, 4, 1024 + 3, 1024 * 767 + 1023})
        EXPECT_NEAR(distanceAt(picture, probe % kW, probe / kW), values[probe], 1e-3) << probe;
    EXPECT_EQ(distanceAt(picture, 10, 0), 100.0f);
    EXPECT_EQ(distanceAt(picture, 11, 0), 100.0f);
}

TEST(DepthConvert, ImagesTheGameCannotUseAreRefused) {
    writeGreyPng("dc-small.png", 100, 100, 16, [](int, int) { return 0; });
    writeGreyPng("dc-8bit.png", kW, kH, 8, [](int, int) { return 10; });
    FILE* f = fopen("dc-text.txt", "w");
    fputs("not an image\n", f);
    fclose(f);
    // Raw distances with one value no distance can be, at pixel 7, 2.
    for (const auto& bad : {std::make_pair("dc-nan.pfm", NAN), std::make_pair("dc-zero.pfm", 0.0f),
                            std::make_pair("dc-negative.pfm", -2.5f)}) {
        std::vector<float> values((size_t)kW * kH, 5.0f);
        values[2 * kW + 7] = bad.second;
        FILE* pfm = fopen(bad.first, "wb");
        fprintf(pfm, "Pf\n%d %d\n-1.0\n", kW, kH);
        fwrite(values.data(), 4, values.size(), pfm);
        fclose(pfm);
    }
    // Headers whose scale says no byte order.
    for (const auto& bad : {std::make_pair("dc-scale-nan.pfm", "nan"), std::make_pair("dc-scale-inf.pfm", "-inf"),
                            std::make_pair("dc-scale-zero.pfm", "0")}) {
        std::vector<float> values((size_t)kW * kH, 5.0f);
        FILE* pfm = fopen(bad.first, "wb");
        fprintf(pfm, "Pf\n%d %d\n%s\n", kW, kH, bad.second);
        fwrite(values.data(), 4, values.size(), pfm);
        fclose(pfm);
    }
    writeGreyPng("dc-ok.png", kW, kH, 16, [](int, int) { return 100; });
    struct Case {
        const char* arguments;
        int status;
        const char* says;
    } cases[] = {
        {"dc-small.png out.depth", 1, "dc-small.png:0: error: it is 100 x 100, not 1024 x 768\n"},
        {"dc-8bit.png out.depth", 1, "dc-8bit.png:0: error: it is not a 16-bit greyscale PNG\n"},
        {"dc-text.txt out.depth", 1, "dc-text.txt:0: error: it is neither a PNG nor a PFM\n"},
        {"dc-none.png out.depth", 1, "dc-none.png:0: error: cannot open it\n"},
        {"dc-nan.pfm out.depth", 1,
         "dc-nan.pfm:0: error: pixel 7, 2 (from the bottom left) is not a number; every distance must be above 0 "
         "(infinity for nothing there)\n"},
        {"dc-zero.pfm out.depth", 1,
         "dc-zero.pfm:0: error: pixel 7, 2 (from the bottom left) is 0; every distance must be above 0 (infinity for "
         "nothing there)\n"},
        {"dc-negative.pfm out.depth", 1,
         "dc-negative.pfm:0: error: pixel 7, 2 (from the bottom left) is -2.5; every distance must be above 0 "
         "(infinity for nothing there)\n"},
        {"--near 0 dc-8bit.png out.depth", 2, "depthconvert: error: --near needs a number above 0, not \"0\"\n"},
        {"--near 5 --far 5 dc-8bit.png out.depth", 2, "depthconvert: error: --far must be beyond --near\n"},
        {"dc-8bit.png", 2, "depthconvert: error: too few arguments\nusage: depthconvert [-q] [--near N] [--far F]"},
        {"--whitenear dc-8bit.png out.depth", 2,
         "depthconvert: error: unknown option '--whitenear'; did you mean '--white-near'?\n"},
        {"dc-scale-nan.pfm out.depth", 1, "dc-scale-nan.pfm:0: error: it is not a one-channel PFM (\"Pf\")\n"},
        {"dc-scale-inf.pfm out.depth", 1, "dc-scale-inf.pfm:0: error: it is not a one-channel PFM (\"Pf\")\n"},
        {"dc-scale-zero.pfm out.depth", 1, "dc-scale-zero.pfm:0: error: it is not a one-channel PFM (\"Pf\")\n"},
        {"dc-ok.png dc-ok.png", 1, "dc-ok.png:0: error: the depth picture's name must end in .depth"},
        {"dc-ok.png out.png", 1, "out.png:0: error: the depth picture's name must end in .depth"},
        {"dc-ok.png no-such-folder/out.depth", 1,
         "no-such-folder/out.depth:0: error: the folder no-such-folder does not exist; make it first (mkdir "
         "no-such-folder)\n"},
        {"--help", 0, "usage: depthconvert [-q] [--near N] [--far F] [--white-near] IN.png|IN.pfm OUT.depth\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        remove("out.depth");
        std::string said;
        EXPECT_EQ(convert(c.arguments, said), c.status) << said;
        EXPECT_EQ(said.rfind(c.says, 0), 0u) << said;
        // Nothing is left behind by a run that fails.
        FILE* written = fopen("out.depth", "rb");
        EXPECT_EQ(written, nullptr);
        if (written) fclose(written);
    }
    // The input is left as it was, and no folder was made.
    struct stat status;
    EXPECT_NE(stat("no-such-folder", &status), 0);
    EXPECT_EQ(readWholeFile("dc-ok.png").compare(1, 3, "PNG"), 0);
    // An input named .depth given as its own output (a link to it, too) is refused.
    ASSERT_EQ(symlink("dc-ok.png", "dc-link.depth"), 0);
    std::string said;
    EXPECT_EQ(convert("dc-link.depth dc-link.depth", said), 1) << said;
    EXPECT_EQ(said.rfind("dc-link.depth:0: error: it is the input itself", 0), 0u) << said;
    EXPECT_EQ(readWholeFile("dc-ok.png").compare(1, 3, "PNG"), 0);
}

}  // namespace
