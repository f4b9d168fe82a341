// Reading depth images: PNG through libpng's simplified reader, PFM by hand.
#include "convert.h"

#include <math.h>
#include <png.h>
#include <stdio.h>
#include <string.h>

#include "world/depth_picture.h"

namespace {

// A distance made fit for the game's file: nothing at all becomes the far distance.
float fitDistance(float d) {
    if (!(d < kDepthFar)) return kDepthFar;  // also infinity
    return d > 0 ? d : 1e-6f;
}

bool readGreyPng(const char* fileName, const GreyRange& range, std::vector<float>& distances, std::string& error) {
    png_image image;
    memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, fileName)) {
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
    std::vector<png_uint_16> grey((size_t)image.width * image.height);
    // libpng's simplified reader would undo a gamma it assumes for 16-bit data; the
    // levels are wanted exactly as stored, so the file is read with the plain API.
    png_image_free(&image);
    FILE* f = fopen(fileName, "rb");
    if (!f) {
        error = "cannot open it";
        return false;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        fclose(f);
        error = "the PNG is damaged";
        return false;
    }
    png_init_io(png, f);
    png_read_info(png, info);
    png_set_swap(png);  // 16-bit samples little-endian, as this machine holds them
    png_read_update_info(png, info);
    std::vector<png_bytep> rows(kDepthPictureHeight);
    for (int y = 0; y < kDepthPictureHeight; ++y) rows[y] = (png_bytep)&grey[(size_t)y * kDepthPictureWidth];
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    fclose(f);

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

bool readPfm(const char* fileName, std::vector<float>& distances, std::string& error) {
    FILE* f = fopen(fileName, "rb");
    if (!f) {
        error = "cannot open it";
        return false;
    }
    char kind[3] = "";
    int width = 0, height = 0;
    double scale = 0;
    const bool header = fscanf(f, "%2s %d %d %lf", kind, &width, &height, &scale) == 4 && fgetc(f) != EOF;
    if (!header || strcmp(kind, "Pf") != 0 || scale == 0) {
        fclose(f);
        error = "it is not a one-channel PFM (\"Pf\")";
        return false;
    }
    if (width != kDepthPictureWidth || height != kDepthPictureHeight) {
        fclose(f);
        error = "it is " + std::to_string(width) + " x " + std::to_string(height) + ", not 1024 x 768";
        return false;
    }
    const size_t count = (size_t)width * height;
    std::vector<unsigned char> bytes(count * 4);
    const bool whole = fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
    fclose(f);
    if (!whole) {
        error = "it ends before its last pixel";
        return false;
    }
    // A negative scale means little-endian floats, a positive one big-endian.
    const bool little = scale < 0;
    distances.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const unsigned char* b = &bytes[i * 4];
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

bool readDepthImage(const char* fileName, const GreyRange& range, std::vector<float>& distances, std::string& error) {
    FILE* f = fopen(fileName, "rb");
    if (!f) {
        error = "cannot open it";
        return false;
    }
    unsigned char start[8] = {};
    const size_t got = fread(start, 1, sizeof start, f);
    fclose(f);
    if (got == 8 && !png_sig_cmp(start, 0, 8)) return readGreyPng(fileName, range, distances, error);
    if (got >= 2 && start[0] == 'P' && start[1] == 'f') return readPfm(fileName, distances, error);
    error = "it is neither a PNG nor a PFM";
    return false;
}
