// Making a room's patches and its things' pictures from drawings of the scene: see
// patches.h. Depends on OpenGL 1.1 (the things' pictures, drawn apart), the scene
// renderer and view depth read-back, world/room_patches.h and the C library.
#include "patches.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <memory>

#include "platform/platform.h"
#include "world/room_patches.h"

namespace {

// The size of a view's picture in pixels. The masks, the search rectangles and the indexing of
// ViewImage all rely on it, with pixel (x, y) at y * kWidth + x.
const int kWidth = 1024;
const int kHeight = 768;
// The floor's lowest drawn face: shadows are followed down to it.
const float kShadowFloor = -1.3f;
// A thing's picture is drawn this many times larger and averaged down.
const int kThingSupersample = 4;

// A point through view i's camera transform (the game's: rotations about x, y, z,
// then the translation) into eye space.
void toEye(const float rotation[3], const float position[3], const float p[3], float eye[3]) {
    // The point goes through the transform in the reverse of the order in which OpenGL calls would
    // build it: the translation first, then the turns about z, y and x. The eye looks along -z, so
    // a point in front has a negative eye[2].
    float v[3] = {p[0] + position[0], p[1] + position[1], p[2] + position[2]};
    const float rz = rotation[2] * 3.14159265f / 180, ry = rotation[1] * 3.14159265f / 180,
                rx = rotation[0] * 3.14159265f / 180;
    // Each turn needs both old values of the pair it changes, so results go through t instead of
    // overwriting v midway.
    float t[3];
    t[0] = cosf(rz) * v[0] - sinf(rz) * v[1];
    t[1] = sinf(rz) * v[0] + cosf(rz) * v[1];
    t[2] = v[2];
    v[0] = cosf(ry) * t[0] + sinf(ry) * t[2];
    v[1] = t[1];
    v[2] = -sinf(ry) * t[0] + cosf(ry) * t[2];
    eye[0] = v[0];
    eye[1] = cosf(rx) * v[1] - sinf(rx) * v[2];
    eye[2] = sinf(rx) * v[1] + cosf(rx) * v[2];
}

// Appends a little-endian 32-bit word to a byte list.
void putU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int k = 0; k < 4; ++k) out.push_back((uint8_t)(v >> (8 * k)));
}

}  // namespace

// Draws a view of another scene by lending it to the renderer. The distances are taken after
// renderView, so they belong to this drawing, and the renderer's own scene pointer is put back
// before returning.
ViewImage viewImage(SceneRenderer& renderer, const Scene& drawn, int view) {
    const Scene* own = renderer.scene;
    renderer.scene = &drawn;
    ViewImage image;
    image.colour = renderer.renderView(view);
    image.distance = renderer.last.depth;
    renderer.scene = own;
    return image;
}

// Compares the two pictures inside bound, marks the changed pixels, and cuts the smallest
// rectangle around them out of the picture with the change. False means nothing changed, and out
// is then left untouched.
bool makePatch(const ViewImage& with, const ViewImage& without, const int bound[4], uint32_t kind, MadePatch& out) {
    // The rectangle starts inside out, so if no pixel is marked it stays empty and the test after
    // the loop catches it.
    int x0 = kWidth, y0 = kHeight, x1 = 0, y1 = 0;
    std::vector<uint8_t> mask((size_t)kWidth * kHeight, 0);
    for (int y = bound[1]; y < bound[3]; ++y) {
        for (int x = bound[0]; x < bound[2]; ++x) {
            const size_t i = (size_t)y * kWidth + x;
            const float a = with.distance[i], b = without.distance[i];
            // The tolerance is relative to the distance: at 10 units a surface must come more than
            // 0.001 nearer to count.
            const bool nearer = a < b * (1 - 1e-4f);
            // A state can take scenery away and uncover something farther off, so for a state a
            // change of distance either way counts.
            const bool moved = kind == kPatchState && fabsf(a - b) > b * 1e-4f;
            int difference = 0;
            for (int k = 0; k < 3; ++k) difference += abs((int)with.colour[i * 3 + k] - (int)without.colour[i * 3 + k]);
            // The differences of the three channels are summed, which also catches pixels where
            // only the light changed, such as a shadow on an unmoved surface. A sum equal to the
            // threshold is not a change.
            if (!nearer && !moved && difference <= kPatchColourThreshold) continue;
            // The mask holds 0 for unchanged, 1 for changed and 2 for changed with a nearer
            // surface; the distances copied below depend on telling 1 from 2.
            mask[i] = nearer ? 2 : 1;
            if (x < x0) x0 = x;
            if (y < y0) y0 = y;
            // x1 and y1 lie one past the last changed pixel, so a single pixel at x = 5 gives x0 =
            // 5, x1 = 6 and a width of 1.
            if (x + 1 > x1) x1 = x + 1;
            if (y + 1 > y1) y1 = y + 1;
        }
    }
    if (x0 >= x1 || y0 >= y1) return false;
    out.kind = kind;
    out.x = x0;
    out.y = y0;
    out.width = x1 - x0;
    out.height = y1 - y0;
    // Pixels not written below keep these zeros. Unchanged ones have alpha 0, and an object's
    // shadow pixels have colour but a distance of 0.
    out.rgba.assign((size_t)out.width * out.height * 4, 0);
    out.distance.assign((size_t)out.width * out.height, 0.0f);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const size_t i = (size_t)y * kWidth + x;
            const size_t o = (size_t)(y - y0) * out.width + (x - x0);
            if (mask[i]) {
                for (int k = 0; k < 3; ++k) out.rgba[o * 4 + k] = with.colour[i * 3 + k];
                out.rgba[o * 4 + 3] = 255;
            }
            // An object only comes in front; changed scenery gives its whole rectangle.
            if (kind == kPatchState || mask[i] == 2) out.distance[o] = with.distance[i];
        }
    }
    return true;
}

