// Test helpers for the character: model and animation files written from small
// descriptions, and one full pose-and-skin pass as the drawing runs it. Files land
// in the tests' working directory; callers pass names unique to their test.
#pragma once

#include <math.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "character/skinned_model.h"
#include "image_write.h"
#include "support/gl_context.h"

const float kQuarterTurn = (float)(M_PI / 2);

// One bone as a file gives it: parent (ignored in animation files), translation and
// rotation.
struct BoneSpec {
    int parent;
    float tx, ty, tz;
    float rx, ry, rz;
};

// One triangle corner as the model file gives it.
struct CornerSpec {
    int bone;
    float x, y, z;
    float s, t;
};

// One texture group: the bitmap name and its triangle indices, written as given.
struct GroupSpec {
    std::string texture;
    std::vector<std::string> triangles;
};

inline std::string formatFloat(float v) {
    char text[64];
    snprintf(text, sizeof(text), "%.9g", v);
    return text;
}

// The model file text: corners in threes make the triangles, then the groups, then
// the bones; sep goes between every two tokens.
inline std::string modelText(const std::vector<CornerSpec>& corners,
                             const std::vector<GroupSpec>& groups,
                             const std::vector<BoneSpec>& bones, const std::string& sep = " ") {
    std::string s = std::to_string(corners.size() / 3);
    for (const CornerSpec& c : corners) {
        s += sep + std::to_string(c.bone);
        for (float v : {c.x, c.y, c.z, c.s, c.t}) s += sep + formatFloat(v);
    }
    s += sep + std::to_string(groups.size());
    for (const GroupSpec& g : groups) {
        s += sep + g.texture + sep + std::to_string(g.triangles.size());
        for (const std::string& t : g.triangles) s += sep + t;
    }
    s += sep + std::to_string(bones.size());
    for (const BoneSpec& b : bones) {
        s += sep + std::to_string(b.parent);
        for (float v : {b.tx, b.ty, b.tz, b.rx, b.ry, b.rz}) s += sep + formatFloat(v);
    }
    return s + "\n";
}

// The animation file text: bones per keyframe, keyframe count, then every bone of
// every keyframe.
inline std::string animationText(const std::vector<std::vector<BoneSpec>>& keyframes) {
    const size_t perKeyframe = keyframes.empty() ? 0 : keyframes[0].size();
    std::string s = std::to_string(perKeyframe) + " " + std::to_string(keyframes.size()) + "\n";
    for (const std::vector<BoneSpec>& keyframe : keyframes) {
        for (const BoneSpec& b : keyframe) {
            for (float v : {b.tx, b.ty, b.tz, b.rx, b.ry, b.rz}) s += formatFloat(v) + " ";
            s += "\n";
        }
    }
    return s;
}

// Writes text to the named file and loads it as the model.
inline void loadModelText(SkinnedModel& model, const std::string& name, const std::string& text) {
    writeTextFile(name.c_str(), text.c_str());
    model.loadModel(name.c_str());
}

// Writes text to the named file and loads it as the animation.
inline void loadAnimationText(SkinnedModel& model, const std::string& name,
                              const std::string& text) {
    writeTextFile(name.c_str(), text.c_str());
    model.loadAnimation(name.c_str());
}

// The drawing's pose and skinning pass, with the given pose.
inline void skin(SkinnedModel& model, const Bone* pose) { model.skin(pose); }

// The same done step by step: bind pose, bone space, the given pose, posed space.
inline void skinStepByStep(SkinnedModel& model, const Bone* pose) {
    model.computePose(model.bones);
    model.toBoneSpace();
    model.computePose(pose);
    model.toPosedSpace();
}

// A width × height 24-bit Windows bitmap of one colour.
inline void writeBitmap(const char* name, int width, int height, uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> rgb((size_t)width * height * 3);
    for (size_t i = 0; i < rgb.size(); i += 3) {
        rgb[i] = r;
        rgb[i + 1] = g;
        rgb[i + 2] = b;
    }
    writeBitmap24(name, width, height, rgb.data());
}
