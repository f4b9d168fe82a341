// Room patches: reading a room's patch file whole within its bounds, making a
// texture of each patch's colour, and drawing the patches of the view in use: their
// colour over the background as a screen-aligned quad, texel for pixel, alpha
// tested; their depth laid over the scenery's in the rectangle the frame puts into
// the depth buffer, so it goes down in the one upload. Depends on the C
// library, platform/regular_file.h, platform/file_size.h, OpenGL 1.1 and the depth
// conversion of world/depth_picture.h. Limits: see room_patches.h.
#include "world/room_patches.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "platform/file_size.h"
#include "platform/platform.h"
#include "platform/regular_file.h"
#include "world/depth_picture.h"

namespace {

// A little-endian 32-bit unsigned integer from four bytes.
uint32_t readU32(const unsigned char* b) {
    return (uint32_t)b[0] | ((uint32_t)b[1] << 8) | ((uint32_t)b[2] << 16) | ((uint32_t)b[3] << 24);
}

// The smallest power of two at least n.
int powerOfTwoAtLeast(int n) {
    int p = 1;
    while (p < n) p *= 2;
    return p;
}

// Whether a patch of this kind is drawn now.
bool shows(const RoomPatch& p, int view, uint32_t presentObjects, uint32_t states) {
    if ((int)p.view != view || p.index >= 32) return false;
    const uint32_t bits = p.kind == kPatchObject ? presentObjects : states;
    return (bits >> p.index) & 1u;
}

// Draws a patch's quad from pixel (x0, y0) to (x1, y1) with texture coordinates to
// (s, t): under the identity, the plane z = -1 of the game's frustum is the screen.
void drawQuad(const RoomPatch& p, float x0, float y0, float x1, float y1, float s, float t) {
    const float sx = 2.0f / 1024.0f, sy = 2.0f / 768.0f;
    glBindTexture(GL_TEXTURE_2D, p.texture);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex3f(x0 * sx - 1, y0 * sy - 1, -1);
    glTexCoord2f(s, 0);
    glVertex3f(x1 * sx - 1, y0 * sy - 1, -1);
    glTexCoord2f(s, t);
    glVertex3f(x1 * sx - 1, y1 * sy - 1, -1);
    glTexCoord2f(0, t);
    glVertex3f(x0 * sx - 1, y1 * sy - 1, -1);
    glEnd();
}

// Turns on what drawing patch colour needs, and off again.
void beginColour() {
    // A padded picture bound before may have left the texture matrix scaled.
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.5f);
}
void endColour() {
    glDisable(GL_ALPHA_TEST);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glDisable(GL_TEXTURE_2D);
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

}  // namespace

const char* patchFileProblem(PatchFileStatus status) {
    switch (status) {
        case kPatchFileOk: return "it is fine";
        case kPatchFileMissing: return "it is missing or not a regular file";
        case kPatchFileBadMagic: return "it does not begin with \"PATCH v1\"";
        case kPatchFileTooMany: return "it holds more than 128 patches";
        case kPatchFileBadPatch: return "a patch lies outside the screen, or has a kind, view or number out of range";
        case kPatchFileTooLarge: return "its patches cover more than four screens of pixels";
        case kPatchFileTruncated: return "it ends before its last patch does";
        case kPatchFileTooLong: return "it runs on after its last patch";
        case kPatchFileBadDistance: return "a distance is below 0 or not a number";
    }
    return "it cannot be read";
}

bool patchFileName(const char* roomFile, char* out, size_t size) {
    if (!roomFile || !roomFile[0] || size == 0) return false;
    const char* slash = strrchr(roomFile, '/');
    const char* backslash = strrchr(roomFile, '\\');
    if (backslash > slash) slash = backslash;
    const char* dot = strrchr(roomFile, '.');
    const size_t stem = dot && (!slash || dot > slash) ? (size_t)(dot - roomFile) : strlen(roomFile);
    if (stem + 7 > size) return false;
    memcpy(out, roomFile, stem);
    strcpy(out + stem, ".patch");
    return true;
}

