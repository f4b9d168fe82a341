// The character record's life: construction, release of its arrays, and the clock
// settings. Reading, posing and drawing live in model_file.cpp, animation.cpp,
// pose.cpp and draw.cpp. Depends only on the record itself.
#include "character/skinned_model.h"

SkinnedModel::SkinnedModel()
    : vertices(nullptr), groups(nullptr), boneMatrices(nullptr), keyframes(nullptr),
      keyframeCount(0), bones(nullptr), skinnedPositions(nullptr), triangleCount(0),
      groupCount(0), boneCount(0), currentKeyframe(0), keyframeMs(0), elapsedMs(0),
      moving(false), modelBoneCount(0), skinnedPose(nullptr) {}

SkinnedModel::~SkinnedModel() { clear(); }

void SkinnedModel::clearKeyframes() {
    if (keyframes) {
        for (int32_t k = 0; k < keyframeCount; ++k) delete[] keyframes[k].bones;
        delete[] keyframes;
    }
    keyframes = nullptr;
    keyframeCount = 0;
    boneCount = modelBoneCount;
    currentKeyframe = 0;
    skinnedPose = nullptr;
}

void SkinnedModel::clear() {
    clearKeyframes();
    if (groups) {
        for (int32_t g = 0; g < groupCount; ++g) delete[] groups[g].triangles;
        delete[] groups;
    }
    delete[] vertices;
    delete[] skinnedPositions;
    delete[] bones;
    delete[] boneMatrices;
    vertices = nullptr;
    groups = nullptr;
    skinnedPositions = nullptr;
    bones = nullptr;
    boneMatrices = nullptr;
    triangleCount = 0;
    groupCount = 0;
    boneCount = 0;
    modelBoneCount = 0;
    skinnedPose = nullptr;
}

void SkinnedModel::setKeyframe(int keyframe, float ms) {
    currentKeyframe = keyframe;
    keyframeMs = ms;
}
