// The checks an author wants before playing a scene: where the player can stand and
// go (doors too), what each camera shows, what fits on the message line. Each problem is one
// message with the line it is about. Depends on the C library, world/room.h (the
// trigger kinds), tools/common's message-line width and model_sight.h (the models a
// view's sight checks meet).
// Limits: the player's reach is worked out on tools/common/floor_reach.h's grid, so
// a gap narrower than one of its cells may be taken as closed.
#include <math.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "floor_reach.h"
#include "message_line.h"
#include "model_sight.h"  // the models the sight checks meet
#include "scene.h"
#include "world/room.h"
#include "story/story.h"  // the carried panel's row

namespace {

// The floor rectangle of an area.
FloorRect rectOf(const SceneArea& area) { return FloorRect{area.x0, area.z0, area.x1, area.z1}; }

// Adds one problem about a line to the check's list.
void problem(std::vector<SceneMessage>& problems, int line, const char* format, ...) {
    SceneMessage message;
    va_list args;
    va_start(args, format);
    vsnprintf(message.text, sizeof message.text, format, args);
    va_end(args);
    message.line = line;
    problems.push_back(message);
}


bool boxesTouch(const float amin[3], const float amax[3], const float bmin[3], const float bmax[3]) {
    for (int k = 0; k < 3; ++k)
        if (amax[k] < bmin[k] || bmax[k] < amin[k]) return false;
    return true;
}

// Whether box b's inside holds the floor rectangle x0..x1 by z0..z1 with room to spare.
bool insideBox(const SceneBox& b, float x0, float z0, float x1, float z1) {
    return b.min[0] < x0 && x1 < b.max[0] && b.min[2] < z0 && z1 < b.max[2];
}

// The first axis (0 x, 1 y, 2 z) on which a box has no size, or -1.
int flatAxis(const float min[3], const float max[3], int axes) {
    for (int k = 0; k < 3; ++k)
        if ((axes >> k & 1) && !(max[k] > min[k])) return k;
    return -1;
}

// How far apart two message areas (or a message area and an object's zone) keep,
// so that no place reads both.
const float kReadersApart = 1.0f;

// How far across the floor a message area, object zone or Space door may lie from
// the solid box it is about: a player's width.
const float kAboutReach = 1.0f;

// Names of the axes by index, for reports.
const char kAxisNames[] = "xyz";
}  // namespace

int Scene::blockerAt(float x, float z) const {
    for (int i = 0; i < boxCount; ++i) {
        const SceneBox& b = boxes[i];
        if (!b.solid || b.max[1] <= -kPlayerHalf[1] || b.min[1] >= kPlayerHalf[1]) continue;
        const float overlapX = fminf(x + kPlayerHalf[0], b.max[0]) - fmaxf(x - kPlayerHalf[0], b.min[0]);
        const float overlapZ = fminf(z + kPlayerHalf[2], b.max[2]) - fmaxf(z - kPlayerHalf[2], b.min[2]);
        if (overlapX > kTouch && overlapZ > kTouch) return i;
    }
    return -1;
}

bool Scene::canStand(float x, float z) const { return blockerAt(x, z) < 0; }

namespace {

// Whether the player's middle, at some cell it reaches, gets inside the floor
// rectangle (as doors are entered), to within half a cell.
bool middleGetsInside(const FloorReach& reach, const FloorRect& area) {
    const float half = reach.cell * 0.5f;
    for (int k = 0; k < reach.nz; ++k)
        for (int i = 0; i < reach.nx; ++i) {
            if (!reach.reached[reach.index(i, k)]) continue;
            const float x = reach.x0 + i * reach.cell, z = reach.z0 + k * reach.cell;
            if (x + half >= area.x0 && x - half <= area.x1 && z + half >= area.z0 && z - half <= area.z1) return true;
        }
    return false;
}

// One run of the scene check: the scene, where its player can get to, and the list
// the problems go into.
struct SceneCheck {
    const Scene& scene;
    std::vector<SceneMessage>& problems;
    int lineChars;
    SightFigure figure;
    FloorReach reach;
    bool reachKnown;
    // How the messages name the place the checks start from.
    std::string startName;
    // The scene's models, read once for every sight check of the run.
    const ModelSight* models;

