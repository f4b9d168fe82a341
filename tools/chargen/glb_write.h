// Writing a rigidly skinned character as a binary glTF 2.0 file (.glb): one mesh
// of unshared triangle corners, each following one joint with weight 1; the
// skeleton as nodes with their rest transforms and inverse bind matrices; one
// base-colour texture (PNG bytes); and animations of keyframes held for a fixed
// time. The input is in the game's model space (Z up, facing -Y, rotations as the
// game composes them: about X, then Y, then Z); the file is in glTF's (Y up,
// facing +Z, metres). Depends on Vec3 and Matrix4. Limits: at most 255 joints;
// no indices, normals or vertex colours are written.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "math/vec3.h"

// One triangle corner in model units: the joint it follows, its place, and its
// texture coordinate as the model file has it (t up from the bottom).
struct GlbCorner {
    int joint;
    Vec3 position;
    float uv[2];
};

// One joint of a pose: translation in its parent's frame (model units) and the
// game's three rotation angles in radians.
struct GlbJointPose {
    Vec3 translation;
    Vec3 rotation;
};

// A named animation: its keyframes (each a pose of every joint), each held for
// secondsPerKeyframe. A cycle is closed with a last key equal to the first.
struct GlbAnimation {
    std::string name;
    std::vector<std::vector<GlbJointPose>> keyframes;
    float secondsPerKeyframe;
    bool loop;
};

// The whole character.
struct GlbCharacter {
    std::vector<GlbCorner> corners;
    std::vector<std::string> jointNames;
    std::vector<int> parents;            // -1 for the root, else an earlier joint
    std::vector<GlbJointPose> restPose;  // the pose the corners are given in
    std::vector<GlbAnimation> animations;
    std::vector<uint8_t> png;            // the base-colour texture
    float metresPerModelUnit;
};

// Writes the character to fileName; false with a reason in error on failure.
bool writeGlb(const char* fileName, const GlbCharacter& character, std::string& error);
