// chargen: writes the sample character into a folder: the model "terror.txt" (a
// skinned mesh of rounded sixteen-sided tubes, one bone per tube, with a ball round
// every joint that bends so no gap opens there), its painted texture "terror.bmp"
// (colours with the shading baked in, since the game draws without lighting) and
// the walk "run.txt" (a standing keyframe, then a walk cycle whose feet are placed
// by two-bone leg solving so a foot on the floor keeps still while the body passes
// over it), with the keyframes where a foot lands in "run.steps"; or the same
// character as a binary glTF file. Depends on the rig in
// rig.h, Vec3 and Matrix4 from math/ and the picture writers in tools/common.
// Limits: the body is fixed by the tables below.
#include <errno.h>
#include <math.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "glb_write.h"
#include "image_write.h"
#include "math/vec3.h"
#include "rig.h"

namespace {

const float kPi = 3.14159265358979f;

// ---------------------------------------------------------------- texture regions

const int kTextureSize = 256;

// Parts of the texture, each painted as one material.
enum Region { kRegionShirt, kRegionTrousers, kRegionSkin, kRegionShoe, kRegionHead, kRegionCount };

// A rectangle of the texture in pixels, left/bottom corner first.
struct RegionRect {
    int x, y, width, height;
};

const RegionRect kRegionRects[kRegionCount] = {
    {0, 0, 128, 128},     // shirt
    {128, 0, 128, 128},   // trousers
    {0, 128, 64, 64},     // skin
    {64, 128, 64, 64},    // shoes
    {128, 128, 128, 128}, // head: face and hair
};

// Pixels kept clear at each region's edge so filtering never mixes in a neighbour.
const int kRegionMargin = 2;

// Texture coordinate of the point (u, v) of a region, each 0 .. 1.
void regionUv(int region, float u, float v, float uv[2]) {
    const RegionRect& r = kRegionRects[region];
    uv[0] = (r.x + kRegionMargin + u * (r.width - 2 * kRegionMargin)) / kTextureSize;
    uv[1] = (r.y + kRegionMargin + v * (r.height - 2 * kRegionMargin)) / kTextureSize;
}

// ---------------------------------------------------------------- body tubes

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
float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 cross(Vec3 a, Vec3 b) {
    return Vec3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// A world-unit point in model units.
Vec3 toModel(Vec3 p) {
    return Vec3(p.x * kModelPerUnitAcross, p.y * kModelPerUnitAcross, p.z * kModelPerUnitUp);
}

// sign(c) * |c|^(2 / squareness): the superellipse's bend of a cosine or sine.
float bend(float c, float squareness) {
    const float m = powf(fabsf(c), 2.0f / squareness);
    return c < 0 ? -m : m;
}

// One triangle corner of the mesh, in world units until it is written.
struct Corner {
    int bone;
    Vec3 position;
    float uv[2];
};

const int kMaxTriangles = 8000;

// The mesh: triangles in the order they are written, corners counter-clockwise
// seen from outside.
struct Mesh {
    Corner corners[3 * kMaxTriangles];
    int triangleCount;

    // Adds a triangle, turned so that its front faces along outward; skips
    // triangles without area and any beyond capacity.
    void addTriangle(Corner a, Corner b, Corner c, Vec3 outward) {
        const Vec3 normal = cross(b.position - a.position, c.position - a.position);
        if (dot(normal, normal) < 1e-14f || triangleCount >= kMaxTriangles) return;
        Corner* out = corners + 3 * triangleCount;
        out[0] = a;
        out[1] = dot(normal, outward) >= 0 ? b : c;
        out[2] = dot(normal, outward) >= 0 ? c : b;
        ++triangleCount;
    }

    // Adds the sides and the caps of one tube.
    void addTube(const Tube& tube) {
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
                addTriangle(a, b, c, outward);
                addTriangle(a, c, d, outward);
            }
        }
        addCap(tube, ring[0], centre[0] - axis * tube.startCap, axis * -1.0f, 0.0f);
        addCap(tube, ring[tube.ringCount - 1], add(centre[tube.ringCount - 1], axis * tube.endCap), axis,
               1.0f);
    }

