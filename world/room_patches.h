// Room patches: the optional side file of a room ("hall.patch" beside "hall.txt")
// that puts its objects and its changed scenery into the pictures of its views.
// Each patch belongs to one view and to one object of the room file (drawn while
// the object is in the room) or one scenery state of the room's story file (drawn
// once the state is shown): a rectangle of the screen with the pixels the object,
// its shadow or the changed scenery give it, and their depth. The patch's colour is
// drawn over the view's background, pixel for pixel, where its alpha is set; its
// depth goes into the depth buffer with the view's depth picture, so the
// character is hidden wherever the object or the changed scenery stands in front.
// File layout (little-endian): the 8 bytes "PATCH v1", the number of patches as a
// 32-bit unsigned integer, then each patch: kind (0 object, 1 state), index (the
// object's number in the room file, or the state's in the story file), view, x, y,
// width, height (32-bit unsigned, x and y the lower-left pixel from the bottom
// left of the 1024 × 768 screen), then width × height pixels of red, green, blue
// and alpha bytes (alpha 255: the patch's own pixel, 0: the background's), then
// width × height 32-bit float distances (eye-space along the camera's axis, as in
// depth pictures; 0 where the patch leaves the depth as it is), both bottom row
// first. Depends on the C library, OpenGL 1.1 (textures) and the depth conversion of world/depth_picture.h. Limits: 128 patches a room,
// each inside the screen, all of them together at most four screens of pixels;
// a file that breaks any of this, is cut short or runs on is refused whole (the
// objects are then drawn as their sprites). Needs the rendering context current to
// load; allocates only when loading.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>  // free, for the depth block

const int kMaxPatches = 128;
// All the patches of a room together cover at most this many pixels.
const int64_t kMaxPatchPixels = int64_t(4) * 1024 * 768;
// The first eight bytes of every patch file.
const char kPatchMagic[9] = "PATCH v1";
// Bytes before the first patch, and before each patch's pixels.
const int kPatchFileHeaderBytes = 12;
const int kPatchHeaderBytes = 28;
// What a patch belongs to.
const uint32_t kPatchObject = 0;
const uint32_t kPatchState = 1;

// How reading a patch file went.
enum PatchFileStatus {
    kPatchFileOk,
    kPatchFileMissing,
    kPatchFileBadMagic,
    kPatchFileTooMany,
    kPatchFileBadPatch,
    kPatchFileTooLarge,
    kPatchFileTruncated,
    kPatchFileTooLong,
    kPatchFileBadDistance,
};

// A plain sentence for a status, for reports.
const char* patchFileProblem(PatchFileStatus status);

// The patch file's name for a room file's: the ending replaced by ".patch"
// (hall.txt -> hall.patch); false when it does not fit in size bytes.
bool patchFileName(const char* roomFile, char* out, size_t size);

// One patch as the game draws it.
struct RoomPatch {
    uint32_t kind;
    uint32_t index;
    uint32_t view;
    int32_t x, y, width, height;
    // The texture of its colour (padded to a power of two) and the share of it the
    // patch fills.
    uint32_t texture;
    float textureWidth, textureHeight;
    // width × height window depths as 32-bit fractions, bottom row first: where the
    // patch leaves the depth alone, the far end (it never wins the depth test);
    // points into RoomPatches::depthValues.
    uint32_t* depth;
};

// The patches of one room, or none.
struct RoomPatches {
    RoomPatch patches[kMaxPatches];
    int32_t count;
    // One block for every patch's depth; null when there are none.
    uint32_t* depthValues;

    // Frees the depth (the textures go with their context).
    ~RoomPatches() { free(depthValues); }
    // Reads the file and makes its textures, replacing what was held; a file that is
    // missing or refused leaves the room without patches and says why. With
    // makeTextures false only the file is read and checked (for the tools).
    PatchFileStatus load(const char* fileName, bool makeTextures = true);
    // Drops the textures and the depth.
    void release();
    // Whether the room has patches, so its objects are drawn by them and not as
    // sprites.
    bool present() const { return count > 0; }
    // Whether object number `object` of the room file has a patch in some view.
    bool hasObject(int object) const;
    // Draws the colour of every patch of view whose object is present (bit o of
    // presentObjects: object o of the room file is in the room) or whose state is
    // shown (bit s of states), states first. Expects the identity modelview matrix,
    // the game's projection and texturing, blending and depth test off; leaves them so.
    void draw(int view, uint32_t presentObjects, uint32_t states) const;
    // Draws each patch once with no area, so the driver readies that drawing.
    void prepare() const;
    // Whether a patch of view drawn now (as for draw) meets the screen rectangle
    // x0 ≤ x < x1, y0 ≤ y < y1.
    bool meets(int view, uint32_t presentObjects, uint32_t states, int x0, int y0, int x1, int y1) const;
    // Puts the depth of those patches into depth, the window depths of that
    // rectangle (rows x1 - x0 long, bottom row first, holding the scenery's): a
    // state's over what is there, an object's only where it is nearer.
    void applyDepth(int view, uint32_t presentObjects, uint32_t states, int x0, int y0, int x1, int y1,
                    uint32_t* depth) const;
};
