// The sample character's body: the tables of its tubes and balls, and the mesh
// built from them; see body.h.
#include "body.h"

#include <math.h>

const RegionRect kRegionRects[kRegionCount] = {
    {0, 0, 128, 128},     // shirt
    {128, 0, 128, 128},   // trousers
    {0, 128, 64, 64},     // skin
    {64, 128, 64, 64},    // shoes
    {128, 128, 128, 128}, // head: face and hair
};

namespace {

// Texture coordinate of the point (u, v) of a region, each 0 .. 1.
void regionUv(int region, float u, float v, float uv[2]) {
    const RegionRect& r = kRegionRects[region];
    uv[0] = (r.x + kRegionMargin + u * (r.width - 2 * kRegionMargin)) / kTextureSize;
    uv[1] = (r.y + kRegionMargin + v * (r.height - 2 * kRegionMargin)) / kTextureSize;
}

// How a tube lies: along Z with its cross-section in X and Y, or along -Y (a foot)
// with its cross-section in X and Z.
enum TubeAxis { kAxisUp, kAxisForward };

// One cross-section: where along the tube (0 at start, 1 at end), its half sizes
// across its two directions, and how far it is raised along the second direction.
struct Ring {
    float t;
    float halfA;
    float halfB;
    float rise;
};

// Sides of every tube and ball: enough for limbs that read as round in a close view.
const int kTubeSides = 16;
const int kMaxRings = 10;
// Rings of a ball, pole to pole.
const int kBallRings = 8;

// One piece of the body: a tube around the line from start to end, following one
// bone, painted from one texture region.
struct Tube {
    int bone;
    int region;
    TubeAxis axis;
    Vec3 start;
    Vec3 end;
    // 2 gives an ellipse, larger values a rounded box.
    float squareness;
    // How far each end's cap bulges out beyond its last ring.
    float startCap;
    float endCap;
    int ringCount;
    Ring rings[kMaxRings];
};

// The body, standing, in world units. Left limbs are at +X. Each limb's tubes end
// inside the ball of the joint below them (kJoints), so no opening shows when the
// joint bends.
const Tube kBody[] = {
    // Pelvis, hips bone.
    {kBoneHips, kRegionTrousers, kAxisUp, {0, 0, 0.7933f}, {0, 0, 1.0733f}, 3.0f, 0.0175f, 0.0f, 4,
     {{0, 0.0992f, 0.07f, 0}, {0.3f, 0.1342f, 0.0875f, 0}, {0.7f, 0.1300f, 0.0820f, 0}, {1, 0.1225f, 0.0758f, 0}}},
    // Torso: waist, chest, shoulders.
    {kBoneSpine, kRegionShirt, kAxisUp, {0, 0, 1.0383f}, {0, 0, 1.4933f}, 2.6f, 0.0f, 0.0117f, 7,
     {{0, 0.1196f, 0.0758f, 0}, {0.2f, 0.1220f, 0.0790f, 0}, {0.35f, 0.1283f, 0.0817f, 0},
      {0.55f, 0.1420f, 0.0880f, 0}, {0.75f, 0.1517f, 0.0875f, 0}, {0.9f, 0.1600f, 0.0830f, 0},
      {1, 0.0875f, 0.0583f, 0}}},
    // Neck.
    {kBoneHead, kRegionSkin, kAxisUp, {0, 0, 1.4467f}, {0, 0, 1.5633f}, 2.0f, 0.0f, 0.0f, 3,
     {{0, 0.0400f, 0.0420f, 0}, {0.5f, 0.0360f, 0.0380f, 0}, {1, 0.0350f, 0.0379f, 0}}},
    // Head.
    {kBoneHead, kRegionHead, kAxisUp, {0, -0.0058f, 1.5283f}, {0, -0.0058f, kHeadTop - 0.0117f}, 2.2f, 0.006f,
     0.0117f, 8,
     {{0, 0.0525f, 0.0583f, 0}, {0.15f, 0.0758f, 0.0875f, 0}, {0.28f, 0.0870f, 0.1000f, 0},
      {0.4f, 0.0933f, 0.105f, 0}, {0.55f, 0.0960f, 0.1075f, 0}, {0.7f, 0.0963f, 0.1079f, 0},
      {0.9f, 0.0758f, 0.0875f, 0}, {1, 0.0408f, 0.0467f, 0}}},
    // Nose, pointing forward out of the face.
    {kBoneHead, kRegionSkin, kAxisForward, {0, -0.085f, 1.612f}, {0, -0.128f, 1.606f}, 2.0f, 0.0f, 0.004f, 3,
     {{0, 0.012f, 0.020f, 0}, {0.7f, 0.011f, 0.016f, -0.002f}, {1, 0.008f, 0.009f, -0.003f}}},
    // Arms: upper arm, sleeve, hand with a thumb.
    {kBoneUpperArmL, kRegionShirt, kAxisUp, {kShoulderSide, 0, 1.47f}, {kShoulderSide, 0, 1.1083f},
     2.0f, 0.012f, 0.0f, 4,
     {{0, 0.0438f, 0.0438f, 0}, {0.2f, 0.0467f, 0.0467f, 0}, {0.6f, 0.0410f, 0.0420f, 0}, {1, 0.0362f, 0.0373f, 0}}},
    {kBoneLowerArmL, kRegionShirt, kAxisUp, {kShoulderSide, 0, 1.1492f}, {kShoulderSide, 0, 0.875f},
     2.0f, 0.0f, 0.0f, 3, {{0, 0.0362f, 0.0373f, 0}, {0.5f, 0.0340f, 0.0350f, 0}, {1, 0.0292f, 0.0303f, 0}}},
    {kBoneLowerArmL, kRegionSkin, kAxisUp, {kShoulderSide, 0, 0.8925f}, {kShoulderSide, 0, 0.7658f},
     2.6f, 0.0f, 0.008f, 5,
     {{0, 0.0185f, 0.0245f, 0}, {0.3f, 0.0195f, 0.0320f, 0}, {0.6f, 0.0180f, 0.0330f, 0},
      {0.85f, 0.0150f, 0.0300f, 0}, {1, 0.0110f, 0.0250f, 0}}},
    {kBoneLowerArmL, kRegionSkin, kAxisUp, {kShoulderSide - 0.012f, -0.022f, 0.870f},
     {kShoulderSide - 0.018f, -0.036f, 0.800f}, 2.0f, 0.0f, 0.006f, 3,
     {{0, 0.010f, 0.011f, 0}, {0.5f, 0.0095f, 0.010f, 0}, {1, 0.0075f, 0.008f, 0}}},
    {kBoneUpperArmR, kRegionShirt, kAxisUp, {-kShoulderSide, 0, 1.47f}, {-kShoulderSide, 0, 1.1083f},
     2.0f, 0.012f, 0.0f, 4,
     {{0, 0.0438f, 0.0438f, 0}, {0.2f, 0.0467f, 0.0467f, 0}, {0.6f, 0.0410f, 0.0420f, 0}, {1, 0.0362f, 0.0373f, 0}}},
    {kBoneLowerArmR, kRegionShirt, kAxisUp, {-kShoulderSide, 0, 1.1492f}, {-kShoulderSide, 0, 0.875f},
     2.0f, 0.0f, 0.0f, 3, {{0, 0.0362f, 0.0373f, 0}, {0.5f, 0.0340f, 0.0350f, 0}, {1, 0.0292f, 0.0303f, 0}}},
    {kBoneLowerArmR, kRegionSkin, kAxisUp, {-kShoulderSide, 0, 0.8925f}, {-kShoulderSide, 0, 0.7658f},
     2.6f, 0.0f, 0.008f, 5,
     {{0, 0.0185f, 0.0245f, 0}, {0.3f, 0.0195f, 0.0320f, 0}, {0.6f, 0.0180f, 0.0330f, 0},
      {0.85f, 0.0150f, 0.0300f, 0}, {1, 0.0110f, 0.0250f, 0}}},
    {kBoneLowerArmR, kRegionSkin, kAxisUp, {-kShoulderSide + 0.012f, -0.022f, 0.870f},
     {-kShoulderSide + 0.018f, -0.036f, 0.800f}, 2.0f, 0.0f, 0.006f, 3,
     {{0, 0.010f, 0.011f, 0}, {0.5f, 0.0095f, 0.010f, 0}, {1, 0.0075f, 0.008f, 0}}},
    // Legs: thigh, shin, shoe. The shoe's rings are raised by their half height so
    // its sole lies flat on the floor.
    {kBoneUpperLegL, kRegionTrousers, kAxisUp, {kHipJointSide, 0, 0.9217f}, {kHipJointSide, 0, 0.4317f},
     2.2f, 0.0f, 0.0f, 4,
     {{0, 0.0671f, 0.0671f, 0}, {0.15f, 0.07f, 0.07f, 0}, {0.55f, 0.0590f, 0.0600f, 0}, {1, 0.0455f, 0.0478f, 0}}},
    {kBoneLowerLegL, kRegionTrousers, kAxisUp, {kHipJointSide, 0, 0.4783f}, {kHipJointSide, 0, 0.0525f},
     2.2f, 0.0f, 0.0f, 4,
     {{0, 0.0467f, 0.0496f, 0}, {0.3f, 0.0455f, 0.0520f, 0}, {0.7f, 0.0380f, 0.0400f, 0}, {1, 0.0338f, 0.035f, 0}}},
    {kBoneFootL, kRegionShoe, kAxisForward, {kHipJointSide, 0.0467f, 0}, {kHipJointSide, -kToeReach, 0},
     3.0f, 0.006f, 0.012f, 5,
     {{0, 0.0321f, 0.0379f, 0.0379f}, {0.25f, 0.0397f, 0.0408f, 0.0408f}, {0.5f, 0.0420f, 0.0370f, 0.0370f},
      {0.75f, 0.042f, 0.0321f, 0.0321f}, {1, 0.0292f, 0.0204f, 0.0204f}}},
    {kBoneUpperLegR, kRegionTrousers, kAxisUp, {-kHipJointSide, 0, 0.9217f}, {-kHipJointSide, 0, 0.4317f},
     2.2f, 0.0f, 0.0f, 4,
     {{0, 0.0671f, 0.0671f, 0}, {0.15f, 0.07f, 0.07f, 0}, {0.55f, 0.0590f, 0.0600f, 0}, {1, 0.0455f, 0.0478f, 0}}},
    {kBoneLowerLegR, kRegionTrousers, kAxisUp, {-kHipJointSide, 0, 0.4783f}, {-kHipJointSide, 0, 0.0525f},
     2.2f, 0.0f, 0.0f, 4,
     {{0, 0.0467f, 0.0496f, 0}, {0.3f, 0.0455f, 0.0520f, 0}, {0.7f, 0.0380f, 0.0400f, 0}, {1, 0.0338f, 0.035f, 0}}},
    {kBoneFootR, kRegionShoe, kAxisForward, {-kHipJointSide, 0.0467f, 0}, {-kHipJointSide, -kToeReach, 0},
     3.0f, 0.006f, 0.012f, 5,
     {{0, 0.0321f, 0.0379f, 0.0379f}, {0.25f, 0.0397f, 0.0408f, 0.0408f}, {0.5f, 0.0420f, 0.0370f, 0.0370f},
      {0.75f, 0.042f, 0.0321f, 0.0321f}, {1, 0.0292f, 0.0204f, 0.0204f}}},
};

// A ball round a joint, following the bone below the joint, whose origin is the
// ball's centre: it turns in place as the joint bends and fills the bend, so the
// two tubes that meet there never show a gap. Also the ears.
struct Ball {
    int bone;
    int region;
    Vec3 centre;
    float radiusX, radiusY, radiusZ;
};

const Ball kJoints[] = {
    {kBoneSpine, kRegionShirt, {0, 0, kWaistHeight}, 0.121f, 0.078f, 0.05f},
    {kBoneUpperArmL, kRegionShirt, {kShoulderSide, 0, kShoulderHeight}, 0.056f, 0.054f, 0.05f},
    {kBoneUpperArmR, kRegionShirt, {-kShoulderSide, 0, kShoulderHeight}, 0.056f, 0.054f, 0.05f},
    {kBoneLowerArmL, kRegionShirt, {kShoulderSide, 0, kElbowHeight}, 0.0365f, 0.0375f, 0.0375f},
    {kBoneLowerArmR, kRegionShirt, {-kShoulderSide, 0, kElbowHeight}, 0.0365f, 0.0375f, 0.0375f},
    {kBoneUpperLegL, kRegionTrousers, {kHipJointSide, 0, kHipJointHeight}, 0.066f, 0.068f, 0.068f},
    {kBoneUpperLegR, kRegionTrousers, {-kHipJointSide, 0, kHipJointHeight}, 0.066f, 0.068f, 0.068f},
    {kBoneLowerLegL, kRegionTrousers, {kHipJointSide, 0, kKneeHeight}, 0.047f, 0.050f, 0.048f},
    {kBoneLowerLegR, kRegionTrousers, {-kHipJointSide, 0, kKneeHeight}, 0.047f, 0.050f, 0.048f},
    {kBoneFootL, kRegionTrousers, {kHipJointSide, 0, kAnkleHeight}, 0.034f, 0.035f, 0.034f},
    {kBoneFootR, kRegionTrousers, {-kHipJointSide, 0, kAnkleHeight}, 0.034f, 0.035f, 0.034f},
    {kBoneHead, kRegionSkin, {0.094f, 0.004f, 1.628f}, 0.012f, 0.022f, 0.032f},
    {kBoneHead, kRegionSkin, {-0.094f, 0.004f, 1.628f}, 0.012f, 0.022f, 0.032f},
};
const int kJointCount = sizeof(kJoints) / sizeof(kJoints[0]);

const int kTubeCount = sizeof(kBody) / sizeof(kBody[0]);

Vec3 add(Vec3 a, Vec3 b) { return Vec3(a.x + b.x, a.y + b.y, a.z + b.z); }
Vec3 cross(Vec3 a, Vec3 b) {
    return Vec3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// sign(c) * |c|^(2 / squareness): the superellipse's bend of a cosine or sine.
float bend(float c, float squareness) {
    const float m = powf(fabsf(c), 2.0f / squareness);
    return c < 0 ? -m : m;
}

// Adds a triangle, turned so that its front faces along outward; skips
// triangles without area and any beyond capacity.
void addTriangle(BodyMesh& mesh, Corner a, Corner b, Corner c, Vec3 outward) {
    const Vec3 normal = cross(b.position - a.position, c.position - a.position);
    if (dot(normal, normal) < 1e-14f || mesh.triangleCount >= kMaxTriangles) return;
    Corner* out = mesh.corners + 3 * mesh.triangleCount;
    out[0] = a;
    out[1] = dot(normal, outward) >= 0 ? b : c;
    out[2] = dot(normal, outward) >= 0 ? c : b;
    ++mesh.triangleCount;
}

void addCap(BodyMesh& mesh, const Tube& tube, const Corner* rim, Vec3 tip, Vec3 outward, float v);

// Adds the sides and the caps of one tube.
void addTube(BodyMesh& mesh, const Tube& tube) {
    const Vec3 along = tube.end - tube.start;
    const float length = sqrtf(dot(along, along));
    const Vec3 axis = along * (1.0f / length);
    const Vec3 acrossA(1, 0, 0);
    const Vec3 acrossB = tube.axis == kAxisUp ? Vec3(0, 1, 0) : Vec3(0, 0, 1);
    Vec3 centre[kMaxRings];
    Corner ring[kMaxRings][kTubeSides + 1];
    for (int i = 0; i < tube.ringCount; ++i) {
        const Ring& r = tube.rings[i];
        centre[i] = add(add(tube.start, along * r.t), acrossB * r.rise);
        for (int j = 0; j <= kTubeSides; ++j) {
            const float angle = 2 * kPi * j / kTubeSides;
            const Vec3 offset = add(acrossA * (r.halfA * bend(cosf(angle), tube.squareness)),
                                    acrossB * (r.halfB * bend(sinf(angle), tube.squareness)));
            Corner& c = ring[i][j];
            c.bone = tube.bone;
            c.position = add(centre[i], offset);
            regionUv(tube.region, (float)j / kTubeSides, r.t, c.uv);
        }
    }
    for (int i = 0; i + 1 < tube.ringCount; ++i) {
        for (int j = 0; j < kTubeSides; ++j) {
            const Corner& a = ring[i][j];
            const Corner& b = ring[i][j + 1];
            const Corner& c = ring[i + 1][j + 1];
            const Corner& d = ring[i + 1][j];
            const Vec3 middle = (add(add(a.position, b.position), add(c.position, d.position))) * 0.25f;
            const Vec3 outward = middle - (add(centre[i], centre[i + 1]) * 0.5f);
            addTriangle(mesh, a, b, c, outward);
            addTriangle(mesh, a, c, d, outward);
        }
    }
    addCap(mesh, tube, ring[0], centre[0] - axis * tube.startCap, axis * -1.0f, 0.0f);
    addCap(mesh, tube, ring[tube.ringCount - 1], add(centre[tube.ringCount - 1], axis * tube.endCap), axis,
           1.0f);
}

// Closes a tube's end with a fan from its rim to a tip pushed out along the axis.
// Every end is closed, even one hidden inside the next part, so no opening ever
// shows where a joint bends.
void addCap(BodyMesh& mesh, const Tube& tube, const Corner* rim, Vec3 tip, Vec3 outward, float v) {
    for (int j = 0; j < kTubeSides; ++j) {
        Corner centre = rim[j];
        centre.position = tip;
        regionUv(tube.region, (j + 0.5f) / kTubeSides, v, centre.uv);
        addTriangle(mesh, centre, rim[j], rim[j + 1], outward);
    }
}

// Adds a ball as a tube of rings from its bottom pole to its top pole.
void addBall(BodyMesh& mesh, const Ball& ball) {
    Tube tube = {};
    tube.bone = ball.bone;
    tube.region = ball.region;
    tube.axis = kAxisUp;
    tube.start = ball.centre - Vec3(0, 0, ball.radiusZ);
    tube.end = add(ball.centre, Vec3(0, 0, ball.radiusZ));
    tube.squareness = 2;
    tube.ringCount = kBallRings;
    for (int i = 0; i < kBallRings; ++i) {
        const float angle = kPi * (i + 0.5f) / kBallRings;
        tube.rings[i] = {(1 - cosf(angle)) / 2, ball.radiusX * sinf(angle), ball.radiusY * sinf(angle), 0};
    }
    tube.startCap = ball.radiusZ * (1 - cosf(kPi * 0.5f / kBallRings));
    tube.endCap = tube.startCap;
    addTube(mesh, tube);
}

}  // namespace

void buildBody(BodyMesh& mesh) {
    mesh.triangleCount = 0;
    for (int i = 0; i < kTubeCount; ++i) addTube(mesh, kBody[i]);
    for (int i = 0; i < kJointCount; ++i) addBall(mesh, kJoints[i]);
}
