// SkinnedModel: the player character as a textured triangle mesh whose corners each
// follow one bone (rigid skinning), its bind pose, its keyframes and the keyframe
// clock. The model file and the animation file are read with the shared token
// reader; textures come from world/texture.h. The only heap memory of the game.
#pragma once

#include <stdint.h>

#include "math/matrix4.h"
#include "math/vec3.h"
#include "world/texture.h"

struct ModelVertex {
    Vec3 position;
    float uv[2];
    int32_t bone;
};

struct TextureGroup {
    int32_t* triangles;
    int32_t triangleCount;
    Texture texture;
};

struct Bone {
    int32_t parent;
    Vec3 translation;
    Vec3 rotation;
};

struct BoneMatrices {
    Matrix4 local;
    Matrix4 world;
};

struct Keyframe {
    Bone* bones;
};

struct SkinnedModel {
    ModelVertex* vertices;
    TextureGroup* groups;
    BoneMatrices* boneMatrices;
    Keyframe* keyframes;
    int32_t keyframeCount;
    Bone* bones;
    Vec3* skinnedPositions;
    int32_t triangleCount;
    int32_t groupCount;
    int32_t boneCount;
    int32_t currentKeyframe;
    float keyframeMs;
    float elapsedMs;
    bool moving;
    // Bones of the model file: keyframes never pose more than this.
    int32_t modelBoneCount;

    // Empty: no arrays, all counts and clock fields zero.
    SkinnedModel();
    // Releases every array.
    ~SkinnedModel();
    SkinnedModel(const SkinnedModel&) = delete;
    SkinnedModel& operator=(const SkinnedModel&) = delete;

    // Reads the model file; a file that cannot be opened, or that breaks the format,
    // leaves the model empty.
    void loadModel(const char* fileName);
    // Reads the animation file's keyframes.
    void loadAnimation(const char* fileName);
    // Selects keyframe and how many milliseconds each keyframe is held.
    void setKeyframe(int keyframe, float keyframeMs);
    // Advances the clock by frameMs while moving; at most one keyframe per call.
    void stepClock(float frameMs);
    // Local and world matrices of bones 0 … boneCount − 1 from the given bones.
    void computePose(const Bone* poseBones);
    // Carries every bind-pose corner into its bone's space.
    void toBoneSpace();
    // Carries every bone-space corner into the current pose.
    void toPosedSpace();
    // Steps the clock, poses and skins the mesh and draws it textured, depth-tested
    // and back-face culled.
    void draw(float frameMs);
    // Releases every array and makes the model empty again.
    void clear();
};
