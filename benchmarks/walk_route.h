// A walk through every view of a room for the benchmarks: a route over the room's
// floor from the player's place to a standing place inside each camera area of each
// view not yet visited (nearest first), or to a door's area, found on a grid of free places (the player's box clear of
// every solid box), and a steering that holds the arrow keys in the key table to
// follow it, as a player would. Depends on the room record and the box test.
// Limits: the grid has kRouteCells places a side at most, kRouteStep units apart;
// areas that no free place inside reaches are left out (and counted).
#pragma once

#include <stdint.h>

#include "world/room.h"

// Grid places along each side, at most, and their spacing in world units.
const int kRouteCells = 160;
const float kRouteStep = 0.25f;
// Points of a route, at most.
const int kRoutePoints = 4096;

struct WalkRoute {
    // The route's points in the floor plane, in order, and how many there are.
    float x[kRoutePoints], z[kRoutePoints];
    int32_t count;
    // Views the route reaches an area of, and views of the room that it cannot reach.
    int32_t viewsReached;
    int32_t viewsLeftOut;
    // The point being walked to.
    int32_t next;
    // Frames since the walk last came closer to the next point, and the closest yet.
    int32_t stuckFrames;
    float closest;

    // Plans the route through room from the player's position to each view not
    // marked in visited (the view in use counts as visited); false when the player's
    // own place is not free.
    bool plan(const Room& room, const bool visited[kMaxViews]);
    // Plans the route from the player's position to the nearest free place from
    // which the player's box touches the floor area x0 .. x1, z0 .. z1 (a door's);
    // false when none can be reached.
    bool planTo(const Room& room, float x0, float z0, float x1, float z1);
    // Sets the arrow keys of room for this moment of the walk; false once the route
    // is walked.
    bool steer(Room& room);
    // Adds the search's path from place from (not included) to place to.
    void append(int from, int to);
};