    // Closes a tube's end with a fan from its rim to a tip pushed out along the axis.
    // Every end is closed, even one hidden inside the next part, so no opening ever
    // shows where a joint bends.
    void addCap(const Tube& tube, const Corner* rim, Vec3 tip, Vec3 outward, float v) {
        for (int j = 0; j < kTubeSides; ++j) {
            Corner centre = rim[j];
            centre.position = tip;
            regionUv(tube.region, (j + 0.5f) / kTubeSides, v, centre.uv);
            addTriangle(centre, rim[j], rim[j + 1], outward);
        }
    }

    // Adds a ball as a tube of rings from its bottom pole to its top pole.
    void addBall(const Ball& ball) {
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
        addTube(tube);
    }
};

// ---------------------------------------------------------------- skeleton and walk

// One bone as the files give it, in model units and radians.
struct RigPose {
    Vec3 translation[kRigBoneCount];
    Vec3 rotation[kRigBoneCount];
};

// Parent of each bone, in the order of RigBone.
const int kParents[kRigBoneCount] = {
    -1, kBoneRoot, kBoneHips, kBoneSpine, kBoneSpine, kBoneUpperArmL, kBoneSpine, kBoneUpperArmR,
    kBoneHips, kBoneUpperLegL, kBoneLowerLegL, kBoneHips, kBoneUpperLegR, kBoneLowerLegR,
};

// The standing skeleton: every rotation zero, each bone at its joint.
RigPose bindPose() {
    RigPose pose = {};
    auto at = [&](int bone, float x, float z) { pose.translation[bone] = toModel(Vec3(x, 0, z)); };
    at(kBoneHips, 0, kHipJointHeight);
    at(kBoneSpine, 0, kWaistHeight - kHipJointHeight);
    at(kBoneHead, 0, kNeckHeight - kWaistHeight);
    at(kBoneUpperArmL, kShoulderSide, kShoulderHeight - kWaistHeight);
    at(kBoneLowerArmL, 0, kElbowHeight - kShoulderHeight);
    at(kBoneUpperArmR, -kShoulderSide, kShoulderHeight - kWaistHeight);
    at(kBoneLowerArmR, 0, kElbowHeight - kShoulderHeight);
    at(kBoneUpperLegL, kHipJointSide, 0);
    at(kBoneLowerLegL, 0, kKneeHeight - kHipJointHeight);
    at(kBoneFootL, 0, kAnkleHeight - kKneeHeight);
    at(kBoneUpperLegR, -kHipJointSide, 0);
    at(kBoneLowerLegR, 0, kKneeHeight - kHipJointHeight);
    at(kBoneFootR, 0, kAnkleHeight - kKneeHeight);
    return pose;
}

// The natural standing pose shown while the player stands still.
RigPose standingPose() {
    RigPose pose = bindPose();
    pose.rotation[kBoneLowerArmL].x = -kElbowBend;
    pose.rotation[kBoneLowerArmR].x = -kElbowBend;
    return pose;
}

// Where one foot is at a point of its own step cycle: its ankle, in model units
// behind the hips (+Y) and above the floor, and its pitch (radians about X; more
// lifts the heel). Planted while part of it stands on the floor.
struct FootPlace {
    float back;
    float height;
    float pitch;
    bool planted;
};

// Distance the body covers in one cycle of both feet.
float strideLength() { return kKeyframeCount * kDesignKeyframeMs * kWalkSpeed; }

// A planted foot whose toe tip is toeBack model units behind the hips, heel raised
// by pitch: the foot turns about the toe tip, which stays on the floor.
FootPlace onToe(float toeBack, float pitch) {
    // The toe tip from the ankle in the foot's own frame.
    const float toeY = -kToeReach * kModelPerUnitAcross;
    const float toeZ = -kAnkleHeight * kModelPerUnitUp;
    FootPlace f;
    f.back = toeBack - (toeY * cosf(pitch) - toeZ * sinf(pitch));
    f.height = -(toeY * sinf(pitch) + toeZ * cosf(pitch));
    f.pitch = pitch;
    f.planted = true;
    return f;
}

