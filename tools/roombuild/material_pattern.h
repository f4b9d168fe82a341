// Material patterns: the colour of a material at a point of one of its tiles, the
// procedural plain, checker, stripes and bricks patterns that both the pictures'
// path tracer and the sprites' GL drawing use. Depends on scene.h and the C maths
// library. Limits: none; pure functions.
#pragma once

#include "scene.h"

// The texel at (u, v) of one tile of the material, each of u and v in 0..1.
void patternTexel(const Material& m, float u, float v, float out[3]);
