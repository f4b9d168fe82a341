// The sample character's skeleton and walk; see walk_cycle.h.
#include "walk_cycle.h"

#include <math.h>

#include "body.h"

// Parent of each bone, in the order of RigBone.
const int kParents[kRigBoneCount] = {
    -1, kBoneRoot, kBoneHips, kBoneSpine, kBoneSpine, kBoneUpperArmL, kBoneSpine, kBoneUpperArmR,
    kBoneHips, kBoneUpperLegL, kBoneLowerLegL, kBoneHips, kBoneUpperLegR, kBoneLowerLegR,
};

// The standing skeleton: every rotation zero, each bone at its joint.
RigPose bindPose() {
    RigPose pose = {};
    auto at = [&](int bone, float x, float z) { pose.translation[bone] = toModel(Vec3(x, 0, z)); };
    at(kBoneHips, 0, kHipJointHeight);
    at(kBoneSpine, 0, kWaistHeight - kHipJointHeight);
    at(kBoneHead, 0, kNeckHeight - kWaistHeight);
    at(kBoneUpperArmL, kShoulderSide, kShoulderHeight - kWaistHeight);
    at(kBoneLowerArmL, 0, kElbowHeight - kShoulderHeight);
    at(kBoneUpperArmR, -kShoulderSide, kShoulderHeight - kWaistHeight);
    at(kBoneLowerArmR, 0, kElbowHeight - kShoulderHeight);
    at(kBoneUpperLegL, kHipJointSide, 0);
    at(kBoneLowerLegL, 0, kKneeHeight - kHipJointHeight);
    at(kBoneFootL, 0, kAnkleHeight - kKneeHeight);
    at(kBoneUpperLegR, -kHipJointSide, 0);
    at(kBoneLowerLegR, 0, kKneeHeight - kHipJointHeight);
    at(kBoneFootR, 0, kAnkleHeight - kKneeHeight);
    return pose;
}

// The natural standing pose shown while the player stands still.
RigPose standingPose() {
    RigPose pose = bindPose();
    pose.rotation[kBoneLowerArmL].x = -kElbowBend;
    pose.rotation[kBoneLowerArmR].x = -kElbowBend;
    return pose;
}

namespace {

// Where one foot is at a point of its own step cycle: its ankle, in model units
// behind the hips (+Y) and above the floor, and its pitch (radians about X; more
// lifts the heel). Planted while part of it stands on the floor.
struct FootPlace {
    float back;
    float height;
    float pitch;
    bool planted;
};

// Distance the body covers in one cycle of both feet.
float strideLength() { return kKeyframeCount * kDesignKeyframeMs * kWalkSpeed; }

// A planted foot whose toe tip is toeBack model units behind the hips, heel raised
// by pitch: the foot turns about the toe tip, which stays on the floor.
FootPlace onToe(float toeBack, float pitch) {
    // The toe tip from the ankle in the foot's own frame.
    const float toeY = -kToeReach * kModelPerUnitAcross;
    const float toeZ = -kAnkleHeight * kModelPerUnitUp;
    FootPlace f;
    f.back = toeBack - (toeY * cosf(pitch) - toeZ * sinf(pitch));
    f.height = -(toeY * sinf(pitch) + toeZ * cosf(pitch));
    f.pitch = pitch;
    f.planted = true;
    return f;
}

// The foot at point q of its step cycle (0 .. 1; 0 = set down flat in front).
FootPlace footAt(float q) {
    // How far the foot travels back under the body while planted, in model units.
    const float travel = kStanceFraction * strideLength() * kModelPerUnitAcross;
    const float toeReach = kToeReach * kModelPerUnitAcross;
    const float frontToe = -travel / 2 + kStanceShift * travel - toeReach;
    if (q < kStanceFraction) {
        // The toe moves back at exactly the walking speed; late in the step the
        // heel rises and the foot rolls on its toe.
        const float w = q / kStanceFraction;
        const float rise = w > kHeelRiseStart ? (w - kHeelRiseStart) / (1 - kHeelRiseStart) : 0;
        return onToe(frontToe + travel * w, kHeelRise * rise * rise);
    }
    // Swinging: from where the toe left the floor forward to the next flat step,
    // lifted on the way, the heel coming down again in the first part of the swing.
    const FootPlace off = onToe(frontToe + travel, kHeelRise);
    const float u = (q - kStanceFraction) / (1 - kStanceFraction);
    const float ease = (1 - cosf(kPi * u)) / 2;
    const float settle = u < kHeelSettle ? (1 + cosf(kPi * u / kHeelSettle)) / 2 : 0;
    FootPlace f;
    const float landing = frontToe + toeReach;
    f.back = off.back + (landing - off.back) * ease;
    f.height = off.height + (kAnkleHeight * kModelPerUnitUp - off.height) * ease +
               kFootLift * kModelPerUnitUp * sinf(kPi * u);
    f.pitch = kHeelRise * settle;
    f.planted = false;
    return f;
}

// Upper-arm swing for the arm on the same side as a foot at step point q: back
// while that foot is in front, forward while it is behind.
float armSwingAt(float q) {
    if (q < kStanceFraction) return kArmSwing * cosf(kPi * q / kStanceFraction);
    return -kArmSwing * cosf(kPi * (q - kStanceFraction) / (1 - kStanceFraction));
}

float fraction(float x) { return x - floorf(x); }

// Two-bone leg solving in the model's side plane: hip and ankle in model units;
// sets the upper leg's, lower leg's and foot's turns about X so the ankle reaches
// (or, out of reach, points at) the target and the foot has the given pitch.
void placeLeg(RigPose& pose, int upper, Vec3 hip, Vec3 ankle, float pitch) {
    const float thigh = (kHipJointHeight - kKneeHeight) * kModelPerUnitUp;
    const float shin = (kKneeHeight - kAnkleHeight) * kModelPerUnitUp;
    const float dy = ankle.y - hip.y;
    const float dz = ankle.z - hip.z;
    float distance = sqrtf(dy * dy + dz * dz);
    if (distance > 0.9995f * (thigh + shin)) distance = 0.9995f * (thigh + shin);
    if (distance < 0.3f * (thigh + shin)) distance = 0.3f * (thigh + shin);
    float cosKnee = (distance * distance - thigh * thigh - shin * shin) / (2 * thigh * shin);
    cosKnee = cosKnee > 1 ? 1 : (cosKnee < -1 ? -1 : cosKnee);
    const float knee = acosf(cosKnee);
    const float toTarget = atan2f(dy, -dz);
    const float hipAngle = toTarget - atan2f(shin * sinf(knee), thigh + shin * cosf(knee));
    pose.rotation[upper].x = hipAngle;
    pose.rotation[upper + 1].x = knee;
    pose.rotation[upper + 2].x = pitch - (hipAngle + knee);
}

}  // namespace

