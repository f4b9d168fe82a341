// The box overlap test: the axis tests with touching faces and NaN, the push along
// the axis of least depth with its sign, the tie of equal depths, and push.y left
// alone.
#include "player/box_test.h"

#include <gtest/gtest.h>
#include <math.h>

namespace {

// A box of the given centre and full size.
TriggerBox box(float cx, float cy, float cz, float sx, float sy, float sz) {
    TriggerBox b = {};
    b.centre.set(cx, cy, cz);
    b.size.set(sx, sy, sz);
    return b;
}

// Two boxes and what the test must report for them.
struct OverlapCase {
    const char* name;
    TriggerBox a, b;
    bool overlap;
    float pushX, pushZ;  // only checked on overlap; otherwise the push is untouched
};

const float kNaN = NAN;
const TriggerBox kPlayer = box(0, 0, 0, 1, 5, 1);

const OverlapCase kOverlapCases[] = {
    {"shallow on x, b to the +x side", kPlayer, box(1.4f, 0, 0.2f, 2, 2, 2), true, -0.1f, 0},
    {"shallow on x, b to the -x side", box(3, 0, 0, 1, 5, 1), box(1.6f, 0, 0.2f, 2, 2, 2), true, 0.1f, 0},
    {"shallow on z, b to the +z side", kPlayer, box(0.2f, 0, 1.4f, 2, 2, 2), true, 0, -0.1f},
    {"shallow on z, b to the -z side", kPlayer, box(0.2f, 0, -1.4f, 2, 2, 2), true, 0, 0.1f},
    {"faces touch on x", kPlayer, box(1.5f, 0, 0, 2, 2, 2), true, -0.0f, 0},
    {"apart on x", kPlayer, box(5, 0, 0, 2, 2, 2), false, 0, 0},
    {"apart only on y", kPlayer, box(0, 10, 0, 2, 2, 2), false, 0, 0},
    {"apart only on z", kPlayer, box(0, 0, -3, 2, 2, 2), false, 0, 0},
    {"equal centres, x shallower", kPlayer, box(0, 0, 0, 2, 2, 4), true, 1.5f, 0},
    {"equal centres, z shallower", kPlayer, box(0, 0, 0, 4, 2, 2), true, 0, 1.5f},
    {"tie, equal centres: +x", kPlayer, box(0, 0, 0, 2, 2, 2), true, 1.5f, 0},
    {"tie, b to the +x side: -x", kPlayer, box(0.5f, 0, 0.5f, 2, 2, 2), true, -1, 0},
    {"tie, b to the -x side: +x", kPlayer, box(-0.5f, 0, 0.5f, 2, 2, 2), true, 1, 0},
    {"NaN centre x", box(kNaN, 0, 0, 1, 5, 1), box(0, 0, 0, 2, 2, 2), false, 0, 0},
    {"NaN size y", kPlayer, box(0, 0, 0, 2, kNaN, 2), false, 0, 0},
    {"NaN centre z", kPlayer, box(0, 0, kNaN, 2, 2, 2), false, 0, 0},
};

TEST(BoxesOverlap, CasesTable) {
    for (const OverlapCase& c : kOverlapCases) {
        SCOPED_TRACE(c.name);
        Vec3 push(7, 42, 7);
        EXPECT_EQ(boxesOverlap(c.a, c.b, push), c.overlap);
        EXPECT_EQ(push.y, 42.0f);
        if (c.overlap) {
            EXPECT_NEAR(push.x, c.pushX, 1e-5);
            EXPECT_NEAR(push.z, c.pushZ, 1e-5);
            // The sign of a zero push follows the rule too (faces touching from +x).
            EXPECT_EQ(signbit(push.x), signbit(c.pushX));
        } else {
            EXPECT_EQ(push.x, 7.0f);
            EXPECT_EQ(push.z, 7.0f);
        }
    }
}

}  // namespace
