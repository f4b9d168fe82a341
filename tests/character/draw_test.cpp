// Character drawing on real GL with pixels read back: winding and culling, depth,
// triangles in several groups or none, placement at the player's position and
// heading through Game::placeCharacter (also after many turns, read back from the
// modelview matrix), the pose drawn after the clock step (skinned again only for
// another pose than the corners hold), and the GL state left behind.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include "character/character_files.h"

namespace {

const char* const kRed = "character_draw_red.bmp";
const char* const kGreen = "character_draw_green.bmp";

class CharacterDraw : public ::testing::Test {
protected:
    void SetUp() override {
        testGLContext();
        writeBitmap(kRed, 2, 2, 255, 0, 0);
        writeBitmap(kGreen, 2, 2, 0, 255, 0);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
};

// Screen pixel of an eye-space point under the game's projection.
Rgb pixelAt(float x, float y, float z) {
    return readPixel((int)((x / -z + 1) * 512), (int)((y / -z + 1) * 384));
}

bool isRed(Rgb c) { return c.r > 200 && c.g < 50 && c.b < 50; }
bool isGreen(Rgb c) { return c.g > 200 && c.r < 50 && c.b < 50; }
bool isBlack(Rgb c) { return c.r == 0 && c.g == 0 && c.b == 0; }

// Three corners on the root bone, in the given order.
std::vector<CornerSpec> triangle(float ax, float ay, float bx, float by, float cx, float cy, float z) {
    return {{0, ax, ay, z, 0, 0}, {0, bx, by, z, 1, 0}, {0, cx, cy, z, 0, 1}};
}

const std::vector<BoneSpec> kRoot = {{-1, 0, 0, 0, 0, 0, 0}};

void expectStateRestored() {
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    float colour[4] = {};
    glGetFloatv(GL_CURRENT_COLOR, colour);
    for (float c : colour) EXPECT_EQ(c, 1.0f);
}

struct WindingCase {
    const char* name;
    bool counterClockwise;
};

void PrintTo(const WindingCase& c, std::ostream* os) { *os << c.name; }

class CharacterDrawWinding : public CharacterDraw,
                             public ::testing::WithParamInterface<WindingCase> {};

TEST_P(CharacterDrawWinding, CounterClockwiseIsDrawnClockwiseIsCulled) {
    const bool ccw = GetParam().counterClockwise;
    const std::vector<CornerSpec> corners =
        ccw ? triangle(-1, -1, 1, -1, 0, 1, -5) : triangle(-1, -1, 0, 1, 1, -1, -5);
    SkinnedModel model;
    loadModelText(model, std::string("character_draw_winding_") + GetParam().name + ".txt",
                  modelText(corners, {{kRed, {"0"}}}, kRoot));
    model.draw(16);
    const Rgb centre = pixelAt(0, 0, -5);
    EXPECT_EQ(isRed(centre), ccw) << centre.r << "," << centre.g << "," << centre.b;
    EXPECT_EQ(isBlack(centre), !ccw);
    expectStateRestored();
}

INSTANTIATE_TEST_SUITE_P(Character, CharacterDrawWinding,
                         ::testing::Values(WindingCase{"CounterClockwise", true},
                                           WindingCase{"Clockwise", false}),
                         [](const ::testing::TestParamInfo<WindingCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(CharacterDraw, NearerTriangleWinsWhicheverIsDrawnFirst) {
    // Group 0 (red) draws triangle 0, group 1 (green) triangle 1; each order of depth.
    for (const bool redNearer : {true, false}) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        std::vector<CornerSpec> corners = triangle(-1, -1, 1, -1, 0, 1, redNearer ? -4.0f : -6.0f);
        const std::vector<CornerSpec> second = triangle(-1, -1, 1, -1, 0, 1, redNearer ? -6.0f : -4.0f);
        corners.insert(corners.end(), second.begin(), second.end());
        SkinnedModel model;
        loadModelText(model, "character_draw_depth.txt",
                      modelText(corners, {{kRed, {"0"}}, {kGreen, {"1"}}}, kRoot));
        model.draw(16);
        const Rgb centre = pixelAt(0, 0, -5);
        EXPECT_EQ(isRed(centre), redNearer) << "red nearer " << redNearer;
        EXPECT_EQ(isGreen(centre), !redNearer) << "red nearer " << redNearer;
    }
    expectStateRestored();
}

TEST_F(CharacterDraw, TriangleInTwoGroupsIsDrawnTwiceInNoneNever) {
    // Three triangles side by side at x = -3, 0, 3; the feedback buffer reports every
    // polygon that survives culling, with its window position.
    std::vector<CornerSpec> corners;
    for (float x : {-3.0f, 0.0f, 3.0f}) {
        const std::vector<CornerSpec> t = triangle(x - 1, -1, x + 1, -1, x, 1, -10);
        corners.insert(corners.end(), t.begin(), t.end());
    }
    SkinnedModel model;
    loadModelText(model, "character_draw_groups.txt",
                  modelText(corners, {{kRed, {"0", "1"}}, {kGreen, {"1"}}}, kRoot));
    std::vector<float> buffer(4096);
    glFeedbackBuffer((GLsizei)buffer.size(), GL_2D, buffer.data());
    glRenderMode(GL_FEEDBACK);
    model.draw(16);
    const int values = glRenderMode(GL_RENDER);
    ASSERT_GT(values, 0);
    int drawn[3] = {0, 0, 0};
    for (int i = 0; i < values;) {
        const int token = (int)buffer[i++];
        ASSERT_EQ(token, GL_POLYGON_TOKEN);
        const int corners = (int)buffer[i++];
        ASSERT_EQ(corners, 3);
        const float x = (buffer[i] + buffer[i + 2] + buffer[i + 4]) / 3;  // window x of the centre
        i += 2 * corners;
        const int which = x < 512 - 100 ? 0 : (x > 512 + 100 ? 2 : 1);
        ++drawn[which];
    }
    EXPECT_EQ(drawn[0], 1);
    EXPECT_EQ(drawn[1], 2);
    EXPECT_EQ(drawn[2], 0);
    expectStateRestored();
}

struct PlacementCase {
    const char* name;
    float heading;
    Vec3 player;
    // World points (camera at z = +10 looking down -z) that must and must not be covered.
    float coveredX, coveredY;
    float clearX, clearY;
};

void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.name; }

class CharacterPlacement : public CharacterDraw,
                           public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(CharacterPlacement, ModelLandsAtThePlayer) {
    const PlacementCase& c = GetParam();
    resetGame();
    game.rooms[0].player.position = c.player;
    game.rooms[0].player.heading = c.heading;
    // A triangle in the model's YZ plane around the point 40 units along model -Y,
    // in both windings so it shows from either side, and a small one around the
    // model's origin.
    std::vector<CornerSpec> corners = {{0, 0, -30, -10, 0, 0}, {0, 0, -50, -10, 1, 0}, {0, 0, -40, 10, 0, 1},
                                       {0, 0, -50, -10, 0, 0}, {0, 0, -30, -10, 1, 0}, {0, 0, -40, 10, 0, 1},
                                       {0, 0, 4, -3, 0, 0},    {0, 0, -4, -3, 1, 0},   {0, 0, 0, 3, 0, 1}};
    loadModelText(game.character, std::string("character_draw_place_") + c.name + ".txt",
                  modelText(corners, {{kRed, {"0", "1", "2"}}}, kRoot));
    glLoadIdentity();
    glTranslatef(0, 0, -10);
    game.placeCharacter();
    game.character.draw(16);
    EXPECT_TRUE(isRed(pixelAt(c.coveredX, c.coveredY, -10)));
    EXPECT_TRUE(isBlack(pixelAt(c.clearX, c.clearY, -10)));
    expectStateRestored();
    resetGame();
}

INSTANTIATE_TEST_SUITE_P(
    Character, CharacterPlacement,
    ::testing::Values(
        // Heading 0 walks along +X: the model's -Y points there.
        PlacementCase{"HeadingZeroFacesPlusX", 0, Vec3(0, 1, 0), 2, 0, -2, 0},
        PlacementCase{"HeadingPiFacesMinusX", (float)M_PI, Vec3(0, 1, 0), -2, 0, 2, 0},
        // The origin sits one unit below the player: covered at y 0.5, not at 1.5.
        PlacementCase{"OriginOneUnitBelowPlayer", 0, Vec3(0, 1.5f, 0), 0, 0.5f, 0, 1.5f},
        PlacementCase{"OriginFollowsPlayerAlongX", 0, Vec3(-3, 1, 0), -3, 0, 0, 0}),
    [](const ::testing::TestParamInfo<PlacementCase>& info) { return std::string(info.param.name); });

// The placement read back from GL's modelview matrix (columns: model x, y and z
// axes, then the origin): the model's -Y lies along the facing direction
// (cos h, 0, sin h) at scale 0.05 and its +Z is world up at 0.06, also after many
// turns, where degrees made with 180/3.14 instead of 180/pi drift by 0.18 degrees
// a turn.
TEST_F(CharacterDraw, PlacementFacesTheHeadingAfterManyTurns) {
    const struct {
        float heading;
        Vec3 player;
    } cases[] = {
        {0, Vec3(0, 0, 0)},
        {1.5707963f, Vec3(2, 1, -3)},
        {-1.5707963f, Vec3(0, 0, 0)},
        {3.1415927f, Vec3(-4, 0.5f, 7)},
        {62.831853f + 0.5f, Vec3(0, 0, 0)},    // ten turns and a bit
        {-157.07963f - 1, Vec3(1, 0, 1)},      // twenty-five turns the other way
        {628.31853f, Vec3(0, 0, 0)},           // a hundred turns
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "heading " << c.heading);
        resetGame();
        game.rooms[0].player.position = c.player;
        game.rooms[0].player.heading = c.heading;
        glLoadIdentity();
        game.placeCharacter();
        GLfloat m[16] = {};
        glGetFloatv(GL_MODELVIEW_MATRIX, m);
        const double h = c.heading;
        const double expected[16] = {0.05 * sin(h), 0, -0.05 * cos(h), 0,
                                     -0.05 * cos(h), 0, -0.05 * sin(h), 0,
                                     0, 0.06, 0, 0,
                                     c.player.x, c.player.y - 1, c.player.z, 1};
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(m[i], expected[i], 2e-5) << i;
    }
    glLoadIdentity();
    resetGame();
}

struct PoseDrawnCase {
    const char* name;
    bool withKeyframes;
    int startKeyframe;
    bool moving;
    int keyframeAfter;
    float x, y;  // where the corner (1, 0, 0) on the root is drawn
};

void PrintTo(const PoseDrawnCase& c, std::ostream* os) { *os << c.name; }

class CharacterPoseDrawn : public CharacterDraw,
                           public ::testing::WithParamInterface<PoseDrawnCase> {};

TEST_P(CharacterPoseDrawn, IsTheKeyframeAfterTheClockStep) {
    const PoseDrawnCase& c = GetParam();
    // Keyframes turn the root 0, 1 and 2 quarter turns about Z.
    SkinnedModel model;
    const CornerSpec corner = {0, 1, 0, 0, 0, 0};
    loadModelText(model, std::string("character_draw_pose_") + c.name + ".txt",
                  modelText({corner, corner, corner}, {}, kRoot));
    if (c.withKeyframes) {
        loadAnimationText(model, "character_draw_pose_run.txt",
                          animationText({{{0, 0, 0, 0, 0, 0, 0}},
                                         {{0, 0, 0, 0, 0, 0, kQuarterTurn}},
                                         {{0, 0, 0, 0, 0, 0, 2 * kQuarterTurn}}}));
    }
    model.setKeyframe(c.startKeyframe, 22);
    model.moving = c.moving;
    model.draw(50);
    EXPECT_EQ(model.currentKeyframe, c.keyframeAfter);
    EXPECT_NEAR(model.skinnedPositions[0].x, c.x, 1e-5f);
    EXPECT_NEAR(model.skinnedPositions[0].y, c.y, 1e-5f);
    EXPECT_NEAR(model.skinnedPositions[0].z, 0, 1e-5f);
    expectStateRestored();
}

INSTANTIATE_TEST_SUITE_P(
    Character, CharacterPoseDrawn,
    ::testing::Values(PoseDrawnCase{"ClockStepsBeforePosing", true, 0, true, 1, 0, 1},
                      PoseDrawnCase{"StandingStillHoldsTheKeyframe", true, 2, false, 2, -1, 0},
                      PoseDrawnCase{"KeyframeOutOfRangeDrawsTheFirst", true, 7, false, 0, 1, 0},
                      PoseDrawnCase{"NegativeKeyframeDrawsTheFirst", true, -1, false, 0, 1, 0},
                      PoseDrawnCase{"NoKeyframesDrawsTheBindPose", false, 0, true, 0, 1, 0}),
    [](const ::testing::TestParamInfo<PoseDrawnCase>& info) { return std::string(info.param.name); });

TEST_F(CharacterDraw, AFrameThatHoldsThePoseDrawsItsCornersWhateverWasSkinnedBetween) {
    // Keyframes turn the root 0 and 1 quarter turns about Z; standing, keyframe 0
    // holds frame after frame, and only another pose is skinned again.
    SkinnedModel model;
    const CornerSpec corner = {0, 1, 0, 0, 0, 0};
    loadModelText(model, "character_draw_hold.txt", modelText({corner, corner, corner}, {}, kRoot));
    loadAnimationText(model, "character_draw_hold_run.txt",
                      animationText({{{0, 0, 0, 0, 0, 0, 0}}, {{0, 0, 0, 0, 0, 0, kQuarterTurn}}}));
    model.setKeyframe(0, 22);
    model.moving = false;
    model.draw(50);
    EXPECT_NEAR(model.skinnedPositions[0].x, 1, 1e-5f);
    model.skinnedPositions[0].x = 7;  // left alone by a frame of the same pose
    model.draw(50);
    EXPECT_EQ(model.skinnedPositions[0].x, 7);
    struct Between {
        const char* name;
        void (*act)(SkinnedModel&);
    };
    const Between cases[] = {
        {"another pose skinned", [](SkinnedModel& m) { m.skin(m.keyframes[1].bones); }},
        {"the step-by-step path", [](SkinnedModel& m) {
             m.computePose(m.bones);
             m.toBoneSpace();
             m.computePose(m.keyframes[1].bones);
             m.toPosedSpace();
         }},
        {"the animation read again", [](SkinnedModel& m) {
             loadAnimationText(m, "character_draw_hold_run.txt",
                               animationText({{{0, 0, 0, 0, 0, 0, 0}}, {{0, 0, 0, 0, 0, 0, kQuarterTurn}}}));
             m.skinnedPositions[0].x = 7;
         }},
    };
    for (const Between& c : cases) {
        SCOPED_TRACE(c.name);
        c.act(model);
        model.draw(50);
        EXPECT_NEAR(model.skinnedPositions[0].x, 1, 1e-5f);
        EXPECT_NEAR(model.skinnedPositions[0].y, 0, 1e-5f);
    }
}

TEST_F(CharacterDraw, EmptyModelDrawsNothingAndRestoresState) {
    SkinnedModel model;
    model.moving = true;
    model.draw(50);
    EXPECT_TRUE(isBlack(pixelAt(0, 0, -5)));
    expectStateRestored();
    loadModelText(model, "character_draw_zero_counts.txt", "0 0 0");
    model.draw(50);
    expectStateRestored();
}

}  // namespace
