// Bone records: a pose's joint transforms as the game's bones, each a translation
// from its parent and three angles (a turn about X, then Y, then Z), in model
// space; bone 0 is the root the game keeps at the origin and bone j + 1 joint j.
// Keyframes' angles follow on from each other so no bone flips between them.
// Depends on source.h, placement.h and math/matrix4d.h. Limits: joint scale is
// taken out of the rotations (the nearest rotation is kept).
#pragma once

#include <vector>

#include "placement.h"
#include "source.h"

// A bone record relative to its parent: translation and angles.
struct BoneRecord {
    Vec3d translation;
    Vec3d rotation;
};

// Every bone of one pose (joint globals in s.joints order).
std::vector<BoneRecord> boneRecords(const Source& s, const Placement& place, const std::vector<Matrix4d>& jointGlobals);

// The bind pose the model file holds: each joint where its inverse bind matrix
// puts it; refuses an inverse bind matrix that cannot be inverted.
std::vector<BoneRecord> bindRecords(const Source& s, const Placement& place);

// Every keyframe's bones, each bone's angles the ones closest to its last.
std::vector<std::vector<BoneRecord>> keyframeRecords(const Source& s, const Placement& place,
                                                     const std::vector<std::vector<Matrix4d>>& poses);
