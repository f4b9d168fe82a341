// The shading stage: a material without a texture would draw as one flat colour
// (the game draws characters without lighting), so each of its triangles takes the
// fixed character light (tools/common/character_light.h) for the way it faces in
// the bind pose, baked into its colour from the palette.
// Depends on source.h, placement.h and mesh.h. Limits: one brightness a triangle,
// from its bind pose; textured materials are left as they are.
#pragma once

#include "placement.h"
#include "source.h"

// Turns every plain-coloured group into a palette group and points each of its
// triangles at its colour times the light it faces, in model axes; after placement.
void shadePlainColours(Source& s, const Placement& place);
