// The character model record. (Reading, posing and drawing arrive with the character.)
#include "character/skinned_model.h"

SkinnedModel::SkinnedModel()
    : vertices(nullptr), groups(nullptr), boneMatrices(nullptr), keyframes(nullptr),
      keyframeCount(0), bones(nullptr), skinnedPositions(nullptr), triangleCount(0),
      groupCount(0), boneCount(0), currentKeyframe(0), keyframeMs(0), elapsedMs(0),
      moving(false), modelBoneCount(0) {}
SkinnedModel::~SkinnedModel() { clear(); }
void SkinnedModel::clear() {}
void SkinnedModel::loadModel(const char*) {}
void SkinnedModel::loadAnimation(const char*) {}
void SkinnedModel::setKeyframe(int keyframe, float ms) { currentKeyframe = keyframe; keyframeMs = ms; }
void SkinnedModel::stepClock(float) {}
void SkinnedModel::computePose(const Bone*) {}
void SkinnedModel::toBoneSpace() {}
void SkinnedModel::toPosedSpace() {}
void SkinnedModel::draw(float) {}
