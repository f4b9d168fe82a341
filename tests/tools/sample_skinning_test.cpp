// Skinning the sample character as the frame does it (each corner moved once by its
// bone's combined matrix) against a plain double-precision reference worked out
// from the bone records, and against the step-by-step path (bone space, then posed
// space), for the bind pose and every keyframe of the walk. The character comes from
// the sample world through the game's readers.
#include <gtest/gtest.h>

#include <float.h>
#include <math.h>
#include <unistd.h>

#include <vector>

#include "character/character_files.h"
#include "platform/linux/testing.h"

namespace {

// A rigid transform in double precision: rotation rows r and translation t.
struct Rigid {
    double r[3][3];
    double t[3];
};

// The bone's matrix relative to its parent: turns about X, then Y, then Z by its
// angles, then its translation.
Rigid localOf(const Bone& bone) {
    const double cx = cos(bone.rotation.x), sx = sin(bone.rotation.x);
    const double cy = cos(bone.rotation.y), sy = sin(bone.rotation.y);
    const double cz = cos(bone.rotation.z), sz = sin(bone.rotation.z);
    Rigid l = {{{cy * cz, sx * sy * cz - cx * sz, cx * sy * cz + sx * sz},
                {cy * sz, sx * sy * sz + cx * cz, cx * sy * sz - sx * cz},
                {-sy, sx * cy, cx * cy}},
               {bone.translation.x, bone.translation.y, bone.translation.z}};
    return l;
}

Rigid times(const Rigid& a, const Rigid& b) {
    Rigid c;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            c.r[i][j] = a.r[i][0] * b.r[0][j] + a.r[i][1] * b.r[1][j] + a.r[i][2] * b.r[2][j];
        c.t[i] = a.r[i][0] * b.t[0] + a.r[i][1] * b.t[1] + a.r[i][2] * b.t[2] + a.t[i];
    }
    return c;
}

std::vector<Rigid> worldPose(const Bone* bones, int count) {
    std::vector<Rigid> world(count);
    for (int b = 0; b < count; ++b) {
        const Rigid local = localOf(bones[b]);
        world[b] = bones[b].parent >= 0 ? times(world[bones[b].parent], local) : local;
    }
    return world;
}

// Every corner: out of the bind pose into its bone's space, then into the pose.
std::vector<Vec3> reference(const SkinnedModel& model, const Bone* pose) {
    const std::vector<Rigid> bind = worldPose(model.bones, model.boneCount);
    const std::vector<Rigid> key = worldPose(pose, model.boneCount);
    std::vector<Vec3> out;
    for (int i = 0; i < 3 * model.triangleCount; ++i) {
        const ModelVertex& v = model.vertices[i];
        const Rigid& b = bind[v.bone];
        const Rigid& k = key[v.bone];
        const double d[3] = {v.position.x - b.t[0], v.position.y - b.t[1], v.position.z - b.t[2]};
        double local[3], p[3];
        for (int j = 0; j < 3; ++j) local[j] = b.r[0][j] * d[0] + b.r[1][j] * d[1] + b.r[2][j] * d[2];
        for (int j = 0; j < 3; ++j)
            p[j] = k.r[j][0] * local[0] + k.r[j][1] * local[1] + k.r[j][2] * local[2] + k.t[j];
        out.push_back(Vec3((float)p[0], (float)p[1], (float)p[2]));
    }
    return out;
}

double largestDifference(const std::vector<Vec3>& a, const Vec3* b) {
    double most = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        most = fmax(most, fabs((double)a[i].x - b[i].x));
        most = fmax(most, fabs((double)a[i].y - b[i].y));
        most = fmax(most, fabs((double)a[i].z - b[i].z));
    }
    return most;
}

TEST(SampleCharacterSkinning, OnePassMatchesTheReferenceAndTheStepByStepPath) {
    testGLContext();
    platformCaptureMessageBoxes(true);
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    ASSERT_EQ(chdir(GAME_SAMPLE_WORLD_DIR), 0) << GAME_SAMPLE_WORLD_DIR;
    SkinnedModel model;
    model.loadModel("terror.txt");
    model.loadAnimation("run.txt");
    ASSERT_EQ(chdir(here), 0);
    ASSERT_GT(model.triangleCount, 0);
    ASSERT_GT(model.keyframeCount, 0);
    ASSERT_EQ(model.boneCount, model.modelBoneCount);

    // Float rounding allowance: sixteen float steps at the model's own size (the one
    // pass and the step-by-step path both land within two of the reference).
    double extent = 1;
    for (int i = 0; i < 3 * model.triangleCount; ++i) {
        const Vec3& p = model.vertices[i].position;
        extent = fmax(extent, fmax(fabs(p.x), fmax(fabs(p.y), fabs(p.z))));
    }
    const double allowed = 16 * FLT_EPSILON * extent;

    std::vector<const Bone*> poses = {model.bones};
    for (int k = 0; k < model.keyframeCount; ++k) poses.push_back(model.keyframes[k].bones);
    for (size_t p = 0; p < poses.size(); ++p) {
        const std::vector<Vec3> expected = reference(model, poses[p]);
        model.skin(poses[p]);
        EXPECT_LE(largestDifference(expected, model.skinnedPositions), allowed) << "pose " << p;
        const std::vector<Vec3> onePass(model.skinnedPositions,
                                        model.skinnedPositions + expected.size());
        skinStepByStep(model, poses[p]);
        EXPECT_LE(largestDifference(expected, model.skinnedPositions), allowed) << "pose " << p;
        EXPECT_LE(largestDifference(onePass, model.skinnedPositions), allowed) << "pose " << p;
    }
    // The bind pose gives back the file's positions.
    model.skin(model.bones);
    for (int i = 0; i < 3 * model.triangleCount; ++i) {
        EXPECT_NEAR(model.skinnedPositions[i].x, model.vertices[i].position.x, allowed) << i;
        EXPECT_NEAR(model.skinnedPositions[i].y, model.vertices[i].position.y, allowed) << i;
        EXPECT_NEAR(model.skinnedPositions[i].z, model.vertices[i].position.z, allowed) << i;
    }
}

}  // namespace
