// Sampling the animation; see animation_sample.h.
#include "animation_sample.h"

#include <climits>
#include <math.h>
#include <string.h>

#include <algorithm>

#include "gltf_file.h"
#include "import_limits.h"
#include "skeleton.h"

namespace {

// The channel's value at time t (clamped to its keys): STEP holds, LINEAR blends
// (rotations spherically along the shorter arc), CUBICSPLINE blends its values.
void sampleChannel(const Channel& c, double t, double* out) {
    const size_t keys = c.times.size();
    const bool cubic = c.interpolation == "CUBICSPLINE";
    // A cubic spline stores three entries per key (in-tangent, value, out-tangent), so the middle
    // one is picked: key 2 of a translation starts at (3 * 2 + 1) * 3 = 21.
    auto value = [&](size_t k) { return &c.values[(cubic ? 3 * k + 1 : k) * c.width]; };
    if (keys == 0) return;
    if (t <= c.times[0] || keys == 1) {
        memcpy(out, value(0), sizeof(double) * c.width);
        return;
    }
    if (t >= c.times[keys - 1]) {
        memcpy(out, value(keys - 1), sizeof(double) * c.width);
        return;
    }
    // The last key at or before t. The two clamps above leave t strictly between the first and
    // last key, so k + 1 is a valid key. Of keys sharing a time the last one counts: times 0, 0.5,
    // 0.5, 1 at t = 0.5 give k = 2.
    size_t k = std::upper_bound(c.times.begin(), c.times.end(), t) - c.times.begin() - 1;
    const double span = c.times[k + 1] - c.times[k];
    const double u = span > 0 ? (t - c.times[k]) / span : 0;
    const double* a = value(k);
    const double* b = value(k + 1);
    if (c.interpolation == "STEP") {
        memcpy(out, a, sizeof(double) * c.width);
        return;
    }
    if (c.path != "rotation") {
        for (int i = 0; i < c.width; ++i) out[i] = a[i] * (1 - u) + b[i] * u;
        return;
    }
    // Spherical interpolation along the shorter arc, as glTF defines it.
    double d = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
    // A quaternion and its negative are the same rotation, so b is negated when the two point
    // apart; otherwise the blend would turn the long way round.
    const double sign = d < 0 ? -1 : 1;
    d = fabs(d);
    double wa = 1 - u, wb = u;
    // Closer than this (about 1.8 degrees between the quaternions) sin(angle) nears zero, so the
    // plain linear weights stay. It also keeps a d rounded above 1 out of acos.
    if (d < 0.9995) {
        const double angle = acos(d);
        wa = sin((1 - u) * angle) / sin(angle);
        wb = sin(u * angle) / sin(angle);
    }
    for (int i = 0; i < 4; ++i) out[i] = a[i] * wa + sign * b[i] * wb;
    // Linear weights shorten the quaternion slightly, so it is brought back to unit length.
    const double n = sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2] + out[3] * out[3]);
    for (int i = 0; i < 4 && n > 0; ++i) out[i] /= n;
}

}  // namespace

