// The model file reader: layouts that must read the same, integer syntax of
// triangle indices, texture groups, and a table of malformed files that must be
// refused (the model left empty) or read as far as the format allows, never
// reading or writing past an array.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include "character/character_files.h"
#include "platform/linux/testing.h"

namespace {

// Groups make textures, so every test here has a current GL context; bitmaps that
// do not exist are reported in captured message boxes.
class CharacterModelFile : public ::testing::Test {
protected:
    // The base fixture's set-up also serves the two parameterized fixtures derived from it, so the
    // layout and malformed cases get the same context and capture without code of their own.
    void SetUp() override {
        testGLContext();
        platformCaptureMessageBoxes(true);
    }
    void TearDown() override {
        // The captured boxes are dropped before capture is turned off, so one test's missing
        // bitmaps do not add to the count that a later test compares with 0.
        platformClearCapturedMessageBoxes();
        platformCaptureMessageBoxes(false);
    }
};

// Checks counts and pointers together, since a count of 0 beside a leftover array, or a null array
// beside a positive count, would be a half-cleared model. The checks do not stop at the first
// failure, so one run reports which fields were left over. Keyframes are not looked at.
void expectEmpty(const SkinnedModel& model) {
    EXPECT_EQ(model.triangleCount, 0);
    EXPECT_EQ(model.groupCount, 0);
    EXPECT_EQ(model.boneCount, 0);
    EXPECT_EQ(model.modelBoneCount, 0);
    EXPECT_EQ(model.vertices, nullptr);
    EXPECT_EQ(model.skinnedPositions, nullptr);
    EXPECT_EQ(model.groups, nullptr);
    EXPECT_EQ(model.bones, nullptr);
    EXPECT_EQ(model.boneMatrices, nullptr);
}

// Six corners make two triangles. The fields run bone, x, y, z, s, t, and the bones alternate
// between 0 and 1, both of which exist in kTwoBones. A corner naming bone 2 would get the model
// refused.
const std::vector<CornerSpec> kTwoTriangles = {
    {0, 1.5f, -2, 3, 0.25f, 0.75f}, {1, 4, 5e-1f, -6, 1, 0},   {0, -7, 8, 9.125f, 0, 1},
    {1, 0.1f, 0.2f, 0.3f, 0.5f, 0.5f}, {0, 10, 11, 12, 1, 1}, {1, -1, -2, -3, 0, 0}};
// Triangle 1 belongs to both groups, and the groups differ in size, so mixing them up shows.
// Indices are strings so that a test can choose how a number is spelled, as the radix test does.
const std::vector<GroupSpec> kTwoGroups = {{"character_model_a.bmp", {"1"}},
                                           {"character_model_b.bmp", {"0", "1"}}};
// Parent first, then translation, then rotation. The root has parent -1, and the second bone names
// bone 0, which precedes it as the reader demands.
const std::vector<BoneSpec> kTwoBones = {{-1, 1, 2, 3, 0.1f, 0.2f, 0.3f},
                                         {0, -4, 5, -6, -0.4f, 0.5f, -0.6f}};

struct LayoutCase {
    const char* name;
    const char* separator;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LayoutCase. Without it a failure would print the raw bytes of the two pointers.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class CharacterModelLayout : public CharacterModelFile,
                             public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(CharacterModelLayout, ReadsTheSameFields) {
    SkinnedModel model;
    // The case name goes into the file name, so each layout is written to and read from a file of
    // its own.
    loadModelText(model, std::string("character_layout_") + GetParam().name + ".txt",
                  modelText(kTwoTriangles, kTwoGroups, kTwoBones, GetParam().separator));
    // Fatal on purpose: a refused model has a null vertex array, and the loop below would read six
    // elements through it.
    ASSERT_EQ(model.triangleCount, 2);
    for (int i = 0; i < 6; ++i) {
        const CornerSpec& c = kTwoTriangles[i];
        const ModelVertex& v = model.vertices[i];
        EXPECT_EQ(v.bone, c.bone) << i;
        EXPECT_FLOAT_EQ(v.position.x, c.x) << i;
        EXPECT_FLOAT_EQ(v.position.y, c.y) << i;
        EXPECT_FLOAT_EQ(v.position.z, c.z) << i;
        EXPECT_FLOAT_EQ(v.uv[0], c.s) << i;
        EXPECT_FLOAT_EQ(v.uv[1], c.t) << i;
    }
    ASSERT_EQ(model.groupCount, 2);
    // The index lists are read right after this, so a wrong count has to end the test here.
    ASSERT_EQ(model.groups[0].triangleCount, 1);
    EXPECT_EQ(model.groups[0].triangles[0], 1);
    ASSERT_EQ(model.groups[1].triangleCount, 2);
    EXPECT_EQ(model.groups[1].triangles[0], 0);
    EXPECT_EQ(model.groups[1].triangles[1], 1);
    ASSERT_EQ(model.boneCount, 2);
    EXPECT_EQ(model.modelBoneCount, 2);
    for (int b = 0; b < 2; ++b) {
        const BoneSpec& s = kTwoBones[b];
        const Bone& bone = model.bones[b];
        EXPECT_EQ(bone.parent, s.parent);
        EXPECT_FLOAT_EQ(bone.translation.x, s.tx);
        EXPECT_FLOAT_EQ(bone.translation.z, s.tz);
        EXPECT_FLOAT_EQ(bone.rotation.y, s.ry);
        // Matrices start as the identity.
        EXPECT_FLOAT_EQ(model.boneMatrices[b].world.m[0], 1);
        // Element 3 holds the X translation, as the pose tests read it from a world matrix. The
        // bones are translated by 1 and -4 along X, so a 0 here shows that loading alone does not
        // pose them.
        EXPECT_FLOAT_EQ(model.boneMatrices[b].local.m[3], 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Character, CharacterModelLayout,
                         ::testing::Values(LayoutCase{"OneLine", " "},
                                           LayoutCase{"OnePerLine", "\n"},
                                           LayoutCase{"Tabs", "\t"},
                                           LayoutCase{"MixedBlanks", " \t\r\n  "}),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) {
                             // GoogleTest accepts letters, digits and underscores in these names
                             // and needs them unique within the suite, so a new case name must not
                             // contain blanks or hyphens.
                             return std::string(info.param.name);
                         });

TEST_F(CharacterModelFile, TriangleIndicesReadOctalAndHexadecimal) {
    // Seventeen triangles make indices 0 to 16 valid, just enough for "0x10". With 16 triangles
    // that index would equal the count and the file would be refused.
    std::vector<CornerSpec> corners(3 * 17, CornerSpec{0, 0, 0, 0, 0, 0});
    SkinnedModel model;
    loadModelText(model, "character_model_radix.txt",
                  modelText(corners, {{"character_model_radix.bmp", {"010", "0x10", "0X0f", "+7"}}},
                            {{-1, 0, 0, 0, 0, 0, 0}}));
    ASSERT_EQ(model.groupCount, 1);
    ASSERT_EQ(model.groups[0].triangleCount, 4);
    // "010" is octal, 1 * 8 + 0 = 8. A decimal reading would give 10, which is also a valid index
    // here, so the value itself has to be compared.
    EXPECT_EQ(model.groups[0].triangles[0], 8);
    EXPECT_EQ(model.groups[0].triangles[1], 16);
    EXPECT_EQ(model.groups[0].triangles[2], 15);
    EXPECT_EQ(model.groups[0].triangles[3], 7);
}

TEST_F(CharacterModelFile, GroupWithoutTrianglesStillMakesItsTexture) {
    // The bitmap is really written, unlike those most tests name, so the check for 0 message boxes
    // below can hold.
    writeBitmap("character_model_empty_group.bmp", 2, 2, 10, 200, 30);
    SkinnedModel model;
    loadModelText(model, "character_model_empty_group.txt",
                  modelText({}, {{"character_model_empty_group.bmp", {}}}, {}));
    ASSERT_EQ(model.groupCount, 1);
    EXPECT_EQ(model.groups[0].triangleCount, 0);
    EXPECT_NE(model.groups[0].texture.id, 0u);
    // A nonzero name is not enough: glIsTexture is true once the name has been bound, so this
    // tells a created texture from one merely reserved.
    EXPECT_TRUE(glIsTexture(model.groups[0].texture.id));
    EXPECT_EQ(platformCapturedMessageBoxCount(), 0);
}

// The name has 16 + 300 + 4 = 320 characters. If the reader kept the front and left the tail in
// the stream, that tail would be taken for the group's triangle count and everything after it
// would shift.
TEST_F(CharacterModelFile, OverlongTextureNameIsCutAndTheFileStaysInStep) {
    const std::string name = "character_model_" + std::string(300, 'n') + ".bmp";
    SkinnedModel model;
    loadModelText(model, "character_model_long_name.txt",
                  modelText({{0, 0, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0}, {0, 0, 1, 0, 0, 0}},
                            {{name, {"0"}}}, {{-1, 0, 0, 0, 0, 0, 0}}));
    ASSERT_EQ(model.groupCount, 1);
    ASSERT_EQ(model.groups[0].triangleCount, 1);
    EXPECT_EQ(model.groups[0].triangles[0], 0);
    // The bones come last in the file, so reading their count correctly shows that nothing before
    // them was skipped or read twice.
    EXPECT_EQ(model.modelBoneCount, 1);
}

// A file that cannot be opened differs from a malformed one: the earlier model stays loaded,
// whereas a refused file empties it.
TEST_F(CharacterModelFile, MissingFileLeavesTheModelAsItWas) {
    SkinnedModel model;
    loadModelText(model, "character_model_kept.txt", modelText(kTwoTriangles, {}, kTwoBones));
    ASSERT_EQ(model.triangleCount, 2);
    model.loadModel("character_model_no_such_file.txt");
    EXPECT_EQ(model.triangleCount, 2);
    EXPECT_EQ(model.modelBoneCount, 2);
    // Looks into the array as well as at the counts, because vertices could have been freed while
    // the counts stayed. The 4 is the x of the second corner in kTwoTriangles.
    EXPECT_FLOAT_EQ(model.vertices[1].position.x, 4);
}

// One triangle on bone 0, one group holding it, one root bone; the rows below spoil it.
const char* const kGood = "1  0 0 0 0 0 0  0 1 0 0 0 0  0 0 1 0 0 0  1 character_model_bad.bmp 1 0  1 -1 0 0 0 0 0 0";

// The text is raw, so a count can contradict what follows it: one row announces 2000000000
// triangles and holds three corners.
struct MalformedCase {
    const char* name;
    const char* text;
    bool loads;  // false: refused, the model empty
};

void PrintTo(const MalformedCase& c, std::ostream* os) { *os << c.name; }

// A separate fixture is needed because a parameterized fixture has one parameter type and runs its
// tests with the whole table given to it.
class CharacterMalformedModel : public CharacterModelFile,
                                public ::testing::WithParamInterface<MalformedCase> {};

TEST_P(CharacterMalformedModel, IsRefusedOrReadSafely) {
    const MalformedCase& c = GetParam();
    SkinnedModel model;
    // A good model first: a refused file must not leave any of it behind.
    loadModelText(model, "character_model_good_first.txt", kGood);
    ASSERT_EQ(model.triangleCount, 1);
    // Loads into the same object, so the reader has to release or replace the good model's arrays
    // as well as judge the new text.
    loadModelText(model, std::string("character_model_bad_") + c.name + ".txt", c.text);
    if (c.loads) {
        // Rows that load have one bone in their text, so a positive count tells a loaded model
        // from an emptied one.
        EXPECT_GT(model.modelBoneCount, 0);
    } else {
        expectEmpty(model);
    }
    // Whatever was kept must pose and draw without leaving its arrays.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Refused rows go through this part too, so draw must cope with null arrays and zero counts.
    // No animation is loaded in this test, so the model is set moving without keyframes from a
    // file.
    model.moving = true;
    model.setKeyframe(3, 22);
    // Several draws in a row let whatever the first one changes in the model feed the next, so a
    // step outside an array that needs more than one frame can still show.
    for (int frame = 0; frame < 3; ++frame) model.draw(50);
}

INSTANTIATE_TEST_SUITE_P(
    Character, CharacterMalformedModel,
    ::testing::Values(
        MalformedCase{"Good", kGood, true},
        MalformedCase{"EmptyFile", "", false},
        MalformedCase{"OnlyZeroCounts", "0 0 0", false},
        MalformedCase{"NotANumber", "abc 1 2 3", false},
        MalformedCase{"HugeTriangleCount", "2000000000  0 0 0 0 0 0  0 0 0 0 0 0  0 0 0 0 0 0  0 1 -1 0 0 0 0 0 0", false},
        MalformedCase{"NegativeTriangleCount", "-1  0  1 -1 0 0 0 0 0 0", false},
        MalformedCase{"MoreTrianglesThanTheFileHolds", "2  0 0 0 0 0 0  0 1 0 0 0 0  0 0 1 0 0 0  0  1 -1 0 0 0 0 0 0", false},
        MalformedCase{"HugeGroupCount", "1  0 0 0 0 0 0  0 1 0 0 0 0  0 0 1 0 0 0  999999999 a.bmp 1 0  1 -1 0 0 0 0 0 0", false},
        MalformedCase{"NegativeGroupCount", "1  0 0 0 0 0 0  0 1 0 0 0 0  0 0 1 0 0 0  -5  1 -1 0 0 0 0 0 0", false},
        MalformedCase{"HugeGroupTriangleCount", "1  0 0 0 0 0 0  0 1 0 0 0 0  0 0 1 0 0 0  1 a.bmp 0x7fffffff 0  1 -1 0 0 0 0 0 0", false},
        MalformedCase{"NegativeGroupTriangleCount", "1  0 0 0 0 0 0  0 1 0 0 0 0  0 0 1 0 0 0  1 a.bmp -3 0  1 -1 0 0 0 0 0 0", false},
        MalformedCase{"HugeBoneCount", "1  0 0 0 0 0 0  0 1 0 0 0 0  0 0 1 0 0 0  1 a.bmp 1 0  100000000 -1 0 0 0 0 0 0", false},
        MalformedCase{"NegativeBoneCount", "1  0 0 0 0 0 0  0 1 0 0 0 0  0 0 1 0 0 0  1 a.bmp 1 0  -1 -1 0 0 0 0 0 0", false},
        MalformedCase{"CornerBoneEqualToBoneCount", "1  0 0 0 0 0 0  1 1 0 0 0 0  0 0 1 0 0 0  1 a.bmp 1 0  1 -1 0 0 0 0 0 0", false},
        MalformedCase{"NegativeCornerBone", "1  0 0 0 0 0 0  0 1 0 0 0 0  -1 0 1 0 0 0  1 a.bmp 1 0  1 -1 0 0 0 0 0 0", false},
        MalformedCase{"TriangleIndexEqualToCount", "1  0 0 0 0 0 0  0 1 0 0 0 0  0 0 1 0 0 0  1 a.bmp 2 0 1  1 -1 0 0 0 0 0 0", false},
        MalformedCase{"NegativeTriangleIndex", "1  0 0 0 0 0 0  0 1 0 0 0 0  0 0 1 0 0 0  1 a.bmp 1 -1  1 -1 0 0 0 0 0 0", false},
        MalformedCase{"ParentIsItself", "1  0 0 0 0 0 0  0 1 0 0 0 0  0 0 1 0 0 0  1 a.bmp 1 0  2 -1 0 0 0 0 0 0  1 0 0 0 0 0 0", false},
        MalformedCase{"ParentAfterChild", "1  0 0 0 0 0 0  0 1 0 0 0 0  0 0 1 0 0 0  1 a.bmp 1 0  2 1 0 0 0 0 0 0  -1 0 0 0 0 0 0", false},
        MalformedCase{"ParentBelowMinusOne", "1  0 0 0 0 0 0  0 1 0 0 0 0  0 0 1 0 0 0  1 a.bmp 1 0  1 -2 0 0 0 0 0 0", false},
        MalformedCase{"CutInsideCorners", "1  0 0 0 0 0 0  0 1 0", false},
        MalformedCase{"CutInsideGroup", "1  0 0 0 0 0 0  0 1 0 0 0 0  0 0 1 0 0 0  1 a.bmp", false},
        MalformedCase{"CutInsideBones", "1  0 0 0 0 0 0  0 1 0 0 0 0  0 0 1 0 0 0  1 a.bmp 1 0  1 -1 0 0", false},
        // Numbers that are not finite or lie beyond 100000 of 0 refuse the model.
        MalformedCase{"CornerAt1e39", "1  0 1e39 0 0 0 0  0 1 0 0 0 0  0 0 1 0 0 0  1 a.bmp 1 0  1 -1 0 0 0 0 0 0", false},
        MalformedCase{"CornerAtNan", "1  0 0 0 0 0 0  0 1 nan 0 0 0  0 0 1 0 0 0  1 a.bmp 1 0  1 -1 0 0 0 0 0 0", false},
        MalformedCase{"TextureAtInf", "1  0 0 0 0 inf 0  0 1 0 0 0 0  0 0 1 0 0 0  1 a.bmp 1 0  1 -1 0 0 0 0 0 0", false},
        MalformedCase{"BoneAt2e5", "1  0 0 0 0 0 0  0 1 0 0 0 0  0 0 1 0 0 0  1 a.bmp 1 0  1 -1 2e5 0 0 0 0 0", false},
        MalformedCase{"BoneTurnedByInf", "1  0 0 0 0 0 0  0 1 0 0 0 0  0 0 1 0 0 0  1 a.bmp 1 0  1 -1 0 0 0 0 -inf 0", false},
        MalformedCase{"BoneAtTheBound", "1  0 0 0 0 0 0  0 1 0 0 0 0  0 0 1 0 0 0  1 a.bmp 1 0  1 -1 100000 0 0 0 0 0", true},
        // Blanks after the last item change nothing: the bone still does not fit.
        MalformedCase{"CutInsideBonesWithTrailingBlanks", "1  0 0 0 0 0 0  0 1 0 0 0 0  0 0 1 0 0 0  1 a.bmp 1 0  1 -1 0 0                ", false}),
    [](const ::testing::TestParamInfo<MalformedCase>& info) { return std::string(info.param.name); });

}  // namespace
