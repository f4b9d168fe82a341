// The result check; see result_check.h.
#include "result_check.h"

#include <math.h>
#include <stdio.h>

#include <new>

#include "character/skinned_model.h"
#include "import_limits.h"

namespace {

// The largest of a box's three extents.
double largest(Vec3d lo, Vec3d hi) { return fmax(hi.x - lo.x, fmax(hi.y - lo.y, hi.z - lo.z)); }

void grow(Vec3d p, Vec3d& lo, Vec3d& hi) {
    lo = {fmin(lo.x, p.x), fmin(lo.y, p.y), fmin(lo.z, p.z)};
    hi = {fmax(hi.x, p.x), fmax(hi.y, p.y), fmax(hi.z, p.z)};
}

// A record as the game's bone.
Bone boneOf(const BoneRecord& r, int parent) {
    Bone b;
    b.parent = parent;
    b.translation = Vec3((float)r.translation.x, (float)r.translation.y, (float)r.translation.z);
    b.rotation = Vec3((float)r.rotation.x, (float)r.rotation.y, (float)r.rotation.z);
    return b;
}

// A point of model space in world units as the size was asked in: one world unit
// is kModelPerUnitUp model units along every axis (the game's placement draws the
// two across a little narrower, for every character alike).
Vec3d toWorld(Vec3 p) { return {p.x / kModelPerUnitUp, p.y / kModelPerUnitUp, p.z / kModelPerUnitUp}; }

}  // namespace

ResultSizes measureResult(const Source& s, const Placement& place, const std::vector<BoneRecord>& bind,
                          const std::vector<BoneRecord>& keyframe0, Vec3d along, double intended) {
    ResultSizes sizes = {intended, 0, 0, 0};
    const size_t bones = bind.size(), corners = s.corners.size();
    if (bones == 0 || corners == 0 || keyframe0.size() < bones) return sizes;
    // The character as the game holds it once read: corners in model space on
    // their bones, the bind bones and keyframe 0, skinned by the game's own code.
    SkinnedModel model;
    model.vertices = new (std::nothrow) ModelVertex[corners]();
    model.skinnedPositions = new (std::nothrow) Vec3[corners]();
    model.bones = new (std::nothrow) Bone[bones]();
    model.boneMatrices = new (std::nothrow) BoneMatrices[bones];
    Bone* pose = new (std::nothrow) Bone[bones]();
    if (!model.vertices || !model.skinnedPositions || !model.bones || !model.boneMatrices || !pose) {
        delete[] pose;
        return sizes;
    }
    model.triangleCount = (int32_t)(corners / 3);
    model.boneCount = model.modelBoneCount = (int32_t)bones;
    for (size_t i = 0; i < corners; ++i) {
        const Vec3d p = place.toModel(s.corners[i].position);
        model.vertices[i].position = Vec3((float)p.x, (float)p.y, (float)p.z);
        model.vertices[i].bone = s.corners[i].joint + 1;
    }
    for (size_t b = 0; b < bones; ++b) {
        const int parent = b == 0 ? -1 : s.parentJoint[b - 1] + 1;
        model.bones[b] = boneOf(bind[b], parent);
        pose[b] = boneOf(keyframe0[b], parent);
    }
    model.skin(pose);
    Vec3d lo = {1e300, 1e300, 1e300}, hi = {-1e300, -1e300, -1e300};
    for (size_t i = 0; i < corners; ++i) grow(toWorld(model.skinnedPositions[i]), lo, hi);
    sizes.meshExtent = largest(lo, hi);
    // The extent along the asked axis: the file's axis in model axes.
    const Vec3d axis = place.axes(along);
    sizes.posed = fabs(axis.x) > 0.5 ? hi.x - lo.x : fabs(axis.y) > 0.5 ? hi.y - lo.y : hi.z - lo.z;
    Vec3d jlo = {1e300, 1e300, 1e300}, jhi = {-1e300, -1e300, -1e300};
    for (size_t b = 1; b < bones; ++b) {
        const Matrix4& world = model.boneMatrices[b].world;
        grow(toWorld(Vec3(world.m[3], world.m[7], world.m[11])), jlo, jhi);
    }
    sizes.jointSpread = bones > 2 ? largest(jlo, jhi) : 0;
    delete[] pose;
    return sizes;
}

std::string resultRefusal(const ResultSizes& sizes) {
    char text[512];
    if (!(sizes.posed > 0) || sizes.posed > kMostSizeFactor * sizes.intended ||
        sizes.posed * kMostSizeFactor < sizes.intended) {
        snprintf(text, sizeof text,
                 "as the game would pose it the character measures %.3g units where it was scaled to %.3g: its "
                 "skeleton does not carry its mesh (try --rest with a pose of the file, or export again with the "
                 "transforms applied)",
                 sizes.posed, sizes.intended);
        return text;
    }
    if (sizes.jointSpread > 0 && (sizes.meshExtent > kMostSpreadFactor * sizes.jointSpread ||
                                  sizes.jointSpread > kMostSpreadFactor * sizes.meshExtent)) {
        snprintf(text, sizeof text,
                 "the mesh spans %.3g units but its joints %.3g: the mesh and its skeleton disagree by %.0f times "
                 "(the inverse bind matrices do not fit the vertices; export again with the transforms applied)",
                 sizes.meshExtent, sizes.jointSpread,
                 sizes.meshExtent > sizes.jointSpread ? sizes.meshExtent / sizes.jointSpread
                                                      : sizes.jointSpread / sizes.meshExtent);
        return text;
    }
    return "";
}
