// Textures from bitmap files: opaque RGB textures and brightness-keyed RGBA sprite
// textures, each a fresh texture name with linear filtering and no mipmaps. Depends
// on the bitmap reader (platform/bitmap.h) and OpenGL 1.1; needs the rendering
// context current. Limits: pictures are uploaded at their own size (no resizing for
// implementations that accept only power-of-two sizes); names are never deleted.
#include "world/texture.h"

#include <stdlib.h>

#include "platform/bitmap.h"
#include "platform/platform.h"

namespace {

// Gives the texture a new name, binds it and sets linear filtering; returns the name.
uint32_t newLinearTexture() {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    return name;
}

}  // namespace

void Texture::loadOpaqueTexture(const char* fileName) {
    BitmapImage* image = readBitmapFile(fileName);
    id = newLinearTexture();
    if (!image) return;
    // Rows are packed at width * 3 bytes, so they need byte alignment; the previous
    // setting is put back for the other pixel transfers of the game.
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, image->width, image->height, 0, GL_RGB, GL_UNSIGNED_BYTE,
                 image->pixels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    releaseBitmapImage(image);
}

void Texture::loadColourKeyTexture(const char* fileName) {
    BitmapImage* image = readBitmapFile(fileName);
    size_t count = image ? (size_t)image->width * (size_t)image->height : 0;
    uint8_t* rgba = image ? (uint8_t*)malloc(count * 4) : nullptr;
    id = newLinearTexture();
    if (!image) return;
    if (rgba) {
        const uint8_t* rgb = image->pixels;
        for (size_t i = 0; i < count; ++i) {
            rgba[i * 4] = rgb[i * 3];
            rgba[i * 4 + 1] = rgb[i * 3 + 1];
            rgba[i * 4 + 2] = rgb[i * 3 + 2];
            int sum = (int)rgb[i * 3] + (int)rgb[i * 3 + 1] + (int)rgb[i * 3 + 2];
            rgba[i * 4 + 3] = sum >= kColourKeyThreshold ? 255 : 0;
        }
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image->width, image->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     rgba);
        free(rgba);
    }
    releaseBitmapImage(image);
}

void Texture::bind() { glBindTexture(GL_TEXTURE_2D, id); }
