// The walk: the chosen animation sampled at every keyframe (the joints' transforms;
// the corners they pose are worked out one keyframe at a time, never kept for
// all), its travel over the floor taken out so it walks on the spot, and its cycle
// turned to start at the standing pose.
// Depends on animation_sample.h and placement.h. Limits: kMaxKeyframes keyframes.
#pragma once

#include <vector>

#include "animation_sample.h"
#include "placement.h"

// The walk at every keyframe.
struct SampledWalk {
    std::vector<Channel> channels;
    double duration = 0;  // seconds
    int frames = 0;
    std::vector<std::vector<Matrix4d>> poses;  // per keyframe, per joint
};

// Animation index sampled every keyframe; refuses one longer than the game takes.
SampledWalk sampleWalk(const Source& s, int index);

// Takes the top joint's drift over the floor (across up) from start to end out of
// every keyframe, evenly; the drift's length in file units (0 when none).
double takeOutRootMotion(const Source& s, Vec3d up, SampledWalk& walk);

// Puts the first frame of animation index in place of the walk's frame nearest to
// it; that frame's number.
int putRestPose(const Source& s, int index, SampledWalk& walk);

// The walk's frame that spreads least across the floor (limbs closest together, as
// standing), seen through place.
int stillestFrame(const Source& s, const SampledWalk& walk, const Placement& place);

// Turns the cycle to start at frame.
void startCycleAt(SampledWalk& walk, int frame);
