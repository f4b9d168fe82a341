// Checking the character: the model ("terror.txt": triangles, texture groups with
// their pictures, bones) and its animation ("run.txt"), with what the game does on
// each fault (refuses the file, reads zero, leaves bones in their bind pose).
// Depends on data_file.h and character/count_limit.h (the character files' maxima).
// Limits: at most kMaxReportsPerKind corner and triangle problems are listed one by
// one; the rest are counted.
#include <stdio.h>

#include <vector>

#include "character/count_limit.h"
#include "datafile/token_reader.h"
#include "worldcheck.h"

namespace {

// Problems of one repeated kind (corner bones, undrawn triangles) listed singly.
const int kMaxReportsPerKind = 10;

// One triangle corner as the checker keeps it: its bone and where it was read.
struct CornerRef {
    int bone;
    int line;
};

// Reads the corners of the model's triangles, keeping each corner's bone.
void readCorners(DataFile& model, int triangles, std::vector<CornerRef>& corners) {
    char what[96];
    float numbers[6];
    for (int i = 0; i < 3 * triangles && !model.stopped; ++i) {
        int bone = 0;
        snprintf(what, sizeof what, "the bone of corner %d of triangle %d", i % 3, i / 3);
        if (!model.readInt(bone, what)) break;
        corners.push_back({bone, model.line});
        snprintf(what, sizeof what, "the position and texture coordinate of corner %d of triangle %d", i % 3, i / 3);
        model.readFloats(numbers, 5, what);
    }
}

// Reads the triangle list of group g, marking the triangles drawn; counts and
// reports (the first few) indices out of range. False when the file ends first.
bool readGroupTriangles(DataFile& model, int g, int count, int triangles, std::vector<bool>& drawn, int& badTriangles) {
    char what[96];
    for (int i = 0; i < count; ++i) {
        int triangle = 0;
        snprintf(what, sizeof what, "triangle %d of group %d", i, g);
        // An index the file lacks is out of range to the game.
        const char* section = model.earlyEnd;
        model.earlyEnd = kRefusesModel;
        const bool read = model.readInt(triangle, what);
        model.earlyEnd = section;
        if (!read) return false;
        if (triangle >= 0 && triangle < triangles) {
            drawn[triangle] = true;
        } else if (++badTriangles <= kMaxReportsPerKind) {
            reportError(model.name, model.line, "group %d lists triangle %d; the model has %d triangles", g, triangle,
                        triangles);
        }
    }
    return true;
}

// Checks the texture groups: their pictures and the triangles they list.
void checkGroups(DataFile& model, int triangles, std::vector<bool>& drawn) {
    char what[96];
    int groups = 0;
    int badTriangles = 0;
    if (model.readCount(groups, -1, "texture group count") && model.fits(groups, 2, kMaxTextureGroups, "texture group count")) {
        for (int g = 0; g < groups && !model.stopped; ++g) {
            char word[kMaxWordLength + 1];
            snprintf(what, sizeof what, "the texture of group %d", g);
            if (!model.readWord(word, what)) break;
            checkPicture(word, model, "texture");
            int count = 0;
            snprintf(what, sizeof what, "the triangle count of group %d", g);
            if (!model.readCount(count, -1, what) || !model.fits(count, 1, kMaxGroupTriangles, what)) break;
            if (!readGroupTriangles(model, g, count, triangles, drawn, badTriangles)) break;
        }
    }
    if (badTriangles > kMaxReportsPerKind)
        reportError(model.name, model.line, "%d more triangle indices of the groups are out of range",
                    badTriangles - kMaxReportsPerKind);
}

// Checks every bone's parent: -1 or a bone listed before it.
void checkParents(DataFile& model, int bones) {
    char what[96];
    float numbers[6];
    for (int b = 0; b < bones && !model.stopped; ++b) {
        int parent = 0;
        snprintf(what, sizeof what, "the parent of bone %d", b);
        if (!model.readInt(parent, what)) break;
        if (parent < -1 || parent >= bones)
            reportError(model.name, model.line, "bone %d has parent %d, which is not -1 or a bone of the model", b, parent);
        else if (parent == b)
            reportError(model.name, model.line, "bone %d is its own parent", b);
        else if (parent > b)
            reportError(model.name, model.line, "bone %d has parent %d, listed after it; parents must come first", b,
                        parent);
        snprintf(what, sizeof what, "the translation and rotation of bone %d", b);
        model.readFloats(numbers, 6, what);
    }
}

// Reports corners that follow bones the model does not have.
void checkCornerBones(const DataFile& model, const std::vector<CornerRef>& corners, int bones) {
    int badCorners = 0;
    for (size_t i = 0; i < corners.size() && bones > 0; ++i) {
        const int bone = corners[i].bone;
        if (bone >= 0 && bone < bones) continue;
        if (++badCorners <= kMaxReportsPerKind)
            reportError(model.name, corners[i].line, "corner %d of triangle %d follows bone %d; the model has %d bones",
                        (int)(i % 3), (int)(i / 3), bone, bones);
    }
    if (badCorners > kMaxReportsPerKind)
        reportError(model.name, model.line, "%d more corners follow bones that do not exist",
                    badCorners - kMaxReportsPerKind);
}

// Warns about triangles no texture group lists, which are never drawn.
void warnUndrawn(const DataFile& model, const std::vector<bool>& drawn, const std::vector<CornerRef>& corners) {
    int undrawn = 0;
    int firstUndrawn = -1;
    for (size_t t = 0; t < drawn.size() && !model.stopped; ++t) {
        if (drawn[t]) continue;
        if (undrawn++ == 0) firstUndrawn = (int)t;
    }
    if (undrawn > 0 && 3 * (size_t)firstUndrawn < corners.size())
        reportWarning(model.name, corners[3 * firstUndrawn].line,
                      "%d triangle(s) are in no texture group and are never drawn, the first is triangle %d", undrawn,
                      firstUndrawn);
}

}  // namespace

