// Steering and the player update on the global game record: walking, turning, the
// moving flag and keyframe reset, the frozen state while a message is up, the box
// placed on the position, one frame's walk bounded only on slow frames, and the red
// heading line read back from a real frame.
#include <gtest/gtest.h>
#include <math.h>

#include "support/gl_context.h"

namespace {

// Keys held for some frames from a start heading, and the player afterwards.
struct MoveCase {
    const char* name;
    float heading;
    bool updatedBefore;  // false: the first frame, direction still (0, 0, 0)
    bool up, down, left, right;
    float timeScale;
    float frameMs;
    int frames;
    Vec3 position;  // expected
    float headingAfter;
    bool moving;
    int keyframe;  // the keyframe starts at 7
};

const float kHalfPi = 1.57079633f;

const MoveCase kMoveCases[] = {
    {"up 1000 ms walks 3 along +x", 0, true, true, false, false, false, 1, 100, 10, Vec3(3, 0, 0), 0, true, 7},
    {"up at heading pi/2 walks along +z", kHalfPi, true, true, false, false, false, 1, 100, 10, Vec3(0, 0, 3), kHalfPi, true, 7},
    {"down at heading -pi/2 walks along +z", -kHalfPi, true, false, true, false, false, 1, 125, 8, Vec3(0, 0, 3), -kHalfPi, true, 7},
    {"right 200 ms turns +1 radian", 0, true, false, false, false, true, 1, 50, 4, Vec3(0, 0, 0), 1, true, 7},
    {"left 200 ms turns -1 radian", 0, true, false, false, true, false, 1, 50, 4, Vec3(0, 0, 0), -1, true, 7},
    {"heading is never wrapped", 0, true, false, false, false, true, 1, 1000, 3, Vec3(0, 0, 0), 15, true, 7},
    {"up and down cancel, still moving", 0, true, true, true, false, false, 1, 100, 10, Vec3(0, 0, 0), 0, true, 7},
    {"first frame: no direction yet", 0, false, true, false, false, false, 1, 100, 1, Vec3(0, 0, 0), 0, true, 7},
    {"time scale 0 freezes and keeps the keyframe", 0, true, true, false, false, true, 0, 100, 5, Vec3(0, 0, 0), 0, false, 7},
    {"no key resets the keyframe", 0, true, false, false, false, false, 1, 100, 1, Vec3(0, 0, 0), 0, false, 0},
};

TEST(Movement, StepsTable) {
    testGLContext();
    glLoadIdentity();
    glTranslatef(0, 0, -5);  // keeps the heading lines in front of the eye
    for (const MoveCase& c : kMoveCases) {
        SCOPED_TRACE(c.name);
        resetGame();
        PlayerState& player = game.room().player;
        player.speed = 0.003f;
        player.heading = c.heading;
        // Stale values that the update must overwrite.
        player.box.centre.set(9, 9, 9);
        player.box.size.set(0, 0, 0);
        if (c.updatedBefore) player.update();
        game.character.currentKeyframe = 7;
        game.room().keys[VK_UP] = c.up;
        game.room().keys[VK_DOWN] = c.down;
        game.room().keys[VK_LEFT] = c.left;
        game.room().keys[VK_RIGHT] = c.right;
        game.timeScale = c.timeScale;
        game.frameMs = c.frameMs;
        game.scaledFrameMs = c.timeScale * c.frameMs;

        for (int f = 0; f < c.frames; ++f) {
            game.character.moving = !c.moving;  // recomputed from scratch every frame
            game.movePlayer();
            player.update();
        }

        EXPECT_NEAR(player.position.x, c.position.x, 1e-4);
        EXPECT_EQ(player.position.y, 0.0f);
        EXPECT_NEAR(player.position.z, c.position.z, 1e-4);
        EXPECT_NEAR(player.heading, c.headingAfter, 1e-5);
        EXPECT_EQ(game.character.moving, c.moving);
        EXPECT_EQ(game.character.currentKeyframe, c.keyframe);
        EXPECT_NEAR(player.direction.x, cosf(player.heading), 1e-6);
        EXPECT_EQ(player.direction.y, 0.0f);
        EXPECT_NEAR(player.direction.z, sinf(player.heading), 1e-6);
        EXPECT_EQ(player.box.centre.x, player.position.x);
        EXPECT_EQ(player.box.centre.y, player.position.y);
        EXPECT_EQ(player.box.centre.z, player.position.z);
        EXPECT_EQ(player.box.size.x, 1.0f);
        EXPECT_EQ(player.box.size.y, 5.0f);
        EXPECT_EQ(player.box.size.z, 1.0f);
    }
    // Nothing left queued: the software rasteriser can fault at exit tearing down a
    // context whose lines were never flushed.
    glFinish();
}

// One frame's walk at heading 0.7 with either walking key, against the step of the
// unbounded walk: exactly that up to 133 ms (7.5 frames a second and faster, so
// normal play walks as it always did), 0.4 units along the facing direction beyond.
TEST(Movement, OneFrameWalksAtMostFourTenthsOfAUnit) {
    testGLContext();
    const struct {
        float frameMs;
        bool bounded;
    } cases[] = {{1, false},    {16, false},   {17, false},  {33, false},   {50, false},
                 {100, false},  {133, false},  {134, true},  {250, true},   {500, true},
                 {2000, true},  {1e6f, true}};
    for (const auto& c : cases) {
        for (int key : {VK_UP, VK_DOWN}) {
            SCOPED_TRACE(testing::Message() << c.frameMs << " ms, key " << key);
            resetGame();
            PlayerState& player = game.room().player;
            player.speed = 0.003f;
            player.heading = 0.7f;
            player.position.set(1, 0, 2);
            player.update();
            game.room().keys[key] = 1;
            game.frameMs = c.frameMs;
            game.scaledFrameMs = c.frameMs;
            game.movePlayer();

            const float sign = key == VK_UP ? 1.0f : -1.0f;
            const Vec3 walked = player.position - Vec3(1, 0, 2);
            if (!c.bounded) {
                Vec3 expected(1, 0, 2);
                const Vec3 step = (player.direction * player.speed) * c.frameMs;
                if (key == VK_UP) expected += step; else expected -= step;
                EXPECT_EQ(player.position.x, expected.x);
                EXPECT_EQ(player.position.z, expected.z);
            } else {
                EXPECT_NEAR(walked.x, sign * 0.4f * cosf(0.7f), 1e-6);
                EXPECT_NEAR(walked.z, sign * 0.4f * sinf(0.7f), 1e-6);
            }
            EXPECT_EQ(player.position.y, 0.0f);
            EXPECT_TRUE(game.character.moving);
        }
    }
    glFinish();
}

// The heading line is one unit long, one unit below the position, red, along the
// facing direction, drawn untextured; texturing stays off and red stays current.
TEST(Movement, HeadingLineIsRedAndFollowsTheHeading) {
    testGLContext();
    resetGame();
    PlayerState& player = game.room().player;
    // Under the identity, (0, 0.3, -2) to (1, 0.3, -2) covers window x 512 … 768 at row 441.
    player.position.set(0, 1.3f, -2);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    glEnable(GL_TEXTURE_2D);
    player.update();

    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    GLfloat colour[4] = {};
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_EQ(colour[0], 1.0f);
    EXPECT_EQ(colour[1], 0.0f);
    EXPECT_EQ(colour[2], 0.0f);
    EXPECT_EQ(colour[3], 1.0f);

    // Search a few rows around the line for red, so rounding of the raster rule
    // does not matter; nothing to the left of the start, nothing past the end.
    auto redNear = [](int x) {
        for (int y = 438; y <= 445; ++y) {
            const Rgb p = readPixel(x, y);
            if (p.r > 200 && p.g < 50 && p.b < 50) return true;
        }
        return false;
    };
    EXPECT_TRUE(redNear(530));
    EXPECT_TRUE(redNear(640));
    EXPECT_TRUE(redNear(750));
    EXPECT_FALSE(redNear(480));
    EXPECT_FALSE(redNear(800));

    // Turned to face -x, the line runs from the centre to the left instead.
    player.heading = 3.14159265f;
    glClear(GL_COLOR_BUFFER_BIT);
    player.update();
    EXPECT_TRUE(redNear(384));
    EXPECT_FALSE(redNear(640));
}

}  // namespace