// The foot at point q of its step cycle (0 .. 1; 0 = set down flat in front).
FootPlace footAt(float q) {
    // How far the foot travels back under the body while planted, in model units.
    const float travel = kStanceFraction * strideLength() * kModelPerUnitAcross;
    const float toeReach = kToeReach * kModelPerUnitAcross;
    const float frontToe = -travel / 2 + kStanceShift * travel - toeReach;
    if (q < kStanceFraction) {
        // The toe moves back at exactly the walking speed; late in the step the
        // heel rises and the foot rolls on its toe.
        const float w = q / kStanceFraction;
        const float rise = w > kHeelRiseStart ? (w - kHeelRiseStart) / (1 - kHeelRiseStart) : 0;
        return onToe(frontToe + travel * w, kHeelRise * rise * rise);
    }
    // Swinging: from where the toe left the floor forward to the next flat step,
    // lifted on the way, the heel coming down again in the first part of the swing.
    const FootPlace off = onToe(frontToe + travel, kHeelRise);
    const float u = (q - kStanceFraction) / (1 - kStanceFraction);
    const float ease = (1 - cosf(kPi * u)) / 2;
    const float settle = u < kHeelSettle ? (1 + cosf(kPi * u / kHeelSettle)) / 2 : 0;
    FootPlace f;
    const float landing = frontToe + toeReach;
    f.back = off.back + (landing - off.back) * ease;
    f.height = off.height + (kAnkleHeight * kModelPerUnitUp - off.height) * ease +
               kFootLift * kModelPerUnitUp * sinf(kPi * u);
    f.pitch = kHeelRise * settle;
    f.planted = false;
    return f;
}

// Upper-arm swing for the arm on the same side as a foot at step point q: back
// while that foot is in front, forward while it is behind.
float armSwingAt(float q) {
    if (q < kStanceFraction) return kArmSwing * cosf(kPi * q / kStanceFraction);
    return -kArmSwing * cosf(kPi * (q - kStanceFraction) / (1 - kStanceFraction));
}

float fraction(float x) { return x - floorf(x); }

// Two-bone leg solving in the model's side plane: hip and ankle in model units;
// sets the upper leg's, lower leg's and foot's turns about X so the ankle reaches
// (or, out of reach, points at) the target and the foot has the given pitch.
void placeLeg(RigPose& pose, int upper, Vec3 hip, Vec3 ankle, float pitch) {
    const float thigh = (kHipJointHeight - kKneeHeight) * kModelPerUnitUp;
    const float shin = (kKneeHeight - kAnkleHeight) * kModelPerUnitUp;
    const float dy = ankle.y - hip.y;
    const float dz = ankle.z - hip.z;
    float distance = sqrtf(dy * dy + dz * dz);
    if (distance > 0.9995f * (thigh + shin)) distance = 0.9995f * (thigh + shin);
    if (distance < 0.3f * (thigh + shin)) distance = 0.3f * (thigh + shin);
    float cosKnee = (distance * distance - thigh * thigh - shin * shin) / (2 * thigh * shin);
    cosKnee = cosKnee > 1 ? 1 : (cosKnee < -1 ? -1 : cosKnee);
    const float knee = acosf(cosKnee);
    const float toTarget = atan2f(dy, -dz);
    const float hipAngle = toTarget - atan2f(shin * sinf(knee), thigh + shin * cosf(knee));
    pose.rotation[upper].x = hipAngle;
    pose.rotation[upper + 1].x = knee;
    pose.rotation[upper + 2].x = pitch - (hipAngle + knee);
}

