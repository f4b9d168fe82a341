// The player's reach over a room's floor, and the floor no camera area covers.
// Depends on the C library.
#include "floor_reach.h"

#include <math.h>

#include <algorithm>

// Lays a grid over the floor, marks the cells where the player's box would sink into a solid, and
// floods outward from the start through the free ones. build has to run first, because the other
// FloorReach methods read the grid, origin and cell size it leaves behind. touches, reachedAt and
// closed look up reached cells, while uncovered groups those outside the given rectangles into
// connected stretches. standsClear makes the same overlap test for one exact spot, without a grid.
bool standsClear(const SightBox* solids, int count, float x, float z) {
    for (int i = 0; i < count; ++i) {
        const SightBox& b = solids[i];
        // Heights are measured from the player's centre, so the box spans -2.5 to 2.5: a slab
        // whose top is at -2.5 is stood on and a beam whose bottom is at 2.5 is walked under.
        if (b.max[1] <= -kPlayerHalf[1] || b.min[1] >= kPlayerHalf[1]) continue;
        const float overlapX = fminf(x + kPlayerHalf[0], b.max[0]) - fmaxf(x - kPlayerHalf[0], b.min[0]);
        const float overlapZ = fminf(z + kPlayerHalf[2], b.max[2]) - fmaxf(z - kPlayerHalf[2], b.min[2]);
        // Overlap on one axis alone only means side by side. With a wall starting at x = 0.5 and
        // the player at x = 0, overlapX is 0, so standing flush is clear.
        if (overlapX > kTouch && overlapZ > kTouch) return false;
    }
    return true;
}

