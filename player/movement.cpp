// Steering and the player update: the arrow keys of the current room turn and walk
// its player by the scaled frame time, tell the character whether it walks, and the
// update turns the heading into a facing direction, puts the collision box on the
// position and draws the short red heading line. Depends on the game record, the
// room record and OpenGL. No wall test here: solid boxes push back in the
// interaction pass.
#include "app/game.h"

// Radians of heading per millisecond of scaled frame time (5 radians per second).
const float kTurnRate = 0.005f;
// Full extents of the player's collision box along x, y and z.
const Vec3 kPlayerBoxSize(1, 5, 1);

void Game::movePlayer() {
    Room& current = room();
    PlayerState& player = current.player;
    const uint8_t* keys = current.keys;

    character.moving = false;
    if (keys[VK_UP]) {
        const Vec3 step = (player.direction * player.speed) * scaledFrameMs;
        player.position += step;
        character.moving = true;
    }
    if (keys[VK_DOWN]) {
        const Vec3 step = (player.direction * player.speed) * scaledFrameMs;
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
    direction.set(1, 0, 0);
    direction.rotateY(heading);
    box.size = kPlayerBoxSize;
    box.centre = position;
    drawHeading();
}

void PlayerState::drawHeading() {
    glDisable(GL_TEXTURE_2D);
    glBegin(GL_LINES);
    glColor4f(1, 0, 0, 1);
    glVertex3f(position.x, position.y - 1, position.z);
    glVertex3f(position.x + direction.x, position.y + direction.y - 1, position.z + direction.z);
    glEnd();
}
