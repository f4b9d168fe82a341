// The sample character's skeleton and walk: each bone's parent, the bind and
// standing poses, and the walk cycle's keyframes, whose feet are placed by
// two-bone leg solving so a foot on the floor keeps still while the body passes
// over it. Depends on the rig in rig.h, body.h (for the model-unit conversion) and
// Vec3. Limits: the gait is fixed by rig.h's numbers.
#pragma once

#include "math/vec3.h"
#include "rig.h"

// One bone as the files give it, in model units and radians.
struct RigPose {
    Vec3 translation[kRigBoneCount];
    Vec3 rotation[kRigBoneCount];
};

// Parent of each bone, in the order of RigBone.
extern const int kParents[kRigBoneCount];

// The standing skeleton: every rotation zero, each bone at its joint.
RigPose bindPose();

// The natural standing pose shown while the player stands still.
RigPose standingPose();

// Keyframe k (1 .. kKeyframeCount - 1) of the walk cycle.
RigPose walkPose(int k);

// Whether the given foot (0 or 1) has just been set down at keyframe k of the walk
// cycle: its step point wrapped past 0 since the keyframe before.
bool footLandsAt(int k, int foot);