// Copies the scene and appends the object's parts as further boxes. The scene passed in is not
// changed, and parts past kMaxSceneBoxes are left out.
void sceneWithObject(const Scene& scene, int object, Scene& out) {
    out = scene;
    const SceneObject& o = scene.objects[object];
    for (int p = 0; p < o.partCount && out.boxCount < kMaxSceneBoxes; ++p) {
        SceneBox box = o.parts[p];
        box.solid = false;
        out.boxes[out.boxCount++] = box;
    }
}

// Hides the scene's boxes first and adds the state's parts afterwards, so a part placed inside one
// of the state's own hiding regions stays visible.
void sceneInState(const Scene& scene, int state, Scene& out) {
    out = scene;
    const SceneState& s = scene.states[state];
    for (int b = 0; b < out.boxCount; ++b) {
        SceneBox& box = out.boxes[b];
        for (int h = 0; h < s.hideCount && box.material >= 0; ++h) {
            const SceneBox& region = s.hides[h];
            bool inside = true;
            // A box must lie wholly within the region, though touching its faces is allowed: for a
            // region of 0..2 on an axis, a box of 0..2 passes and one of 0..3 does not.
            for (int k = 0; k < 3; ++k) inside = inside && box.min[k] >= region.min[k] && box.max[k] <= region.max[k];
            // The box is marked as hidden with material -1 and keeps its slot, so the other boxes'
            // indices do not shift.
            if (inside) box.material = -1;
        }
    }
    for (int p = 0; p < s.partCount && out.boxCount < kMaxSceneBoxes; ++p) {
        SceneBox box = s.parts[p];
        box.solid = false;
        out.boxes[out.boxCount++] = box;
    }
}

