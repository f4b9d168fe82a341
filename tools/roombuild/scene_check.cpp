// The checks an author wants before playing a scene: where the player can stand and
// go (doors too), what each camera shows, what fits on the message line. Each problem is one
// message with the line it is about. Depends on the C library, world/room.h (the
// trigger kinds) and tools/common's message-line width.
// Limits: the player's reach is worked out on a grid of at most kMaxReachCells
// cells, so a gap narrower than a cell may be taken as closed.
#include <math.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "message_line.h"
#include "scene.h"
#include "world/room.h"

namespace {

const float kPlayerHalf[3] = {0.5f, 2.5f, 0.5f};
// Cells of the grid on which the player's reach is worked out, at most.
const int kMaxReachCells = 400000;
// Overlap below this much is taken as touching, which never stops the player.
const float kTouch = 1e-3f;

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

// Where the player can get to from the start: a grid of cells over the scene, each
// marked when the player's box centred on it is free of solid boxes and a chain of
// such cells leads there from the start.
struct ReachMap {
    float x0, z0, cell;
    int nx, nz;
    std::vector<uint8_t> blocked;
    std::vector<uint8_t> reached;

    int index(int i, int k) const { return k * nx + i; }

    // Whether the cell nearest (x, z) is one the player reaches.
    bool reachedAt(float x, float z) const {
        const int i = (int)lrintf((x - x0) / cell), k = (int)lrintf((z - z0) / cell);
        return i >= 0 && k >= 0 && i < nx && k < nz && reached[index(i, k)];
    }

    // Whether the walls close the player in: no cell reached at the grid's edge.
    bool closed() const {
        for (int i = 0; i < nx; ++i)
            if (reached[index(i, 0)] || reached[index(i, nz - 1)]) return false;
        for (int k = 0; k < nz; ++k)
            if (reached[index(0, k)] || reached[index(nx - 1, k)]) return false;
        return true;
    }

