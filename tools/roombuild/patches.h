// Patches: the objects and the changed scenery of a room as parts of each view's
// picture. A view is drawn without them (its background and depth picture) and
// with each object, and with each scenery state, one at a time; a patch is the
// rectangle of the screen where the two drawings differ (the object's own pixels,
// where its depth is nearer, and its shadow, where the colour differs beyond a
// threshold), searched for only inside a bounded rectangle around what changed and
// its shadow on the floor. The patch file is the game's (world/room_patches.h).
// Also the pictures of things: the object that carries a thing (or the thing's own
// look boxes) drawn apart, 64 × 64 on magenta. The comparison works on any drawing
// that gives colour and distance (viewImage is the one place that asks the
// renderer, the path tracer). Depends on render.h, world/room_patches.h and
// tools/common's bitmap writer. Limits: 128 patches a room, four screens of
// pixels in all (the game's own bounds); a patch larger is left out, reported.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "render.h"
#include "scene.h"

// The sum of the red, green and blue differences above which a pixel of the two
// drawings counts as changed (a drawing with noise needs more).
const int kPatchColourThreshold = 6;
// Pixels of slack around the bounded search rectangle.
const int kPatchSearchSlack = 16;
// Side of a thing's picture, and the colour that means transparent there.
const int kThingPictureSide = 64;
const uint8_t kThingTransparent[3] = {255, 0, 255};

// One drawing of a view: 1024 × 768 RGB and the distance of each pixel, bottom row first.
struct ViewImage {
    std::vector<uint8_t> colour;
    std::vector<float> distance;
};

// One patch as the file holds it.
struct MadePatch {
    uint32_t kind, index, view;
    int x, y, width, height;
    std::vector<uint8_t> rgba;
    std::vector<float> distance;
};

// Draws view `view` of `drawn` (the scene's boxes arranged as that drawing needs,
// with the renderer's materials) into colour and distance.
ViewImage viewImage(SceneRenderer& renderer, const Scene& drawn, int view);

// The patch where `with` differs from `without` inside bound (x0, y0, x1, y1);
// false when nothing differs there. An object's patch keeps the distance only where
// the object is nearer (0 elsewhere); a state's keeps the whole rectangle's.
bool makePatch(const ViewImage& with, const ViewImage& without, const int bound[4], uint32_t kind, MadePatch& out);

// The scene with object i's parts added as drawn boxes (so they cast shadows too).
void sceneWithObject(const Scene& scene, int object, Scene& out);
// The scene in state i: the drawn boxes inside its hide regions left out, its parts added.
void sceneInState(const Scene& scene, int state, Scene& out);
// The screen rectangle (x0, y0, x1, y1) that view i can change when these boxes come
// or go: their corners and their shadows on the floor along the light, with slack;
// false when none of it is on screen.
bool searchBound(const Scene& scene, int view, const SceneBox* boxes, int count, int bound[4]);

// Draws every patch of the scene; problems (a patch too large) go into problems.
std::vector<MadePatch> makeRoomPatches(SceneRenderer& renderer, const Scene& scene,
                                       std::vector<SceneMessage>& problems);
// Writes a patch file; false when it cannot be written.
bool writePatchFile(const char* fileName, const std::vector<MadePatch>& patches);

// The boxes a thing's picture shows: the parts of the object that carries it, else
// its look boxes; count 0 when it has none.
int thingBoxes(const Scene& scene, int thing, const SceneBox** boxes);
// The picture of thing i, kThingPictureSide square, RGB bottom row first, magenta
// where nothing is.
std::vector<uint8_t> renderThingPicture(SceneRenderer& renderer, const Scene& scene, int thing);
