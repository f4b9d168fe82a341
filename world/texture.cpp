// Textures from bitmap files: opaque RGB textures and brightness-keyed RGBA sprite
// textures, each a fresh texture name with linear filtering and no mipmaps. Depends
// on the bitmap reader (platform/bitmap.h) and OpenGL 1.1; needs the rendering
// context current.
//
// An OpenGL without textures of any size (a version below 2.0 without
// GL_ARB_texture_non_power_of_two) gets each picture at the next power-of-two size
// that leaves room for two spare rows and columns: the picture at the bottom left,
// then a copy of its first column (row) and copies of its last, which are the
// texels that linear filtering with the default repeat wrap reads beyond the edges.
// Binding such a texture scales the texture matrix to the picture's part, so the
// screen shows exactly the same pixels; binding any other texture puts the identity
// back. Where every size is taken nothing of this happens and bind only binds.
// With no current context the pictures are still read and decoded, but nothing is
// padded or uploaded and the names stay 0.
// While uploads are deferred (the game's start-up turns that on), every picture is
// checked and counted at once, but its texture is filled later, a slice a frame;
// binding the texture puts the rest in at once, so whatever draws with it sees the
// whole picture. A plain 24-bit picture at its own size is read from its file only
// then, straight into the texture through one fixed buffer; other pictures wait in
// memory.
// Limits: on a padded texture, coordinates outside 0 .. 1 show the edge copies
// rather than repeating the picture; at most kMaxPaddedTextures padded textures
// (further ones are uploaded at their own size); at most kMaxPendingUploads
// pictures wait at once (further ones are uploaded at once), each plain one with its
// file open until it is in; names are never deleted; all the pictures together hold
// at most kMaxPictureBytesInAll bytes (texture.h).
#include "world/texture.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "platform/bitmap.h"
#include "platform/platform.h"

namespace {

// Padded textures whose coordinate scale bind can look up.
const int kMaxPaddedTextures = 512;

// A padded texture: its name and the part of each axis its picture covers.
struct PaddedTexture {
    uint32_t id;
    float scaleS;
    float scaleT;
};

PaddedTexture padded[kMaxPaddedTextures];

// Pictures whose pixels wait to be put into their textures, oldest first.
const int kMaxPendingUploads = 256;

// A picture waiting for its texture, and the rows put in so far (0: the texture has
// no storage yet). Its rows come from memory (pixels, padded already where the
// context needs it) or, for a plain picture file, from the file (pixels null).
struct PendingUpload {
    uint32_t id;
    GLenum format;
    int width;
    int height;
    int channels;
    int rowsDone;
    uint8_t* pixels;
    BitmapRowSource source;
};

// Rows read from a picture file on their way into a texture: room for the widest
// picture's row many times over.
const int kUploadRowBytes = 256 * 1024;
uint8_t uploadRows[kUploadRowBytes];

PendingUpload pending[kMaxPendingUploads];
int pendingCount = 0;
bool deferUploads = false;
// Bytes of the pictures loaded so far, their bound, and whether a picture has been
// left out for it.
int64_t pictureBytes = 0;
int64_t pictureBound = kMaxPictureBytesInAll;
bool boundReported = false;
int paddedCount = 0;
bool forcedPadding = false;

// Gives the texture a new name, binds it and sets linear filtering; returns the name.
uint32_t newLinearTexture() {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    return name;
}

// Whether a space-separated extension list names the extension.
bool listsExtension(const char* list, const char* name) {
    const size_t length = strlen(name);
    for (const char* at = list; at && (at = strstr(at, name)) != nullptr; at += length) {
        const bool starts = at == list || at[-1] == ' ';
        const bool ends = at[length] == 0 || at[length] == ' ';
        if (starts && ends) return true;
    }
    return false;
}

// Whether the current context takes textures whose sides are not powers of two.
bool takesAnySize() {
    if (forcedPadding) return false;
    const char* version = (const char*)glGetString(GL_VERSION);
    if (version && atoi(version) >= 2) return true;
    return listsExtension((const char*)glGetString(GL_EXTENSIONS), "GL_ARB_texture_non_power_of_two");
}

bool isPowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

// The padded size of a side: the side itself when a power of two, else the smallest
// power of two with two texels to spare.
int paddedSide(int side) {
    if (isPowerOfTwo(side)) return side;
    int p = 1;
    while (p < side + 2) p *= 2;
    return p;
}

// The picture's texel that padded texel i of a side of `side` texels copies.
int sourceTexel(int i, int side) {
    if (i < side) return i;
    return i == side ? 0 : side - 1;
}

// Rows first .. first + count - 1 of a picture into the bound texture, from rows
// (packed at width * channels bytes, so they need byte alignment; the previous
// setting is put back for the other pixel transfers of the game). All of the
// picture, storage included, when first is 0 and count its height; else into
// storage that exists.
void putRows(GLenum format, int width, int height, const uint8_t* rows, int first, int count) {
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (first == 0 && count == height)
        glTexImage2D(GL_TEXTURE_2D, 0, format, width, height, 0, format, GL_UNSIGNED_BYTE, rows);
    else
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, first, width, count, format, GL_UNSIGNED_BYTE, rows);
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
}

