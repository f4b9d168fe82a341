// Changing rooms: the player steps into another room (or another place of the same
// one) through a door or a loaded save. Walking into a door (or pressing Space in
// one that opens with Space) takes the player to its room, once its needs are met:
// a walk-in door only while the player walks forward heading within 60 degrees of
// into it, never along its wall; a Space door wherever the player's box touches it.
// A door acts again only once the player has left its area (also after arriving in
// one), so two doors facing each other cannot bounce the player back and forth. The keys held go along to the new room's key
// table, the player keeps its box and speed, the view becomes the one whose camera
// box holds the arrival place, and the picture fades in from black. Each room keeps
// everything else of its own (objects, views, progress). Depends on the game record,
// the room and story records and OpenGL. Limits: the fade lasts kFadeMs of unscaled
// frame time, starting with one wholly black frame (the frame of the change itself,
// whose scenery is still the room left, cleared to black rather than blended). The driver readies the fade's drawing when
// the game first uses it: prepareFade() does so once, drawing nothing, before any
// door can be crossed.
#include <string.h>

#include "app/game.h"
#include "sound/game_sound.h"

// How long the fade from black after a room change lasts.
const float kFadeMs = 250.0f;
// How far the player's box reaches from its middle: a Space door answers that far
// around its area, as message boxes do.
const float kPlayerReach = kPlayerBoxSize[0] * 0.5f;
// cos 60 degrees: a walk-in door takes a player heading at most this far off its way in.
const float kDoorWalkCosine = 0.5f;

void Game::enterRoom(int target, float x, float z, float heading) {
    if (target < 0 || target >= kMaxRooms) return;
    Room& from = room();
    Room& to = rooms[target];
    if (&from != &to) {
        memcpy(to.keys, from.keys, sizeof to.keys);
        memset(from.keys, 0, sizeof from.keys);
        to.player.box.size = from.player.box.size;
        to.player.speed = from.player.speed;
    }
    PlayerState& player = to.player;
    player.position.set(x, from.player.position.y, z);
    player.heading = heading;
    player.direction.set(1, 0, 0);
    player.direction.rotateY(heading);
    player.box.centre = player.position;
    currentRoom = target;

    // The view of the camera box that holds the place; the last such box wins, as in
    // the interaction pass.
    const int triggers = to.triggerCount < kMaxTriggers ? to.triggerCount : kMaxTriggers;
    for (int i = 0; i < triggers; ++i) {
        const TriggerBox& box = to.triggers[i];
        if (box.kind != kTriggerCamera || !to.hasView(box.targetView)) continue;
        if (x >= box.centre.x - box.size.x / 2 && x <= box.centre.x + box.size.x / 2 &&
            z >= box.centre.z - box.size.z / 2 && z <= box.centre.z + box.size.z / 2)
            to.currentView = box.targetView;
    }

    // Doors the player arrives in wait until the player steps out of them.
    RoomProgress& p = story.progress[target];
    p.doorsWaiting = 0;
    const RoomStory& s = story.rooms[target];
    for (int d = 0; d < s.doorCount; ++d)
        if (s.doors[d].holds(x, z)) p.doorsWaiting |= 1u << d;

    // What the frame put into the depth buffer came from a view of the room left:
    // nothing of it is to be put down again at the new place (the frame ends black).
    depthCover.view = -1;
    fadeMs = kFadeMs;
}

void Game::useDoors() {
    if (!story.present) return;
    const int r = currentRoom;
    const RoomStory& s = story.rooms[r];
    RoomProgress& p = story.progress[r];
    const Room& here = rooms[r];
    const PlayerState& player = here.player;
    const Vec3 at = player.position;
    const bool spacePressed = here.keys[VK_SPACE] && !keysBefore[VK_SPACE] && actionAllowed();
    // Walking forward, not held still by a message: what a walk-in door asks besides
    // the heading.
    const bool walkingOn = here.keys[VK_UP] && !here.keys[VK_DOWN] && timeScale != 0;
    for (int d = 0; d < s.doorCount; ++d) {
        const StoryDoor& door = s.doors[d];
        const uint32_t bit = 1u << d;
        // A Space door answers wherever the player's box touches it, as a message
        // box does; a walk-in door where the player's middle stands in it.
        const bool inside = door.mode == kDoorSpace ? door.touches(at.x, at.z, kPlayerReach) : door.holds(at.x, at.z);
        if (!inside) {
            p.doorsWaiting &= ~bit;
            continue;
        }
        if (door.mode == kDoorWalk) {
            if (p.doorsWaiting & bit) continue;
            // Only walking into it: heading within 60 degrees of the way in.
            const float towards = player.direction.x * door.intoX + player.direction.z * door.intoZ;
            if (!walkingOn || towards < kDoorWalkCosine) continue;
        } else if (!spacePressed) {
            continue;
        }
        p.doorsWaiting |= bit;
        if (door.room < 0) continue;
        const char* refusal = nullptr;
        if (!story.needsMet(r, kStoryDoor, d, &refusal)) {
            overlay.show(refusal, false);
            soundDoorLocked(r);
            continue;
        }
        if (door.say[0]) overlay.show(door.say, true);
        story.meetNeeds(r, kStoryDoor, d, overlay);
        story.doGives(r, kStoryDoor, d);
        soundDoorUsed(r);
        enterRoom(door.room, door.x, door.z, door.heading);
        return;
    }
}

namespace {

// The fade's black quad at opacity alpha, reaching reach across the screen from its
// middle each way (1: the whole screen, 0: no area at all), over whatever the frame
// drew, with depth testing and texturing off; states are left as they were.
void drawBlack(float alpha, float reach) {
    const GLboolean depth = glIsEnabled(GL_DEPTH_TEST);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(0, 0, 0, alpha);
    glBegin(GL_QUADS);
    glVertex3f(-reach, -reach, -1);
    glVertex3f(reach, -reach, -1);
    glVertex3f(reach, reach, -1);
    glVertex3f(-reach, reach, -1);
    glEnd();
    glDisable(GL_BLEND);
    glColor4f(1, 1, 1, 1);
    if (depth) glEnable(GL_DEPTH_TEST);
    glPopMatrix();
}

}  // namespace

void Game::drawFade() {
    if (fadeMs <= 0) return;
    const float alpha = fadeMs >= kFadeMs ? 1.0f : fadeMs / kFadeMs;
    fadeMs -= frameMs;
    if (alpha < 1) {
        drawBlack(alpha, 1);
        return;
    }
    // Wholly black: the same pixels as the blend at opacity 1 (black, alpha 1), for
    // a clear, which writes the colour buffer without reading it back.
    GLfloat clearColour[4] = {0, 0, 0, 0};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
}

void Game::prepareFade() { drawBlack(0, 0); }
