// Depth pictures: the optional side file of a camera view that tells, for every
// pixel of its background, how far from the camera the scenery there is, so the
// character is hidden where the scenery stands in front of it. The file of a view
// whose picture is "hall-middle.bmp" is "hall-middle.depth" in the same folder.
// File layout (little-endian): the 8 bytes "DEPTH v1", width and height as 32-bit
// unsigned integers (1024 and 768, the screen), then one 32-bit float per pixel,
// bottom row first, left to right: the eye-space distance along the camera's view
// axis in world units, finite and above 0; 1 is the near plane, 100 and beyond is
// nothing at all. The reader converts the distances once to window depth values
// of the game's projection (frustum near 1, far 100), held as 32-bit fractions
// (0 near, 2^32 - 1 far) that the depth buffer takes without a float conversion.
// A room names each view's file when it loads; the file is read ahead of need by a
// worker thread (world/depth_reader.h) or, without one, the first time its view is
// drawn (3 MB each, most of it first-touch memory), so start-up does not pay for it.
// Depends on the C library and OpenGL 1.1 (glDrawPixels of depth components).
// Limits: the file must be exactly the screen's size; anything else, a short or
// long file, a value that is not finite or not above 0, or a path that is not a
// regular file is refused as a whole and the view has no depth picture.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "platform/platform.h"

// Size of every depth picture: the game's screen.
const int kDepthPictureWidth = 1024;
const int kDepthPictureHeight = 768;
// Bytes before the first distance: magic, width, height.
const int kDepthHeaderBytes = 16;
// The first eight bytes of every depth file.
const char kDepthMagic[9] = "DEPTH v1";
// Room for a depth file's name: a picture name's longest word and a new extension.
const int kDepthFileNameSize = 264;
// Near and far distances of the game's frustum, which the window depth follows.
const float kDepthNear = 1.0f;
const float kDepthFar = 100.0f;

// How reading a depth file went.
enum DepthFileStatus {
    kDepthFileOk,
    kDepthFileMissing,
    kDepthFileNotRegular,
    kDepthFileBadMagic,
    kDepthFileWrongSize,
    kDepthFileTruncated,
    kDepthFileTooLong,
    kDepthFileNotFinite,
    kDepthFileNotPositive,
};

// A plain sentence for a status, for the checks' reports.
const char* depthFileProblem(DepthFileStatus status);

// The depth file's name for a picture's: the extension replaced by ".depth" (or
// ".depth" added when the name has none). False when it does not fit in size bytes.
bool depthFileName(const char* pictureName, char* out, size_t size);

// Window depth (0 at the near plane, 1 at the far one) of an eye-space distance;
// distances are clamped to near .. far first.
float windowDepthOfDistance(float distance);
// Eye-space distance of a window depth value, the inverse of the above.
float distanceOfWindowDepth(float windowDepth);

// Window depth as a 32-bit fraction of the full range, as glDrawPixels takes it
// with GL_UNSIGNED_INT.
uint32_t depthValueOfDistance(float distance);

// Reads a depth file. With windowDepth (room for width × height values) the
// distances are converted into it; the status says what was wrong, and for a bad
// value badPixel (when given) is set to its index, bottom row first.
DepthFileStatus readDepthFile(const char* fileName, uint32_t* windowDepth, long* badPixel);

// Where a depth picture's reading stands; a worker thread and the frame both look
// at it, through interlocked calls only.
enum DepthReadState {
    kDepthNothing,  // no side file named
    kDepthNamed,    // a side file named, not yet read
    kDepthReading,  // a worker thread is reading it
    kDepthDone,     // read: windowDepth holds it, or null when it was refused
};

// The depth picture of one camera view, as window depth values, or nothing.
struct DepthPicture {
    // kDepthPictureWidth × kDepthPictureHeight window depths as 32-bit fractions,
    // bottom row first; null when there is none.
    uint32_t* windowDepth;
    // The side file to read on first use; empty for none.
    char fileName[kDepthFileNameSize];
    // A DepthReadState: whether the named side file is read, being read or waits.
    volatile LONG state;

    // Empty.
    DepthPicture() : windowDepth(nullptr), fileName(), state(kDepthNothing) {}
    // Releases the values.
    ~DepthPicture() { release(); }
    DepthPicture(const DepthPicture&) = delete;
    DepthPicture& operator=(const DepthPicture&) = delete;

    // Reads the file, replacing what was held; a file that is missing or refused
    // leaves the picture empty and says why.
    DepthFileStatus load(const char* fileName);
    // Drops what was held and names the side file to read on first use (null or a
    // name too long for kDepthFileNameSize: none).
    void name(const char* sideFile);
    // Reads the named side file the first time it is called after name(), or, while
    // a worker thread reads it, waits for that; whether there is a picture to use.
    bool prepare();
    // Takes the named side file for reading (kDepthNamed to kDepthReading); false when
    // it is not waiting to be read.
    bool claim();
    // Reads the claimed side file and marks it done.
    void readClaimed();
    // Drops the values of a picture read (kDepthDone) and names its side file again
    // to be read on next use (kDepthNamed); anything else is left alone. Only the
    // thread that uses the picture may call it.
    void giveBack();
    // The reading state, read with a full barrier.
    LONG readState() const { return InterlockedCompareExchange(const_cast<volatile LONG*>(&state), 0, 0); }
    // Drops the values.
    void release();
    // Whether there is a picture to use.
    bool loaded() const { return windowDepth != nullptr; }
    // The window depth of pixel index (bottom row first), 0 .. 1.
    float windowDepthAt(size_t index) const { return (float)(windowDepth[index] / 4294967295.0); }
    // Writes the pixels x0 ≤ x < x1, y0 ≤ y < y1 (window pixels from the bottom
    // left, clamped to the screen) into the depth buffer and leaves the colour buffer
    // alone. Needs the game's projection; puts back every GL setting it changes and
    // the modelview matrix.
    void upload(int x0, int y0, int x1, int y1) const;
    // Writes the rectangle x0 ≤ x < x1, y0 ≤ y < y1 (clamped to the screen as upload
    // clamps it) from values, window depths of rows rowLength long whose first
    // value is the rectangle's lower-left pixel, as upload does.
    static void uploadValues(int x0, int y0, int x1, int y1, const uint32_t* values, int rowLength);
    // The rectangle upload writes for x0, y0, x1, y1: clamped to the screen; false
    // when nothing is left of it.
    static bool clampRect(int& x0, int& y0, int& x1, int& y1);
};