std::vector<Channel> readAnimation(const Source& s, int index, double& duration) {
    const tinygltf::Animation& animation = s.model.animations[index];
    std::vector<Channel> out;
    duration = 0;
    // One budget serves the whole animation: times and values of every channel are read against
    // it.
    size_t budget = kAnimationValueBudget;
    for (const tinygltf::AnimationChannel& channel : animation.channels) {
        if (channel.target_path != "translation" && channel.target_path != "rotation" &&
            channel.target_path != "scale")
            continue;
        if (channel.sampler < 0 || channel.sampler >= (int)animation.samplers.size())
            fail("animation " + animation.name + ": a channel names a missing sampler");
        if (channel.target_node < 0 || channel.target_node >= (int)s.model.nodes.size())
            fail("animation " + animation.name + ": a channel names a missing node");
        const tinygltf::AnimationSampler& sampler = animation.samplers[channel.sampler];
        Channel c;
        c.node = channel.target_node;
        c.path = channel.target_path;
        c.interpolation = sampler.interpolation.empty() ? "LINEAR" : sampler.interpolation;
        int width = 0;
        c.times = readAccessor(s.model, sampler.input, "animation times", kMaxKeys, budget, width);
        // Three times the key limit, because a cubic spline has three entries per key.
        c.values = readAccessor(s.model, sampler.output, "animation values", 3 * kMaxKeys, budget, c.width);
        const size_t per = c.interpolation == "CUBICSPLINE" ? 3 : 1;
        // Ten cubic rotation keys need 10 * 3 * 4 = 120 values. The width test also protects
        // sampleChannel, which reads four numbers for a rotation, and the four-number buffer in
        // jointGlobalsAt.
        if (c.values.size() < c.times.size() * per * c.width || c.width != (c.path == "rotation" ? 4 : 3))
            fail("animation " + animation.name + ": a sampler's values do not fit its times");
        // The binary search in sampleChannel needs ascending times; equal neighbours are allowed
        // and act as a jump.
        for (size_t k = 1; k < c.times.size(); ++k)
            if (c.times[k] < c.times[k - 1]) fail("animation " + animation.name + ": key times go backwards");
        // The longest channel sets the duration; shorter ones hold their last value until then.
        if (!c.times.empty()) duration = std::max(duration, c.times.back());
        out.push_back(c);
    }
    return out;
}

int keyframesFor(double duration) {
    // Limited while still a double, since converting an out-of-range double to int is undefined. A
    // duration of zero still gives one keyframe.
    const double n = round(duration * 1000.0 / kSampleMs);
    return n < 1 ? 1 : n > INT_MAX ? INT_MAX : (int)n;
}

std::vector<Matrix4d> jointGlobalsAt(const Source& s, const std::vector<Channel>& channels, double t) {
    // Starts from the rest transforms, in poseNodes order, so whatever no channel drives keeps its
    // rest value.
    std::vector<NodeTransform> local;
    local.reserve(s.poseNodes.size());
    for (int node : s.poseNodes) local.push_back(s.rest[node]);
    for (const Channel& c : channels) {
        if (s.poseIndex[c.node] < 0) continue;  // moves nothing the skin follows
        NodeTransform& n = local[s.poseIndex[c.node]];
        // Channels write into t, q and s, so the node must no longer count as given by a matrix.
        n.hasMatrix = false;
        double v[4];
        sampleChannel(c, t, v);
        double* target = c.path == "translation" ? n.t : (c.path == "rotation" ? n.q : n.s);
        for (int i = 0; i < c.width; ++i) target[i] = v[i];
    }
    return jointGlobals(s, local);
}

namespace {

// Each joint's global transform times its inverse bind: what carries a corner.
std::vector<Matrix4d> skinningMatrices(const Source& s, const std::vector<Matrix4d>& jointGlobals) {
    std::vector<Matrix4d> skinning;
    // The inverse bind acts first, taking a corner from its bind position into the joint's own
    // frame; the global then carries it to the pose.
    for (size_t j = 0; j < s.joints.size(); ++j) skinning.push_back(jointGlobals[j] * s.inverseBind[j]);
    return skinning;
}

}  // namespace

std::vector<Vec3d> posedCorners(const Source& s, const std::vector<Matrix4d>& jointGlobals) {
    const std::vector<Matrix4d> skinning = skinningMatrices(s, jointGlobals);
    std::vector<Vec3d> out;
    out.reserve(s.corners.size());
    // Results keep the order of s.corners, so an index means the same corner in both.
    for (const Corner& c : s.corners) out.push_back(skinning[c.joint].apply(c.position));
    return out;
}

std::vector<Vec3d> posedPoints(const Source& s, const std::vector<Matrix4d>& jointGlobals) {
    const std::vector<Matrix4d> skinning = skinningMatrices(s, jointGlobals);
    std::vector<Vec3d> out;
    out.reserve(s.points.size());
    // Indices here follow s.points, not s.corners.
    for (const PosedPoint& p : s.points) out.push_back(skinning[p.joint].apply(p.position));
    return out;
}
