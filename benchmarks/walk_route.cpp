// The benchmarks' walk through every view: a breadth-first search over a grid of
// free floor places, and a steering that turns towards the next point of the route
// and walks while it roughly faces it. Depends on the room record and the box test.
// Limits: see the header.
#include "walk_route.h"

#include <math.h>
#include <string.h>

#include "platform/platform.h"
#include "player/box_test.h"

namespace {

// The grid over the room: its corner, its size and which places are free.
struct Grid {
    float x0, z0;
    int w, h;
    uint8_t free[kRouteCells * kRouteCells];
    int32_t from[kRouteCells * kRouteCells];

    float px(int i) const { return x0 + kRouteStep * (float)(i % w); }
    float pz(int i) const { return z0 + kRouteStep * (float)(i / w); }
    int at(float x, float z) const {
        const int i = (int)lrintf((x - x0) / kRouteStep), j = (int)lrintf((z - z0) / kRouteStep);
        return i >= 0 && j >= 0 && i < w && j < h ? j * w + i : -1;
    }
};
Grid grid;

// Whether the player's box at (x, z) stands clear of every solid box of the room.
bool standsFree(const Room& room, float x, float z) {
    TriggerBox player = {};
    player.centre.set(x, 0, z);
    player.size.set(kPlayerBoxSize[0], kPlayerBoxSize[1], kPlayerBoxSize[2]);
    Vec3 push;
    const int count = room.triggerCount < kMaxTriggers ? room.triggerCount : kMaxTriggers;
    for (int t = 0; t < count; ++t)
        if (room.triggers[t].kind == kTriggerSolid && boxesOverlap(player, room.triggers[t], push)) return false;
    return true;
}

// Whether (x, z) lies inside a trigger's floor rectangle.
bool inside(const TriggerBox& box, float x, float z) {
    return fabsf(x - box.centre.x) <= 0.5f * box.size.x && fabsf(z - box.centre.z) <= 0.5f * box.size.z;
}

// Breadth-first search from place start over free places; from[] holds each reached
// place's predecessor (-1 for the start, -2 unreached).
void search(int start) {
    for (int i = 0; i < grid.w * grid.h; ++i) grid.from[i] = -2;
    static int32_t queue[kRouteCells * kRouteCells];
    int head = 0, tail = 0;
    grid.from[start] = -1;
    queue[tail++] = start;
    while (head < tail) {
        const int c = queue[head++];
        const int cx = c % grid.w, cz = c / grid.w;
        for (int dz = -1; dz <= 1; ++dz) {
            for (int dx = -1; dx <= 1; ++dx) {
                const int nx = cx + dx, nz = cz + dz;
                if ((!dx && !dz) || nx < 0 || nz < 0 || nx >= grid.w || nz >= grid.h) continue;
                const int n = nz * grid.w + nx;
                // Diagonal steps only where both straight neighbours are free too.
                if (!grid.free[n] || grid.from[n] != -2) continue;
                if (dx && dz && (!grid.free[cz * grid.w + nx] || !grid.free[nz * grid.w + cx])) continue;
                grid.from[n] = c;
                queue[tail++] = n;
            }
        }
    }
}

// Lays the grid over room's floor and marks its free places; the player's place, or
// -1 when it is not free.
int layGrid(const Room& room) {
    // The grid spans every trigger box's floor rectangle.
    float minX = 0, maxX = 0, minZ = 0, maxZ = 0;
    const int triggers = room.triggerCount < kMaxTriggers ? room.triggerCount : kMaxTriggers;
    for (int t = 0; t < triggers; ++t) {
        const TriggerBox& b = room.triggers[t];
        minX = fminf(minX, b.centre.x - 0.5f * b.size.x);
        maxX = fmaxf(maxX, b.centre.x + 0.5f * b.size.x);
        minZ = fminf(minZ, b.centre.z - 0.5f * b.size.z);
        maxZ = fmaxf(maxZ, b.centre.z + 0.5f * b.size.z);
    }
    grid.x0 = minX;
    grid.z0 = minZ;
    grid.w = (int)fminf(kRouteCells, (maxX - minX) / kRouteStep + 1);
    grid.h = (int)fminf(kRouteCells, (maxZ - minZ) / kRouteStep + 1);
    for (int i = 0; i < grid.w * grid.h; ++i) grid.free[i] = standsFree(room, grid.px(i), grid.pz(i));
    const Vec3& p = room.player.position;
    const int here = grid.at(p.x, p.z);
    return here >= 0 && grid.free[here] ? here : -1;
}

}  // namespace

