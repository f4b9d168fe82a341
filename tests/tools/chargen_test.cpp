// The sample character as chargen writes it into the sample world: it loads
// through the game's readers with the expected counts; its keyframes stand it on
// the floor, plant each foot while the body walks over it at the walking speed,
// and swing the arms against the legs; drawn on real GL it stands on the floor
// and every visible face is a front face.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <math.h>
#include <unistd.h>

#include <vector>

#include "character/character_files.h"
#include "platform/linux/testing.h"
#include "tools/chargen/rig.h"

namespace {

// The sample character, read once from the sample world folder (its texture is
// named relative to that folder).
class SampleCharacter : public ::testing::Test {
protected:
    static SkinnedModel* model;

    static void SetUpTestSuite() {
        testGLContext();
        platformCaptureMessageBoxes(true);
        platformClearCapturedMessageBoxes();
        char here[4096];
        ASSERT_NE(getcwd(here, sizeof here), nullptr);
        ASSERT_EQ(chdir(GAME_SAMPLE_WORLD_DIR), 0) << GAME_SAMPLE_WORLD_DIR;
        model = new SkinnedModel();
        model->loadModel("terror.txt");
        model->loadAnimation("run.txt");
        model->setKeyframe(0, 22);
        ASSERT_EQ(chdir(here), 0);
    }

    static void TearDownTestSuite() {
        delete model;
        model = nullptr;
    }

    // Skinned corner positions of keyframe k, in model units.
    static std::vector<Vec3> posed(int k) {
        skin(*model, model->keyframes[k].bones);
        return std::vector<Vec3>(model->skinnedPositions, model->skinnedPositions + 3 * model->triangleCount);
    }

    // Lowest corner and mean position of the corners that follow bone.
    struct Part {
        float lowest;
        Vec3 mean;
    };
    static Part part(const std::vector<Vec3>& corners, int bone) {
        Part p = {1e9f, Vec3()};
        int n = 0;
        for (size_t i = 0; i < corners.size(); ++i) {
            if (model->vertices[i].bone != bone) continue;
            p.lowest = fminf(p.lowest, corners[i].z);
            p.mean += corners[i];
            ++n;
        }
        p.mean = p.mean * (1.0f / n);
        return p;
    }
};

SkinnedModel* SampleCharacter::model = nullptr;

// Height in model units below which a foot counts as standing on the floor.
const float kOnFloor = 0.05f;

TEST_F(SampleCharacter, LoadsWithTheExpectedCounts) {
    EXPECT_EQ(platformCapturedMessageBoxCount(), 0) << platformCapturedMessageBoxText(0);
    EXPECT_GE(model->triangleCount, 300);
    EXPECT_EQ(model->modelBoneCount, kRigBoneCount);
    EXPECT_GE(model->modelBoneCount, 10);
    EXPECT_EQ(model->boneCount, kRigBoneCount);
    EXPECT_EQ(model->keyframeCount, kKeyframeCount);
    EXPECT_GE(model->keyframeCount, 16);
    ASSERT_EQ(model->groupCount, 1);
    EXPECT_EQ(model->groups[0].triangleCount, model->triangleCount);
    EXPECT_NE(model->groups[0].texture.id, 0u);
}

TEST_F(SampleCharacter, StandsWithBothFeetOnTheFloorAndNeverSinksBelowIt) {
    const std::vector<Vec3> standing = posed(0);
    EXPECT_NEAR(part(standing, kBoneFootL).lowest, 0, kOnFloor);
    EXPECT_NEAR(part(standing, kBoneFootR).lowest, 0, kOnFloor);
    float top = -1e9f;
    for (const Vec3& p : standing) top = fmaxf(top, p.z);
    EXPECT_NEAR(top / kModelPerUnitUp, kHeadTop, 0.05f);
    for (int k = 0; k < model->keyframeCount; ++k) {
        const std::vector<Vec3> corners = posed(k);
        float lowest = 1e9f;
        for (const Vec3& p : corners) lowest = fminf(lowest, p.z);
        EXPECT_GT(lowest, -kOnFloor) << "keyframe " << k;
    }
}

TEST_F(SampleCharacter, PlantedFeetKeepStillWhileTheBodyWalksAndTheArmsSwingAgainstTheLegs) {
    // A corner of a foot that stays on the floor from one keyframe to the next moves
    // back under the body by exactly the walking distance of one keyframe (the
    // character faces -Y, so back is +Y), and not sideways.
    const float step = kWalkSpeed * kDesignKeyframeMs * kModelPerUnitAcross;
    const int feet[2] = {kBoneFootL, kBoneFootR};
    const int hands[2] = {kBoneLowerArmL, kBoneLowerArmR};
    for (int s = 0; s < 2; ++s) {
        int plantedSteps = 0;
        int lifted = 0;
        std::vector<float> footY, handY;
        for (int k = 1; k < model->keyframeCount; ++k) {
            const std::vector<Vec3> now = posed(k);
            footY.push_back(part(now, feet[s]).mean.y);
            handY.push_back(part(now, hands[s]).mean.y);
            if (part(now, feet[s]).lowest > kOnFloor) ++lifted;
            if (k + 1 >= model->keyframeCount) continue;
            const std::vector<Vec3> next = posed(k + 1);
            int still = 0;
            for (size_t i = 0; i < now.size(); ++i) {
                if (model->vertices[i].bone != feet[s] || now[i].z > kOnFloor || next[i].z > kOnFloor) continue;
                ++still;
                EXPECT_NEAR(next[i].y - now[i].y, step, 0.02f * step) << "foot " << s << " keyframe " << k;
                EXPECT_NEAR(next[i].x, now[i].x, 0.01f);
            }
            if (still > 0) ++plantedSteps;
        }
        EXPECT_GE(plantedSteps, model->keyframeCount / 3) << "foot " << s;
        EXPECT_GE(lifted, model->keyframeCount / 4) << "foot " << s;
        // Foot forward goes with the same side's hand back: a clearly negative correlation.
        float meanFoot = 0, meanHand = 0;
        for (size_t i = 0; i < footY.size(); ++i) meanFoot += footY[i], meanHand += handY[i];
        meanFoot /= footY.size();
        meanHand /= handY.size();
        float both = 0, foot2 = 0, hand2 = 0;
        for (size_t i = 0; i < footY.size(); ++i) {
            both += (footY[i] - meanFoot) * (handY[i] - meanHand);
            foot2 += (footY[i] - meanFoot) * (footY[i] - meanFoot);
            hand2 += (handY[i] - meanHand) * (handY[i] - meanHand);
        }
        EXPECT_LT(both / sqrtf(foot2 * hand2), -0.8f) << "side " << s;
    }
    // Some foot is always on the floor: a walk, not a run.
    for (int k = 1; k < model->keyframeCount; ++k) {
        const std::vector<Vec3> corners = posed(k);
        EXPECT_TRUE(part(corners, kBoneFootL).lowest < kOnFloor || part(corners, kBoneFootR).lowest < kOnFloor)
            << "keyframe " << k;
    }
}

// How far the side camera stands from the character.
const float kViewDistance = 4;

// Draws the standing character at the origin, heading 0, seen from kViewDistance
// away, into a cleared frame. At turn 0 the camera looks along -Z (a side view: the
// character faces screen right); other turns, in degrees, take the camera round it.
void drawSideView(SkinnedModel& model, float turn = 0) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0, 0, -kViewDistance);
    glRotatef(turn, 0, 1, 0);
    resetGame();
    game.placeCharacter();
    model.moving = false;
    model.currentKeyframe = 0;
    model.draw(16);
}

