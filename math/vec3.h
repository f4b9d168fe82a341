// Vec3: three 32-bit floats held by value everywhere (positions, sizes, angles).
// Depends on: nothing beyond <cmath>. The two matrix operations take a Matrix4 by
// value and change the vector in place.
#pragma once

struct Matrix4;

// The largest distance from the origin a place, size, angle or bone value of a
// world's files may give; a number beyond it (or not finite) is refused where it
// is read.
const float kMaxPlace = 100000.0f;

// Whether v is a finite number within kMaxPlace of 0 (NaN is not).
inline bool withinPlaceBound(float v) { return v >= -kMaxPlace && v <= kMaxPlace; }

struct Vec3 {
    float x, y, z;

    // (0, 0, 0).
    Vec3() : x(0), y(0), z(0) {}
    // (x, y, z).
    Vec3(float x, float y, float z) : x(x), y(y), z(z) {}

    // Sets all three components.
    void set(float nx, float ny, float nz) { x = nx; y = ny; z = nz; }

    Vec3& operator+=(const Vec3& o) { x += o.x; y += o.y; z += o.z; return *this; }
    Vec3& operator-=(const Vec3& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    // Left minus right, component by component.
    Vec3 operator-(const Vec3& o) const { return Vec3(x - o.x, y - o.y, z - o.z); }
    // Every component times s.
    Vec3 operator*(float s) const { return Vec3(x * s, y * s, z * s); }

    // Turns about the Y axis by a radians: (x·cos a − z·sin a, y, x·sin a + z·cos a).
    void rotateY(float a);
    // p := R·p + t, with R the matrix's rotation block and t its translation.
    void transform(Matrix4 m);
    // p := Rᵀ·(p − t): undoes transform for a matrix with an orthonormal rotation block.
    void inverseTransform(Matrix4 m);
};
