// Bone pose and rigid skinning: where corners land for single-bone rotations, the
// order of the turns, parent chains, a bind pose different from the keyframe, and a
// pose equal to the bind pose. Models and keyframes come through the real readers.
#include <gtest/gtest.h>

#include "character/character_files.h"

namespace {

struct PoseCase {
    const char* name;
    std::vector<BoneSpec> bind;
    std::vector<BoneSpec> key;
    CornerSpec corner;
    float ex, ey, ez;
};

const float q = kQuarterTurn;

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const PoseCase& c, std::ostream* os) { *os << c.name; }

class PoseTable : public ::testing::TestWithParam<PoseCase> {};

TEST_P(PoseTable, CornerLandsWhereThePoseCarriesIt) {
    const PoseCase& c = GetParam();
    const std::string base = std::string("character_pose_") + c.name;
    SkinnedModel model;
    loadModelText(model, base + "_model.txt", modelText({c.corner, c.corner, c.corner}, {}, c.bind));
    loadAnimationText(model, base + "_run.txt", animationText({c.key}));
    ASSERT_EQ(model.triangleCount, 1);
    ASSERT_EQ(model.keyframeCount, 1);
    skin(model, model.keyframes[0].bones);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(model.skinnedPositions[i].x, c.ex, 1e-5f) << i;
        EXPECT_NEAR(model.skinnedPositions[i].y, c.ey, 1e-5f) << i;
        EXPECT_NEAR(model.skinnedPositions[i].z, c.ez, 1e-5f) << i;
    }
}

const BoneSpec kRootAtOrigin = {-1, 0, 0, 0, 0, 0, 0};

INSTANTIATE_TEST_SUITE_P(
    Character, PoseTable,
    ::testing::Values(
        PoseCase{"TurnAboutZ", {kRootAtOrigin}, {{-1, 0, 0, 0, 0, 0, q}}, {0, 1, 0, 0, 0, 0}, 0, 1, 0},
        PoseCase{"TurnAboutX", {kRootAtOrigin}, {{-1, 0, 0, 0, q, 0, 0}}, {0, 0, 1, 0, 0, 0}, 0, 0, 1},
        PoseCase{"TurnAboutY", {kRootAtOrigin}, {{-1, 0, 0, 0, 0, q, 0}}, {0, 0, 0, 1, 0, 0}, 1, 0, 0},
        PoseCase{"XTurnsBeforeY", {kRootAtOrigin}, {{-1, 0, 0, 0, q, q, 0}}, {0, 0, 1, 0, 0, 0}, 1, 0, 0},
        // The child's origin, (1, 0, 0) in the bind pose, follows the root's turn.
        PoseCase{"ChildTranslationInParentFrame",
                 {kRootAtOrigin, {0, 1, 0, 0, 0, 0, 0}},
                 {{-1, 0, 0, 0, 0, 0, q}, {0, 1, 0, 0, 0, 0, 0}},
                 {1, 1, 0, 0, 0, 0}, 0, 1, 0},
        // Two turns down a chain of three: the grandchild's origin ends at (-1, 1, 0).
        PoseCase{"ChainOfThreeAddsTurns",
                 {kRootAtOrigin, {0, 1, 0, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0, 0}},
                 {{-1, 0, 0, 0, 0, 0, q}, {0, 1, 0, 0, 0, 0, q}, {1, 1, 0, 0, 0, 0, 0}},
                 {2, 2, 0, 0, 0, 0}, -1, 1, 0},
        // Bind: root at (0, 2, 0), child one further along X. Keyframe: root at the
        // origin turned a quarter about Z. The corner (2, 2, 0) on the child is drawn at
        // (0, 2, 0).
        PoseCase{"BindPoseToKeyframe",
                 {{-1, 0, 2, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0, 0}},
                 {{-1, 0, 0, 0, 0, 0, q}, {0, 1, 0, 0, 0, 0, 0}},
                 {1, 2, 2, 0, 0, 0}, 0, 2, 0}),
    [](const ::testing::TestParamInfo<PoseCase>& info) { return std::string(info.param.name); });

TEST(CharacterPose, BoneSpaceOfTheBindPoseExample) {
    SkinnedModel model;
    const CornerSpec corner = {1, 2, 2, 0, 0, 0};
    loadModelText(model, "character_pose_bonespace.txt",
                  modelText({corner, corner, corner}, {},
                            {{-1, 0, 2, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0, 0}}));
    model.computePose(model.bones);
    model.toBoneSpace();
    EXPECT_NEAR(model.skinnedPositions[0].x, 1, 1e-6f);
    EXPECT_NEAR(model.skinnedPositions[0].y, 0, 1e-6f);
    EXPECT_NEAR(model.skinnedPositions[0].z, 0, 1e-6f);
    // The child's world matrix holds its origin in model space.
    EXPECT_FLOAT_EQ(model.boneMatrices[1].world.m[3], 1);
    EXPECT_FLOAT_EQ(model.boneMatrices[1].world.m[7], 2);
}

TEST(CharacterPose, PoseEqualToBindPoseGivesBackTheFilePositions) {
    // Three bones, turned and moved every way, corners spread over all of them.
    const std::vector<BoneSpec> bones = {{-1, 0.5f, -1, 2, 0.3f, -0.7f, 1.1f},
                                         {0, 1, 2, -0.5f, -1.2f, 0.4f, 0.9f},
                                         {1, -3, 0.25f, 1, 2.0f, 1.5f, -0.6f}};
    std::vector<CornerSpec> corners;
    for (int i = 0; i < 9; ++i)
        corners.push_back({i % 3, 0.7f * i - 2, 3 - 1.3f * i, 0.2f * i * i - 4, 0, 0});
    SkinnedModel model;
    loadModelText(model, "character_pose_bind.txt", modelText(corners, {}, bones));
    ASSERT_EQ(model.triangleCount, 3);
    skin(model, model.bones);
    for (int i = 0; i < 9; ++i) {
        EXPECT_NEAR(model.skinnedPositions[i].x, corners[i].x, 1e-4f) << i;
        EXPECT_NEAR(model.skinnedPositions[i].y, corners[i].y, 1e-4f) << i;
        EXPECT_NEAR(model.skinnedPositions[i].z, corners[i].z, 1e-4f) << i;
    }
}

}  // namespace
