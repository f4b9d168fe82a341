// The character's reach, which sizes the part of the depth picture each frame puts
// down and the contact shadow: measured corner by corner for the sample character
// (what the game uses for it), and by the bones' balls for a model too large for
// that, which must hold every corner of every keyframe and reach little further.
#include <gtest/gtest.h>
#include <math.h>
#include <stdint.h>
#include <unistd.h>

#include "character/placement.h"
#include "platform/linux/testing.h"
#include "support/gl_context.h"

namespace {

// The sample character read into the game record, its reach not yet measured.
void loadSampleCharacter() {
    testGLContext();
    resetGame();
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    ASSERT_EQ(chdir(GAME_SAMPLE_WORLD_DIR), 0);
    game.character.loadModel("terror.txt");
    game.character.loadAnimation("run.txt");
    ASSERT_EQ(chdir(here), 0);
    ASSERT_GT(game.character.triangleCount, 0);
    ASSERT_GT(game.character.keyframeCount, 1);
}

// The reach of every corner in the bind pose and each keyframe, skinned one by one.
CharacterReach everyCorner(SkinnedModel& model) {
    CharacterReach reach = {0, 0, 0};
    bool first = true;
    for (int32_t k = -1; k < model.keyframeCount; ++k) {
        model.skin(k < 0 ? model.bones : model.keyframes[k].bones);
        for (int32_t i = 0; i < 3 * model.triangleCount; ++i) {
            const Vec3& p = model.skinnedPositions[i];
            const float across = kCharacterScaleAcross * sqrtf(p.x * p.x + p.y * p.y);
            const float up = kCharacterScaleUp * p.z;
            if (first || across > reach.radius) reach.radius = across;
            if (first || up < reach.bottom) reach.bottom = up;
            if (first || up > reach.top) reach.top = up;
            first = false;
        }
    }
    return reach;
}

TEST(CharacterReach, TheSampleCharacterIsMeasuredCornerByCorner) {
    loadSampleCharacter();
    const CharacterReach exact = everyCorner(game.character);
    game.measureCharacter();
    EXPECT_EQ(game.characterReach.radius, exact.radius);
    EXPECT_EQ(game.characterReach.bottom, exact.bottom);
    EXPECT_EQ(game.characterReach.top, exact.top);
    resetGame();
}

TEST(CharacterReach, ByBonesItHoldsEveryCornerOfEveryKeyframe) {
    loadSampleCharacter();
    const CharacterReach exact = everyCorner(game.character);
    // A budget of nothing measures the keyframes by the bones' balls.
    const CharacterReach byBones = characterReachOf(game.character, 0);
    EXPECT_GE(byBones.radius, exact.radius);
    EXPECT_LE(byBones.bottom, exact.bottom);
    EXPECT_GE(byBones.top, exact.top);
    // Little further: each ball holds one bone's corners (the sample's feet reach 0.09 lower).
    EXPECT_LE(byBones.radius, exact.radius + 0.15f);
    EXPECT_GE(byBones.bottom, exact.bottom - 0.15f);
    EXPECT_LE(byBones.top, exact.top + 0.15f);
    // A model without keyframes is its bind pose either way.
    game.character.clearKeyframes();
    const CharacterReach bind = everyCorner(game.character);
    const CharacterReach bindByBones = characterReachOf(game.character, 0);
    EXPECT_EQ(bindByBones.radius, bind.radius);
    EXPECT_EQ(bindByBones.bottom, bind.bottom);
    EXPECT_EQ(bindByBones.top, bind.top);
    resetGame();
}

}  // namespace