// Projects the corners of the boxes, and the corners' shadows on the floor, into the view, and
// returns the pixel rectangle around them as left, bottom, right and top, the last two exclusive.
// False means there is nothing to search.
bool searchBound(const Scene& scene, int view, const SceneBox* boxes, int count, int bound[4]) {
    float rotation[3], position[3];
    scene.viewTransform(view, rotation, position);
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    bool whole = false, any = false;
    const float* l = scene.lightDirection;
    for (int b = 0; b < count && !whole; ++b) {
        // The low three bits of c choose the maximum or minimum on each axis, and bit 3 chooses
        // the shadow. So c = 5 is the corner at maximum x, minimum y and maximum z, and c = 13 is
        // its shadow.
        for (int c = 0; c < 16 && !whole; ++c) {
            float p[3] = {(c & 1) ? boxes[b].max[0] : boxes[b].min[0], (c & 2) ? boxes[b].max[1] : boxes[b].min[1],
                          (c & 4) ? boxes[b].max[2] : boxes[b].min[2]};
            // The second eight: the corner's shadow on the floor, along the light.
            if (c >= 8) {
                // Light that is level or rises never brings a shadow down to the floor, and
                // dividing by a value near zero would throw the point far away.
                if (l[1] >= -1e-3f) continue;
                // t is how far to follow the light to reach the floor: from a height of 2 with
                // l[1] = -0.5, t is 3.3 / 0.5 = 6.6, and 2 - 6.6 * 0.5 = -1.3.
                const float t = (p[1] - kShadowFloor) / -l[1];
                for (int k = 0; k < 3; ++k) p[k] += t * l[k];
            }
            float eye[3];
            toEye(rotation, position, p, eye);
            // The near plane is at 1. A corner closer than that, or behind the eye, has no usable
            // place in the picture, so the whole picture is searched.
            if (-eye[2] < 1) {
                whole = true;
                break;
            }
            // The frustum reaches 1 to each side at distance 1, so dividing by the depth gives
            // -1..1 across the picture. An eye point of (2, 0, -4) gives 0.5 and 0, which is pixel
            // (768, 384).
            const float wx = (eye[0] / -eye[2] + 1) * 0.5f * kWidth, wy = (eye[1] / -eye[2] + 1) * 0.5f * kHeight;
            minX = fminf(minX, wx);
            maxX = fmaxf(maxX, wx);
            minY = fminf(minY, wy);
            maxY = fmaxf(maxY, wy);
            any = true;
        }
    }
    if (whole) {
        bound[0] = bound[1] = 0;
        bound[2] = kWidth;
        bound[3] = kHeight;
        return true;
    }
    if (!any) return false;
    // The limits are applied before the cast, so a corner projected far outside the picture does
    // not overflow an int.
    auto clampTo = [](float v, int limit) { return v < 0 ? 0 : (v > limit ? limit : (int)v); };
    bound[0] = clampTo(floorf(minX) - kPatchSearchSlack, kWidth);
    bound[1] = clampTo(floorf(minY) - kPatchSearchSlack, kHeight);
    bound[2] = clampTo(ceilf(maxX) + kPatchSearchSlack, kWidth);
    bound[3] = clampTo(ceilf(maxY) + kPatchSearchSlack, kHeight);
    // Boxes wholly off one side have both edges clamped to the same value, which gives an empty
    // rectangle and false.
    return bound[0] < bound[2] && bound[1] < bound[3];
}

// For each view, draws the scene with each object or state in turn and compares it with the plain
// scene. Patches come out by view, and within a view the objects come before the states.
std::vector<MadePatch> makeRoomPatches(SceneRenderer& renderer, const Scene& scene,
                                       std::vector<SceneMessage>& problems) {
    std::vector<MadePatch> patches;
    int64_t pixels = 0;
    // One scratch scene serves every drawing, as sceneWithObject and sceneInState each overwrite
    // it completely.
    std::unique_ptr<Scene> drawn(new Scene());
    // Which boxes come or go for each object and state.
    auto boxesOf = [&](int which, std::vector<SceneBox>& boxes) {
        boxes.clear();
        // Objects and states share one run of numbers: with 3 objects, which = 4 is state 1.
        if (which < scene.objectCount) {
            const SceneObject& o = scene.objects[which];
            boxes.assign(o.parts, o.parts + o.partCount);
            return;
        }
        const SceneState& s = scene.states[which - scene.objectCount];
        // A state changes the picture both where its parts appear and where boxes vanish, so both
        // go into the search. The containment test must match the one in sceneInState, or vanished
        // boxes could fall outside the rectangle.
        boxes.assign(s.parts, s.parts + s.partCount);
        for (int b = 0; b < scene.boxCount; ++b) {
            const SceneBox& box = scene.boxes[b];
            if (box.material < 0) continue;
            for (int h = 0; h < s.hideCount; ++h) {
                bool inside = true;
                for (int k = 0; k < 3; ++k)
                    inside = inside && box.min[k] >= s.hides[h].min[k] && box.max[k] <= s.hides[h].max[k];
                if (inside) {
                    boxes.push_back(box);
                    // Stops at the first region that holds the box, so a box inside two regions is
                    // listed once.
                    break;
                }
            }
        }
    };
    std::vector<SceneBox> boxes;
    for (int v = 0; v < scene.viewCount; ++v) {
        bool drawnWithout = false;
        ViewImage without;
        for (int which = 0; which < scene.objectCount + scene.stateCount; ++which) {
            boxesOf(which, boxes);
            int bound[4];
            if (boxes.empty() || !searchBound(scene, v, boxes.data(), (int)boxes.size(), bound)) continue;
            // The plain picture is drawn at most once a view, and only when something there needs
            // comparing.
            if (!drawnWithout) without = viewImage(renderer, scene, v);
            drawnWithout = true;
            const bool object = which < scene.objectCount;
            if (object) sceneWithObject(scene, which, *drawn);
            else sceneInState(scene, which - scene.objectCount, *drawn);
            const ViewImage with = viewImage(renderer, *drawn, v);
            MadePatch patch;
            if (!makePatch(with, without, bound, object ? kPatchObject : kPatchState, patch)) continue;
            patch.index = object ? which : which - scene.objectCount;
            patch.view = v;
            const int line = object ? scene.objects[which].line : scene.states[which - scene.objectCount].line;
            // Tested before the patch is added, so the limits are never passed. The loop goes on
            // afterwards, since a later, smaller patch may still fit within the pixel limit.
            if ((int)patches.size() == kMaxPatches || pixels + (int64_t)patch.width * patch.height > kMaxPatchPixels) {
                SceneMessage m;
                m.line = line;
                snprintf(m.text, sizeof m.text,
                         "the patches of the room would go past the game's bounds (%d patches, four screens of pixels); "
                         "view %d leaves this one out",
                         kMaxPatches, v);
                problems.push_back(m);
                continue;
            }
            pixels += (int64_t)patch.width * patch.height;
            patches.push_back(std::move(patch));
        }
    }
    return patches;
}

