// Matrix4: sixteen 32-bit floats in row-major order (element 4r + c is row r,
// column c), points as column vectors, translation in elements 3, 7 and 11.
// Depends on: nothing beyond <cmath>.
#pragma once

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
};
