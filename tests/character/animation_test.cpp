// The animation file reader: bone 0 keeps the root in place, files with fewer or
// more bones per keyframe than the model, an animation read without a model, and a
// table of malformed files, each of which must leave a model that poses and draws.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include "character/character_files.h"

namespace {

const std::vector<BoneSpec> kRootAndChild = {{-1, 0, 0, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0, 0}};

// One triangle on each of two bones: corners at the root's origin and the child's.
const std::vector<CornerSpec> kCornersOnTwoBones = {
    {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0},
    {1, 1, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0}};

// Draws a few frames of a walking character, stepping through keyframes, so a fault
// in what was kept shows up under the sanitizers.
void drawWalking(SkinnedModel& model) {
    testGLContext();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    model.moving = true;
    model.setKeyframe(0, 22);
    for (int frame = 0; frame < 4; ++frame) model.draw(50);
}

TEST(CharacterAnimation, RootTranslationIsIgnoredOtherTranslationsCount) {
    SkinnedModel model;
    loadModelText(model, "character_anim_root_model.txt",
                  modelText(kCornersOnTwoBones, {}, kRootAndChild));
    loadAnimationText(model, "character_anim_root_run.txt",
                      animationText({{{0, 5, 6, 7, 0, 0, 0}, {0, 2, 0, 0, 0, 0, 0}}}));
    ASSERT_EQ(model.keyframeCount, 1);
    ASSERT_EQ(model.boneCount, 2);
    const Bone* key = model.keyframes[0].bones;
    EXPECT_EQ(key[0].translation.x, 0);
    EXPECT_EQ(key[0].translation.y, 0);
    EXPECT_EQ(key[0].translation.z, 0);
    // Parents come from the model's bones.
    EXPECT_EQ(key[0].parent, -1);
    EXPECT_EQ(key[1].parent, 0);
    skin(model, key);
    EXPECT_NEAR(model.skinnedPositions[0].x, 0, 1e-6f);  // the root stays put
    EXPECT_NEAR(model.skinnedPositions[3].x, 2, 1e-6f);  // the child moves to 2
}

// A keyframe value that is not finite or lies beyond 100000 of 0 leaves the model
// without keyframes, said on stderr at its file and line; the model still draws.
TEST(CharacterAnimation, NumbersThatAreNotFiniteOrBeyondTheBoundRefuseTheAnimation) {
    for (const char* bad : {"1e39", "inf", "-inf", "nan", "100001"}) {
        SCOPED_TRACE(bad);
        SkinnedModel model;
        loadModelText(model, "character_anim_bound_model.txt", modelText(kCornersOnTwoBones, {}, kRootAndChild));
        const std::string text = "2 2\n0 0 0 0 0 0\n1 0 0 0 0 0\n0 0 0 0 0 0\n1 0 0 0 " + std::string(bad) + " 0\n";
        testing::internal::CaptureStderr();
        loadAnimationText(model, "character_anim_bound_run.txt", text);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(model.keyframeCount, 0);
        EXPECT_NE(err.find("character_anim_bound_run.txt:5: a number that is not finite or lies beyond 100000 of 0; "
                           "the animation is not used"),
                  std::string::npos)
            << err;
        drawWalking(model);
    }
}

TEST(CharacterAnimation, FewerBonesPerKeyframeLeavesTheOthersInPlace) {
    // Three bones, the second and third turned and moved in the bind pose; the
    // keyframes pose only the root, turning it a quarter about Z.
    const std::vector<BoneSpec> bones = {{-1, 0, 0, 0, 0, 0, 0},
                                         {0, 1, 0, 0, 0, 0, kQuarterTurn},
                                         {1, 0, 1, 0, 0.3f, 0, 0}};
    const std::vector<CornerSpec> corners = {
        {0, 1, 0, 0, 0, 0}, {1, 2, 3, 4, 0, 0}, {2, -5, 6, -7, 0, 0}};
    SkinnedModel model;
    loadModelText(model, "character_anim_fewer_model.txt", modelText(corners, {}, bones));
    loadAnimationText(model, "character_anim_fewer_run.txt",
                      animationText({{{0, 0, 0, 0, 0, 0, kQuarterTurn}}}));
    ASSERT_EQ(model.keyframeCount, 1);
    EXPECT_EQ(model.boneCount, 1);
    EXPECT_EQ(model.modelBoneCount, 3);
    skin(model, model.keyframes[0].bones);
    EXPECT_NEAR(model.skinnedPositions[0].x, 0, 1e-6f);
    EXPECT_NEAR(model.skinnedPositions[0].y, 1, 1e-6f);
    for (int i = 1; i < 3; ++i) {
        EXPECT_FLOAT_EQ(model.skinnedPositions[i].x, corners[i].x) << i;
        EXPECT_FLOAT_EQ(model.skinnedPositions[i].y, corners[i].y) << i;
        EXPECT_FLOAT_EQ(model.skinnedPositions[i].z, corners[i].z) << i;
        for (int e = 0; e < 16; ++e)
            EXPECT_FLOAT_EQ(model.boneMatrices[i].world.m[e], e % 5 == 0 ? 1.0f : 0.0f) << i;
    }
}

TEST(CharacterAnimation, MoreBonesPerKeyframeAreReadPastAndNotPosed) {
    SkinnedModel model;
    loadModelText(model, "character_anim_more_model.txt",
                  modelText(kCornersOnTwoBones, {}, kRootAndChild));
    // Three bones per keyframe: the third of each keyframe must be skipped so the
    // second keyframe is read from the right place.
    loadAnimationText(model, "character_anim_more_run.txt",
                      animationText({{{0, 0, 0, 0, 0, 0, 0}, {0, 3, 0, 0, 0, 0, 0}, {0, 99, 99, 99, 9, 9, 9}},
                                     {{0, 0, 0, 0, 0, 0, 0}, {0, 4, 0, 0, 0.5f, 0, 0}, {0, 98, 98, 98, 8, 8, 8}}}));
    ASSERT_EQ(model.keyframeCount, 2);
    EXPECT_EQ(model.boneCount, 2);
    EXPECT_FLOAT_EQ(model.keyframes[1].bones[1].translation.x, 4);
    EXPECT_FLOAT_EQ(model.keyframes[1].bones[1].rotation.x, 0.5f);
    drawWalking(model);
}

TEST(CharacterAnimation, ReadWithoutAModelPosesNothing) {
    SkinnedModel model;
    loadAnimationText(model, "character_anim_no_model_run.txt",
                      animationText({{{0, 1, 2, 3, 0.1f, 0.2f, 0.3f}, {0, 0, 0, 0, 0, 0, 0}},
                                     {{0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0}}}));
    EXPECT_EQ(model.keyframeCount, 2);
    EXPECT_EQ(model.boneCount, 0);
    drawWalking(model);
}

TEST(CharacterAnimation, MissingFileKeepsTheKeyframesRead) {
    SkinnedModel model;
    loadModelText(model, "character_anim_keep_model.txt",
                  modelText(kCornersOnTwoBones, {}, kRootAndChild));
    loadAnimationText(model, "character_anim_keep_run.txt", animationText({kRootAndChild}));
    model.loadAnimation("character_anim_no_such_file.txt");
    EXPECT_EQ(model.keyframeCount, 1);
    EXPECT_EQ(model.boneCount, 2);
}

struct MalformedCase {
    const char* name;
    const char* text;
    int keyframeCount;
};

void PrintTo(const MalformedCase& c, std::ostream* os) { *os << c.name; }

class CharacterMalformedAnimation : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(CharacterMalformedAnimation, IsRefusedOrReadSafely) {
    const MalformedCase& c = GetParam();
    SkinnedModel model;
    loadModelText(model, "character_anim_bad_model.txt",
                  modelText(kCornersOnTwoBones, {}, kRootAndChild));
    // Good keyframes first: a refused file must not leave them behind.
    loadAnimationText(model, "character_anim_bad_good_first.txt",
                      animationText({kRootAndChild, kRootAndChild, kRootAndChild}));
    ASSERT_EQ(model.keyframeCount, 3);
    loadAnimationText(model, std::string("character_anim_bad_") + c.name + ".txt", c.text);
    EXPECT_EQ(model.keyframeCount, c.keyframeCount);
    EXPECT_EQ(model.keyframes == nullptr, c.keyframeCount == 0);
    // The bind pose covers the model's bones again when no keyframe was kept.
    EXPECT_EQ(model.boneCount, 2);
    drawWalking(model);
}

INSTANTIATE_TEST_SUITE_P(
    Character, CharacterMalformedAnimation,
    ::testing::Values(
        MalformedCase{"EmptyFile", "", 0},
        MalformedCase{"NotANumber", "two keyframes", 0},
        MalformedCase{"NoKeyframes", "2 0", 0},
        MalformedCase{"NoBonesPerKeyframe", "0 1000000", 0},
        MalformedCase{"NegativeBonesPerKeyframe", "-2 1  0 0 0 0 0 0", 0},
        MalformedCase{"NegativeKeyframeCount", "2 -1  0 0 0 0 0 0  0 0 0 0 0 0", 0},
        MalformedCase{"HugeKeyframeCount", "2 2000000000  0 0 0 0 0 0  0 0 0 0 0 0", 0},
        MalformedCase{"HugeBonesPerKeyframe", "0x7fffffff 1  0 0 0 0 0 0", 0},
        MalformedCase{"ProductBeyondTheFile", "65536 65536  0 0 0 0 0 0", 0},
        MalformedCase{"CutInsideKeyframes", "2 2  0 0 0 0 0 0  0 0 0 0 0 0  0 0 0", 0},
        MalformedCase{"GoodTwoKeyframes", "2 2  0 0 0 0 0 0  1 0 0 0 0 0  0 0 0 0 0 0  1 0 0 0 0 0", 2}),
    [](const ::testing::TestParamInfo<MalformedCase>& info) { return std::string(info.param.name); });

}  // namespace
