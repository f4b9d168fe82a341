// Texture: one OpenGL texture name made from a bitmap file, 0 until a picture is
// loaded into it. Opaque RGB textures serve backgrounds and the character's skins;
// brightness-keyed RGBA textures serve room-object sprites. Depends on the bitmap
// reader (platform/bitmap.h) and OpenGL; needs the rendering context current. On an
// OpenGL that takes only power-of-two sizes the pictures are padded to one and bind
// scales the texture matrix to match, so they show the same pixels.
#pragma once

#include <stdint.h>

// The most bytes of pixels, four a pixel as OpenGL keeps a texture's texels (red,
// green, blue and alpha or padding), that all the pictures loaded into textures may
// hold together: 1 GiB, some 268 million pixels. A picture that would
// go past it is left out (its texture gets a name and no image) before anything is
// allocated for it; the first one is named in one message box, and later pictures
// that still fit are loaded.
const int64_t kMaxPictureBytesInAll = int64_t(1) << 30;
const int64_t kPictureBytesPerPixel = 4;

// Sum of red, green and blue below which a sprite pixel becomes transparent.
const int kColourKeyThreshold = 150;

struct Texture {
    uint32_t id;

    // Reads the bitmap file into a new RGB texture and stores its name in id.
    void loadOpaqueTexture(const char* fileName);
    // Reads the bitmap file into a new RGBA texture whose alpha is 0 for dark pixels
    // (red + green + blue below kColourKeyThreshold) and 255 for all others.
    void loadColourKeyTexture(const char* fileName);
    // Reads the bitmap file into a new RGBA texture whose alpha is 0 for magenta
    // (255, 0, 255) pixels and 255 for all others; false, with no texture made, when
    // it cannot be read or is not width x height.
    bool loadMagentaKeyTexture(const char* fileName, int width, int height);
    // Samples the nearest texel instead of blending four: for a picture drawn texel
    // for pixel (a background), the same screen for less work. Leaves it bound.
    void useNearestFiltering();
    // Makes this the current 2D texture (and, where pictures were padded, fits the
    // texture matrix to it), first putting in whatever of its picture still waits;
    // enabling texturing is the caller's business.
    void bind();
};

// Sets the bound on the pictures' bytes together and starts counting them again,
// as before the first picture (tests use a small bound).
void textureSetPictureBound(int64_t bytes);

// Starts counting the pictures' bytes against the bound again, as before the first
// picture: each load of a world's rooms begins with it.
void textureStartPictureCount();

// Pads every later picture to a power-of-two size as if the context took no other
// sizes (tests compare the two ways on one context).
void textureForcePadding(bool force);

// Defers the upload of every later opaque picture until the texture is first bound
// or textureUploadPending gets to it (the picture is still read, checked and
// counted at once). Turning it on forgets uploads still waiting from before, whose
// context may be gone; turning it off leaves them waiting.
void textureDeferUploads(bool defer);

// Moves a waiting picture to the front of the line, so the frames fill it next;
// nothing for a texture that does not wait.
void textureUploadSoon(uint32_t id);

// How many pictures wait for their textures to be filled.
int texturePendingUploads();

// Puts about `bytes` more of the oldest waiting picture into its texture (at least
// one row), leaving the texture binding as it was; false once nothing waits.
bool textureUploadPending(int bytes);
