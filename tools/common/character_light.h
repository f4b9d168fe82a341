// The fixed light baked into character colours, since the game draws characters
// without lighting: a soft light from above, in front and to the character's left,
// with plenty of fill so no side goes black. chargen paints its texture with it and
// charimport shades plain-coloured materials with it, so both kinds of character
// look lit the same way.
// Depends on math/vec3.h. Limits: one light, no shadows; normals in the
// character's model axes (Z up, facing -Y).
#pragma once

#include <math.h>

#include "math/vec3.h"

// Brightness, 0.55..1.05, of a surface facing along normal (any length but zero).
inline float characterLight(Vec3 normal) {
    const Vec3 light(0.35f, -0.6f, 0.72f);
    const float along = normal.x * light.x + normal.y * light.y + normal.z * light.z;
    const float lit = along / sqrtf(light.x * light.x + light.y * light.y + light.z * light.z);
    return 0.55f + 0.5f * (lit > 0 ? lit : 0);
}