    // A player at every place of the camera area the player gets to (each cell the
    // reach grid marks, a tenth of a unit apart, so a narrow strip behind a wall is
    // tried too; without a known reach, places half a unit apart where the player
    // can stand) must not be hidden by scenery in the area's view; reports the place
    // hidden the most.
    void cameraSight(const SceneArea& area) {
        SightCount worst = {0, 0, 0, -1};
        float at[2] = {0, 0};
        const auto judge = [&](float x, float z) {
            const SightCount seen = scene.playerSight(area.targetView, x, z, figure, models);
            if (seen.hiddenByScenery() && seen.hiddenPercent() > worst.hiddenPercent()) worst = seen, at[0] = x, at[1] = z;
        };
        if (reachKnown) {
            for (int k = 0; k < reach.nz; ++k)
                for (int i = 0; i < reach.nx; ++i) {
                    const float x = reach.x0 + i * reach.cell, z = reach.z0 + k * reach.cell;
                    if (reach.reached[reach.index(i, k)] && x >= area.x0 && x <= area.x1 && z >= area.z0 && z <= area.z1)
                        judge(x, z);
                }
        } else {
            const float step = 0.5f;
            const int nx = std::min(80, std::max(1, (int)floorf((area.x1 - area.x0) / step)));
            const int nz = std::min(80, std::max(1, (int)floorf((area.z1 - area.z0) / step)));
            for (int k = 0; k < nz; ++k)
                for (int i = 0; i < nx; ++i) {
                    const float x = nx == 1 ? (area.x0 + area.x1) * 0.5f : area.x0 + step * (i + 0.5f);
                    const float z = nz == 1 ? (area.z0 + area.z1) * 0.5f : area.z0 + step * (k + 0.5f);
                    if (scene.canStand(x, z)) judge(x, z);
                }
        }
        if (worst.total == 0) return;
        problem(problems, area.line,
                "a player at %g -1 %g is hidden by scenery in view %d (%d%% of the character, behind the %s of line %d); "
                "move the camera, or keep the area off that floor",
                at[0], at[1], area.targetView, worst.hiddenPercent(), scene.sceneryKind(worst.blocker), worst.blocker);
    }

    // Floor the player gets to where no camera area reaches the player's box: there
    // the view stays whichever was shown last. Only for a room its walls close in;
    // reports each such stretch (the first few) at its place nearest its middle.
    void uncoveredFloor() {
        if (!reachKnown || !reach.closed()) return;
        std::vector<FloorRect> covers;
        for (int a = 0; a < scene.areaCount; ++a)
            if (scene.areas[a].kind == kTriggerCamera) covers.push_back(rectOf(scene.areas[a]));
        float places[3][2];
        const int found = reach.uncovered(covers.data(), (int)covers.size(), places, 3);
        for (int i = 0; i < found; ++i)
            problem(problems, scene.roomLine,
                    "the player gets to floor around %.1f %.1f that no camera area covers, so the view there stays "
                    "whichever was shown last; add a camera area over it",
                    places[i][0] + 0.0, places[i][1] + 0.0);
    }

    // Problems of the start and of every box: flat boxes, solid boxes over the start
    // or out of the player's height.
    void boxes(float sx, float sz) {
        const float playerMin[3] = {sx - kPlayerHalf[0], -kPlayerHalf[1], sz - kPlayerHalf[2]};
        const float playerMax[3] = {sx + kPlayerHalf[0], kPlayerHalf[1], sz + kPlayerHalf[2]};
        for (int i = 0; i < scene.boxCount; ++i) {
            const SceneBox& box = scene.boxes[i];
            const int flat = flatAxis(box.min, box.max, 7);
            if (flat >= 0)
                problem(problems, box.line, "the box has no size in %c (from %g to %g)", kAxisNames[flat], box.min[flat],
                        box.max[flat]);
            if (!box.solid) continue;
            if (boxesTouch(playerMin, playerMax, box.min, box.max))
                problem(problems, box.line, "a solid box covers %s", startName.c_str());
            if (box.max[1] < -kPlayerHalf[1] || box.min[1] > kPlayerHalf[1])
                problem(problems, box.line, "a solid box above or below the player blocks nothing");
        }
    }

