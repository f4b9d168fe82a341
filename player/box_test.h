// The overlap test of two axis-aligned boxes, with the horizontal push that moves
// the first out of the second along the axis of least penetration.
#pragma once

#include "world/room.h"

// True when a and b overlap (touching faces count). On overlap writes push.x and
// push.z, pointing from b's centre towards a's; push.y is never written.
bool boxesOverlap(TriggerBox a, TriggerBox b, Vec3& push);