// Keyframe k (1 .. kKeyframeCount - 1) of the walk cycle. Keyframe 0 would be the
// point where the left foot is planted under the body and the right passes it; the
// standing pose is close to that, which is why it can take that place in the cycle.
RigPose walkPose(int k) {
    RigPose pose = bindPose();
    const float p = (float)k / kKeyframeCount;
    // At p = 0 the left foot is planted flat with its ankle right under the hips,
    // where the standing pose has it, so keyframe 0 takes its place without a jump.
    const float phase = kStanceFraction * (0.5f - kStanceShift);
    const float q[2] = {fraction(p + phase), fraction(p + phase + 0.5f)};
    const int upper[2] = {kBoneUpperLegL, kBoneUpperLegR};
    const int upperArm[2] = {kBoneUpperArmL, kBoneUpperArmR};
    const float side[2] = {kHipJointSide, -kHipJointSide};
    const float leg = (kHipJointHeight - kAnkleHeight) * kModelPerUnitUp;

    // The hips ride as high as the planted feet let them, a little below standing.
    FootPlace feet[2];
    float hipHeight = kHipJointHeight * kModelPerUnitUp - (1 - kWalkHipHeight) * leg;
    for (int s = 0; s < 2; ++s) {
        feet[s] = footAt(q[s]);
        if (!feet[s].planted) continue;
        const float reach = 0.995f * leg;
        const float height = feet[s].height + sqrtf(reach * reach - feet[s].back * feet[s].back);
        if (height < hipHeight) hipHeight = height;
    }
    pose.translation[kBoneHips].z = hipHeight;

    for (int s = 0; s < 2; ++s) {
        const Vec3 hip(side[s] * kModelPerUnitAcross, 0, hipHeight);
        const Vec3 ankle(side[s] * kModelPerUnitAcross, feet[s].back, feet[s].height);
        placeLeg(pose, upper[s], hip, ankle, feet[s].pitch);
        const float arm = armSwingAt(q[s]);
        pose.rotation[upperArm[s]].x = arm;
        const float forward = arm < 0 ? -arm / kArmSwing : 0;
        pose.rotation[upperArm[s] + 1].x = -(kElbowBend + kElbowSwingBend * forward);
    }
    const float twist = kChestTwist * pose.rotation[kBoneUpperArmL].x / kArmSwing;
    pose.rotation[kBoneSpine].set(kWalkLean, 0, twist);
    pose.rotation[kBoneHead].set(-0.8f * kWalkLean, 0, -twist);
    return pose;
}

// ---------------------------------------------------------------- texture painting

// A small repeatable noise value in -1 .. 1 for a pixel.
float noise(int x, int y, int seed) {
    unsigned h = (unsigned)x * 73856093u ^ (unsigned)y * 19349663u ^ (unsigned)seed * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return (h & 0xFFFF) / 32767.5f - 1.0f;
}

// Brightness of a surface facing along normal: a soft light from above, in front
// and to the character's left, with plenty of fill so no side goes black.
float shade(Vec3 normal) {
    const Vec3 light(0.35f, -0.6f, 0.72f);
    const float lit = dot(normal, light) / sqrtf(dot(light, light));
    return 0.55f + 0.5f * (lit > 0 ? lit : 0);
}

struct Colour {
    float r, g, b;
};

