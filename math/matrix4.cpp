// Matrix4 operations: identity, element setting, product, the bone rotation and the
// inverse of a rigid matrix. Depends on <cmath>.
#include "math/matrix4.h"

#include <cmath>

void Matrix4::setIdentity() {
    // The diagonal element of row r is 4r + r = 5r, so the multiples of 5 (0, 5, 10, 15) get 1.
    for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

void Matrix4::set(float m0, float m1, float m2, float m3, float m4, float m5, float m6,
                  float m7, float m8, float m9, float m10, float m11, float m12, float m13,
                  float m14, float m15) {
    const float v[16] = {m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15};
    for (int i = 0; i < 16; ++i) m[i] = v[i];
}

Matrix4 Matrix4::multiply(const Matrix4& other) const {
    // The sums go into a separate matrix, so a matrix can be multiplied by itself without reading
    // elements already overwritten.
    Matrix4 r;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += m[4 * row + k] * other.m[4 * k + col];
            r.m[4 * row + col] = sum;
        }
    }
    return r;
}

// For column vectors this is Rz(-c) · Ry(-b) · Rx(-a) in the usual counterclockwise convention:
// the turn about x acts first, z last. With a = 90 degrees and b = c = 0, m[9] = -1 carries (0, 1,
// 0) to (0, 0, -1).
void Matrix4::setRotation(float a, float b, float c) {
    const float ca = std::cos(a), sa = std::sin(a);
    const float cb = std::cos(b), sb = std::sin(b);
    const float cc = std::cos(c), sc = std::sin(c);
    m[0] = cb * cc;
    m[1] = sa * sb * cc + ca * sc;
    m[2] = sa * sc - ca * sb * cc;
    m[4] = -cb * sc;
    m[5] = ca * cc - sa * sb * sc;
    m[6] = ca * sb * sc + sa * cc;
    m[8] = sb;
    m[9] = -sa * cb;
    m[10] = ca * cb;
    m[3] = m[7] = m[11] = m[12] = m[13] = m[14] = 0;
    m[15] = 1;
}

void Matrix4::setRigidInverse(const Matrix4& a) {
    // Read everything first: a may be this matrix.
    const float r0 = a.m[0], r1 = a.m[1], r2 = a.m[2], r4 = a.m[4], r5 = a.m[5], r6 = a.m[6];
    const float r8 = a.m[8], r9 = a.m[9], r10 = a.m[10];
    const float tx = a.m[3], ty = a.m[7], tz = a.m[11];
    m[0] = r0, m[1] = r4, m[2] = r8;
    m[4] = r1, m[5] = r5, m[6] = r9;
    m[8] = r2, m[9] = r6, m[10] = r10;
    // The old translation must itself be turned by the transposed block before negating. For r1 =
    // -1, r4 = 1, r10 = 1, other rotation elements 0 and t = (2, 0, 0), the new translation is (0,
    // 2, 0).
    m[3] = -(r0 * tx + r4 * ty + r8 * tz);
    m[7] = -(r1 * tx + r5 * ty + r9 * tz);
    m[11] = -(r2 * tx + r6 * ty + r10 * tz);
    m[12] = m[13] = m[14] = 0;
    m[15] = 1;
}