    // Why the player never gets to a floor area: inside a solid box, or cut off; with
    // middle, the area is one the player's middle must get inside.
    void unreachable(const SceneArea& area, const char* what, bool middle = false) {
        for (int b = 0; b < scene.boxCount; ++b) {
            const SceneBox& box = scene.boxes[b];
            if (box.solid && box.max[1] > -kPlayerHalf[1] && box.min[1] < kPlayerHalf[1] &&
                insideBox(box, area.x0, area.z0, area.x1, area.z1)) {
                problem(problems, area.line, "the %s lies inside the solid box of line %d, where the player never gets",
                        what, box.line);
                return;
            }
        }
        if (reachKnown && !reach.touches(rectOf(area)))
            problem(problems, area.line,
                    "the player cannot get to the %s from %s: it is outside the walls or shut off", what,
                    startName.c_str());
        else if (reachKnown && middle && !middleGetsInside(reach, rectOf(area)))
            problem(problems, area.line,
                    "the middle of the player never gets inside the %s, which is where it acts (the player's box keeps "
                    "the middle %g from walls)",
                    what, kPlayerHalf[0]);
    }

    // Reports a floor area with no size; true when it has none.
    bool flatArea(const SceneArea& area, const char* what) {
        const float lo[3] = {area.x0, 0, area.z0}, hi[3] = {area.x1, 1, area.z1};
        const int flat = flatAxis(lo, hi, 5);
        if (flat < 0) return false;
        problem(problems, area.line, "the %s has no size in %c (from %g to %g)", what, kAxisNames[flat], lo[flat],
                hi[flat]);
        return true;
    }

    // The player, feet to head, at the camera area's middle and near its corners
    // (half a player in from each edge) must be in the area's picture, wherever the
    // player can stand there.
    void cameraShowsPlayer(const SceneArea& area) {
        const float inX = fminf(kPlayerHalf[0], (area.x1 - area.x0) * 0.5f);
        const float inZ = fminf(kPlayerHalf[2], (area.z1 - area.z0) * 0.5f);
        const float xs[3] = {area.x0 + inX, (area.x0 + area.x1) * 0.5f, area.x1 - inX};
        const float zs[3] = {area.z0 + inZ, (area.z0 + area.z1) * 0.5f, area.z1 - inZ};
        // The player's feet on the floor, and the top of its head 1.8 above them.
        const float heights[2] = {-1.0f, 0.8f};
        const char* const parts[2] = {"feet", "head"};
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b) {
                if (!scene.canStand(xs[a], zs[b])) continue;
                for (int h = 0; h < 2; ++h) {
                    const float p[3] = {xs[a], heights[h], zs[b]};
                    const char* misses = scene.viewMisses(area.targetView, p);
                    if (!misses) continue;
                    problem(problems, area.line,
                            "view %d does not show the player standing at %g %g: its %s (%g %g %g) are %s",
                            area.targetView, p[0], p[2], parts[h], p[0], p[1], p[2], misses);
                    return;
                }
            }
    }

    // Problems of one camera or message area.
    void area(const SceneArea& area) {
        const char* what = area.kind == kTriggerCamera ? "camera area" : "message area";
        const int views = scene.viewCount;
        if (!flatArea(area, what)) {
            unreachable(area, what);
            if (area.kind == kTriggerMessage) againstItsBox(area, what);
        }
        if (area.kind == kTriggerCamera && area.targetView >= views)
            problem(problems, area.line, "the camera area names view %d; the room has %s", area.targetView,
                    views == 0 ? "no views" : views == 1 ? "only view 0" : ("views 0 to " + std::to_string(views - 1)).c_str());
        if (area.kind == kTriggerCamera && area.targetView < views) {
            cameraShowsPlayer(area);
            cameraSight(area);
        }
        if (area.kind == kTriggerMessage && (int)strlen(area.text) > lineChars)
            problem(problems, area.line, "the message is %d characters long; the line on screen holds %d",
                    (int)strlen(area.text), lineChars);
        if (area.kind == kTriggerMessage && strchr(area.text, '_'))
            problem(problems, area.line, "the game shows '_' as a space");
    }