void WalkRoute::append(int from, int to) {
    int path[kRouteCells * kRouteCells / 4];
    int n = 0;
    for (int c = to; c >= 0 && c != from && n < (int)(sizeof path / sizeof path[0]); c = grid.from[c]) path[n++] = c;
    for (int k = n - 1; k >= 0 && count < kRoutePoints; --k) {
        x[count] = grid.px(path[k]);
        z[count] = grid.pz(path[k]);
        ++count;
    }
}

bool WalkRoute::planTo(const Room& room, float x0, float z0, float x1, float z1) {
    memset(this, 0, sizeof *this);
    closest = 1e9f;
    const int here = layGrid(room);
    if (here < 0) return false;
    search(here);
    int best = -1;
    float bestDistance = 0;
    for (int i = 0; i < grid.w * grid.h; ++i) {
        const float px = grid.px(i), pz = grid.pz(i);
        // The player's box, half a unit each way, touches the area.
        if (grid.from[i] == -2 || px < x0 - 0.5f || px > x1 + 0.5f || pz < z0 - 0.5f || pz > z1 + 0.5f) continue;
        const float d = hypotf(px - grid.px(here), pz - grid.pz(here));
        if (best < 0 || d < bestDistance) best = i, bestDistance = d;
    }
    if (best < 0) return false;
    append(here, best);
    // And on into the area's middle, as far as the floor lets the box go.
    if (count < kRoutePoints) {
        x[count] = 0.5f * (x0 + x1);
        z[count] = 0.5f * (z0 + z1);
        ++count;
    }
    return true;
}

bool WalkRoute::plan(const Room& room, const bool visited[kMaxViews]) {
    memset(this, 0, sizeof *this);
    int here = layGrid(room);
    if (here < 0) return false;
    const int triggers = room.triggerCount < kMaxTriggers ? room.triggerCount : kMaxTriggers;

    bool done[kMaxViews];
    memcpy(done, visited, sizeof done);
    for (;;) {
        search(here);
        // The nearest reached place inside a camera area of a view not yet visited
        // (the view shown at the start counts as visited).
        done[room.currentView >= 0 && room.currentView < kMaxViews ? room.currentView : 0] = true;
        int best = -1, bestView = -1;
        float bestDistance = 0;
        for (int t = 0; t < triggers; ++t) {
            const TriggerBox& b = room.triggers[t];
            if (b.kind != kTriggerCamera || b.targetView < 0 || b.targetView >= kMaxViews || done[b.targetView]) continue;
            for (int i = 0; i < grid.w * grid.h; ++i) {
                if (grid.from[i] == -2 || !inside(b, grid.px(i), grid.pz(i))) continue;
                // Well inside the area: a step in from its edges where it is wide (or
                // deep) enough, so that the player's box overlaps no neighbouring area
                // listed after it, which would win.
                if (b.size.x > 2 && !inside(b, grid.px(i) - 0.75f, grid.pz(i))) continue;
                if (b.size.x > 2 && !inside(b, grid.px(i) + 0.75f, grid.pz(i))) continue;
                if (b.size.z > 2 && !inside(b, grid.px(i), grid.pz(i) - 0.75f)) continue;
                if (b.size.z > 2 && !inside(b, grid.px(i), grid.pz(i) + 0.75f)) continue;
                const float d = hypotf(grid.px(i) - grid.px(here), grid.pz(i) - grid.pz(here));
                if (best < 0 || d < bestDistance) best = i, bestView = b.targetView, bestDistance = d;
            }
        }
        if (best < 0) break;
        done[bestView] = true;
        ++viewsReached;
        append(here, best);
        here = best;
    }
    for (int v = 0; v < room.viewCount && v < kMaxViews; ++v) viewsLeftOut += room.hasView(v) && !done[v];
    closest = 1e9f;
    return true;
}

bool WalkRoute::steer(Room& room) {
    PlayerState& player = room.player;
    room.keys[VK_UP] = room.keys[VK_LEFT] = room.keys[VK_RIGHT] = 0;
    // Points passed by, or that the walk stopped coming closer to, are left behind.
    while (next < count) {
        const float d = hypotf(x[next] - player.position.x, z[next] - player.position.z);
        if (d < 0.2f || stuckFrames > 200) {
            ++next;
            stuckFrames = 0;
            closest = 1e9f;
            continue;
        }
        if (d < closest - 0.01f) {
            closest = d;
            stuckFrames = 0;
        } else {
            ++stuckFrames;
        }
        break;
    }
    if (next >= count) return false;
    const float want = atan2f(z[next] - player.position.z, x[next] - player.position.x);
    float error = want - player.heading;
    error = remainderf(error, 2.0f * (float)M_PI);
    if (fabsf(error) > 0.12f) room.keys[error > 0 ? VK_RIGHT : VK_LEFT] = 1;
    if (fabsf(error) < 0.6f) room.keys[VK_UP] = 1;
    return true;
}
