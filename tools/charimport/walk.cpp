// The walk; see walk.h.
#include "walk.h"

#include <math.h>
#include <stdio.h>

#include <algorithm>
#include <string>

#include "gltf_file.h"
#include "import_limits.h"

// Samples an animation into per-keyframe joint transforms, which the other functions then edit or
// measure in place. Poses stay indexed by time until startCycleAt rotates them, so
// takeOutRootMotion, which works out each frame's share from its index, has to run before that.
// putRestPose and stillestFrame each return a frame number that startCycleAt can take.
SampledWalk sampleWalk(const Source& s, int index) {
    SampledWalk walk;
    walk.channels = readAnimation(s, index, walk.duration);
    walk.frames = keyframesFor(walk.duration);
    if (walk.frames > kMaxKeyframes) {
        char text[160];
        snprintf(text, sizeof text, "the animation lasts %g s, %.0f keyframes; the game takes at most %d",
                 walk.duration, round(walk.duration * 1000.0 / kSampleMs), kMaxKeyframes);
        fail(text);
    }
    for (int k = 0; k < walk.frames; ++k) walk.poses.push_back(jointGlobalsAt(s, walk.channels, k * kSampleMs / 1000.0));
    return walk;
}

double takeOutRootMotion(const Source& s, Vec3d up, SampledWalk& walk) {
    if (!(walk.duration > 0)) return 0;
    // The end is sampled afresh at the exact duration, since the last keyframe need not fall on
    // it.
    const Matrix4d end = jointGlobalsAt(s, walk.channels, walk.duration)[0];
    const Matrix4d& start = walk.poses[0][0];
    Vec3d drift = {end.m[0][3] - start.m[0][3], end.m[1][3] - start.m[1][3], end.m[2][3] - start.m[2][3]};
    // Rise or fall along up stays in the walk; the subtraction holds for an up of unit length.
    const double along = dot(drift, up);
    drift = {drift.x - along * up.x, drift.y - along * up.y, drift.z - along * up.z};
    const double rootMotion = sqrt(dot(drift, drift));
    for (int k = 0; k < walk.frames && rootMotion > 0; ++k) {
        // With a drift of 2 units over 1 s, the frame at 0.5 s moves back by 1. All its joints
        // shift alike, so the pose keeps its shape.
        const double part = k * kSampleMs / 1000.0 / walk.duration;
        for (Matrix4d& g : walk.poses[k]) {
            g.m[0][3] -= part * drift.x;
            g.m[1][3] -= part * drift.y;
            g.m[2][3] -= part * drift.z;
        }
    }
    return rootMotion;
}

int putRestPose(const Source& s, int index, SampledWalk& walk) {
    double restDuration = 0;
    const std::vector<Channel> restChannels = readAnimation(s, index, restDuration);
    const std::vector<Matrix4d> restPose = jointGlobalsAt(s, restChannels, 0);
    const std::vector<Vec3d> restCorners = posedCorners(s, restPose);
    double best = 1e300;
    int restFrame = 0;
    for (int k = 0; k < walk.frames; ++k) {
        const std::vector<Vec3d> posed = posedCorners(s, walk.poses[k]);
        double d = 0;
        // Both corner lists come from the same source, so index i is the same corner in each.
        for (size_t i = 0; i < restCorners.size(); ++i) {
            const Vec3d a = posed[i], b = restCorners[i];
            d += (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z);
        }
        if (d < best) best = d, restFrame = k;
    }
    walk.poses[restFrame] = restPose;
    return restFrame;
}

int stillestFrame(const Source& s, const SampledWalk& walk, const Placement& place) {
    double best = 1e300;
    int restFrame = 0;
    for (int k = 0; k < walk.frames; ++k) {
        Vec3d lo = {1e300, 1e300, 1e300}, hi = {-1e300, -1e300, -1e300};
        for (const Vec3d& p : posedPoints(s, walk.poses[k])) {
            // Only the turn is applied: a shared origin or scale would not change which frame is
            // narrowest.
            const Vec3d m = place.axes(p);
            lo = {fmin(lo.x, m.x), fmin(lo.y, m.y), fmin(lo.z, m.z)};
            hi = {fmax(hi.x, m.x), fmax(hi.y, m.y), fmax(hi.z, m.z)};
        }
        const double spread = (hi.x - lo.x) + (hi.y - lo.y);
        // The margin keeps the earliest frame when spreads differ by rounding alone.
        if (spread < best - 1e-9) best = spread, restFrame = k;
    }
    return restFrame;
}

void startCycleAt(SampledWalk& walk, int frame) {
    // With five poses and frame 2, the order becomes 2, 3, 4, 0, 1.
    std::rotate(walk.poses.begin(), walk.poses.begin() + frame, walk.poses.end());
}