int checkModel() {
    DataFile model;
    if (!model.open("terror.txt") && !model.missing) {
        reportError("terror.txt", 0, "the character model cannot be read: %s; no character is drawn",
                    model.refusal.c_str());
        return -1;
    }
    if (model.missing) {
        reportError("terror.txt", 0, "the character model is missing, so no character is drawn; run chargen (the sample character) or "
                    "charimport (your own) to make terror.txt, terror.bmp and run.txt");
        return -1;
    }
    int triangles = 0;
    model.earlyEnd = kRefusesModel;
    if (!model.readCount(triangles, -1, "triangle count") ||
        !model.fits(triangles, 18, kMaxModelTriangles, "triangle count")) {
        model.close();
        return -1;
    }
    std::vector<CornerRef> corners;
    readCorners(model, triangles, corners);
    // Without triangles, nothing the file ends before is an index the game must refuse.
    if (triangles == 0) model.earlyEnd = kReadsZero;
    std::vector<bool> drawn(triangles, false);
    checkGroups(model, triangles, drawn);

    int bones = 0;
    if (!model.readCount(bones, -1, "bone count") || !model.fits(bones, 7, kMaxModelBones, "bone count")) {
        model.close();
        return -1;
    }
    // A parent the file lacks is a root to the game; translations and rotations zero.
    model.earlyEnd = kReadsZero;
    checkParents(model, bones);
    if (triangles > 0 && bones == 0 && !model.stopped)
        reportError(model.name, model.line, "the model has triangles but no bones");
    checkCornerBones(model, corners, bones);
    warnUndrawn(model, drawn, corners);
    model.finish("the last bone");
    return bones;
}

void checkAnimation(int modelBones) {
    DataFile run;
    if (!run.open("run.txt")) {
        if (run.missing)
            reportError("run.txt", 0, "the animation is missing, so the character never moves; run chargen or charimport to make run.txt");
        else
            reportError("run.txt", 0, "the animation cannot be read: %s; the character never moves", run.refusal.c_str());
        return;
    }
    int bones = 0;
    int keyframes = 0;
    run.earlyEnd = "the game reads no keyframes";
    if (!run.readCount(bones, -1, "bones per keyframe")) return run.close();
    const int bonesLine = run.line;
    if (!run.readCount(keyframes, -1, "keyframe count")) return run.close();
    if (keyframes == 0) reportError(run.name, run.line, "the animation has no keyframes");
    if (keyframes > 0 && bones == 0) reportError(run.name, bonesLine, "the keyframes have no bones");
    if (modelBones >= 0 && bones > modelBones)
        reportError(run.name, bonesLine, "the keyframes have %d bones, but the model has only %d", bones,
                     modelBones);
    else if (modelBones >= 0 && bones < modelBones && keyframes > 0)
        reportWarning(run.name, bonesLine,
                       "the keyframes pose %d of the model's %d bones; the rest stay in their bind pose",
                       bones, modelBones);
    // Keyframes that fit the file hold their bones too; only the maximum is left to ask.
    if (keyframes > 0 && bones > kMaxKeyframeBones) {
        reportError(run.name, bonesLine, "bones per keyframe %d is more than the %d the game accepts; the game refuses the file",
                     bones, kMaxKeyframeBones);
        return run.close();
    }
    if (keyframes > 0 && bones > 0 && !run.fits(keyframes, 6 * (int64_t)bones, kMaxKeyframes, "keyframe count"))
        return run.close();
    run.earlyEnd = kReadsZero;
    bool rootWarned = false;
    for (int k = 0; k < keyframes && !run.stopped; ++k) {
        for (int b = 0; b < bones && !run.stopped; ++b) {
            float numbers[6] = {};
            char what[80];
            snprintf(what, sizeof what, "the translation and rotation of bone %d in keyframe %d", b, k);
            if (!run.readFloats(numbers, 6, what)) break;
            if (b == 0 && !rootWarned && (numbers[0] != 0 || numbers[1] != 0 || numbers[2] != 0)) {
                reportWarning(run.name, run.line,
                               "bone 0 is moved in keyframe %d, but the game always keeps it at the origin",
                               k);
                rootWarned = true;
            }
        }
    }
    run.finish("the last keyframe");
}