    // Marks the cells the player reaches from (sx, sz); false when the start itself is blocked.
    bool build(const Scene& scene, float sx, float sz) {
        float lo[2] = {sx, sz}, hi[2] = {sx, sz};
        auto grow = [&](float ax, float az, float bx, float bz) {
            lo[0] = fminf(lo[0], ax);
            lo[1] = fminf(lo[1], az);
            hi[0] = fmaxf(hi[0], bx);
            hi[1] = fmaxf(hi[1], bz);
        };
        for (int i = 0; i < scene.boxCount; ++i)
            if (scene.boxes[i].solid) grow(scene.boxes[i].min[0], scene.boxes[i].min[2], scene.boxes[i].max[0], scene.boxes[i].max[2]);
        for (int i = 0; i < scene.areaCount; ++i) grow(scene.areas[i].x0, scene.areas[i].z0, scene.areas[i].x1, scene.areas[i].z1);
        for (int i = 0; i < scene.objectCount; ++i) {
            const SceneArea& z = scene.objects[i].zone;
            grow(z.x0, z.z0, z.x1, z.z1);
        }
        for (int i = 0; i < scene.doorCount; ++i) grow(scene.doors[i].x0, scene.doors[i].z0, scene.doors[i].x1, scene.doors[i].z1);
        const float margin = 1.5f;
        x0 = lo[0] - margin;
        z0 = lo[1] - margin;
        const float width = hi[0] - lo[0] + 2 * margin, depth = hi[1] - lo[1] + 2 * margin;
        cell = 0.1f;
        if (width * depth / (cell * cell) > kMaxReachCells) cell = sqrtf(width * depth / kMaxReachCells);
        nx = (int)ceilf(width / cell) + 1;
        nz = (int)ceilf(depth / cell) + 1;
        blocked.assign((size_t)nx * nz, 0);
        reached.assign((size_t)nx * nz, 0);
        // Each solid box blocks the cells whose player box would sink into it.
        for (int b = 0; b < scene.boxCount; ++b) {
            const SceneBox& box = scene.boxes[b];
            if (!box.solid || box.max[1] <= -kPlayerHalf[1] || box.min[1] >= kPlayerHalf[1]) continue;
            const int i0 = std::max(0, (int)floorf((box.min[0] - kPlayerHalf[0] - x0) / cell));
            const int i1 = std::min(nx - 1, (int)ceilf((box.max[0] + kPlayerHalf[0] - x0) / cell));
            const int k0 = std::max(0, (int)floorf((box.min[2] - kPlayerHalf[2] - z0) / cell));
            const int k1 = std::min(nz - 1, (int)ceilf((box.max[2] + kPlayerHalf[2] - z0) / cell));
            for (int k = k0; k <= k1; ++k)
                for (int i = i0; i <= i1; ++i) {
                    const float x = x0 + i * cell, z = z0 + k * cell;
                    const float overlapX = fminf(x + kPlayerHalf[0], box.max[0]) - fmaxf(x - kPlayerHalf[0], box.min[0]);
                    const float overlapZ = fminf(z + kPlayerHalf[2], box.max[2]) - fmaxf(z - kPlayerHalf[2], box.min[2]);
                    if (overlapX > kTouch && overlapZ > kTouch) blocked[index(i, k)] = 1;
                }
        }
        // Start from the free cell nearest the start.
        const int si = (int)lrintf((sx - x0) / cell), sk = (int)lrintf((sz - z0) / cell);
        int first = -1;
        for (int r = 0; r <= 2 && first < 0; ++r)
            for (int k = sk - r; k <= sk + r && first < 0; ++k)
                for (int i = si - r; i <= si + r && first < 0; ++i)
                    if (i >= 0 && k >= 0 && i < nx && k < nz && !blocked[index(i, k)]) first = index(i, k);
        if (first < 0) return false;
        std::vector<int> queue = {first};
        reached[first] = 1;
        while (!queue.empty()) {
            const int at = queue.back();
            queue.pop_back();
            const int i = at % nx, k = at / nx;
            const int next[4][2] = {{i + 1, k}, {i - 1, k}, {i, k + 1}, {i, k - 1}};
            for (const auto& n : next) {
                if (n[0] < 0 || n[1] < 0 || n[0] >= nx || n[1] >= nz) continue;
                const int j = index(n[0], n[1]);
                if (blocked[j] || reached[j]) continue;
                reached[j] = 1;
                queue.push_back(j);
            }
        }
        return true;
    }

    // Whether the player's box, at some cell it reaches, touches the floor area; with
    // middle, whether the player's middle gets inside it (as doors are entered).
    bool touches(const SceneArea& area, bool middle = false) const {
        const float reachX = (middle ? 0 : kPlayerHalf[0]) + cell * 0.5f, reachZ = (middle ? 0 : kPlayerHalf[2]) + cell * 0.5f;
        const int i0 = std::max(0, (int)floorf((area.x0 - reachX - x0) / cell));
        const int i1 = std::min(nx - 1, (int)ceilf((area.x1 + reachX - x0) / cell));
        const int k0 = std::max(0, (int)floorf((area.z0 - reachZ - z0) / cell));
        const int k1 = std::min(nz - 1, (int)ceilf((area.z1 + reachZ - z0) / cell));
        for (int k = k0; k <= k1; ++k)
            for (int i = i0; i <= i1; ++i) {
                if (!reached[index(i, k)]) continue;
                const float x = x0 + i * cell, z = z0 + k * cell;
                if (x + reachX >= area.x0 && x - reachX <= area.x1 && z + reachZ >= area.z0 && z - reachZ <= area.z1)
                    return true;
            }
        return false;
    }
};

}  // namespace

namespace {

// One run of the scene check: the scene, where its player can get to, and the list
// the problems go into.
struct SceneCheck {
    const Scene& scene;
    std::vector<SceneMessage>& problems;
    int lineChars;
    ReachMap reach;
    bool reachKnown;

