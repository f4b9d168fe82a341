// Reading depth images: the PNG's kind checked through libpng's simplified reader,
// its levels read through the plain reader (libpng's errors come back as false
// through a function that holds nothing needing destruction, as libpng leaves it by
// longjmp); PFM by hand. Both read from the file's bytes in memory.
#include "convert.h"

#include <math.h>
#include <png.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include "platform/regular_file.h"
#include "world/depth_picture.h"

namespace {

// A distance made fit for the game's file: nothing at all becomes the far distance.
float fitDistance(float d) {
    if (!(d < kDepthFar)) return kDepthFar;  // also infinity
    return d > 0 ? d : 1e-6f;
}

// The bytes libpng reads, and how far it has read.
struct PngBytes {
    const unsigned char* bytes;
    size_t size;
    size_t at;
};

void readPngBytes(png_structp png, png_bytep out, png_size_t length) {
    PngBytes& source = *static_cast<PngBytes*>(png_get_io_ptr(png));
    if (length > source.size - source.at) png_error(png, "the file ends early");
    memcpy(out, source.bytes + source.at, length);
    source.at += length;
}

// libpng's messages are not printed: a damaged file is reported as one line.
void quietPngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void quietPngWarning(png_structp, png_const_charp) {}

// Reads a 1024 × 768 16-bit grey PNG's levels into grey, top row first; false when
// libpng finds the file damaged or not of that kind. Only plain values live here,
// since an error in libpng leaves this function by longjmp.
bool readGreyLevels(const unsigned char* bytes, size_t size, png_uint_16* grey) {
    PngBytes source = {bytes, size, 0};
    png_bytep rows[kDepthPictureHeight];
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, quietPngError, quietPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_user_limits(png, kDepthPictureWidth, kDepthPictureHeight);
    png_set_read_fn(png, &source, readPngBytes);
    png_read_info(png, info);
    if (png_get_image_width(png, info) != (png_uint_32)kDepthPictureWidth ||
        png_get_image_height(png, info) != (png_uint_32)kDepthPictureHeight || png_get_bit_depth(png, info) != 16 ||
        png_get_color_type(png, info) != PNG_COLOR_TYPE_GRAY) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_swap(png);  // 16-bit samples little-endian, as this machine holds them
    png_read_update_info(png, info);
    for (int y = 0; y < kDepthPictureHeight; ++y) rows[y] = (png_bytep)&grey[(size_t)y * kDepthPictureWidth];
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

bool readGreyPng(const unsigned char* bytes, size_t size, const GreyRange& range, std::vector<float>& distances,
                 std::string& error) {
    png_image image;
    memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes, size)) {
        error = std::string("cannot read it as PNG: ") + image.message;
        return false;
    }
    const bool grey16 = (image.format & PNG_FORMAT_FLAG_LINEAR) && !(image.format & PNG_FORMAT_FLAG_COLOR);
    if (!grey16 || (image.format & PNG_FORMAT_FLAG_ALPHA)) {
        png_image_free(&image);
        error = "it is not a 16-bit greyscale PNG";
        return false;
    }
    if (image.width != (png_uint_32)kDepthPictureWidth || image.height != (png_uint_32)kDepthPictureHeight) {
        error = "it is " + std::to_string(image.width) + " x " + std::to_string(image.height) + ", not 1024 x 768";
        png_image_free(&image);
        return false;
    }
    // libpng's simplified reader would undo a gamma it assumes for 16-bit data; the
    // levels are wanted exactly as stored, so they are read with the plain API.
    png_image_free(&image);
    std::vector<png_uint_16> grey((size_t)kDepthPictureWidth * kDepthPictureHeight);
    if (!readGreyLevels(bytes, size, grey.data())) {
        error = "the PNG is damaged";
        return false;
    }
    distances.assign(grey.size(), kDepthFar);
    for (int y = 0; y < kDepthPictureHeight; ++y) {
        // PNG rows run from the top; depth pictures from the bottom.
        const png_uint_16* row = &grey[(size_t)(kDepthPictureHeight - 1 - y) * kDepthPictureWidth];
        for (int x = 0; x < kDepthPictureWidth; ++x) {
            int level = row[x];
            if (range.whiteNear) level = 65535 - level;
            const float d = level >= 65535 ? kDepthFar
                                           : range.nearDistance + (range.farDistance - range.nearDistance) * (float)level / 65535.0f;
            distances[(size_t)y * kDepthPictureWidth + x] = fitDistance(d);
        }
    }
    return true;
}

