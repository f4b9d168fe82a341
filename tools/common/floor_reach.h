// Where the player can get to on the floor of a room: a grid of cells over it, each
// marked when the player's box (1 by 5 by 1, as the game's) centred on it is free
// of the solid boxes and a chain of such cells leads there from the start; and the
// stretches of that floor no camera area covers. roombuild works it out from a
// scene, worldcheck from a room file's trigger boxes. Depends on player_sight.h (the
// box record) and the C library. Limits: at most kMaxReachCells cells, so a gap
// narrower than a cell may be taken as closed.
#pragma once

#include <stdint.h>

#include <vector>

#include "player_sight.h"
#include "world/room.h"  // kPlayerBoxSize

// Half the player's box, as the game gives it.
constexpr float kPlayerHalf[3] = {kPlayerBoxSize[0] * 0.5f, kPlayerBoxSize[1] * 0.5f, kPlayerBoxSize[2] * 0.5f};
// Cells of the grid on which the player's reach is worked out, at most.
const int kMaxReachCells = 400000;
// Overlap below this much is taken as touching, which never stops the player.
const float kTouch = 1e-3f;

// A floor rectangle x0..x1 by z0..z1.
struct FloorRect {
    float x0, z0, x1, z1;
};

// Whether the player's box centred at (x, z) stands clear of every solid box.
bool standsClear(const SightBox* solids, int count, float x, float z);

struct FloorReach {
    float x0, z0, cell;
    int nx, nz;
    std::vector<uint8_t> blocked;
    std::vector<uint8_t> reached;

    int index(int i, int k) const { return k * nx + i; }

    // Marks the cells the player reaches from (sx, sz), over a grid holding the solid
    // boxes and the extents with a margin round them; false when the start itself is
    // blocked.
    bool build(const SightBox* solids, int solidCount, const FloorRect* extents, int extentCount, float sx, float sz);
    // Whether the player's box, at some cell it reaches, touches the floor rectangle.
    bool touches(const FloorRect& area) const;
    // Whether the cell nearest (x, z) is one the player reaches.
    bool reachedAt(float x, float z) const;
    // Whether the walls close the player in: no cell reached at the grid's edge.
    bool closed() const;
    // The stretches of reached floor where the player's box touches none of covers:
    // for each (the first `most`) the place of its cell nearest its middle. Their count.
    int uncovered(const FloorRect* covers, int count, float places[][2], int most) const;
};