Colour mix(Colour a, Colour b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// 1 inside a soft-edged ellipse around (cu, cv) with radii (ru, rv), 0 well outside.
float spot(float u, float v, float cu, float cv, float ru, float rv) {
    const float du = (u - cu) / ru;
    const float dv = (v - cv) / rv;
    const float d = sqrtf(du * du + dv * dv);
    return d < 0.8f ? 1 : (d > 1.2f ? 0 : (1.2f - d) / 0.4f);
}

// The unshaded colour of region at (u, v): u runs once round the tube, v along it.
// On the head u = 0.75 faces the front (-Y) and v = 1 is the crown.
Colour material(int region, float u, float v, int x, int y) {
    const Colour skin = {226, 182, 148};
    switch (region) {
        case kRegionShirt: {
            Colour c = {150, 42, 40};
            const float weave = 6 * noise(x, y, 1) + 5 * ((x / 2 + y / 2) % 2);
            return {c.r + weave, c.g + weave * 0.4f, c.b + weave * 0.4f};
        }
        case kRegionTrousers: {
            Colour c = {48, 62, 112};
            const float grain = 8 * noise(x, y, 2) + 4 * noise(x / 3, y, 3);
            c = {c.r + grain, c.g + grain, c.b + grain * 1.3f};
            // Side seams where the tube faces straight left and right.
            const float seam = fminf(fabsf(u - 0.5f), fminf(u, 1 - u));
            if (seam < 0.012f) c = mix(c, {30, 38, 70}, 0.8f);
            return c;
        }
        case kRegionSkin:
            return {skin.r + 3 * noise(x, y, 4), skin.g + 3 * noise(x, y, 4), skin.b + 3 * noise(x, y, 4)};
        case kRegionShoe: {
            Colour c = {74, 46, 30};
            // The sole: the bottom of the tube, u = 0.75.
            if (fabsf(u - 0.75f) < 0.1f) c = {34, 30, 28};
            return {c.r + 4 * noise(x, y, 5), c.g + 3 * noise(x, y, 5), c.b + 2 * noise(x, y, 5)};
        }
        default: {
            Colour c = skin;
            const float angle = 2 * kPi * u;
            const float towardBack = sinf(angle);  // +1 at the back of the head
            // Hair over the crown and down the back.
            const float hairLine = 0.74f - 0.45f * (towardBack > 0 ? towardBack : 0);
            const Colour hair = {54, 36, 24};
            if (v > hairLine) c = mix(hair, {40, 26, 18}, 0.5f + 0.5f * noise(x, y / 3, 6));
            // Face: brows, eyes, nose shadow, mouth, around u = 0.75.
            const Colour brow = {70, 46, 32};
            const Colour white = {235, 232, 225};
            const Colour iris = {50, 70, 60};
            const Colour lips = {170, 90, 85};
            for (int s = -1; s <= 1; s += 2) {
                const float cu = 0.75f + s * 0.052f;
                c = mix(c, brow, spot(u, v, cu, 0.615f, 0.035f, 0.014f));
                c = mix(c, white, spot(u, v, cu, 0.54f, 0.026f, 0.028f));
                c = mix(c, iris, spot(u, v, cu + s * 0.004f, 0.54f, 0.011f, 0.02f));
            }
            c = mix(c, {196, 150, 120}, 0.6f * spot(u, v, 0.75f, 0.44f, 0.014f, 0.06f));
            c = mix(c, lips, spot(u, v, 0.75f, 0.31f, 0.045f, 0.016f));
            // Ears, darker, at the sides.
            for (float side : {0.0f, 0.5f, 1.0f})
                c = mix(c, {205, 158, 128}, spot(u, v, side, 0.5f, 0.02f, 0.09f));
            return c;
        }
    }
}

// The texture: every region painted with its material and shaded for the way its
// tubes face. The unused corner stays mid grey.
void paintTexture(uint8_t* rgb) {
    for (int i = 0; i < kTextureSize * kTextureSize * 3; ++i) rgb[i] = 128;
    for (int region = 0; region < kRegionCount; ++region) {
        const RegionRect& r = kRegionRects[region];
        for (int y = r.y; y < r.y + r.height; ++y) {
            for (int x = r.x; x < r.x + r.width; ++x) {
                float u = (x + 0.5f - r.x - kRegionMargin) / (r.width - 2 * kRegionMargin);
                float v = (y + 0.5f - r.y - kRegionMargin) / (r.height - 2 * kRegionMargin);
                u = fminf(fmaxf(u, 0), 1);
                v = fminf(fmaxf(v, 0), 1);
                const float angle = 2 * kPi * u;
                const Vec3 normal = region == kRegionShoe ? Vec3(cosf(angle), 0, sinf(angle))
                                                          : Vec3(cosf(angle), sinf(angle), 0);
                float light = shade(normal);
                // Ends of limbs and the torso's lower edge sit a little in shadow.
                if (region != kRegionHead) light *= 0.84f + 0.16f * v;
                const Colour c = material(region, u, v, x, y);
                uint8_t* out = rgb + ((size_t)y * kTextureSize + x) * 3;
                const float channel[3] = {c.r * light, c.g * light, c.b * light};
                for (int k = 0; k < 3; ++k)
                    out[k] = (uint8_t)(channel[k] < 0 ? 0 : (channel[k] > 255 ? 255 : channel[k] + 0.5f));
            }
        }
    }
}

// ---------------------------------------------------------------- writing

Mesh mesh;

bool writeModel(const std::string& fileName) {
    FILE* f = fopen(fileName.c_str(), "w");
    if (!f) return false;
    fprintf(f, "%d\n", mesh.triangleCount);
    for (int i = 0; i < 3 * mesh.triangleCount; ++i) {
        const Corner& c = mesh.corners[i];
        const Vec3 p = toModel(c.position);
        fprintf(f, "%d %.4f %.4f %.4f %.5f %.5f\n", c.bone, p.x, p.y, p.z, c.uv[0], c.uv[1]);
    }
    fprintf(f, "1\nterror.bmp %d\n", mesh.triangleCount);
    for (int t = 0; t < mesh.triangleCount; ++t) fprintf(f, "%d%c", t, t % 16 == 15 ? '\n' : ' ');
    const RigPose bind = bindPose();
    fprintf(f, "\n%d\n", (int)kRigBoneCount);
    for (int b = 0; b < kRigBoneCount; ++b) {
        const Vec3 t = bind.translation[b];
        const Vec3 r = bind.rotation[b];
        fprintf(f, "%d %.4f %.4f %.4f %.5f %.5f %.5f\n", kParents[b], t.x, t.y, t.z, r.x, r.y, r.z);
    }
    return fclose(f) == 0;
}

bool writeAnimation(const std::string& fileName) {
    FILE* f = fopen(fileName.c_str(), "w");
    if (!f) return false;
    fprintf(f, "%d %d\n", (int)kRigBoneCount, kKeyframeCount);
    for (int k = 0; k < kKeyframeCount; ++k) {
        const RigPose pose = k == 0 ? standingPose() : walkPose(k);
        for (int b = 0; b < kRigBoneCount; ++b) {
            const Vec3 t = pose.translation[b];
            const Vec3 r = pose.rotation[b];
            fprintf(f, "%.4f %.4f %.4f %.5f %.5f %.5f\n", t.x, t.y, t.z, r.x, r.y, r.z);
        }
        fprintf(f, "\n");
    }
    return fclose(f) == 0;
}

// The walk's footstep keyframes: for each foot, the keyframe of the cycle at which
// it has just been set down (its step point wrapped past 0 since the keyframe
// before), one "land K" line each, as the game's .steps side file reads them.
bool writeSteps(const std::string& fileName) {
    FILE* f = fopen(fileName.c_str(), "w");
    if (!f) return false;
    fprintf(f, "steps 1\n# keyframes of run.txt at which a foot lands\n");
    const float phase = kStanceFraction * (0.5f - kStanceShift);
    for (int k = 0; k < kKeyframeCount; ++k)
        for (int s = 0; s < 2; ++s)
            if (fraction((float)k / kKeyframeCount + phase + 0.5f * s) < 1.0f / kKeyframeCount)
                fprintf(f, "land %d\n", k);
    return fclose(f) == 0;
}

// Joint names in the glTF file, in the order of RigBone.
const char* const kBoneNames[kRigBoneCount] = {
    "Root", "Hips", "Spine", "Head", "UpperArm.L", "LowerArm.L", "UpperArm.R", "LowerArm.R",
    "UpperLeg.L", "LowerLeg.L", "Foot.L", "UpperLeg.R", "LowerLeg.R", "Foot.R",
};

// The pose as the glTF writer takes it.
std::vector<GlbJointPose> glbPose(const RigPose& pose) {
    std::vector<GlbJointPose> out(kRigBoneCount);
    for (int b = 0; b < kRigBoneCount; ++b) out[b] = {pose.translation[b], pose.rotation[b]};
    return out;
}

// Writes the character, its skeleton, the walk ("Walk", keyframe 0 the standing
// pose, as in the animation file) and the standing pose ("Idle") as a binary glTF
// file, in metres with the character's real height. The texture is made into PNG
// bytes through a temporary file next to the output.
bool writeGltf(const std::string& fileName, const uint8_t* texture, std::string& error) {
    GlbCharacter character;
    for (int i = 0; i < 3 * mesh.triangleCount; ++i) {
        const Corner& c = mesh.corners[i];
        character.corners.push_back({c.bone, toModel(c.position), {c.uv[0], c.uv[1]}});
    }
    for (int b = 0; b < kRigBoneCount; ++b) {
        character.jointNames.push_back(kBoneNames[b]);
        character.parents.push_back(kParents[b]);
    }
    character.restPose = glbPose(bindPose());
    GlbAnimation walk = {"Walk", {}, kDesignKeyframeMs / 1000.0f, true};
    for (int k = 0; k < kKeyframeCount; ++k) walk.keyframes.push_back(glbPose(k == 0 ? standingPose() : walkPose(k)));
    GlbAnimation idle = {"Idle", {glbPose(standingPose())}, kDesignKeyframeMs / 1000.0f, false};
    character.animations = {walk, idle};
    character.metresPerModelUnit = 1.0f / kModelPerUnitUp;

    const std::string png = fileName + ".png-part";
    if (!writePng(png.c_str(), kTextureSize, kTextureSize, texture)) {
        error = "cannot write " + png;
        return false;
    }
    FILE* f = fopen(png.c_str(), "rb");
    if (f) {
        uint8_t chunk[65536];
        size_t n;
        while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) character.png.insert(character.png.end(), chunk, chunk + n);
        fclose(f);
    }
    remove(png.c_str());
    if (character.png.empty()) {
        error = "cannot read back " + png;
        return false;
    }
    return writeGlb(fileName.c_str(), character, error);
}