    // Each view that shows the player at object i's zone middle must show its sprite,
    // from the side it was drawn for.
    void objectSeen(int i) {
        const SceneObject& object = scene.objects[i];
        const SpriteQuad q = scene.spriteQuad(i);
        const float cx = (object.zone.x0 + object.zone.x1) * 0.5f, cz = (object.zone.z0 + object.zone.z1) * 0.5f;
        const float middle[3] = {(q.x0 + q.x1) * 0.5f, (q.y0 + q.y1) * 0.5f, q.z};
        for (int a = 0; a < scene.areaCount; ++a) {
            const SceneArea& area = scene.areas[a];
            if (area.kind != kTriggerCamera || area.targetView >= scene.viewCount) continue;
            if (cx < area.x0 || cx > area.x1 || cz < area.z0 || cz > area.z1) continue;
            if (!scene.viewShows(area.targetView, middle))
                problem(problems, object.line, "view %d does not show the object", area.targetView);
            else if ((scene.views[area.targetView].eye[2] - q.z) * object.facing <= 0)
                problem(problems, object.line, "view %d sees the object's sprite from behind", area.targetView);
            else
                spriteSight(i, area.targetView);
        }
    }

    // The object's sprite must not lie behind scenery in a view that shows its zone:
    // the game draws sprites over the picture, so it would show on that scenery.
    // Warns when more than a quarter of it is behind a drawn box.
    void spriteSight(int objectIndex, int view) {
        const SpriteQuad q = scene.spriteQuad(objectIndex);
        const int across = 6, up = 6;
        float points[across * up][3];
        for (int r = 0; r < up; ++r)
            for (int c = 0; c < across; ++c) {
                float* p = points[r * across + c];
                p[0] = q.x0 + (q.x1 - q.x0) * (c + 0.5f) / across;
                p[1] = q.y0 + (q.y1 - q.y0) * (r + 0.5f) / up;
                p[2] = q.z;
            }
        const SightCount seen = scene.pointsSight(view, points, across * up, models);
        if (seen.onScreen == 0 || seen.hidden * 4 <= seen.onScreen) return;
        problem(problems, scene.objects[objectIndex].line,
                "view %d shows the object's sprite over the %s of line %d, which stands in front of it (%d%% of the "
                "sprite); the game draws sprites over the picture, so move the object or that %s",
                view, scene.sceneryKind(seen.blocker), seen.blocker, seen.hiddenPercent(),
                scene.sceneryKind(seen.blocker));
    }

    // Problems of object i: flat parts, its zone, the views of it, its text.
    void object(int i) {
        const SceneObject& object = scene.objects[i];
        for (int p = 0; p < object.partCount; ++p) {
            const SceneBox& part = object.parts[p];
            const int flat = flatAxis(part.min, part.max, 7);
            if (flat >= 0)
                problem(problems, part.line, "the part has no size in %c (from %g to %g)", kAxisNames[flat],
                        part.min[flat], part.max[flat]);
        }
        if (object.spriteAsGiven[0])
            problem(problems, object.line, "the sprite is written as %s, not %s: the game reads bitmaps only; name it %s",
                    object.sprite, object.spriteAsGiven, object.sprite);
        if (!flatArea(object.zone, "object's zone")) {
            unreachable(object.zone, "object's zone");
            againstItsBox(object.zone, "object's zone");
        }
        objectSeen(i);
        if ((int)strlen(object.text) > lineChars)
            problem(problems, object.textLine, "the object's text is %d characters long; the line on screen holds %d",
                    (int)strlen(object.text), lineChars);
        if (strchr(object.text, '_')) problem(problems, object.textLine, "the game shows '_' as a space");
    }

    // A walk-in door is a floor area the player's middle must be able to get inside;
    // a Space door answers wherever the player's box touches it.
    void door(const SceneDoor& door) {
        SceneArea area = {};
        area.x0 = door.x0;
        area.z0 = door.z0;
        area.x1 = door.x1;
        area.z1 = door.z1;
        area.line = door.line;
        if (flatArea(area, "door")) return;
        unreachable(area, "door", !door.space);
        if (door.space) againstItsBox(area, "Space door");
        else alongAWall(door);
    }

