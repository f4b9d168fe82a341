// Steering and the player update: the arrow keys of a room turn and walk its player
// by the scaled frame time, tell the character whether it walks, and the
// update turns the heading into a facing direction, puts the collision box on the
// position and draws the short red heading line. Depends on the room record, the
// character's walk state and OpenGL. No wall test here: solid boxes push back in the
// interaction pass, so one frame's walk is bounded to well under half the player's
// box: a slow frame (a stall, a window drag) cannot carry the player through a wall.
// That frame then walks less than its time would give; turning is not bounded.
#include "player/movement.h"

// Radians of heading per millisecond of scaled frame time (5 radians per second).
const float kTurnRate = 0.005f;
// The longest walk of one frame, in world units: 0.4 of the box's width. A box that
// stops short of a wall's middle is pushed back out on its own side, so any step
// under half the width keeps the player out of even the thinnest wall. At 0.003
// units per millisecond it bounds only frames slower than 133 ms (7.5 a second).
const float kMaxStep = 0.4f;

// The frame time that walking uses: the scaled frame time, cut where it would walk
// further than kMaxStep.
static float walkingMs(float speed, float scaledMs) {
    if (speed > 0 && speed * scaledMs > kMaxStep) return kMaxStep / speed;
    return scaledMs;
}

void movePlayer(PlayerState& player, const uint8_t keys[256], float scaledFrameMs, float timeScale,
                SkinnedModel& character) {
    const float walkMs = walkingMs(player.speed, scaledFrameMs);
    character.moving = false;
    if (keys[VK_UP]) {
        const Vec3 step = (player.direction * player.speed) * walkMs;
        player.position += step;
        character.moving = true;
    }
    if (keys[VK_DOWN]) {
        const Vec3 step = (player.direction * player.speed) * walkMs;
        player.position -= step;
        character.moving = true;
    }
    if (keys[VK_LEFT]) {
        player.heading = player.heading - scaledFrameMs * kTurnRate;
        character.moving = true;
    }
    if (keys[VK_RIGHT]) {
        player.heading = scaledFrameMs * kTurnRate + player.heading;
        character.moving = true;
    }
    // While a message is up the pose holds: not walking, and the keyframe is kept.
    if (timeScale == 0) character.moving = false;
    if (!character.moving && timeScale != 0) character.currentKeyframe = 0;
}

void PlayerState::update() {
    place();
    drawHeading();
}

void PlayerState::place() {
    direction.set(1, 0, 0);
    direction.rotateY(heading);
    box.size.set(kPlayerBoxSize[0], kPlayerBoxSize[1], kPlayerBoxSize[2]);
    box.centre = position;
}

void PlayerState::drawHeading() {
    glDisable(GL_TEXTURE_2D);
    glBegin(GL_LINES);
    glColor4f(1, 0, 0, 1);
    glVertex3f(position.x, position.y - 1, position.z);
    glVertex3f(position.x + direction.x, position.y + direction.y - 1, position.z + direction.z);
    glEnd();
}
