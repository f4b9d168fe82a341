// Matrix4 and Vec3: the product's order, the bone rotation against its three
// axis turns, transform and its inverse, and the Vec3 arithmetic the game uses.
#include <gtest/gtest.h>

#include <math.h>

#include "math/matrix4.h"
#include "math/vec3.h"

namespace {

Matrix4 filled(float first) {
    Matrix4 m;
    for (int i = 0; i < 16; ++i) m.m[i] = first + i;
    return m;
}

TEST(Matrix4, ConstructionAndSetIdentityGiveTheIdentity) {
    Matrix4 m = filled(3);
    m.setIdentity();
    const Matrix4 fresh;
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(m.m[i], i % 5 == 0 ? 1.0f : 0.0f) << i;
        EXPECT_EQ(fresh.m[i], m.m[i]) << i;
    }
}

TEST(Matrix4, SetFillsElementsInOrder) {
    Matrix4 m;
    m.set(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m.m[i], (float)i);
}

TEST(Matrix4, MultiplyIsRowByColumnWithThisOnTheLeft) {
    Matrix4 a, b;
    a.set(1, 2, 0, 0, 3, 4, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    b.set(5, 6, 0, 0, 7, 8, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    const Matrix4 ab = a.multiply(b);
    const Matrix4 ba = b.multiply(a);
    EXPECT_EQ(ab.m[0], 19);
    EXPECT_EQ(ab.m[1], 22);
    EXPECT_EQ(ab.m[4], 43);
    EXPECT_EQ(ab.m[5], 50);
    EXPECT_EQ(ba.m[0], 23);
    EXPECT_EQ(ba.m[1], 34);
    EXPECT_EQ(ba.m[4], 31);
    EXPECT_EQ(ba.m[5], 46);
    // Neither operand changes.
    EXPECT_EQ(a.m[1], 2);
    EXPECT_EQ(b.m[1], 6);
}

TEST(Matrix4, ProductAppliesTheRightOperandFirst) {
    // For transforms, (A × B)·p = A·(B·p), the order the bone chain relies on.
    Matrix4 turn, move;
    turn.setRotation(0.3f, -1.1f, 0.7f);
    turn.m[3] = 1;
    turn.m[7] = -2;
    turn.m[11] = 0.5f;
    move.setRotation(-0.4f, 0.2f, 2.5f);
    move.m[3] = -3;
    move.m[7] = 4;
    Vec3 once(1.5f, -2, 0.25f), twice = once;
    once.transform(turn.multiply(move));
    twice.transform(move);
    twice.transform(turn);
    EXPECT_NEAR(once.x, twice.x, 1e-5f);
    EXPECT_NEAR(once.y, twice.y, 1e-5f);
    EXPECT_NEAR(once.z, twice.z, 1e-5f);
}

struct Angles {
    float x, y, z;
};

class RotationTable : public ::testing::TestWithParam<Angles> {};

// The pose passes a bone's angles negated; the block must then be Rz·Ry·Rx, that is
// a turn about X first, then Y, then Z.
TEST_P(RotationTable, NegatedAnglesGiveZAfterYAfterX) {
    const Angles a = GetParam();
    Matrix4 m = filled(9);  // every element is overwritten
    m.setRotation(-a.x, -a.y, -a.z);
    const float cx = cosf(a.x), sx = sinf(a.x), cy = cosf(a.y), sy = sinf(a.y);
    const float cz = cosf(a.z), sz = sinf(a.z);
    const float expected[16] = {cy * cz, sx * sy * cz - cx * sz, cx * sy * cz + sx * sz, 0,
                                cy * sz, sx * sy * sz + cx * cz, cx * sy * sz - sx * cz, 0,
                                -sy,     sx * cy,                cx * cy,                0,
                                0,       0,                      0,                      1};
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(m.m[i], expected[i], 1e-6f) << i;
    // Applied to a point it matches the three turns one after another.
    Vec3 p(0.3f, -1.2f, 2.0f);
    const Vec3 start = p;
    p.transform(m);
    Vec3 q = start;
    q.set(q.x, cx * q.y - sx * q.z, sx * q.y + cx * q.z);
    q.set(cy * q.x + sy * q.z, q.y, -sy * q.x + cy * q.z);
    q.set(cz * q.x - sz * q.y, sz * q.x + cz * q.y, q.z);
    EXPECT_NEAR(p.x, q.x, 1e-5f);
    EXPECT_NEAR(p.y, q.y, 1e-5f);
    EXPECT_NEAR(p.z, q.z, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Math, RotationTable,
                         ::testing::Values(Angles{0, 0, 0}, Angles{1.5707964f, 0, 0},
                                           Angles{0, 1.5707964f, 0}, Angles{0, 0, 1.5707964f},
                                           Angles{0.3f, -1.1f, 2.4f}, Angles{-2.9f, 0.8f, -0.5f}));

TEST(Vec3Transform, TransformThenInverseGivesBackThePoint) {
    Matrix4 m;
    m.setRotation(0.9f, -0.3f, 1.7f);
    m.m[3] = 5;
    m.m[7] = -1;
    m.m[11] = 2.5f;
    const Vec3 points[] = {Vec3(0, 0, 0), Vec3(1, 2, 3), Vec3(-4.5f, 0.25f, 7)};
    for (const Vec3& start : points) {
        Vec3 p = start;
        p.transform(m);
        p.inverseTransform(m);
        EXPECT_NEAR(p.x, start.x, 1e-5f);
        EXPECT_NEAR(p.y, start.y, 1e-5f);
        EXPECT_NEAR(p.z, start.z, 1e-5f);
    }
    // The translation is added after the turn: the origin lands on it.
    Vec3 origin;
    origin.transform(m);
    EXPECT_FLOAT_EQ(origin.x, 5);
    EXPECT_FLOAT_EQ(origin.y, -1);
    EXPECT_FLOAT_EQ(origin.z, 2.5f);
}

TEST(Vec3Transform, UsesTheOldComponentsThroughout) {
    // A quarter turn about Z moving along X: (1, 0, 0) -> (0, 1, 0) + (2, 0, 0).
    Matrix4 m;
    m.set(0, -1, 0, 2, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    Vec3 p(1, 0, 0);
    p.transform(m);
    EXPECT_FLOAT_EQ(p.x, 2);
    EXPECT_FLOAT_EQ(p.y, 1);
    EXPECT_FLOAT_EQ(p.z, 0);
    p.inverseTransform(m);
    EXPECT_FLOAT_EQ(p.x, 1);
    EXPECT_FLOAT_EQ(p.y, 0);
    EXPECT_FLOAT_EQ(p.z, 0);
}

TEST(Vec3, ArithmeticAndRotateY) {
    Vec3 a(1, 2, 3);
    a += Vec3(0.5f, -1, 2);
    EXPECT_EQ(a.x, 1.5f);
    EXPECT_EQ(a.y, 1);
    EXPECT_EQ(a.z, 5);
    a -= Vec3(1.5f, 1, 5);
    EXPECT_EQ(a.x, 0);
    EXPECT_EQ(a.y, 0);
    EXPECT_EQ(a.z, 0);
    const Vec3 d = Vec3(3, 2, 1) - Vec3(1, 5, -2);
    EXPECT_EQ(d.x, 2);
    EXPECT_EQ(d.y, -3);
    EXPECT_EQ(d.z, 3);
    const Vec3 s = Vec3(1, -2, 4) * 0.5f;
    EXPECT_EQ(s.x, 0.5f);
    EXPECT_EQ(s.y, -1);
    EXPECT_EQ(s.z, 2);
    // (x cos a - z sin a, y, x sin a + z cos a): +X turns towards +Z.
    Vec3 r(1, 7, 0);
    r.rotateY(1.5707964f);
    EXPECT_NEAR(r.x, 0, 1e-6f);
    EXPECT_EQ(r.y, 7);
    EXPECT_NEAR(r.z, 1, 1e-6f);
    Vec3 back(0, 0, 1);
    back.rotateY(1.5707964f);
    EXPECT_NEAR(back.x, -1, 1e-6f);
    EXPECT_NEAR(back.z, 0, 1e-6f);
}

}  // namespace