    // Whether solid box b stands in the player's height.
    static bool blocksPlayer(const SceneBox& b) {
        return b.solid && b.max[1] > -kPlayerHalf[1] && b.min[1] < kPlayerHalf[1];
    }

    // The solid box nearest the floor rectangle (closest across the floor; of those
    // touching it, the one it overlaps most, so a wall behind the thing comes after
    // the thing itself), or -1 for none.
    int nearestSolid(const FloorRect& r) const {
        int best = -1;
        float bestGap = 1e30f, bestOverlap = -1;
        for (int b = 0; b < scene.boxCount; ++b) {
            const SceneBox& box = scene.boxes[b];
            if (!blocksPlayer(box)) continue;
            const float gx = fmaxf(0, fmaxf(box.min[0] - r.x1, r.x0 - box.max[0]));
            const float gz = fmaxf(0, fmaxf(box.min[2] - r.z1, r.z0 - box.max[2]));
            const float gap = gx * gx + gz * gz;
            const float overlap = fmaxf(0, fminf(box.max[0], r.x1) - fmaxf(box.min[0], r.x0)) *
                                  fmaxf(0, fminf(box.max[2], r.z1) - fmaxf(box.min[2], r.z0));
            if (gap < bestGap || (gap == bestGap && overlap > bestOverlap)) bestGap = gap, bestOverlap = overlap, best = b;
        }
        return best;
    }

    // Calls at(x, z, dx, dz) for places a twentieth of a unit apart where the player's
    // middle stands against each side of box b, with the way along that side.
    template <typename At>
    void alongSides(const SceneBox& b, At at) const {
        const float step = 0.05f, hx = kPlayerHalf[0], hz = kPlayerHalf[2];
        for (float z = b.min[2] - hz + step; z < b.max[2] + hz; z += step) {
            at(b.min[0] - hx, z, 0.0f, 1.0f);
            at(b.max[0] + hx, z, 0.0f, 1.0f);
        }
        for (float x = b.min[0] - hx + step; x < b.max[0] + hx; x += step) {
            at(x, b.min[2] - hz, 1.0f, 0.0f);
            at(x, b.max[2] + hz, 1.0f, 0.0f);
        }
    }

    // Whether the player can stand at (x, z): nothing solid there and, when known,
    // reached from the start.
    bool standsAt(float x, float z) const { return scene.canStand(x, z) && (!reachKnown || reach.reachedAt(x, z)); }

    // A message area, object zone or Space door must be touched by a player standing
    // against the box it is about: the solid box touching it or nearest it, within
    // kAboutReach across the floor (an area further from every solid box is about
    // the open floor, and any player on it touches it).
    void againstItsBox(const SceneArea& area, const char* what) {
        const FloorRect r = rectOf(area);
        const int b = nearestSolid(r);
        if (b < 0) return;
        const SceneBox& box = scene.boxes[b];
        const float gx = fmaxf(0, fmaxf(box.min[0] - r.x1, r.x0 - box.max[0]));
        const float gz = fmaxf(0, fmaxf(box.min[2] - r.z1, r.z0 - box.max[2]));
        if (gx * gx + gz * gz > kAboutReach * kAboutReach) return;
        bool touched = false;
        alongSides(scene.boxes[b], [&](float x, float z, float, float) {
            if (touched || !standsAt(x, z)) return;
            touched = x + kPlayerHalf[0] >= r.x0 && x - kPlayerHalf[0] <= r.x1 && z + kPlayerHalf[2] >= r.z0 &&
                      z - kPlayerHalf[2] <= r.z1;
        });
        if (!touched)
            problem(problems, area.line,
                    "a player standing against the box of line %d (the solid box nearest it) does not touch the %s: "
                    "widen the %s to that box",
                    scene.boxes[b].line, what, what);
    }

