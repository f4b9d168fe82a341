// Matrix4: sixteen 32-bit floats in row-major order (element 4r + c is row r,
// column c), points as column vectors, translation in elements 3, 7 and 11.
// Depends on: nothing beyond <cmath> and Vec3. The point operations here are inline
// and take the matrix by reference, for loops over every corner of a mesh; they
// treat the bottom row as 0 0 0 1, which every matrix the game builds has.
#pragma once

#include "math/vec3.h"

struct Matrix4 {
    float m[16];

    // The identity.
    Matrix4() { setIdentity(); }

    // Makes this the identity.
    void setIdentity();
    // Sets all sixteen elements, in element order.
    void set(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7,
             float m8, float m9, float m10, float m11, float m12, float m13, float m14,
             float m15);
    // The product this × other; neither operand changes.
    Matrix4 multiply(const Matrix4& other) const;
    // The rotation block from three angles in radians (the pose passes the bone's
    // angles negated); elements 3, 7, 11, 12, 13, 14 become 0 and element 15 becomes 1.
    void setRotation(float a, float b, float c);
    // The inverse of a, whose rotation block must be orthonormal: Rᵀ and −Rᵀ·t.
    void setRigidInverse(const Matrix4& a);
    // this := a × b for two matrices whose bottom rows are 0 0 0 1; the same floats
    // as multiply gives for them, without its zero terms. Neither may be this.
    void setRigidProduct(const Matrix4& a, const Matrix4& b) {
        for (int r = 0; r < 3; ++r) {
            const float* row = a.m + 4 * r;
            for (int c = 0; c < 3; ++c)
                m[4 * r + c] = row[0] * b.m[c] + row[1] * b.m[4 + c] + row[2] * b.m[8 + c];
            m[4 * r + 3] = row[0] * b.m[3] + row[1] * b.m[7] + row[2] * b.m[11] + row[3];
        }
        m[12] = m[13] = m[14] = 0;
        m[15] = 1;
    }

    // R·p + t: the point p carried by this matrix.
    Vec3 transformPoint(const Vec3& p) const {
        return Vec3(m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3],
                    m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7],
                    m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11]);
    }
};
