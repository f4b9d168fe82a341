// The sample character as chargen writes it into the sample world: it loads
// through the game's readers with the expected counts; its keyframes stand it on
// the floor, plant each foot while the body walks over it at the walking speed
// (also frame by frame through the game's own clock at 60 frames a second), and
// swing the arms against the legs; its footstep file marks the keyframes where a
// foot is set down; drawn on real GL it stands on the floor, every
// visible face is a front face, and bent knees and elbows show no gap.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <math.h>
#include <unistd.h>

#include <vector>

#include "character/character_files.h"
#include "platform/linux/testing.h"
#include "sound/steps_file.h"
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
    EXPECT_GE(model->triangleCount, 2000);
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

TEST_F(SampleCharacter, TheFootstepFileMarksTheKeyframesWhereAFootIsSetDown) {
    // Found from the posed mesh: keyframes of the cycle (1 .. n - 1, wrapping from
    // the last to the first) at which a foot is on the floor after being off it in
    // the keyframe before. Keyframe 0, the standing pose, is left out: it takes the
    // cycle's place for one keyframe and sets the swinging foot down only for it.
    std::vector<int> landings;
    const int feet[2] = {kBoneFootL, kBoneFootR};
    const int n = model->keyframeCount;
    for (int k = 1; k < n; ++k) {
        const std::vector<Vec3> before = posed(k == 1 ? n - 1 : k - 1), now = posed(k);
        for (int s = 0; s < 2; ++s)
            if (part(before, feet[s]).lowest > kOnFloor && part(now, feet[s]).lowest <= kOnFloor) landings.push_back(k);
    }
    EXPECT_EQ(landings.size(), 2u) << "one landing for each foot in a cycle";
    StepKeyframes steps;
    ASSERT_TRUE(steps.read(GAME_SAMPLE_WORLD_DIR "/run.steps"));
    EXPECT_EQ(steps.count, (int)landings.size());
    for (int k : landings) EXPECT_TRUE(steps.lands(k)) << "keyframe " << k;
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


TEST_F(SampleCharacter, AtSixtyFramesASecondAPlantedFootStaysPlanted) {
    // The game's clock as it starts (a hold of 22 ms, the time beyond it dropped),
    // fed the frame times of 60 frames a second in whole milliseconds, while the
    // body walks forward by the walking speed every frame. Whenever a new keyframe
    // shows, a foot corner that was on the floor in the last keyframe and still is
    // must be where it was on the floor (within a keyframe the pose holds while the
    // body moves on, so it is judged keyframe to keyframe).
    model->setKeyframe(0, 22);
    model->elapsedMs = 0;
    model->moving = true;
    const int frameMs[3] = {17, 17, 16};
    const int feet[2] = {kBoneFootL, kBoneFootR};
    float walked = 0;  // world units along the walking direction
    std::vector<float> previous;
    std::vector<bool> wasDown;
    int shown = model->currentKeyframe;
    int framesOnKeyframe = 0, planted = 0, changes = 0;
    float worst = 0;
    for (int frame = 0; frame < 3 * 2 * 2 * kKeyframeCount; ++frame) {
        const int ms = frameMs[frame % 3];
        model->stepClock((float)ms);
        walked += kWalkSpeed * ms;
        ++framesOnKeyframe;
        const int k = model->currentKeyframe;
        if (k == shown) continue;
        // Every keyframe after the first lasts two frames.
        if (changes > 0) {
            EXPECT_EQ(framesOnKeyframe, 2) << "keyframe " << shown;
        }
        ++changes;
        framesOnKeyframe = 0;
        shown = k;
        const std::vector<Vec3> corners = posed(k);
        std::vector<float> along(corners.size());
        std::vector<bool> down(corners.size());
        for (size_t i = 0; i < corners.size(); ++i) {
            // The character faces -Y: a corner's place along the walk is the body's
            // place minus its model Y.
            along[i] = walked - corners[i].y / kModelPerUnitAcross;
            const int bone = model->vertices[i].bone;
            down[i] = (bone == feet[0] || bone == feet[1]) && corners[i].z < kOnFloor;
            if (!previous.empty() && down[i] && wasDown[i]) {
                worst = fmaxf(worst, fabsf(along[i] - previous[i]));
                ++planted;
            }
        }
        previous = along;
        wasDown = down;
    }
    model->moving = false;
    model->currentKeyframe = 0;
    EXPECT_GT(planted, 1000);
    // One keyframe moves the body 0.1 units; a walk timed for 27 ms slid the foot
    // about 0.019 units a keyframe. Allow a few millimetres.
    EXPECT_LT(worst, 0.006f);
}

TEST_F(SampleCharacter, BentKneesAndElbowsShowNoGap) {
    // Sitting: thighs forward, knees and elbows bent a right angle. Just outside
    // the middle of each bend's outer side, where two plain tubes would open a
    // wedge, the side view must show the character.
    std::vector<Bone> pose(model->keyframes[0].bones, model->keyframes[0].bones + model->boneCount);
    for (int leg : {kBoneUpperLegL, kBoneUpperLegR}) {
        pose[leg].rotation.set(-1.5f, 0, 0);
        pose[leg + 1].rotation.set(1.57f, 0, 0);
    }
    for (int arm : {kBoneUpperArmL, kBoneUpperArmR}) pose[arm + 1].rotation.set(-1.57f, 0, 0);
    Bone* saved = model->keyframes[0].bones;
    model->keyframes[0].bones = pose.data();
    drawSideView(*model);
    model->keyframes[0].bones = saved;
    const std::vector<uint8_t> frame = readFrame();
    GLdouble modelview[16], projection[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    // Screen pixel of a posed model point.
    auto covered = [&](Vec3 p) {
        double eye[4], clip[4];
        for (int r = 0; r < 4; ++r)
            eye[r] = modelview[r] * p.x + modelview[4 + r] * p.y + modelview[8 + r] * p.z + modelview[12 + r];
        for (int r = 0; r < 4; ++r)
            clip[r] = projection[r] * eye[0] + projection[4 + r] * eye[1] + projection[8 + r] * eye[2] +
                      projection[12 + r] * eye[3];
        const int x = (int)((clip[0] / clip[3] + 1) * 512);
        const int y = (int)((clip[1] / clip[3] + 1) * 384);
        const uint8_t* rgb = &frame[(y * 1024 + x) * 3];
        return rgb[0] + rgb[1] + rgb[2] > 0;
    };
    // The world matrices are those of the pose just drawn.
    auto origin = [&](int bone) {
        const Matrix4& m = model->boneMatrices[bone].world;
        return Vec3(m.m[3], m.m[7], m.m[11]);
    };
    struct Bend {
        int upper;
        float radius;  // model units, a little inside the limb's surface
    };
    for (Bend bend : {Bend{kBoneUpperLegL, 0.7f}, Bend{kBoneUpperArmL, 0.5f}}) {
        const Vec3 joint = origin(bend.upper + 1);
        Vec3 toUpper = origin(bend.upper) - joint;
        Vec3 toLower = (bend.upper == kBoneUpperLegL ? origin(kBoneFootL) : joint * 2 - origin(bend.upper)) - joint;
        if (bend.upper == kBoneUpperArmL) {
            // The forearm has no bone below it: its direction is its matrix's -Z.
            const Matrix4& m = model->boneMatrices[kBoneLowerArmL].world;
            toLower = Vec3(-m.m[2], -m.m[6], -m.m[10]);
        }
        toUpper = toUpper * (1.0f / sqrtf(toUpper.x * toUpper.x + toUpper.y * toUpper.y + toUpper.z * toUpper.z));
        toLower = toLower * (1.0f / sqrtf(toLower.x * toLower.x + toLower.y * toLower.y + toLower.z * toLower.z));
        Vec3 outward = (toUpper - toLower * -1.0f) * -1.0f;
        outward = outward * (1.0f / sqrtf(outward.x * outward.x + outward.y * outward.y + outward.z * outward.z));
        EXPECT_TRUE(covered(joint - outward * -bend.radius)) << "bone " << bend.upper;
        EXPECT_TRUE(covered(joint)) << "bone " << bend.upper;
    }
}

}  // namespace