// Writes the magic's 8 bytes and the number of patches, then for each patch seven words, its RGBA
// bytes and its distances. A reader has to take them in this same order, and the sizes of the two
// arrays follow from the width and height.
bool writePatchFile(const char* fileName, const std::vector<MadePatch>& patches) {
    std::vector<uint8_t> bytes(kPatchMagic, kPatchMagic + 8);
    putU32(bytes, (uint32_t)patches.size());
    for (const MadePatch& p : patches) {
        const uint32_t head[7] = {p.kind, p.index, p.view, (uint32_t)p.x, (uint32_t)p.y, (uint32_t)p.width,
                                  (uint32_t)p.height};
        for (uint32_t v : head) putU32(bytes, v);
        bytes.insert(bytes.end(), p.rgba.begin(), p.rgba.end());
        for (float d : p.distance) {
            uint32_t bits;
            // Copies the float's bits instead of converting its value: 1.0 is stored as
            // 0x3F800000, not as 1.
            memcpy(&bits, &d, sizeof bits);
            putU32(bytes, bits);
        }
    }
    FILE* f = fopen(fileName, "wb");
    if (!f) return false;
    const bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first so that the file is closed even after a short write; its own result
    // counts too, because buffered bytes may fail only when they are flushed.
    return fclose(f) == 0 && ok;
}

// Gives the boxes that show a thing: the parts of the object it is carried from, or its own looks
// when no carry names it. Nothing is copied, so the pointer is good only as long as the scene's
// data.
int thingBoxes(const Scene& scene, int thing, const SceneBox** boxes) {
    for (int c = 0; c < scene.carryCount; ++c) {
        if (strcmp(scene.carries[c].thing, scene.things[thing].name) != 0) continue;
        const SceneObject& o = scene.objects[scene.carries[c].object];
        *boxes = o.parts;
        return o.partCount;
    }
    *boxes = scene.things[thing].looks;
    return scene.things[thing].lookCount;
}