bool readPfm(const unsigned char* bytes, size_t size, std::vector<float>& distances, std::string& error) {
    // The header: "Pf", width, height and scale, then one white-space character.
    char head[128] = {};
    memcpy(head, bytes, size < sizeof head - 1 ? size : sizeof head - 1);
    char kind[3] = "";
    int width = 0, height = 0, used = 0;
    double scale = 0;
    const bool header = sscanf(head, "%2s %d %d %lf%n", kind, &width, &height, &scale, &used) == 4 &&
                        (size_t)used < size && used < (int)sizeof head - 1;
    // The scale's sign is the byte order; 0, NaN or an infinity says none.
    if (!header || strcmp(kind, "Pf") != 0 || !(scale < 0 || scale > 0) || !isfinite(scale)) {
        error = "it is not a one-channel PFM (\"Pf\")";
        return false;
    }
    if (width != kDepthPictureWidth || height != kDepthPictureHeight) {
        error = "it is " + std::to_string(width) + " x " + std::to_string(height) + ", not 1024 x 768";
        return false;
    }
    const size_t count = (size_t)width * height;
    const size_t start = (size_t)used + 1;
    if (size - start < count * 4) {
        error = "it ends before its last pixel";
        return false;
    }
    // A negative scale means little-endian floats, a positive one big-endian.
    const bool little = scale < 0;
    distances.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const unsigned char* b = &bytes[start + i * 4];
        const uint32_t bits = little ? (uint32_t)b[0] | (uint32_t)b[1] << 8 | (uint32_t)b[2] << 16 | (uint32_t)b[3] << 24
                                     : (uint32_t)b[3] | (uint32_t)b[2] << 8 | (uint32_t)b[1] << 16 | (uint32_t)b[0] << 24;
        float d;
        memcpy(&d, &bits, sizeof d);
        if (isnan(d) || d <= 0) {
            char where[64];
            snprintf(where, sizeof where, "pixel %d, %d (from the bottom left) ", (int)(i % width), (int)(i / width));
            char value[32];
            snprintf(value, sizeof value, "%g", d);
            error = std::string(where) + (isnan(d) ? "is not a number" : std::string("is ") + value) +
                    "; every distance must be above 0 (infinity for nothing there)";
            return false;
        }
        distances[i] = fitDistance(d);
    }
    return true;
}

}  // namespace

bool readDepthImageBytes(const unsigned char* bytes, size_t size, const GreyRange& range,
                         std::vector<float>& distances, std::string& error) {
    if (size >= 8 && !png_sig_cmp(bytes, 0, 8)) return readGreyPng(bytes, size, range, distances, error);
    if (size >= 2 && bytes[0] == 'P' && bytes[1] == 'f') return readPfm(bytes, size, distances, error);
    error = "it is neither a PNG nor a PFM";
    return false;
}

bool readDepthImage(const char* fileName, const GreyRange& range, std::vector<float>& distances, std::string& error) {
    if (!isRegularFile(fileName)) {
        struct stat status;
        error = stat(fileName, &status) == 0 ? "it is not a file (a folder, FIFO or device?)" : "cannot open it";
        return false;
    }
    FILE* f = fopen(fileName, "rb");
    if (!f) {
        error = "cannot open it";
        return false;
    }
    struct stat status;
    if (fstat(fileno(f), &status) != 0 || !S_ISREG(status.st_mode) || (uint64_t)status.st_size > kMaxDepthImageBytes) {
        fclose(f);
        error = "it is larger than any depth image (" + std::to_string(kMaxDepthImageBytes >> 20) + " MB at most)";
        return false;
    }
    std::vector<unsigned char> bytes((size_t)status.st_size);
    const bool whole = bytes.empty() || fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
    fclose(f);
    if (!whole) {
        error = "cannot read it";
        return false;
    }
    return readDepthImageBytes(bytes.data(), bytes.size(), range, distances, error);
}