    // A player at places of the camera area the player gets to, half a unit apart
    // from a quarter unit in from its corner, must not be hidden by scenery in the
    // area's view; reports the place hidden the most.
    void cameraSight(const SceneArea& area) {
        const float step = 0.5f;
        const int nx = std::min(80, std::max(1, (int)floorf((area.x1 - area.x0) / step)));
        const int nz = std::min(80, std::max(1, (int)floorf((area.z1 - area.z0) / step)));
        SightCount worst = {0, 0, 0, -1};
        float at[2] = {0, 0};
        for (int k = 0; k < nz; ++k)
            for (int i = 0; i < nx; ++i) {
                const float x = nx == 1 ? (area.x0 + area.x1) * 0.5f : area.x0 + step * (i + 0.5f);
                const float z = nz == 1 ? (area.z0 + area.z1) * 0.5f : area.z0 + step * (k + 0.5f);
                if (!scene.canStand(x, z) || (reachKnown && !reach.reachedAt(x, z))) continue;
                const SightCount seen = scene.playerSight(area.targetView, x, z);
                if (seen.hiddenByScenery() && seen.hiddenPercent() > worst.hiddenPercent()) worst = seen, at[0] = x, at[1] = z;
            }
        if (worst.total == 0) return;
        problem(problems, area.line,
                "a player at %g -1 %g is hidden by scenery in view %d (%d%% of the character, behind the box of line %d); "
                "move the camera, or keep the area off that floor",
                at[0], at[1], area.targetView, worst.hiddenPercent(), worst.blocker);
    }

    // Floor the player gets to where no camera area reaches the player's box: there
    // the view stays whichever was shown last. Only for a room its walls close in;
    // reports each such stretch (the first few) at its cell nearest its middle.
    void uncoveredFloor() {
        if (!reachKnown || !reach.closed()) return;
        const float reachX = kPlayerHalf[0], reachZ = kPlayerHalf[2];
        std::vector<uint8_t> open(reach.reached.size(), 0);
        for (int k = 0; k < reach.nz; ++k)
            for (int i = 0; i < reach.nx; ++i) {
                if (!reach.reached[reach.index(i, k)]) continue;
                const float x = reach.x0 + i * reach.cell, z = reach.z0 + k * reach.cell;
                bool covered = false;
                for (int a = 0; a < scene.areaCount && !covered; ++a) {
                    const SceneArea& area = scene.areas[a];
                    covered = area.kind == kTriggerCamera && x + reachX >= area.x0 && x - reachX <= area.x1 &&
                              z + reachZ >= area.z0 && z - reachZ <= area.z1;
                }
                open[reach.index(i, k)] = !covered;
            }
        int reported = 0;
        for (size_t start = 0; start < open.size() && reported < 3; ++start) {
            if (open[start] != 1) continue;
            // Gathers the stretch of open cells joined to this one.
            std::vector<int> cells = {(int)start}, queue = {(int)start};
            open[start] = 2;
            double sumX = 0, sumZ = 0;
            while (!queue.empty()) {
                const int at = queue.back();
                queue.pop_back();
                const int i = at % reach.nx, k = at / reach.nx;
                sumX += i, sumZ += k;
                const int next[4][2] = {{i + 1, k}, {i - 1, k}, {i, k + 1}, {i, k - 1}};
                for (const auto& n : next) {
                    if (n[0] < 0 || n[1] < 0 || n[0] >= reach.nx || n[1] >= reach.nz) continue;
                    const int j = reach.index(n[0], n[1]);
                    if (open[j] != 1) continue;
                    open[j] = 2;
                    queue.push_back(j);
                    cells.push_back(j);
                }
            }
            const double mi = sumX / cells.size(), mk = sumZ / cells.size();
            int nearest = cells[0];
            double best = 1e30;
            for (int c : cells) {
                const double di = c % reach.nx - mi, dk = c / reach.nx - mk;
                if (di * di + dk * dk < best) best = di * di + dk * dk, nearest = c;
            }
            const float x = reach.x0 + (nearest % reach.nx) * reach.cell, z = reach.z0 + (nearest / reach.nx) * reach.cell;
            problem(problems, roomLine(),
                    "the player gets to floor around %.1f %.1f that no camera area covers, so the view there stays "
                    "whichever was shown last; add a camera area over it",
                    x + 0.0, z + 0.0);
            ++reported;
        }
    }

