// SkinnedModel: the player character as a textured triangle mesh whose corners each
// follow one bone (rigid skinning), its bind pose, its keyframes and the keyframe
// clock. The model file and the animation file are read with the shared token
// reader; textures come from world/texture.h; drawing is OpenGL immediate mode.
// The only heap memory of the game, all of it made at load time: a file whose
// counts or indices do not fit is refused rather than trusted, and the per-frame
// work writes into the arrays made then.
#pragma once

#include <stdint.h>

#include "math/matrix4.h"
#include "math/vec3.h"
#include "world/texture.h"

// One triangle corner: bind-pose position, texture coordinate and the bone it follows.
struct ModelVertex {
    Vec3 position;
    float uv[2];
    int32_t bone;
};

// Triangles (by index) drawn with one texture.
struct TextureGroup {
    int32_t* triangles;
    int32_t triangleCount;
    Texture texture;
};

// One bone of a pose: its parent (-1 for a root), translation in the parent's frame
// and rotation angles in radians about X, then Y, then Z.
struct Bone {
    int32_t parent;
    Vec3 translation;
    Vec3 rotation;
};

// A bone's matrix relative to its parent and in model space, and the matrix that
// carries a bind-pose corner of the bone into the pose drawn; rebuilt every frame.
struct BoneMatrices {
    Matrix4 local;
    Matrix4 world;
    Matrix4 skin;
};

// One pose of the animation: one Bone per posed bone.
struct Keyframe {
    Bone* bones;
};

// The whole character: mesh, texture groups, skeleton, keyframes and the clock.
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
    // The pose skinnedPositions holds, as skin() last left it; null when none is
    // known (after a load, a clear or the step-by-step path). Drawing skins again
    // only for another pose: a caller that changes bones or corners in place sets it
    // to null.
    const Bone* skinnedPose;

    // Empty: no arrays, all counts and clock fields zero.
    SkinnedModel();
    // Releases every array.
    ~SkinnedModel();
    SkinnedModel(const SkinnedModel&) = delete;
    SkinnedModel& operator=(const SkinnedModel&) = delete;

    // Reads the model file, replacing whatever the model held. A file that cannot be
    // opened changes nothing; one with a negative or impossible count, a corner bone,
    // group triangle or parent index out of range, or a parent listed after its child
    // leaves the model empty (textures made before the fault stay made).
    void loadModel(const char* fileName);
    // Reads the animation file's keyframes, replacing any read before. Only the
    // model's bones are posed: boneCount becomes min(bones per keyframe,
    // modelBoneCount) when the file holds a keyframe. A negative or impossible count
    // leaves the model without keyframes, so it is drawn in its bind pose.
    void loadAnimation(const char* fileName);
    // Selects keyframe and how many milliseconds each keyframe is held.
    void setKeyframe(int keyframe, float keyframeMs);
    // Advances the clock by frameMs while moving; once more than keyframeMs has built
    // up, moves on one keyframe (wrapping to 0, and restarting at 0 from a keyframe
    // out of range) and drops the time.
    void stepClock(float frameMs);
    // Local and world matrices of bones 0 … boneCount − 1 (never past the model's
    // bones) from the given bones, which must hold that many.
    void computePose(const Bone* poseBones);
    // Carries every bind-pose corner into its bone's space.
    void toBoneSpace();
    // Carries every bone-space corner into the current pose.
    void toPosedSpace();
    // The whole of the above as the drawing does it: both poses, each bone's skin
    // matrix (pose world × inverse bind world), then every bind-pose corner moved
    // once by its bone's skin matrix into skinnedPositions. Same result as the four
    // steps within float rounding.
    void skin(const Bone* poseBones);
    // Steps the clock, poses and skins the mesh (unless it holds that pose already)
    // and draws it textured, depth-tested and back-face culled; without keyframes it
    // is drawn in its bind pose. Leaves depth testing, culling and texturing off.
    void draw(float frameMs);
    // Releases every array and makes the model empty again (no triangles, groups,
    // bones or keyframes, keyframe 0); the hold time and moving flag stay as set.
    void clear();
    // Releases the keyframes only, so the model is posed in its bind pose again.
    void clearKeyframes();
};