void RoomPatches::release() {
    for (int i = 0; i < count && i < kMaxPatches; ++i)
        if (patches[i].texture) glDeleteTextures(1, &patches[i].texture);
    free(depthValues);
    depthValues = nullptr;
    count = 0;
}

PatchFileStatus RoomPatches::load(const char* fileName, bool makeTextures) {
    release();
    if (!isRegularFile(fileName)) return kPatchFileMissing;
    FILE* file = fopen(fileName, "rb");
    if (!file) return kPatchFileMissing;
    const int64_t size = openFileSize(file);
    unsigned char head[kPatchHeaderBytes];
    PatchFileStatus status = kPatchFileOk;
    uint32_t total = 0;
    if (size < kPatchFileHeaderBytes || fread(head, 1, kPatchFileHeaderBytes, file) != (size_t)kPatchFileHeaderBytes)
        status = kPatchFileTruncated;
    else if (memcmp(head, kPatchMagic, 8) != 0)
        status = kPatchFileBadMagic;
    else if ((total = readU32(head + 8)) > (uint32_t)kMaxPatches)
        status = kPatchFileTooMany;
    // Every pixel takes eight bytes of the file, so the file's size bounds the depth.
    int64_t room = size > kPatchFileHeaderBytes ? (size - kPatchFileHeaderBytes) / 8 : 0;
    if (room > kMaxPatchPixels) room = kMaxPatchPixels;
    if (status == kPatchFileOk && total > 0) {
        depthValues = (uint32_t*)malloc((size_t)(room > 0 ? room : 1) * sizeof(uint32_t));
        if (!depthValues) status = kPatchFileTooLarge;
    }
    unsigned char* colour = nullptr;
    unsigned char* padded = nullptr;
    int64_t used = 0;
    for (uint32_t i = 0; i < total && status == kPatchFileOk; ++i) {
        if (fread(head, 1, kPatchHeaderBytes, file) != (size_t)kPatchHeaderBytes) {
            status = kPatchFileTruncated;
            break;
        }
        RoomPatch& p = patches[i];
        memset(&p, 0, sizeof p);
        p.kind = readU32(head);
        p.index = readU32(head + 4);
        p.view = readU32(head + 8);
        const uint32_t x = readU32(head + 12), y = readU32(head + 16), w = readU32(head + 20), h = readU32(head + 24);
        if (p.kind > kPatchState || p.index >= 32 || p.view >= 10 || w == 0 || h == 0 || x >= 1024 || y >= 768 ||
            w > 1024 - x || h > 768 - y) {
            status = kPatchFileBadPatch;
            break;
        }
        const int64_t pixels = (int64_t)w * h;
        if (used + pixels > kMaxPatchPixels) {
            status = kPatchFileTooLarge;
            break;
        }
        if (used + pixels > room) {
            status = kPatchFileTruncated;
            break;
        }
        p.x = (int32_t)x;
        p.y = (int32_t)y;
        p.width = (int32_t)w;
        p.height = (int32_t)h;
        free(colour);
        colour = (unsigned char*)malloc((size_t)pixels * 4);
        if (!colour || fread(colour, 4, (size_t)pixels, file) != (size_t)pixels) {
            status = colour ? kPatchFileTruncated : kPatchFileTooLarge;
            break;
        }
        // The distances, read through the depth block itself and converted in place.
        p.depth = depthValues + used;
        if (fread(p.depth, 4, (size_t)pixels, file) != (size_t)pixels) {
            status = kPatchFileTruncated;
            break;
        }
        for (int64_t k = 0; k < pixels && status == kPatchFileOk; ++k) {
            const uint32_t bits = readU32((const unsigned char*)&p.depth[k]);
            float distance;
            memcpy(&distance, &bits, sizeof distance);
            if (!(distance >= 0) || !isfinite(distance)) status = kPatchFileBadDistance;
            else p.depth[k] = distance == 0 ? 0xFFFFFFFFu : depthValueOfDistance(distance);
        }
        used += pixels;
        count = (int32_t)i + 1;
        if (status != kPatchFileOk || !makeTextures) continue;
        // The colour into a texture of power-of-two sides, which every OpenGL takes.
        const int pw = powerOfTwoAtLeast(p.width), ph = powerOfTwoAtLeast(p.height);
        free(padded);
        padded = (unsigned char*)calloc((size_t)pw * ph, 4);
        if (!padded) {
            status = kPatchFileTooLarge;
            break;
        }
        for (int row = 0; row < p.height; ++row)
            memcpy(padded + (size_t)row * pw * 4, colour + (size_t)row * p.width * 4, (size_t)p.width * 4);
        glGenTextures(1, &p.texture);
        glBindTexture(GL_TEXTURE_2D, p.texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, pw, ph, 0, GL_RGBA, GL_UNSIGNED_BYTE, padded);
        glBindTexture(GL_TEXTURE_2D, 0);
        p.textureWidth = (float)p.width / pw;
        p.textureHeight = (float)p.height / ph;
    }
    free(colour);
    free(padded);
    if (status == kPatchFileOk) {
        unsigned char extra;
        if (fread(&extra, 1, 1, file) == 1) status = kPatchFileTooLong;
    }
    fclose(file);
    if (status != kPatchFileOk) release();
    return status;
}

