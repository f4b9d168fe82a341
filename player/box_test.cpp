// The overlap test of two axis-aligned boxes (centre and full size) on all three
// axes, with the horizontal push that moves the first box out of the second along
// the axis of least penetration. Depends only on the room's TriggerBox and Vec3.
// Never pushes along y; a NaN on any axis fails that axis's test.
#include "player/box_test.h"

#include <math.h>

bool boxesOverlap(TriggerBox a, TriggerBox b, Vec3& push) {
    const Vec3 d = a.centre - b.centre;
    // Written as "not within" so that a NaN on an axis reads as apart.
    if (!(2 * fabsf(d.x) <= a.size.x + b.size.x)) return false;
    if (!(2 * fabsf(d.y) <= a.size.y + b.size.y)) return false;
    if (!(2 * fabsf(d.z) <= a.size.z + b.size.z)) return false;

    const float penX = (a.size.x + b.size.x - 2 * fabsf(d.x)) * 0.5f;
    const float penZ = (a.size.z + b.size.z - 2 * fabsf(d.z)) * 0.5f;
    push.x = penX;
    push.z = penZ;
    if (fabsf(penZ) < fabsf(penX)) {
        if (d.z < 0) push.z = -penZ;
        push.x = 0;
        return true;
    }
    // The smaller X depth, and equal depths as well, push along X: away from b's
    // centre, positive when the centres' x are equal.
    if (d.x < 0) push.x = -penX;
    push.z = 0;
    return true;
}
