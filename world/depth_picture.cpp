// Depth pictures: reading the side file of a view, bounded and refusing anything
// that is not exactly what the game writes, converting its distances to window
// depth once, and putting a rectangle of it into the depth buffer.
// Depends on the C library (stdio, stat) and OpenGL 1.1: glDrawPixels with
// GL_DEPTH_COMPONENT, placed through glRasterPos under an identity modelview matrix.
// Limits: little-endian files only, of exactly the screen's size.
#include "world/depth_picture.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include "platform/platform.h"
#include "world/depth_reader.h"

namespace {

// Distances read and converted per step, so the read buffer stays small.
const int kChunkValues = 4096;

// A 32-bit little-endian unsigned integer from four bytes.
uint32_t littleEndian32(const unsigned char* bytes) {
    return (uint32_t)bytes[0] | (uint32_t)bytes[1] << 8 | (uint32_t)bytes[2] << 16 | (uint32_t)bytes[3] << 24;
}

// The file's size when it is a regular file; -1 when it is missing, -2 when it is
// something else (a folder, a device, a pipe).
long long regularFileSize(const char* fileName) {
    struct stat info;
    if (stat(fileName, &info) != 0) return -1;
    if ((info.st_mode & S_IFMT) != S_IFREG) return -2;
    return (long long)info.st_size;
}

}  // namespace

const char* depthFileProblem(DepthFileStatus status) {
    switch (status) {
        case kDepthFileOk: return "no problem";
        case kDepthFileMissing: return "the file cannot be opened";
        case kDepthFileNotRegular: return "it is not a regular file";
        case kDepthFileBadMagic: return "it does not begin with \"DEPTH v1\", so it is no depth picture";
        case kDepthFileWrongSize: return "its width and height are not 1024 and 768, the screen's";
        case kDepthFileTruncated: return "the file ends before its last pixel";
        case kDepthFileTooLong: return "the file goes on after its last pixel";
        case kDepthFileNotFinite: return "a distance is not a finite number";
        case kDepthFileNotPositive: return "a distance is not above 0";
    }
    return "unknown problem";
}

bool depthFileName(const char* pictureName, char* out, size_t size) {
    const size_t length = strlen(pictureName);
    size_t stem = length;
    for (size_t i = length; i > 0; --i) {
        const char c = pictureName[i - 1];
        if (c == '/' || c == '\\') break;
        if (c == '.') {
            stem = i - 1;
            break;
        }
    }
    static const char kExtension[] = ".depth";
    if (stem + sizeof kExtension > size) return false;
    memcpy(out, pictureName, stem);
    memcpy(out + stem, kExtension, sizeof kExtension);
    return true;
}

namespace {

// glFrustum's depth of a distance, mapped from -1 .. 1 to the default depth range
// 0 .. 1, in double precision; distances are clamped to near .. far first.
double exactWindowDepth(float distance) {
    double d = distance;
    if (!(d > kDepthNear)) d = kDepthNear;
    if (d > kDepthFar) d = kDepthFar;
    return (double)kDepthFar * (d - kDepthNear) / (((double)kDepthFar - kDepthNear) * d);
}

}  // namespace

float windowDepthOfDistance(float distance) { return (float)exactWindowDepth(distance); }

uint32_t depthValueOfDistance(float distance) {
    const double scaled = exactWindowDepth(distance) * 4294967295.0 + 0.5;
    return scaled >= 4294967295.0 ? 0xFFFFFFFFu : (uint32_t)scaled;
}

float distanceOfWindowDepth(float windowDepth) {
    double w = windowDepth;
    if (!(w > 0)) w = 0;
    if (w > 1) w = 1;
    return (float)((double)kDepthFar * kDepthNear / ((double)kDepthFar - w * ((double)kDepthFar - kDepthNear)));
}

DepthFileStatus readDepthFile(const char* fileName, uint32_t* windowDepth, long* badPixel) {
    const long long fileSize = regularFileSize(fileName);
    if (fileSize == -1) return kDepthFileMissing;
    if (fileSize < 0) return kDepthFileNotRegular;
    FILE* file = fopen(fileName, "rb");
    if (!file) return kDepthFileMissing;

    unsigned char header[kDepthHeaderBytes];
    const size_t got = fread(header, 1, sizeof header, file);
    DepthFileStatus status = kDepthFileOk;
    if (got < 8 || memcmp(header, kDepthMagic, 8) != 0) {
        status = kDepthFileBadMagic;
    } else if (got < sizeof header) {
        status = kDepthFileTruncated;
    } else if (littleEndian32(header + 8) != (uint32_t)kDepthPictureWidth ||
               littleEndian32(header + 12) != (uint32_t)kDepthPictureHeight) {
        status = kDepthFileWrongSize;
    }

    const long count = (long)kDepthPictureWidth * kDepthPictureHeight;
    // On the caller's stack: the depth reader's worker and the frame may read at once.
    unsigned char chunk[kChunkValues * 4];
    for (long done = 0; status == kDepthFileOk && done < count;) {
        const long want = count - done < kChunkValues ? count - done : kChunkValues;
        const size_t read = fread(chunk, 4, (size_t)want, file);
        for (size_t i = 0; i < read; ++i) {
            const uint32_t bits = littleEndian32(chunk + 4 * i);
            float distance;
            memcpy(&distance, &bits, sizeof distance);
            if (!isfinite(distance) || !(distance > 0)) {
                status = isfinite(distance) ? kDepthFileNotPositive : kDepthFileNotFinite;
                if (badPixel) *badPixel = done + (long)i;
                break;
            }
            if (windowDepth) windowDepth[done + (long)i] = depthValueOfDistance(distance);
        }
        if (status == kDepthFileOk && read < (size_t)want) status = kDepthFileTruncated;
        done += want;
    }
    if (status == kDepthFileOk && fgetc(file) != EOF) status = kDepthFileTooLong;
    fclose(file);
    return status;
}