// Puts up to `rows` more rows of a pending picture into its texture, giving the
// texture its storage first; true once the whole picture is in (its pixels freed).
// Leaves that texture bound. Rows a changed file no longer gives go in black.
bool continueUpload(PendingUpload& job, int rows) {
    glBindTexture(GL_TEXTURE_2D, job.id);
    const size_t rowBytes = (size_t)job.width * job.channels;
    const int end = rows < job.height - job.rowsDone ? job.rowsDone + rows : job.height;
    while (job.rowsDone < end) {
        int count = end - job.rowsDone;
        const uint8_t* from = job.pixels + (size_t)job.rowsDone * rowBytes;
        if (!job.pixels) {
            const int fit = (int)(kUploadRowBytes / rowBytes);
            if (count > fit) count = fit;
            readBitmapRows(job.source, job.rowsDone, count, uploadRows);
            from = uploadRows;
        }
        // The whole picture at once brings its own storage; a first slice needs it made.
        if (job.rowsDone == 0 && count < job.height)
            glTexImage2D(GL_TEXTURE_2D, 0, job.format, job.width, job.height, 0, job.format, GL_UNSIGNED_BYTE,
                         nullptr);
        putRows(job.format, job.width, job.height, from, job.rowsDone, count);
        job.rowsDone += count;
    }
    if (job.rowsDone < job.height) return false;
    free(job.pixels);
    job.pixels = nullptr;
    closeBitmapRows(job.source);
    return true;
}

// Takes pending picture i off the list, keeping the order of the others.
void dropPending(int i) {
    for (int j = i + 1; j < pendingCount; ++j) pending[j - 1] = pending[j];
    --pendingCount;
}

// Finishes the upload of the texture named id if it is pending.
void finishPending(uint32_t id) {
    for (int i = 0; i < pendingCount; ++i) {
        if (pending[i].id != id) continue;
        continueUpload(pending[i], pending[i].height);
        dropPending(i);
        return;
    }
}

// Uploads pixels (channels bytes each, packed rows, bottom row first) into the bound
// texture, padded when the context needs it, and records the padding for bind; with
// deferred uploads the pixels wait on the list instead, padded or as they are (then
// the list takes the caller's buffer over and sets `pixels` to null), and are freed
// once up. With no current context (GL_VERSION is null) nothing can be uploaded, so
// nothing is padded either: a reader run without a window does only the reading.
void upload(GLenum format, int width, int height, int channels, uint8_t*& pixels, uint32_t id) {
    if (!glGetString(GL_VERSION)) return;
    int paddedWidth = width, paddedHeight = height;
    if (width > 0 && height > 0 && !takesAnySize() && paddedCount < kMaxPaddedTextures) {
        paddedWidth = paddedSide(width);
        paddedHeight = paddedSide(height);
    }
    const bool defer = deferUploads && width > 0 && height > 0 && pendingCount < kMaxPendingUploads;
    uint8_t* buffer = nullptr;
    if (paddedWidth != width || paddedHeight != height) {
        buffer = (uint8_t*)malloc((size_t)paddedWidth * paddedHeight * channels);
        if (!buffer) {
            paddedWidth = width;
            paddedHeight = height;
        }
    }
    if (buffer) {
        uint8_t* out = buffer;
        for (int y = 0; y < paddedHeight; ++y) {
            const uint8_t* row = pixels + (size_t)sourceTexel(y, height) * width * channels;
            for (int x = 0; x < paddedWidth; ++x, out += channels)
                memcpy(out, row + (size_t)sourceTexel(x, width) * channels, channels);
        }
        padded[paddedCount++] = PaddedTexture{id, (float)width / paddedWidth, (float)height / paddedHeight};
    }
    if (defer) {
        pending[pendingCount] = PendingUpload{id, format, paddedWidth, paddedHeight, channels, 0, buffer ? buffer : pixels, {}};
        ++pendingCount;
        if (!buffer) pixels = nullptr;
        return;
    }
    putRows(format, paddedWidth, paddedHeight, buffer ? buffer : pixels, 0, paddedHeight);
    free(buffer);
}

// Whether an opaque picture may wait on the list with its rows left in its file:
// uploads are deferred, there is room on the list, and the context takes the
// picture's own size (a padded picture is made in memory).
bool mayWaitInFile() {
    return deferUploads && pendingCount < kMaxPendingUploads && glGetString(GL_VERSION) && takesAnySize();
}

