// roombuild's patch making on drawings made up here, as any renderer that gives
// colour and distance could give them: a drawing with an object and one without,
// with noise below the threshold everywhere, an object nearer than the scenery, a
// shadow that only darkens, and a change outside the bounded rectangle. The patch
// holds the object and its shadow and nothing else; an object's patch keeps the
// distance only where the object is nearer, a state's over its whole rectangle.
#include <gtest/gtest.h>

#include <vector>

#include "patches.h"
#include "world/room_patches.h"

namespace {

const int kW = 1024, kH = 768;

// A drawing of grey scenery 10 units away, with a repeatable noise of up to 2 a channel.
ViewImage scenery(int seed) {
    ViewImage image;
    image.colour.resize((size_t)kW * kH * 3);
    image.distance.assign((size_t)kW * kH, 10.0f);
    uint32_t state = (uint32_t)seed * 2654435761u + 1;
    for (uint8_t& c : image.colour) {
        state = state * 1103515245u + 12345u;
        c = (uint8_t)(100 + (state >> 16) % 3);
    }
    return image;
}

void fill(ViewImage& image, int x0, int y0, int x1, int y1, uint8_t grey, float distance) {
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const size_t i = (size_t)y * kW + x;
            for (int k = 0; k < 3; ++k) image.colour[i * 3 + k] = grey;
            if (distance > 0) image.distance[i] = distance;
        }
}

TEST(PatchMaking, TakesTheObjectAndItsShadowInsideTheBoundAndNothingElse) {
    const ViewImage without = scenery(1);
    ViewImage with = scenery(2);
    fill(with, 200, 300, 220, 340, 240, 4.0f);  // the object, nearer
    fill(with, 220, 300, 250, 310, 60, 0);      // its shadow on the scenery
    fill(with, 900, 700, 910, 710, 0, 2.0f);    // beyond the bound: not this object's
    const int bound[4] = {150, 250, 400, 500};
    MadePatch patch;
    ASSERT_TRUE(makePatch(with, without, bound, kPatchObject, patch));
    EXPECT_EQ(patch.x, 200);
    EXPECT_EQ(patch.y, 300);
    EXPECT_EQ(patch.width, 50);
    EXPECT_EQ(patch.height, 40);
    int own = 0, shadow = 0, kept = 0;
    for (int y = 0; y < patch.height; ++y)
        for (int x = 0; x < patch.width; ++x) {
            const size_t o = (size_t)y * patch.width + x;
            const bool object = x < 20, dark = x >= 20 && y < 10;
            EXPECT_EQ(patch.rgba[o * 4 + 3], object || dark ? 255 : 0) << x << "," << y;
            if (object) {
                EXPECT_EQ(patch.rgba[o * 4], 240);
                EXPECT_FLOAT_EQ(patch.distance[o], 4.0f);
                ++own;
            } else {
                EXPECT_EQ(patch.distance[o], 0.0f) << "an object's patch leaves the scenery's depth alone";
                shadow += dark;
                kept += !dark;
            }
        }
    EXPECT_EQ(own, 20 * 40);
    EXPECT_EQ(shadow, 30 * 10);
    EXPECT_EQ(kept, 30 * 30);
}

TEST(PatchMaking, AStateKeepsTheDistanceOfItsWholeRectangleAndMayBeFarther) {
    const ViewImage without = scenery(3);
    ViewImage with = scenery(4);
    fill(with, 500, 100, 540, 120, 30, 14.0f);  // an opened lid: the inside is farther
    const int bound[4] = {0, 0, kW, kH};
    MadePatch patch;
    ASSERT_TRUE(makePatch(with, without, bound, kPatchState, patch));
    EXPECT_EQ(patch.x, 500);
    EXPECT_EQ(patch.width, 40);
    EXPECT_EQ(patch.height, 20);
    for (float d : patch.distance) EXPECT_FLOAT_EQ(d, 14.0f);
}

TEST(PatchMaking, NoiseAloneIsNoPatch) {
    const int bound[4] = {0, 0, kW, kH};
    MadePatch patch;
    EXPECT_FALSE(makePatch(scenery(5), scenery(6), bound, kPatchObject, patch));
    // A change outside the bound is not looked at.
    ViewImage with = scenery(7);
    fill(with, 10, 10, 20, 20, 250, 3.0f);
    const int elsewhere[4] = {100, 100, 200, 200};
    EXPECT_FALSE(makePatch(with, scenery(8), elsewhere, kPatchObject, patch));
}

}  // namespace
