// The numbers charimport works to: the game's model placement and keyframe timing
// (from the sample character's rig, which is timed for the same clock), the
// default height, and the largest counts it writes. Header only.
// Limits: the counts are the game's readers' own maxima, so any file written here
// is read whole.
#pragma once

#include "character/count_limit.h"
#include "tools/chargen/rig.h"

// Milliseconds a keyframe shows in the game at 60 (and 30) frames a second: the
// clock holds a keyframe a little over 22 ms and drops the time beyond, so a
// keyframe lasts two 60 Hz frames. Animations are sampled this often.
const double kSampleMs = kDesignKeyframeMs;
// The height the character is scaled to unless --height says otherwise: the
// sample character's, in world units.
const double kDefaultHeight = kHeadTop;

// The most bones written, the root the importer adds included.
const int kMaxBones = kMaxModelBones;
// The most triangles written.
const int kMaxTriangles = kMaxModelTriangles;
// The most keyframes written is the animation reader's kMaxKeyframes (about 136 s
// of animation at 33.3 ms a keyframe).
// The most texture groups (materials) written.
const int kMaxGroups = kMaxTextureGroups;
// The largest side of a texture bitmap; larger images are scaled down.
const int kMaxTextureSize = 2048;

// The most nodes a file may have (the character's are a few hundred at most).
const int kMaxNodes = 16384;
// The most vertices a primitive's attributes may hold (indices may leave some unused).
const size_t kMaxVertices = 1u << 20;
// The most keys an animation sampler may hold (about 2.4 hours at 120 a second).
const size_t kMaxKeys = 1u << 20;
// The most values read for the mesh in all (the attributes of every primitive),
// and for one animation (its channels' times and values, all kept while it is
// sampled): what bounds the time and memory a file can ask for.
const size_t kMeshValueBudget = 64u << 20;
const size_t kAnimationValueBudget = 16u << 20;
