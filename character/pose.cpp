// Bone pose and rigid skinning: local and world matrices of every posed bone in one
// pass in list order, and every triangle corner carried out of the bind pose into
// its bone's space and from there into the pose drawn: step by step
// (toBoneSpace, toPosedSpace), or as the frame does it, with the two matrices of
// each bone made into one first so each corner is moved once (skin). Depends on
// Matrix4 and Vec3.
// Limits: never poses past the model's bones; a parent that is not an earlier bone
// is taken as a root and a corner whose bone is not one of the model's stays where it
// is (the model reader refuses both, so these guard only hand-made records).
// Allocates nothing.
#include "character/skinned_model.h"

void SkinnedModel::computePose(const Bone* poseBones) {
    const int32_t count = boneCount < modelBoneCount ? boneCount : modelBoneCount;
    for (int32_t i = 0; i < count; ++i) {
        const Bone& bone = poseBones[i];
        BoneMatrices& matrices = boneMatrices[i];
        matrices.local.setRotation(-bone.rotation.x, -bone.rotation.y, -bone.rotation.z);
        matrices.local.m[3] = bone.translation.x;
        matrices.local.m[7] = bone.translation.y;
        matrices.local.m[11] = bone.translation.z;
        // Every matrix here has the bottom row 0 0 0 1, so the rigid product gives
        // exactly what the full one would.
        const int32_t parent = bone.parent;
        if (parent >= 0 && parent < i) {
            matrices.world.setRigidProduct(boneMatrices[parent].world, matrices.local);
        } else {
            matrices.world = matrices.local;
        }
    }
}

void SkinnedModel::toBoneSpace() {
    skinnedPose = nullptr;
    const int32_t cornerCount = 3 * triangleCount;
    for (int32_t i = 0; i < cornerCount; ++i) {
        skinnedPositions[i] = vertices[i].position;
        const int32_t bone = vertices[i].bone;
        if (bone >= 0 && bone < modelBoneCount)
            skinnedPositions[i].inverseTransform(boneMatrices[bone].world);
    }
}

void SkinnedModel::toPosedSpace() {
    skinnedPose = nullptr;
    const int32_t cornerCount = 3 * triangleCount;
    for (int32_t i = 0; i < cornerCount; ++i) {
        const int32_t bone = vertices[i].bone;
        if (bone >= 0 && bone < modelBoneCount)
            skinnedPositions[i].transform(boneMatrices[bone].world);
    }
}

void SkinnedModel::skin(const Bone* poseBones) {
    const int32_t posed = boneCount < modelBoneCount ? boneCount : modelBoneCount;
    computePose(bones);
    for (int32_t b = 0; b < posed; ++b) boneMatrices[b].skin.setRigidInverse(boneMatrices[b].world);
    computePose(poseBones);
    for (int32_t b = 0; b < posed; ++b) {
        BoneMatrices& matrices = boneMatrices[b];
        const Matrix4 inverseBind = matrices.skin;
        matrices.skin.setRigidProduct(matrices.world, inverseBind);
    }
    // A corner of a bone that is not posed has both its matrices the same, and one
    // of no bone of the model is never moved: either way it stays where it is.
    const int32_t cornerCount = 3 * triangleCount;
    const ModelVertex* corner = vertices;
    Vec3* out = skinnedPositions;
    const BoneMatrices* matrices = boneMatrices;
    for (int32_t i = 0; i < cornerCount; ++i) {
        const int32_t bone = corner[i].bone;
        if ((uint32_t)bone < (uint32_t)posed)
            out[i] = matrices[bone].skin.transformPoint(corner[i].position);
        else
            out[i] = corner[i].position;
    }
    skinnedPose = poseBones;
}
