// The sample character's rig and gait as named numbers: the skeleton, the body's
// proportions, the walk's timing and the scale between world units and model
// units. chargen builds the mesh, texture and keyframes from these; the tests read
// the same numbers to know what to expect. Header only; the scale comes from the
// game's character placement.
// Limits: proportions are in world units (the floor is z = 0, the character stands
// 1.75 units tall); the model file holds them converted to model units.
#pragma once

#include "character/placement.h"

// Model units per world unit across, as the game places the model (its X and Y).
const float kModelPerUnitAcross = 1.0f / kCharacterScaleAcross;
// Model units per world unit up, as the game places the model (its Z).
const float kModelPerUnitUp = 1.0f / kCharacterScaleUp;

// The skeleton, parents before children. The character faces -Y with Z up, so its
// left side is +X.
enum RigBone {
    kBoneRoot,       // at the floor under the hips; keyframes keep it at the origin
    kBoneHips,       // pelvis; its height in a keyframe makes the walk's bob
    kBoneSpine,      // torso, from the waist up
    kBoneHead,       // neck and head
    kBoneUpperArmL,
    kBoneLowerArmL,  // forearm and hand
    kBoneUpperArmR,
    kBoneLowerArmR,
    kBoneUpperLegL,
    kBoneLowerLegL,
    kBoneFootL,
    kBoneUpperLegR,
    kBoneLowerLegR,
    kBoneFootR,
    kRigBoneCount
};

// Heights of the joints above the floor and their distances from the middle, in
// world units, standing upright with arms hanging.
const float kAnkleHeight = 0.0583f;
const float kKneeHeight = 0.455f;
const float kHipJointHeight = 0.875f;
const float kWaistHeight = 1.05f;
const float kShoulderHeight = 1.435f;
const float kNeckHeight = 1.4817f;
const float kElbowHeight = 1.1258f;
const float kHeadTop = 1.75f;
const float kHipJointSide = 0.0758f;
const float kShoulderSide = 0.1925f;
// How far the toe tip reaches in front of the ankle.
const float kToeReach = 0.1517f;

// The walk: keyframe 0 is the standing pose, keyframes 1 .. kKeyframeCount - 1 the
// cycle. The cycle is timed for kDesignKeyframeMs per keyframe at the game's
// walking speed, so a foot on the floor moves back under the body exactly as fast
// as the body moves forward. The game holds a keyframe a little over 22 ms and drops
// the time beyond that, so at 60 frames a second (the usual rate, with or without
// vertical sync) every keyframe lasts two frames: 33.3 ms.
const int kKeyframeCount = 16;
const float kDesignKeyframeMs = 1000.0f / 30.0f;
const float kWalkSpeed = 0.003f;  // world units per millisecond
// Part of the cycle each foot spends on the floor.
const float kStanceFraction = 0.55f;
// How high the hips ride at most while walking, as a part of the leg's length
// above the ankle's standing height.
const float kWalkHipHeight = 0.985f;
// How far behind the hips the planted stretch of a step is moved, as a part of its
// length: the foot lands a little less far in front than it leaves behind.
const float kStanceShift = 0.08f;
// Point of the planted part of a step (0 .. 1) at which the heel starts to rise,
// and how far the foot has rolled onto its toe when it leaves the floor (radians).
const float kHeelRiseStart = 0.55f;
const float kHeelRise = 0.45f;
// Part of the swing in which the raised heel comes back down level.
const float kHeelSettle = 0.6f;
// How high the ankle rises above its straight path halfway through a swing.
const float kFootLift = 0.0583f;
// Largest forward and back swing of the upper arms, in radians.
const float kArmSwing = 0.42f;
// The elbows' bend standing, and the extra bend with the arm swung fully forward.
const float kElbowBend = 0.20f;
const float kElbowSwingBend = 0.45f;
// Forward lean of the torso while walking, and its twist with the arms, in radians.
const float kWalkLean = 0.05f;
const float kChestTwist = 0.10f;