TEST_F(SampleCharacter, DrawnFromTheSideItStandsOnTheFloorAndReachesItsHeight) {
    drawSideView(*model);
    const std::vector<uint8_t> frame = readFrame();
    int lowest = 768, highest = -1, lit = 0;
    for (int y = 0; y < 768; ++y) {
        for (int x = 0; x < 1024; ++x) {
            const uint8_t* p = &frame[(y * 1024 + x) * 3];
            if (p[0] + p[1] + p[2] == 0) continue;
            ++lit;
            lowest = y < lowest ? y : lowest;
            highest = y > highest ? y : highest;
        }
    }
    // The floor (y = -1) and the top of the head (y = kHeadTop - 1) on screen:
    // 384 + y / distance × 384.
    EXPECT_NEAR(lowest, 384 - 384 / kViewDistance, 2);
    EXPECT_NEAR(highest, 384 + (kHeadTop - 1) / kViewDistance * 384, 3);
    EXPECT_GT(lit, 2000);
}

// Depth of every pixel, bottom row first.
std::vector<float> readDepth() {
    std::vector<float> depth(1024 * 768);
    glReadPixels(0, 0, 1024, 768, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
    return depth;
}

// Window depth a grazing edge may differ by between its two faces: about 0.002
// units at the camera's distance, far thinner than any part of the body.
const float kDepthSlack = 1e-4f;

TEST_F(SampleCharacter, EveryVisibleFaceIsAFrontFace) {
    // With back faces culled the nearest surface must show; with the winding rule
    // turned round the far insides show. A face wound the wrong way would make the
    // first picture deeper than the second somewhere. Seen from four sides.
    for (float turn : {0.0f, 90.0f, 180.0f, 270.0f}) {
        drawSideView(*model, turn);
        const std::vector<float> front = readDepth();
        glFrontFace(GL_CW);
        drawSideView(*model, turn);
        glFrontFace(GL_CCW);
        const std::vector<float> back = readDepth();
        int covered = 0, wrong = 0;
        for (size_t i = 0; i < front.size(); ++i) {
            if (front[i] >= 1 && back[i] >= 1) continue;
            ++covered;
            if (front[i] > back[i] + kDepthSlack) ++wrong;
        }
        EXPECT_GT(covered, 2000) << "turn " << turn;
        EXPECT_EQ(wrong, 0) << "turn " << turn;
    }
}

}  // namespace