    // A walk-in door acts for a player walking into it (heading within 60 degrees of
    // the way in: towards the solid box nearest beyond one of its sides). A player
    // following a wall whose path runs through the door that way is taken without
    // meaning to go there, as in a door in a corner.
    void alongAWall(const SceneDoor& door) {
        float intoX = 0, intoZ = 0, best = 1e30f;
        for (int b = 0; b < scene.boxCount; ++b) {
            const SceneBox& box = scene.boxes[b];
            if (!blocksPlayer(box)) continue;
            const bool acrossZ = box.max[2] > door.z0 && box.min[2] < door.z1;
            const bool acrossX = box.max[0] > door.x0 && box.min[0] < door.x1;
            const struct { bool ok; float gap, x, z; } sides[] = {
                {acrossZ && box.min[0] < door.x0, door.x0 - box.max[0], -1, 0},
                {acrossZ && box.max[0] > door.x1, box.min[0] - door.x1, 1, 0},
                {acrossX && box.min[2] < door.z0, door.z0 - box.max[2], 0, -1},
                {acrossX && box.max[2] > door.z1, box.min[2] - door.z1, 0, 1},
            };
            for (const auto& side : sides) {
                const float gap = fmaxf(side.gap, 0);
                if (side.ok && gap < best) best = gap, intoX = side.x, intoZ = side.z;
            }
        }
        if (best > 1e29f) return;
        for (int b = 0; b < scene.boxCount; ++b) {
            if (!blocksPlayer(scene.boxes[b])) continue;
            bool found = false;
            alongSides(scene.boxes[b], [&](float x, float z, float dx, float dz) {
                if (found || x < door.x0 || x > door.x1 || z < door.z0 || z > door.z1 || !standsAt(x, z)) return;
                found = fabsf(dx * intoX + dz * intoZ) >= 0.5f;
            });
            if (found) {
                problem(problems, door.line,
                        "a player walking along the box of line %d walks into the door: move the door off that path, "
                        "or the box",
                        scene.boxes[b].line);
                return;
            }
        }
    }

    // Views no camera area switches to: the game never shows them.
    void unusedViews() {
        for (int v = 0; v < scene.viewCount; ++v) {
            bool used = false;
            for (int a = 0; a < scene.areaCount && !used; ++a)
                used = scene.areas[a].kind == kTriggerCamera && scene.areas[a].targetView == v;
            // The game starts in view 0 whatever the areas say.
            if (!used && v > 0)
                problem(problems, scene.views[v].line,
                        "no camera area switches to view %d, so the game never shows it; add a camera area for it, or "
                        "drop the view",
                        v);
        }
    }

    // Two message areas (or a message area and an object's zone) a player's box can
    // touch at once: one place would read two things.
    void messagesApart() {
        struct Reader {
            FloorRect rect;
            int line;
            const char* what;
        };
        std::vector<Reader> readers;
        for (int a = 0; a < scene.areaCount; ++a)
            if (scene.areas[a].kind == kTriggerMessage) readers.push_back({rectOf(scene.areas[a]), scene.areas[a].line, "message area"});
        for (int o = 0; o < scene.objectCount; ++o)
            readers.push_back({rectOf(scene.objects[o].zone), scene.objects[o].zone.line, "object's zone"});
        for (size_t j = 1; j < readers.size(); ++j)
            for (size_t i = 0; i < j; ++i) {
                const FloorRect &a = readers[i].rect, &b = readers[j].rect;
                const float dx = std::max(0.0f, std::max(b.x0 - a.x1, a.x0 - b.x1));
                const float dz = std::max(0.0f, std::max(b.z0 - a.z1, a.z0 - b.z1));
                if (std::max(dx, dz) >= kReadersApart) continue;
                problem(problems, readers[j].line,
                        "the %s is %g from the %s of line %d: a player's box touches both at once (it reaches half a "
                        "unit out), so keep them at least %g apart",
                        readers[j].what, std::max(dx, dz) + 0.0, readers[i].what, readers[i].line, kReadersApart + 0.0);
            }
    }

    // Materials no box, part or footstep sound uses: often a misspelt name.
    void unusedMaterials() {
        for (int m = 0; m < scene.materialCount; ++m) {
            bool used = false;
            for (int b = 0; b < scene.boxCount && !used; ++b) used = scene.boxes[b].material == m;
            for (int o = 0; o < scene.objectCount && !used; ++o)
                for (int p = 0; p < scene.objects[o].partCount && !used; ++p) used = scene.objects[o].parts[p].material == m;
            for (int i = 0; i < scene.soundCount && !used; ++i)
                used = scene.sounds[i].kind == kSceneSoundMaterial && scene.sounds[i].material == m;
            if (!used)
                problem(problems, scene.materials[m].line, "material %s is never used", scene.materials[m].name);
        }
    }

