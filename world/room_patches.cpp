// Room patches: reading a room's patch file whole within its bounds, making a
// texture of each patch's colour, and drawing the patches of the view in use: their
// colour over the background as a screen-aligned quad, texel for pixel, alpha
// tested; their depth into the depth buffer with glDrawPixels. Depends on the C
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

void RoomPatches::uploadDepth(int view, uint32_t presentObjects, uint32_t states, int x0, int y0, int x1,
                              int y1) const {
    if (count <= 0) return;
    bool begun = false;
    GLfloat modelview[16];
    GLint rowLength = 0, skipPixels = 0, skipRows = 0, alignment = 4, depthFunc = GL_LESS;
    GLboolean colourMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    GLboolean depthMask = GL_TRUE, depthTest = GL_FALSE;
    for (uint32_t kind = kPatchState + 1; kind-- > 0;) {
        for (int i = 0; i < count && i < kMaxPatches; ++i) {
            const RoomPatch& p = patches[i];
            if (p.kind != kind || !shows(p, view, presentObjects, states)) continue;
            const int ax = x0 > p.x ? x0 : p.x, ay = y0 > p.y ? y0 : p.y;
            const int bx = x1 < p.x + p.width ? x1 : p.x + p.width, by = y1 < p.y + p.height ? y1 : p.y + p.height;
            if (ax >= bx || ay >= by) continue;
            if (!begun) {
                glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
                glGetIntegerv(GL_UNPACK_ROW_LENGTH, &rowLength);
                glGetIntegerv(GL_UNPACK_SKIP_PIXELS, &skipPixels);
                glGetIntegerv(GL_UNPACK_SKIP_ROWS, &skipRows);
                glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
                glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
                glGetBooleanv(GL_COLOR_WRITEMASK, colourMask);
                glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
                depthTest = glIsEnabled(GL_DEPTH_TEST);
                glLoadIdentity();
                glEnable(GL_DEPTH_TEST);
                glDepthMask(GL_TRUE);
                glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
                glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
                begun = true;
            }
            // As the depth picture does: the raster position a quarter pixel into the
            // lower-left pixel through the game's frustum, under the identity.
            const float ndcX = 2.0f * ((float)ax + 0.25f) / 1024.0f - 1.0f;
            const float ndcY = 2.0f * ((float)ay + 0.25f) / 768.0f - 1.0f;
            glRasterPos3f(2.0f * ndcX, 2.0f * ndcY, -2.0f);
            glPixelStorei(GL_UNPACK_ROW_LENGTH, p.width);
            glPixelStorei(GL_UNPACK_SKIP_PIXELS, ax - p.x);
            glPixelStorei(GL_UNPACK_SKIP_ROWS, ay - p.y);
            // Changed scenery replaces the depth; an object only comes in front.
            glDepthFunc(kind == kPatchState ? GL_ALWAYS : GL_LESS);
            glDrawPixels(bx - ax, by - ay, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, p.depth);
        }
    }
    if (!begun) return;
    glLoadMatrixf(modelview);
    glColorMask(colourMask[0], colourMask[1], colourMask[2], colourMask[3]);
    glDepthMask(depthMask);
    glDepthFunc((GLenum)depthFunc);
    if (!depthTest) glDisable(GL_DEPTH_TEST);
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, skipRows);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, skipPixels);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
}