    int roomLine() const { return scene.roomLine; }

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
                problem(problems, box.line, "a solid box covers the start");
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
        if (reachKnown && !reach.touches(area))
            problem(problems, area.line,
                    "the player cannot get to the %s from the start (it is outside the walls or shut off)", what);
        else if (reachKnown && middle && !reach.touches(area, true))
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
        const float heights[2] = {-1.0f, 0.8f};
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b) {
                if (!scene.canStand(xs[a], zs[b])) continue;
                for (int h = 0; h < 2; ++h) {
                    const float p[3] = {xs[a], heights[h], zs[b]};
                    if (scene.viewShows(area.targetView, p)) continue;
                    problem(problems, area.line, "view %d does not show the player standing at %g %g %g",
                            area.targetView, p[0], p[1], p[2]);
                    return;
                }
            }
    }

    // Problems of one camera or message area.
    void area(const SceneArea& area) {
        const char* what = area.kind == kTriggerCamera ? "camera area" : "message area";
        const int views = scene.viewCount;
        if (!flatArea(area, what)) unreachable(area, what);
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
        const SightCount seen = scene.pointsSight(view, points, across * up);
        if (seen.onScreen == 0 || seen.hidden * 4 <= seen.onScreen) return;
        problem(problems, scene.objects[objectIndex].line,
                "view %d shows the object's sprite over the box of line %d, which stands in front of it (%d%% of the "
                "sprite); the game draws sprites over the picture, so move the object or that box",
                view, seen.blocker, seen.hiddenPercent());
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
        if (!flatArea(object.zone, "object's zone")) unreachable(object.zone, "object's zone");
        objectSeen(i);
        if ((int)strlen(object.text) > lineChars)
            problem(problems, object.textLine, "the object's text is %d characters long; the line on screen holds %d",
                    (int)strlen(object.text), lineChars);
        if (strchr(object.text, '_')) problem(problems, object.textLine, "the game shows '_' as a space");
    }

    // A door is a floor area the player's middle must be able to get inside.
    void door(const SceneDoor& door) {
        SceneArea area = {};
        area.x0 = door.x0;
        area.z0 = door.z0;
        area.x1 = door.x1;
        area.z1 = door.z1;
        area.line = door.line;
        if (!flatArea(area, "door")) unreachable(area, "door", true);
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

void Scene::check(std::vector<SceneMessage>& problems, bool firstRoom) const {
    problems.clear();
    SceneCheck run{*this, problems, messageLineCharacters(), ReachMap(), false};
    if (viewCount == 0) problem(problems, roomLine, "the room has no view");
    const float sx = hasStart ? start[0] : 0, sz = hasStart ? start[1] : 0;
    if (firstRoom && hasStart && (sx != 0 || sz != 0))
        problem(problems, startLine, "the game always starts the player at 0 0");
    run.boxes(sx, sz);
    run.reachKnown = canStand(sx, sz) && run.reach.build(*this, sx, sz);
    for (int i = 0; i < areaCount; ++i) run.area(areas[i]);
    run.uncoveredFloor();
    for (int i = 0; i < objectCount; ++i) run.object(i);
    for (int i = 0; i < doorCount; ++i) run.door(doors[i]);
    for (int i = 0; i < needCount; ++i) run.storyText(needs[i].text, needs[i].line, "need's text");
    for (int i = 0; i < doorCount; ++i)
        if (doors[i].say[0]) run.storyText(doors[i].say, doors[i].sayLine, "door's text");
    for (int i = 0; i < thingCount; ++i) run.storyText(things[i].words, things[i].line, "thing's words");
}