    // A thing's words must fit a row of the carried panel (Tab), which cuts the rest.
    void carriedWords(const SceneThing& thing) {
        const int length = (int)strlen(thing.words);
        if (length <= lineChars && length > kCarriedRowCharacters)
            problem(problems, thing.line,
                    "the thing's words are %d characters long; a row of the carried panel shows %d, the rest is cut",
                    length, kCarriedRowCharacters);
    }

    // A text of a story line, which the message line shows too.
    void storyText(const char* text, int line, const char* what) {
        if ((int)strlen(text) > lineChars)
            problem(problems, line, "the %s is %d characters long; the line on screen holds %d", what, (int)strlen(text),
                    lineChars);
        if (strchr(text, '_')) problem(problems, line, "the game shows '_' as a space");
    }
};

}  // namespace

void Scene::check(std::vector<SceneMessage>& problems, bool firstRoom, const SightFigure* figure,
                  const float* arrival) const {
    problems.clear();
    ModelSight models;
    models.build(*this);
    SceneCheck run{*this, problems, messageLineCharacters(), figure ? *figure : sampleSightFigure(), FloorReach(),
                   false, "the start", &models};
    if (viewCount == 0) problem(problems, roomLine, "the room has no view");
    float sx = hasStart ? start[0] : 0, sz = hasStart ? start[1] : 0;
    // A later room without a start line is checked from where its first door puts
    // the player, and the messages say so.
    char name[160];
    if (!firstRoom && !hasStart) {
        // An arrival in a solid box or off every camera area is the door's fault,
        // reported at the door by the world's check: the checks start at 0 0 then.
        if (arrival && canStand(arrival[0], arrival[1]) && inCameraArea(arrival[0], arrival[1])) {
            sx = arrival[0], sz = arrival[1];
            snprintf(name, sizeof name, "the start (the room's first arrival, %g %g, as it has no start line)", sx, sz);
        } else {
            snprintf(name, sizeof name, "the start (0 0, as the room has no start line)");
        }
        run.startName = name;
    }
    if (firstRoom && hasStart && (sx != 0 || sz != 0))
        problem(problems, startLine, "the game always starts the player at 0 0");
    run.boxes(sx, sz);
    std::vector<SightBox> solids;
    for (int i = 0; i < boxCount; ++i) {
        if (!boxes[i].solid) continue;
        SightBox box;
        for (int k = 0; k < 3; ++k) box.min[k] = boxes[i].min[k], box.max[k] = boxes[i].max[k];
        solids.push_back(box);
    }
    std::vector<FloorRect> extents;
    for (int i = 0; i < areaCount; ++i) extents.push_back(rectOf(areas[i]));
    for (int i = 0; i < objectCount; ++i) extents.push_back(rectOf(objects[i].zone));
    for (int i = 0; i < doorCount; ++i) extents.push_back(FloorRect{doors[i].x0, doors[i].z0, doors[i].x1, doors[i].z1});
    run.reachKnown = canStand(sx, sz) && run.reach.build(solids.data(), (int)solids.size(), extents.data(),
                                                         (int)extents.size(), sx, sz);
    for (int i = 0; i < areaCount; ++i) run.area(areas[i]);
    run.uncoveredFloor();
    for (int i = 0; i < objectCount; ++i) run.object(i);
    for (int i = 0; i < doorCount; ++i) run.door(doors[i]);
    for (int i = 0; i < needCount; ++i) run.storyText(needs[i].text, needs[i].line, "need's text");
    for (int i = 0; i < doorCount; ++i)
        if (doors[i].say[0]) run.storyText(doors[i].say, doors[i].sayLine, "door's text");
    for (int i = 0; i < thingCount; ++i) run.storyText(things[i].words, things[i].line, "thing's words");
    for (int i = 0; i < thingCount; ++i) run.carriedWords(things[i]);
    run.unusedViews();
    run.messagesApart();
    run.unusedMaterials();
}