// Reads a picture if it fits in what is left of the bound, and counts it; the first
// one that does not is named in a box. Given a source, a plain picture is only
// checked: *source tells where its rows lie, *inFile is set and no image comes back.
BitmapImage* readWithinBound(const char* fileName, BitmapRowSource* source, bool* inFile) {
    const int64_t left = pictureBound - pictureBytes;
    const int64_t allowance = left > 0 ? left / kPictureBytesPerPixel : 0;
    BitmapSize refused = {};
    BitmapImage* image = nullptr;
    bool found = false;
    if (source) {
        found = checkBitmapFileWithin(fileName, allowance, &refused, source, &image);
        *inFile = found && !image;
    } else {
        image = readBitmapFileWithin(fileName, allowance, &refused);
        found = image != nullptr;
    }
    if (found) {
        pictureBytes += image ? int64_t(image->width) * image->height * kPictureBytesPerPixel
                              : int64_t(source->width) * source->height * kPictureBytesPerPixel;
    } else if (refused.width > 0 && !boundReported) {
        boundReported = true;
        char text[512];
        const bool megabytes = pictureBound % (1 << 20) == 0;
        snprintf(text, sizeof text,
                 "The pictures are too large in all: %.255s (%lld x %lld pixels) would bring them past %lld %s, "
                 "so it is left out, as is any later picture that does not fit.",
                 fileName ? fileName : "", (long long)refused.width, (long long)refused.height,
                 (long long)(megabytes ? pictureBound >> 20 : pictureBound), megabytes ? "MB" : "bytes");
        MessageBoxA(GetFocus(), text, "Error", MB_OK);
    }
    return image;
}

}  // namespace

void textureSetPictureBound(int64_t bytes) {
    pictureBound = bytes;
    pictureBytes = 0;
    boundReported = false;
}

void textureStartPictureCount() {
    pictureBytes = 0;
    boundReported = false;
}

void textureForcePadding(bool force) { forcedPadding = force; }

void textureDeferUploads(bool defer) {
    if (defer) {
        for (int i = 0; i < pendingCount; ++i) {
            free(pending[i].pixels);
            closeBitmapRows(pending[i].source);
        }
        pendingCount = 0;
    }
    deferUploads = defer;
}

int texturePendingUploads() { return pendingCount; }

void textureUploadSoon(uint32_t id) {
    for (int i = 0; i < pendingCount; ++i) {
        if (pending[i].id != id) continue;
        const PendingUpload job = pending[i];
        for (int j = i; j > 0; --j) pending[j] = pending[j - 1];
        pending[0] = job;
        return;
    }
}

bool textureUploadPending(int bytes) {
    if (pendingCount == 0) return false;
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    PendingUpload& job = pending[0];
    const int rowBytes = job.width * job.channels;
    const int rows = bytes / rowBytes > 0 ? bytes / rowBytes : 1;
    if (continueUpload(job, rows)) dropPending(0);
    glBindTexture(GL_TEXTURE_2D, (GLuint)bound);
    return pendingCount > 0;
}

void Texture::loadOpaqueTexture(const char* fileName) {
    BitmapRowSource source;
    bool inFile = false;
    BitmapImage* image = readWithinBound(fileName, mayWaitInFile() ? &source : nullptr, &inFile);
    id = newLinearTexture();
    if (inFile) {
        pending[pendingCount] = PendingUpload{id, GL_RGB, source.width, source.height, 3, 0, nullptr, source};
        ++pendingCount;
        return;
    }
    if (!image) return;
    upload(GL_RGB, image->width, image->height, 3, image->pixels, id);
    releaseBitmapImage(image);
}

void Texture::loadColourKeyTexture(const char* fileName) {
    BitmapImage* image = readWithinBound(fileName, nullptr, nullptr);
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
        upload(GL_RGBA, image->width, image->height, 4, rgba, id);
        free(rgba);
    }
    releaseBitmapImage(image);
}

bool Texture::loadMagentaKeyTexture(const char* fileName, int width, int height) {
    BitmapImage* image = readWithinBound(fileName, nullptr, nullptr);
    if (!image) return false;
    if (image->width != width || image->height != height) {
        releaseBitmapImage(image);
        return false;
    }
    const size_t count = (size_t)width * (size_t)height;
    uint8_t* rgba = (uint8_t*)malloc(count * 4);
    if (!rgba) {
        releaseBitmapImage(image);
        return false;
    }
    const uint8_t* rgb = image->pixels;
    for (size_t i = 0; i < count; ++i) {
        rgba[i * 4] = rgb[i * 3];
        rgba[i * 4 + 1] = rgb[i * 3 + 1];
        rgba[i * 4 + 2] = rgb[i * 3 + 2];
        const bool magenta = rgb[i * 3] == 255 && rgb[i * 3 + 1] == 0 && rgb[i * 3 + 2] == 255;
        rgba[i * 4 + 3] = magenta ? 0 : 255;
    }
    id = newLinearTexture();
    upload(GL_RGBA, width, height, 4, rgba, id);
    free(rgba);
    releaseBitmapImage(image);
    return true;
}

void Texture::useNearestFiltering() {
    if (!id) return;
    glBindTexture(GL_TEXTURE_2D, id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
}

void Texture::bind() {
    if (pendingCount > 0) finishPending(id);
    glBindTexture(GL_TEXTURE_2D, id);
    if (paddedCount == 0) return;
    float scaleS = 1, scaleT = 1;
    for (int i = 0; i < paddedCount; ++i)
        if (padded[i].id == id) {
            scaleS = padded[i].scaleS;
            scaleT = padded[i].scaleT;
        }
    GLint mode = GL_MODELVIEW;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    if (scaleS != 1 || scaleT != 1) glScalef(scaleS, scaleT, 1);
    glMatrixMode((GLenum)mode);
}
