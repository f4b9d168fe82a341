// Vec3 operations that need the math library or a Matrix4.
#include "math/vec3.h"

#include <cmath>

#include "math/matrix4.h"

void Vec3::rotateY(float a) {
    const float c = std::cos(a);
    const float s = std::sin(a);
    // Both results are computed before x is overwritten, since nz needs the old x. A quarter turn
    // takes (1, 0, 0) to (0, 0, 1).
    const float nx = x * c - z * s;
    const float nz = x * s + z * c;
    x = nx;
    z = nz;
}

void Vec3::transform(Matrix4 t) {
    const float* m = t.m;
    // The bottom row, m[12] to m[15], is never read, so there is no perspective divide.
    const float nx = m[0] * x + m[1] * y + m[2] * z + m[3];
    const float ny = m[4] * x + m[5] * y + m[6] * z + m[7];
    const float nz = m[8] * x + m[9] * y + m[10] * z + m[11];
    x = nx;
    y = ny;
    z = nz;
}

void Vec3::inverseTransform(Matrix4 t) {
    const float* m = t.m;
    const float dx = x - m[3];
    const float dy = y - m[7];
    const float dz = z - m[11];
    // Reading down the columns applies the transpose; x, y and z can be overwritten directly
    // because only dx, dy and dz are read.
    x = m[0] * dx + m[4] * dy + m[8] * dz;
    y = m[1] * dx + m[5] * dy + m[9] * dz;
    z = m[2] * dx + m[6] * dy + m[10] * dz;
}
