// Matrix4's point operations for the skinning loop: transformPoint against
// Vec3::transform, and the rigid inverse undoing its matrix, also when it is
// written over the matrix it inverts.
#include <gtest/gtest.h>

#include "math/matrix4.h"
#include "math/vec3.h"

namespace {

// A turn about all three axes with a translation: the kind of matrix a bone has.
Matrix4 boneLike() {
    Matrix4 m;
    m.setRotation(0.7f, -1.3f, 2.1f);
    m.m[3] = 4.5f;
    m.m[7] = -2.25f;
    m.m[11] = 9.0f;
    return m;
}

TEST(Matrix4Point, TransformPointIsVec3Transform) {
    const Matrix4 m = boneLike();
    const Vec3 points[] = {Vec3(0, 0, 0), Vec3(1, -2, 3), Vec3(-40, 12.5f, 0.001f)};
    for (const Vec3& p : points) {
        Vec3 expected = p;
        expected.transform(m);
        const Vec3 got = m.transformPoint(p);
        EXPECT_FLOAT_EQ(got.x, expected.x);
        EXPECT_FLOAT_EQ(got.y, expected.y);
        EXPECT_FLOAT_EQ(got.z, expected.z);
    }
}

TEST(Matrix4Point, RigidInverseUndoesTheMatrixEvenInPlace) {
    const Matrix4 m = boneLike();
    Matrix4 inverse;
    inverse.setRigidInverse(m);
    Matrix4 inPlace = m;
    inPlace.setRigidInverse(inPlace);
    const Matrix4 product = m.multiply(inverse);
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(product.m[i], i % 5 == 0 ? 1.0f : 0.0f, 1e-5f) << i;
        EXPECT_EQ(inPlace.m[i], inverse.m[i]) << i;
    }
    // The inverse is Vec3::inverseTransform as a matrix.
    Vec3 expected(3, -7, 11);
    expected.inverseTransform(m);
    const Vec3 got = inverse.transformPoint(Vec3(3, -7, 11));
    EXPECT_NEAR(got.x, expected.x, 1e-5f);
    EXPECT_NEAR(got.y, expected.y, 1e-5f);
    EXPECT_NEAR(got.z, expected.z, 1e-5f);
}

}  // namespace