const char kUsage[] =
    "usage: chargen [--gltf FILE] [FOLDER]\n"
    "Writes the sample character into FOLDER (default: the current folder): terror.txt,\n"
    "terror.bmp, run.txt and its footstep keyframes run.steps. With --gltf, writes it\n"
    "as a binary glTF file (skeleton, walk \"Walk\" and standing pose \"Idle\") instead,\n"
    "and into FOLDER as well only when FOLDER is given.\n"
    "  --gltf FILE  the binary glTF file to write (.glb)\n"
    "  --help       this text\n";

}  // namespace

int main(int argc, char** argv) {
    std::string folder, gltf;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--gltf") {
            if (i + 1 >= argc) {
                fprintf(stderr, "chargen: --gltf needs a file name\n%s", kUsage);
                return 2;
            }
            gltf = argv[++i];
        } else if (arg.size() > 1 && arg[0] == '-') {
            fprintf(stderr, "chargen: unknown option %s\n%s", arg.c_str(), kUsage);
            return 2;
        } else if (folder.empty()) {
            folder = arg;
        } else {
            fprintf(stderr, "chargen: more than one folder given\n%s", kUsage);
            return 2;
        }
    }
    if (folder.empty() && gltf.empty()) folder = ".";
    for (int i = 0; i < kTubeCount; ++i) mesh.addTube(kBody[i]);
    for (int i = 0; i < kJointCount; ++i) mesh.addBall(kJoints[i]);
    static uint8_t texture[kTextureSize * kTextureSize * 3];
    paintTexture(texture);
    if (!gltf.empty()) {
        std::string error;
        if (!writeGltf(gltf, texture, error)) {
            fprintf(stderr, "chargen: %s: %s\n", gltf.c_str(), error.c_str());
            return 1;
        }
    }
    if (folder.empty()) return 0;
    if (mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
        fprintf(stderr, "chargen: cannot make folder %s\n", folder.c_str());
        return 1;
    }
    const bool ok = writeModel(folder + "/terror.txt") && writeAnimation(folder + "/run.txt") &&
                    writeSteps(folder + "/run.steps") &&
                    writeBitmap24((folder + "/terror.bmp").c_str(), kTextureSize, kTextureSize, texture);
    if (!ok) {
        fprintf(stderr, "chargen: cannot write the character into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
