// Bone records; see bone_records.h.
#include "bone_records.h"

#include <math.h>

#include "gltf_file.h"

namespace {

const double kPi = 3.14159265358979323846;

// The game's three angles of a rotation: it composes them as a turn about X, then
// Y, then Z, R = Rz · Ry · Rx, whose bottom row is (−sin y, sin x cos y, cos x cos y).
Vec3d anglesOf(const double r[3][3]) {
    const double sy = -r[2][0];
    if (fabs(sy) < 0.999999) {
        return {atan2(r[2][1], r[2][2]), asin(sy), atan2(r[1][0], r[0][0])};
    }
    // Straight up or down: only x − z (or x + z) is fixed; z is taken as 0.
    const double y = sy > 0 ? kPi / 2 : -kPi / 2;
    return {atan2(sy * r[0][1], r[1][1]), y, 0};
}

// The angles equal to a as a rotation that lie closest to previous: the other
// solution (x + π, π − y, z + π) and whole turns added to each angle.
Vec3d unwrapAngles(Vec3d a, Vec3d previous) {
    auto near = [](double v, double target) {
        return v + 2 * kPi * floor((target - v) / (2 * kPi) + 0.5);
    };
    const Vec3d candidates[2] = {a, {a.x + kPi, kPi - a.y, a.z + kPi}};
    Vec3d best = a;
    double bestDistance = 1e300;
    for (const Vec3d& c : candidates) {
        const Vec3d n = {near(c.x, previous.x), near(c.y, previous.y), near(c.z, previous.z)};
        const double d = (n.x - previous.x) * (n.x - previous.x) + (n.y - previous.y) * (n.y - previous.y) +
                         (n.z - previous.z) * (n.z - previous.z);
        if (d < bestDistance) bestDistance = d, best = n;
    }
    return best;
}

// A bone in model space: rotation and origin.
struct BoneWorld {
    double r[3][3];
    Vec3d origin;
};

BoneWorld boneWorld(const Placement& place, const Matrix4d& global) {
    double r[3][3];
    rotationOf(global, r);
    // The rotation seen in model axes: rows · r · rowsᵀ, so a joint the file leaves
    // unturned is unturned in the model file too.
    BoneWorld out;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double v = 0;
            for (int k = 0; k < 3; ++k) {
                const double rowsTimesR = place.rows[i].x * r[0][k] + place.rows[i].y * r[1][k] + place.rows[i].z * r[2][k];
                const double rowsT = k == 0 ? (j == 0 ? place.rows[0].x : j == 1 ? place.rows[1].x : place.rows[2].x)
                                   : k == 1 ? (j == 0 ? place.rows[0].y : j == 1 ? place.rows[1].y : place.rows[2].y)
                                            : (j == 0 ? place.rows[0].z : j == 1 ? place.rows[1].z : place.rows[2].z);
                v += rowsTimesR * rowsT;
            }
            out.r[i][j] = v;
        }
    out.origin = place.toModel(global.translation());
    return out;
}

BoneRecord localRecord(const BoneWorld& parent, const BoneWorld& child) {
    double r[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            r[i][j] = 0;
            for (int k = 0; k < 3; ++k) r[i][j] += parent.r[k][i] * child.r[k][j];
        }
    const Vec3d d = {child.origin.x - parent.origin.x, child.origin.y - parent.origin.y,
                     child.origin.z - parent.origin.z};
    BoneRecord out;
    out.translation = {parent.r[0][0] * d.x + parent.r[1][0] * d.y + parent.r[2][0] * d.z,
                       parent.r[0][1] * d.x + parent.r[1][1] * d.y + parent.r[2][1] * d.z,
                       parent.r[0][2] * d.x + parent.r[1][2] * d.y + parent.r[2][2] * d.z};
    out.rotation = anglesOf(r);
    return out;
}

}  // namespace

std::vector<BoneRecord> boneRecords(const Source& s, const Placement& place, const std::vector<Matrix4d>& jointGlobals) {
    BoneWorld root = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 0, 0}};
    std::vector<BoneWorld> worlds;
    for (const Matrix4d& g : jointGlobals) worlds.push_back(boneWorld(place, g));
    std::vector<BoneRecord> out = {{{0, 0, 0}, {0, 0, 0}}};
    for (size_t j = 0; j < s.joints.size(); ++j) {
        const int parent = s.parentJoint[j];
        out.push_back(localRecord(parent >= 0 ? worlds[parent] : root, worlds[j]));
    }
    return out;
}

std::vector<BoneRecord> bindRecords(const Source& s, const Placement& place) {
    std::vector<Matrix4d> bindGlobals;
    for (const Matrix4d& inverse : s.inverseBind) {
        Matrix4d g;
        if (!invert(inverse, g)) fail("an inverse bind matrix cannot be inverted");
        bindGlobals.push_back(g);
    }
    return boneRecords(s, place, bindGlobals);
}

std::vector<std::vector<BoneRecord>> keyframeRecords(const Source& s, const Placement& place,
                                                     const std::vector<std::vector<Matrix4d>>& poses) {
    std::vector<std::vector<BoneRecord>> keyframes;
    for (const std::vector<Matrix4d>& pose : poses) keyframes.push_back(boneRecords(s, place, pose));
    for (size_t k = 1; k < keyframes.size(); ++k)
        for (size_t b = 0; b < keyframes[k].size(); ++b)
            keyframes[k][b].rotation = unwrapAngles(keyframes[k][b].rotation, keyframes[k - 1][b].rotation);
    return keyframes;
}