std::vector<uint8_t> renderThingPicture(SceneRenderer& renderer, const Scene& scene, int thing) {
    const SceneBox* boxes = nullptr;
    const int count = thingBoxes(scene, thing, &boxes);
    // Seen from the side its object is seen from (the front of a look), a little
    // from above; lit as in the room, with nothing else there to shade it.
    int facing = 1;
    for (int c = 0; c < scene.carryCount; ++c)
        if (!strcmp(scene.carries[c].thing, scene.things[thing].name)) facing = scene.objects[scene.carries[c].object].facing;
    // The copy keeps the scene's other settings for drawing, while a box count of 0 clears the
    // room away around the thing.
    std::unique_ptr<Scene> apart(new Scene(scene));
    apart->boxCount = 0;
    float low[3] = {1e9f, 1e9f, 1e9f}, high[3] = {-1e9f, -1e9f, -1e9f};
    for (int b = 0; b < count; ++b) {
        apart->boxes[apart->boxCount++] = boxes[b];
        for (int k = 0; k < 3; ++k) {
            low[k] = fminf(low[k], boxes[b].min[k]);
            high[k] = fmaxf(high[k], boxes[b].max[k]);
        }
    }
    const float centre[3] = {(low[0] + high[0]) / 2, (low[1] + high[1]) / 2, (low[2] + high[2]) / 2};
    const float tilt = 25, turn = facing < 0 ? 180.0f : 0.0f;
    // The half side that holds every corner as the rotation turns it.
    float reach = 1e-3f;
    // Turns the eight corners of the enclosing box about its centre and keeps the largest sideways
    // or upward reach. The starting value of 1e-3 keeps the projection from having no width.
    for (int c = 0; c < 8; ++c) {
        const float p[3] = {((c & 1) ? high[0] : low[0]) - centre[0], ((c & 2) ? high[1] : low[1]) - centre[1],
                            ((c & 4) ? high[2] : low[2]) - centre[2]};
        // These angles must match the glRotatef calls below, or the measured reach would not fit
        // what is drawn. The translation is zero because p is already relative to the centre.
        const float rotation[3] = {tilt, turn, 0}, none[3] = {0, 0, 0};
        float eye[3];
        toEye(rotation, none, p, eye);
        reach = fmaxf(reach, fmaxf(fabsf(eye[0]), fabsf(eye[1])));
    }
    // Leaves a margin of 8 percent around the thing.
    reach *= 1.08f;
    const int side = kThingPictureSide * kThingSupersample;
    glViewport(0, 0, side, side);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // A parallel projection, with the thing's centre at depth 0, so the range of -100 to 100 takes
    // in what lies both before and behind the centre.
    glOrtho(-reach, reach, -reach, reach, -100, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(tilt, 1, 0, 0);
    glRotatef(turn, 0, 1, 0);
    glTranslatef(-centre[0], -centre[1], -centre[2]);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    const Scene* own = renderer.scene;
    renderer.scene = apart.get();
    for (int b = 0; b < apart->boxCount; ++b) renderer.drawBox(apart->boxes[b]);
    // The renderer's pointer must go back before this function returns, since apart is freed then.
    renderer.scene = own;
    glDisable(GL_DEPTH_TEST);
    glFinish();
    std::vector<uint8_t> colour((size_t)side * side * 3);
    std::vector<float> depth((size_t)side * side);
    // Rows are read without padding, to match the size of the colour buffer; the value 4 set
    // afterwards is OpenGL's default.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, side, side, GL_RGB, GL_UNSIGNED_BYTE, colour.data());
    glReadPixels(0, 0, side, side, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // Back to the game's projection for the views that follow.
    glViewport(0, 0, kWidth, kHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // This is the projection that searchBound reckons with, near plane 1 and 1 to each side, so
    // the two have to change together.
    glFrustum(-1, 1, -1, 1, 1, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    // Each pixel: the thing where at least half its samples show it, their mean colour.
    std::vector<uint8_t> picture((size_t)kThingPictureSide * kThingPictureSide * 3);
    for (int y = 0; y < kThingPictureSide; ++y) {
        for (int x = 0; x < kThingPictureSide; ++x) {
            int covered = 0, sum[3] = {0, 0, 0};
            for (int j = 0; j < kThingSupersample; ++j)
                for (int i = 0; i < kThingSupersample; ++i) {
                    // For pixel (2, 1) with i = 3 and j = 2, the sample is in row 1 * 4 + 2 = 6
                    // and column 2 * 4 + 3 = 11.
                    const size_t s = (size_t)(y * kThingSupersample + j) * side + (x * kThingSupersample + i);
                    // A depth of 1 is what the clear left behind, so the sample shows no part of
                    // the thing and stays out of the mean.
                    if (depth[s] >= 1.0f) continue;
                    ++covered;
                    for (int k = 0; k < 3; ++k) sum[k] += colour[s * 3 + k];
                }
            uint8_t* out = &picture[((size_t)y * kThingPictureSide + x) * 3];
            // Of 16 samples, 8 make the pixel part of the thing and 7 leave it transparent. This
            // also keeps the division below from meeting a count of 0.
            if (covered * 2 < kThingSupersample * kThingSupersample) {
                memcpy(out, kThingTransparent, 3);
                continue;
            }
            // Adding half the count rounds to the nearest value: a sum of 1005 over 10 samples
            // gives 1010 / 10 = 101.
            for (int k = 0; k < 3; ++k) out[k] = (uint8_t)((sum[k] + covered / 2) / covered);
            // A thing's own pixel never reads as transparent.
            if (out[0] == 255 && out[1] == 0 && out[2] == 255) out[1] = 1;
        }
    }
    return picture;
}
