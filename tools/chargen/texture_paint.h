// The sample character's painted texture: each region of the texture painted
// with its material (cloth, skin, shoes, a face and hair) and the shading of the
// way its tubes face baked in, since the game draws without lighting. Depends on
// body.h (the regions) and Vec3. Limits: kTextureSize square, RGB.
#pragma once

#include <stdint.h>

// Paints the texture into rgb (kTextureSize × kTextureSize RGB, bottom row first).
void paintTexture(uint8_t* rgb);
