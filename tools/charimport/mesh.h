// The mesh stage: the triangles of every primitive of every mesh node on the
// character's skin, each corner with its position, texture coordinate, the joint
// of its largest weight (the game skins rigidly) and its texture group; a group
// per material's base colour texture or colour (a palette of vertex colours where
// the primitive has them and no texture).
// Depends on source.h and gltf_file.h. Limits: kMaxTriangles triangles and
// kMaxGroups groups; kMaxVertices vertices a primitive and kMeshValueBudget
// values read in all; primitives that are not triangle lists are left out.
#pragma once

#include "source.h"

// Fills s.corners and s.groups from s.model, after readSkeleton.
void readMesh(Source& s);

// Points a triangle's three corners at the palette cell of their mean colour times
// the group's colour.
void usePaletteCell(Corner* t, const GroupSource& source);
