// The character's placement in the world: how the model's units map onto world
// units around the player (across and up scaled apart, the model's floor one unit
// below the player's position, the model turned from Z up to Y up and along the
// heading). The frame, the part of the depth picture each frame needs, and the
// tools that write models for the game all take it from here. Depends on Vec3 and
// OpenGL 1.1 (the placement itself only). Limits: one placement for every model.
#pragma once

#include "math/vec3.h"

// World units per model unit across (model X and Y) and up (model Z).
const float kCharacterScaleAcross = 0.05f;
const float kCharacterScaleUp = 0.06f;
// How far below the player's position the model's floor (z = 0) stands.
const float kCharacterFeetBelow = 1.0f;

// The height of the model's floor for a player whose position has height y.
inline float characterFeetHeight(float y) { return y - kCharacterFeetBelow; }

// Multiplies the character's placement for a player at position, facing heading
// (radians), onto the modelview matrix.
void multiplyCharacterPlacement(const Vec3& position, float heading);