bool RoomPatches::hasObject(int object) const {
    for (int i = 0; i < count && i < kMaxPatches; ++i)
        if (patches[i].kind == kPatchObject && (int)patches[i].index == object) return true;
    return false;
}

void RoomPatches::draw(int view, uint32_t presentObjects, uint32_t states) const {
    if (count <= 0) return;
    bool begun = false;
    // States first: an object may stand on changed scenery.
    for (uint32_t kind = kPatchState + 1; kind-- > 0;) {
        for (int i = 0; i < count && i < kMaxPatches; ++i) {
            const RoomPatch& p = patches[i];
            if (p.kind != kind || !shows(p, view, presentObjects, states)) continue;
            if (!begun) beginColour();
            begun = true;
            drawQuad(p, (float)p.x, (float)p.y, (float)(p.x + p.width), (float)(p.y + p.height), p.textureWidth,
                     p.textureHeight);
        }
    }
    if (begun) endColour();
}

void RoomPatches::prepare() const {
    if (count <= 0) return;
    beginColour();
    for (int i = 0; i < count && i < kMaxPatches; ++i) {
        const RoomPatch& p = patches[i];
        drawQuad(p, (float)p.x, (float)p.y, (float)p.x, (float)p.y, p.textureWidth, p.textureHeight);
    }
    endColour();
}

bool RoomPatches::meets(int view, uint32_t presentObjects, uint32_t states, int x0, int y0, int x1, int y1) const {
    for (int i = 0; i < count && i < kMaxPatches; ++i) {
        const RoomPatch& p = patches[i];
        if (!shows(p, view, presentObjects, states)) continue;
        if (p.x < x1 && p.x + p.width > x0 && p.y < y1 && p.y + p.height > y0) return true;
    }
    return false;
}

void RoomPatches::applyDepth(int view, uint32_t presentObjects, uint32_t states, int x0, int y0, int x1, int y1,
                             uint32_t* depth) const {
    const int rowLength = x1 - x0;
    // States first, so an object standing on changed scenery still comes in front.
    for (uint32_t kind = kPatchState + 1; kind-- > 0;) {
        for (int i = 0; i < count && i < kMaxPatches; ++i) {
            const RoomPatch& p = patches[i];
            if (p.kind != kind || !shows(p, view, presentObjects, states)) continue;
            const int ax = x0 > p.x ? x0 : p.x, ay = y0 > p.y ? y0 : p.y;
            const int bx = x1 < p.x + p.width ? x1 : p.x + p.width, by = y1 < p.y + p.height ? y1 : p.y + p.height;
            if (ax >= bx || ay >= by) continue;
            for (int y = ay; y < by; ++y) {
                const uint32_t* from = p.depth + (size_t)(y - p.y) * p.width + (ax - p.x);
                uint32_t* to = depth + (size_t)(y - y0) * rowLength + (ax - x0);
                if (kind == kPatchState) {
                    memcpy(to, from, (size_t)(bx - ax) * sizeof(uint32_t));
                } else {
                    for (int x = 0; x < bx - ax; ++x)
                        if (from[x] < to[x]) to[x] = from[x];
                }
            }
        }
    }
}
