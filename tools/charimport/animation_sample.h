// Sampling the animation: an animation's channels read and checked, each sampled
// at a time (STEP, LINEAR with spherical rotations, CUBICSPLINE through its
// values), the joints' global transforms at that time and the corners they pose.
// Depends on source.h, skeleton.h and gltf_file.h. Limits: translation, rotation
// and scale channels only (morph weights are left out); cubic-spline tangents are
// not read; kMaxKeys keys a sampler and kAnimationValueBudget values an animation.
#pragma once

#include <string>
#include <vector>

#include "source.h"

// One channel of an animation, its keys read.
struct Channel {
    int node;
    std::string path;
    std::string interpolation;
    std::vector<double> times;
    std::vector<double> values;
    int width;
};

// The channels of animation index, read and checked; duration in seconds.
std::vector<Channel> readAnimation(const Source& s, int index, double& duration);

// Keyframes an animation of this many seconds gives at the game's hold time (at
// most INT_MAX).
int keyframesFor(double duration);

// The global transform of every joint (in s.joints order) at time t of an animation.
std::vector<Matrix4d> jointGlobalsAt(const Source& s, const std::vector<Channel>& channels, double t);

// Every corner posed rigidly by its joint, in the file's space.
std::vector<Vec3d> posedCorners(const Source& s, const std::vector<Matrix4d>& jointGlobals);

// Every distinct point of the corners (s.points) posed the same way: the same
// extent as posedCorners in fewer points.
std::vector<Vec3d> posedPoints(const Source& s, const std::vector<Matrix4d>& jointGlobals);