// Keyframe k (1 .. kKeyframeCount - 1) of the walk cycle. Keyframe 0 would be the
// point where the left foot is planted under the body and the right passes it; the
// standing pose is close to that, which is why it can take that place in the cycle.
RigPose walkPose(int k) {
    RigPose pose = bindPose();
    const float p = (float)k / kKeyframeCount;
    // At p = 0 the left foot is planted flat with its ankle right under the hips,
    // where the standing pose has it, so keyframe 0 takes its place without a jump.
    const float phase = kStanceFraction * (0.5f - kStanceShift);
    const float q[2] = {fraction(p + phase), fraction(p + phase + 0.5f)};
    const int upper[2] = {kBoneUpperLegL, kBoneUpperLegR};
    const int upperArm[2] = {kBoneUpperArmL, kBoneUpperArmR};
    const float side[2] = {kHipJointSide, -kHipJointSide};
    const float leg = (kHipJointHeight - kAnkleHeight) * kModelPerUnitUp;

    // The hips ride as high as the planted feet let them, a little below standing.
    FootPlace feet[2];
    float hipHeight = kHipJointHeight * kModelPerUnitUp - (1 - kWalkHipHeight) * leg;
    for (int s = 0; s < 2; ++s) {
        feet[s] = footAt(q[s]);
        if (!feet[s].planted) continue;
        const float reach = 0.995f * leg;
        const float height = feet[s].height + sqrtf(reach * reach - feet[s].back * feet[s].back);
        if (height < hipHeight) hipHeight = height;
    }
    pose.translation[kBoneHips].z = hipHeight;

    for (int s = 0; s < 2; ++s) {
        const Vec3 hip(side[s] * kModelPerUnitAcross, 0, hipHeight);
        const Vec3 ankle(side[s] * kModelPerUnitAcross, feet[s].back, feet[s].height);
        placeLeg(pose, upper[s], hip, ankle, feet[s].pitch);
        const float arm = armSwingAt(q[s]);
        pose.rotation[upperArm[s]].x = arm;
        const float forward = arm < 0 ? -arm / kArmSwing : 0;
        pose.rotation[upperArm[s] + 1].x = -(kElbowBend + kElbowSwingBend * forward);
    }
    const float twist = kChestTwist * pose.rotation[kBoneUpperArmL].x / kArmSwing;
    pose.rotation[kBoneSpine].set(kWalkLean, 0, twist);
    pose.rotation[kBoneHead].set(-0.8f * kWalkLean, 0, -twist);
    return pose;
}

bool footLandsAt(int k, int foot) {
    const float phase = kStanceFraction * (0.5f - kStanceShift);
    return fraction((float)k / kKeyframeCount + phase + 0.5f * foot) < 1.0f / kKeyframeCount;
}
