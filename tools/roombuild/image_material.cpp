// Reading an image material's PNG through libpng's simplified reading API, from the
// file's bytes read within a bound.
#include "image_material.h"

#include <png.h>  // the PNG decoder
#include <stdio.h>
#include <sys/stat.h>

// The fields are emptied first and filled only after the last check, so a refused file leaves a
// picture of width and height 0 with no texels.
bool MaterialImage::read(const char* path, std::string& error) {
    width = height = 0;
    rgb.clear();
    struct stat status;
    // lstat looks at the name itself, so a link is refused here instead of being followed to its
    // target.
    if (lstat(path, &status) != 0 || !S_ISREG(status.st_mode)) {
        error = "not a regular file (missing, a link, a folder or a device)";
        return false;
    }
    if ((uint64_t)status.st_size > kMaxMaterialImageBytes) {
        error = "larger than 64 MB";
        return false;
    }
    FILE* f = fopen(path, "rb");
    if (!f) {
        error = "cannot open it";
        return false;
    }
    std::vector<unsigned char> bytes((size_t)status.st_size);
    const size_t got = bytes.empty() ? 0 : fread(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    if (got != bytes.size() || bytes.empty()) {
        error = "cannot read it whole";
        return false;
    }
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    // This step gives the picture's width and height before any texel is decoded, so an oversized
    // picture is refused before its buffer is allocated.
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        error = std::string("not a PNG picture: ") + image.message;
        png_image_free(&image);
        return false;
    }
    if (image.width < 1 || image.height < 1 || image.width > (png_uint_32)kMaxMaterialImageSide ||
        image.height > (png_uint_32)kMaxMaterialImageSide) {
        error = "more than 4096 texels on a side";
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_RGB;
    // PNG_IMAGE_SIZE works from image.format, so the format must be set first. At the limit of
    // 4096 by 4096 this is 50,331,648 bytes.
    std::vector<uint8_t> texels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, texels.data(), 0, nullptr)) {
        error = std::string("the PNG does not decode: ") + image.message;
        png_image_free(&image);
        return false;
    }
    width = (int)image.width;
    height = (int)image.height;
    rgb.swap(texels);
    return true;
}

void MaterialImage::texel(float u, float v, float out[3]) const {
    // Rows are stored top first, so v is flipped. With 4 rows, v = 0.9 gives row 0, while v = 0
    // gives 4, which the clamp below brings back to 3.
    int x = (int)(u * width), y = (int)((1 - v) * height);
    x = x < 0 ? 0 : (x >= width ? width - 1 : x);
    y = y < 0 ? 0 : (y >= height ? height - 1 : y);
    for (int k = 0; k < 3; ++k) out[k] = rgb[((size_t)y * width + x) * 3 + k] / 255.0f;
}

void MaterialImage::mean(float out[3]) const {
    double sum[3] = {0, 0, 0};
    const size_t n = (size_t)width * height;
    for (size_t i = 0; i < n; ++i)
        for (int k = 0; k < 3; ++k) sum[k] += rgb[i * 3 + k];
    for (int k = 0; k < 3; ++k) out[k] = n ? (float)(sum[k] / n / 255.0) : 0.0f;
}