DepthFileStatus DepthPicture::load(const char* fileName) {
    release();
    // The size is known before anything is allocated: only a file of exactly the
    // right length is read at all.
    const long long fileSize = regularFileSize(fileName);
    if (fileSize == -1) return kDepthFileMissing;
    if (fileSize < 0) return kDepthFileNotRegular;
    const long long expected = kDepthHeaderBytes + 4LL * kDepthPictureWidth * kDepthPictureHeight;
    uint32_t* values = nullptr;
    if (fileSize == expected)
        values = (uint32_t*)malloc((size_t)kDepthPictureWidth * kDepthPictureHeight * sizeof(uint32_t));
    const DepthFileStatus status = readDepthFile(fileName, values, nullptr);
    if (status == kDepthFileOk && values) {
        windowDepth = values;
        return status;
    }
    free(values);
    if (status != kDepthFileOk) return status;
    // A file of the wrong length that still read as whole cannot happen; say why anyway.
    return fileSize < expected ? kDepthFileTruncated : kDepthFileTooLong;
}

void DepthPicture::release() {
    free(windowDepth);
    windowDepth = nullptr;
}

void DepthPicture::name(const char* sideFile) {
    waitForDepthReader(*this);
    release();
    fileName[0] = 0;
    if (sideFile && strlen(sideFile) < sizeof fileName) memcpy(fileName, sideFile, strlen(sideFile) + 1);
    InterlockedExchange(&state, fileName[0] ? kDepthNamed : kDepthNothing);
}

bool DepthPicture::claim() { return InterlockedCompareExchange(&state, kDepthReading, kDepthNamed) == kDepthNamed; }

void DepthPicture::readClaimed() {
    load(fileName);
    InterlockedExchange(&state, kDepthDone);
}

void DepthPicture::giveBack() {
    // Done is claimed by nobody, so the values can go before the state says Named.
    if (readState() != kDepthDone) return;
    release();
    InterlockedExchange(&state, fileName[0] ? kDepthNamed : kDepthNothing);
}

bool DepthPicture::prepare() {
    if (claim()) readClaimed();
    waitForDepthReader(*this);
    return loaded();
}

bool DepthPicture::clampRect(int& x0, int& y0, int& x1, int& y1) {
    if (x0 < 0) x0 = 0;
    if (y0 < 0) y0 = 0;
    if (x1 > kDepthPictureWidth) x1 = kDepthPictureWidth;
    if (y1 > kDepthPictureHeight) y1 = kDepthPictureHeight;
    return x0 < x1 && y0 < y1;
}

void DepthPicture::upload(int x0, int y0, int x1, int y1) const {
    if (!windowDepth || !clampRect(x0, y0, x1, y1)) return;
    uploadValues(x0, y0, x1, y1, windowDepth + (size_t)y0 * kDepthPictureWidth + x0, kDepthPictureWidth);
}

void DepthPicture::uploadValues(int x0, int y0, int x1, int y1, const uint32_t* values, int rowLength) {
    if (!values || !clampRect(x0, y0, x1, y1)) return;

    // The raster position goes a quarter pixel into the rectangle's lower-left pixel
    // through the game's frustum: under the identity, eye point (2 ndc.x, 2 ndc.y, -2)
    // lands there exactly, inside every clipping plane, and each pixel's centre falls
    // well within the square the picture gives it.
    GLfloat modelview[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    glLoadIdentity();
    const float ndcX = 2.0f * ((float)x0 + 0.25f) / kDepthPictureWidth - 1.0f;
    const float ndcY = 2.0f * ((float)y0 + 0.25f) / kDepthPictureHeight - 1.0f;
    glRasterPos3f(2.0f * ndcX, 2.0f * ndcY, -2.0f);
    glLoadMatrixf(modelview);

    GLint rowLengthWas = 0, skipPixels = 0, skipRows = 0, alignment = 4, depthFunc = GL_LESS;
    GLboolean colourMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    GLboolean depthMask = GL_TRUE;
    const GLboolean depthTest = glIsEnabled(GL_DEPTH_TEST);
    glGetIntegerv(GL_UNPACK_ROW_LENGTH, &rowLengthWas);
    glGetIntegerv(GL_UNPACK_SKIP_PIXELS, &skipPixels);
    glGetIntegerv(GL_UNPACK_SKIP_ROWS, &skipRows);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
    glGetBooleanv(GL_COLOR_WRITEMASK, colourMask);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);

    glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_ALWAYS);
    glDepthMask(GL_TRUE);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDrawPixels(x1 - x0, y1 - y0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, values);

    glColorMask(colourMask[0], colourMask[1], colourMask[2], colourMask[3]);
    glDepthMask(depthMask);
    glDepthFunc((GLenum)depthFunc);
    if (!depthTest) glDisable(GL_DEPTH_TEST);
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, skipRows);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, skipPixels);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLengthWas);
}