bool FloorReach::build(const SightBox* solids, int solidCount, const FloorRect* extents, int extentCount, float sx,
                   float sz) {
    // The bounds grow from the start point itself, so the grid holds it even with no solids or
    // extents.
    float lo[2] = {sx, sz}, hi[2] = {sx, sz};
    auto grow = [&](float ax, float az, float bx, float bz) {
        lo[0] = fminf(lo[0], ax);
        lo[1] = fminf(lo[1], az);
        hi[0] = fmaxf(hi[0], bx);
        hi[1] = fmaxf(hi[1], bz);
    };
    for (int i = 0; i < solidCount; ++i) grow(solids[i].min[0], solids[i].min[2], solids[i].max[0], solids[i].max[2]);
    for (int i = 0; i < extentCount; ++i) grow(extents[i].x0, extents[i].z0, extents[i].x1, extents[i].z1);
    // Wider than half the player's box, so free cells remain outside the outermost solid; closed
    // relies on them to notice a way out.
    const float margin = 1.5f;
    x0 = lo[0] - margin;
    z0 = lo[1] - margin;
    const float width = hi[0] - lo[0] + 2 * margin, depth = hi[1] - lo[1] + 2 * margin;
    cell = 0.1f;
    // Large floors get coarser cells: 100 by 100 with margins would take a million cells of 0.1,
    // so the cell grows to about 0.158.
    if (width * depth / (cell * cell) > kMaxReachCells) cell = sqrtf(width * depth / kMaxReachCells);
    // Cells are sample points at x0 + i * cell, and the extra one puts a point on or past the far
    // edge.
    nx = (int)ceilf(width / cell) + 1;
    nz = (int)ceilf(depth / cell) + 1;
    blocked.assign((size_t)nx * nz, 0);
    reached.assign((size_t)nx * nz, 0);
    // Each solid box blocks the cells whose player box would sink into it.
    for (int b = 0; b < solidCount; ++b) {
        const SightBox& box = solids[b];
        if (box.max[1] <= -kPlayerHalf[1] || box.min[1] >= kPlayerHalf[1]) continue;
        // Rounding outward only picks candidates, clamped to the grid; the overlap test inside the
        // loop decides.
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
    // Tries the rounded start cell, then squares one and two cells around it, so a start that
    // rounding pushes into a wall still works; if all of these are blocked, build fails with
    // nothing reached.
    int first = -1;
    for (int r = 0; r <= 2 && first < 0; ++r)
        for (int k = sk - r; k <= sk + r && first < 0; ++k)
            for (int i = si - r; i <= si + r && first < 0; ++i)
                if (i >= 0 && k >= 0 && i < nx && k < nz && !blocked[index(i, k)]) first = index(i, k);
    if (first < 0) return false;
    std::vector<int> queue = {first};
    // Cells are marked when queued, not when taken out, so none is queued twice. Taking them from
    // the back changes the visiting order but not the final set.
    reached[first] = 1;
    while (!queue.empty()) {
        const int at = queue.back();
        queue.pop_back();
        const int i = at % nx, k = at / nx;
        // Only side neighbours count; a diagonal step could slip between two blocked cells that
        // meet at a corner.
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

bool FloorReach::touches(const FloorRect& area) const {
    // Half a cell is added because a reached sample stands for the positions around it, up to half
    // a cell away on each axis.
    const float reachX = kPlayerHalf[0] + cell * 0.5f, reachZ = kPlayerHalf[2] + cell * 0.5f;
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

bool FloorReach::reachedAt(float x, float z) const {
    const int i = (int)lrintf((x - x0) / cell), k = (int)lrintf((z - z0) / cell);
    // Points off the grid count as not reached, and the range tests must come before the lookup.
    return i >= 0 && k >= 0 && i < nx && k < nz && reached[index(i, k)];
}

bool FloorReach::closed() const {
    for (int i = 0; i < nx; ++i)
        if (reached[index(i, 0)] || reached[index(i, nz - 1)]) return false;
    for (int k = 0; k < nz; ++k)
        if (reached[index(0, k)] || reached[index(nx - 1, k)]) return false;
    return true;
}

int FloorReach::uncovered(const FloorRect* covers, int count, float places[][2], int most) const {
    // Holds 0 for cells that are unreached or covered, 1 for open cells still to be gathered, and
    // 2 for those already in a stretch.
    std::vector<uint8_t> open(reached.size(), 0);
    for (int k = 0; k < nz; ++k)
        for (int i = 0; i < nx; ++i) {
            if (!reached[index(i, k)]) continue;
            const float x = x0 + i * cell, z = z0 + k * cell;
            bool covered = false;
            // Edge contact counts as covered, and unlike touches no half-cell allowance is added.
            // With no covers, the whole reached floor stays open.
            for (int a = 0; a < count && !covered; ++a)
                covered = x + kPlayerHalf[0] >= covers[a].x0 && x - kPlayerHalf[0] <= covers[a].x1 &&
                          z + kPlayerHalf[2] >= covers[a].z0 && z - kPlayerHalf[2] <= covers[a].z1;
            open[index(i, k)] = !covered;
        }
    int found = 0;
    // The search stops at most stretches, so places needs room for that many and the returned
    // count never goes beyond it.
    for (size_t start = 0; start < open.size() && found < most; ++start) {
        if (open[start] != 1) continue;
        // Gathers the stretch of open cells joined to this one.
        std::vector<int> cells = {(int)start}, queue = {(int)start};
        open[start] = 2;
        double sumI = 0, sumK = 0;
        while (!queue.empty()) {
            const int at = queue.back();
            queue.pop_back();
            const int i = at % nx, k = at / nx;
            sumI += i, sumK += k;
            const int next[4][2] = {{i + 1, k}, {i - 1, k}, {i, k + 1}, {i, k - 1}};
            for (const auto& n : next) {
                if (n[0] < 0 || n[1] < 0 || n[0] >= nx || n[1] >= nz) continue;
                const int j = index(n[0], n[1]);
                if (open[j] != 1) continue;
                open[j] = 2;
                queue.push_back(j);
                cells.push_back(j);
            }
        }
        // The mean of a bent or ring-shaped stretch can lie outside it, so the member cell nearest
        // the mean is reported instead.
        const double mi = sumI / cells.size(), mk = sumK / cells.size();
        int nearest = cells[0];
        double best = 1e30;
        for (int c : cells) {
            const double di = c % nx - mi, dk = c / nx - mk;
            if (di * di + dk * dk < best) best = di * di + dk * dk, nearest = c;
        }
        places[found][0] = x0 + (nearest % nx) * cell;
        places[found][1] = z0 + (nearest / nx) * cell;
        ++found;
    }
    return found;
}
