// The sample character's body: the texture's regions (one material each), the
// tubes and balls the body is made of and the mesh they make, triangle corners in
// world units each following one bone. Depends on the rig in rig.h and Vec3.
// Limits: at most kMaxTriangles triangles; the body is fixed by the tables in
// body.cpp.
#pragma once

#include "math/vec3.h"
#include "rig.h"

const float kPi = 3.14159265358979f;

const int kTextureSize = 256;

// Parts of the texture, each painted as one material.
enum Region { kRegionShirt, kRegionTrousers, kRegionSkin, kRegionShoe, kRegionHead, kRegionCount };

// A rectangle of the texture in pixels, left/bottom corner first.
struct RegionRect {
    int x, y, width, height;
};

// Where each region lies in the texture.
extern const RegionRect kRegionRects[kRegionCount];

// Pixels kept clear at each region's edge so filtering never mixes in a neighbour.
const int kRegionMargin = 2;

// One triangle corner of the mesh, in world units until it is written.
struct Corner {
    int bone;
    Vec3 position;
    float uv[2];
};

const int kMaxTriangles = 8000;

// The mesh: triangles in the order they are written, corners counter-clockwise
// seen from outside.
struct BodyMesh {
    Corner corners[3 * kMaxTriangles];
    int triangleCount;
};

// Fills mesh with the whole body: every tube, then every joint's ball.
void buildBody(BodyMesh& mesh);

// A world-unit point in model units.
inline Vec3 toModel(Vec3 p) {
    return Vec3(p.x * kModelPerUnitAcross, p.y * kModelPerUnitAcross, p.z * kModelPerUnitUp);
}

// The dot product of two vectors.
inline float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
