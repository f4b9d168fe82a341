// Scenery depth in the frame: when the view in use has a depth picture, the part of
// it the character and its heading line can cover goes into the depth buffer after
// the room is drawn, so both are hidden wherever the pictured scenery is nearer.
// The rectangle is the screen extent of a box around the player: as wide as the
// character reaches in any keyframe, stretched to the end of the heading line, and
// as high as it stands; a push-out that carries the character beyond it puts down
// the rectangle at its new place as well. The depth of the room's patches is laid
// over the picture's in those rectangles before they go down (one upload each), so
// objects and changed scenery hide the character too. Depends on the game record, the room's
// DepthPicture, the character's placement and OpenGL 1.1. Limits: a box reaching behind the near plane takes
// the whole screen; without a depth picture nothing here touches GL at all.
#include <math.h>
#include <string.h>  // memcpy of depth rows

#include "app/game.h"
#include "world/depth_reader.h"
#include "character/placement.h"

namespace {

// World units the heading line reaches from the player's position.
const float kHeadingReach = 1.0f;
// Slack around the measured reach, in world units and in pixels.
const float kReachSlack = 0.05f;
const int kPixelSlack = 2;
// The heading line is drawn with its window depth pulled this share towards the
// viewer (some 0.06 units at 8 units away, growing with the square of the distance),
// so it shows on the floor and on what lies flat on it, such as a rug, and hides
// behind what stands in front of it.
const double kHeadingDepthRangeFar = 1.0 - 1e-3;

// The window depths of the rectangle the frame puts down when patches meet it: the
// scenery's with the patches' laid over them.
uint32_t composedDepth[kDepthPictureWidth * kDepthPictureHeight];

// Puts the view's depth picture down in rect (clamped to the screen), with the depth
// of the room's patches shown in that view laid over it, in one upload.
void uploadWithPatches(const DepthPicture& picture, const Room& room, int view, uint32_t states, const int32_t rect[4]) {
    int x0 = rect[0], y0 = rect[1], x1 = rect[2], y1 = rect[3];
    if (!DepthPicture::clampRect(x0, y0, x1, y1)) return;
    const uint32_t objects = room.presentObjects();
    if (!room.patches.meets(view, objects, states, x0, y0, x1, y1)) {
        picture.upload(x0, y0, x1, y1);
        return;
    }
    const int width = x1 - x0;
    for (int y = y0; y < y1; ++y)
        memcpy(composedDepth + (size_t)(y - y0) * width, picture.windowDepth + (size_t)y * kDepthPictureWidth + x0,
               (size_t)width * sizeof(uint32_t));
    room.patches.applyDepth(view, objects, states, x0, y0, x1, y1, composedDepth);
    DepthPicture::uploadValues(x0, y0, x1, y1, composedDepth, width);
}

}  // namespace

void Game::measureCharacter() {
    characterReach = CharacterReach();
    const int32_t corners = 3 * character.triangleCount;
    if (corners <= 0 || !character.skinnedPositions) return;
    float radius = 0, bottom = 0, top = 0;
    bool first = true;
    // The bind pose and every keyframe, posed as drawing poses them (skin()).
    for (int32_t k = -1; k < character.keyframeCount; ++k) {
        const Bone* pose = k < 0 ? character.bones : character.keyframes[k].bones;
        character.skin(pose);
        for (int32_t i = 0; i < corners; ++i) {
            const Vec3& p = character.skinnedPositions[i];
            if (!isfinite(p.x) || !isfinite(p.y) || !isfinite(p.z)) continue;
            const float across = kCharacterScaleAcross * sqrtf(p.x * p.x + p.y * p.y);
            const float up = kCharacterScaleUp * p.z;
            if (first || across > radius) radius = across;
            if (first || up < bottom) bottom = up;
            if (first || up > top) top = up;
            first = false;
        }
    }
    characterReach.radius = radius;
    characterReach.bottom = bottom;
    characterReach.top = top;
}

bool Game::screenRectAroundPlayer(bool withHeading, int32_t rect[4]) const {
    const PlayerState& player = rooms[currentRoom].player;
    const Vec3& p = player.position;
    const float feet = characterFeetHeight(p.y);
    const float low = feet + (characterReach.bottom < 0 ? characterReach.bottom : 0) - kReachSlack;
    const float high = feet + (characterReach.top > 0 ? characterReach.top : 0) + kReachSlack;
    const float r = characterReach.radius + kReachSlack;
    float x0 = p.x - r, x1 = p.x + r, z0 = p.z - r, z1 = p.z + r;
    if (withHeading) {
        // The heading line runs from the feet one unit along the heading, as the
        // player update will draw it (the direction is (1, 0, 0) turned about y).
        const float endX = p.x + kHeadingReach * cosf(player.heading);
        const float endZ = p.z + kHeadingReach * sinf(player.heading);
        x0 = fminf(x0, endX - kReachSlack);
        x1 = fmaxf(x1, endX + kReachSlack);
        z0 = fminf(z0, endZ - kReachSlack);
        z1 = fmaxf(z1, endZ + kReachSlack);
    }
    GLfloat m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool whole = !(isfinite(x0) && isfinite(x1) && isfinite(z0) && isfinite(z1) && isfinite(low) && isfinite(high));
    for (int c = 0; c < 8 && !whole; ++c) {
        const float x = (c & 1) ? x1 : x0;
        const float y = (c & 2) ? high : low;
        const float z = (c & 4) ? z1 : z0;
        // Eye space through the camera transform (column-major, as GL keeps it).
        const float ex = m[0] * x + m[4] * y + m[8] * z + m[12];
        const float ey = m[1] * x + m[5] * y + m[9] * z + m[13];
        const float ez = m[2] * x + m[6] * y + m[10] * z + m[14];
        const float distance = -ez;
        if (!(distance >= kDepthNear)) {
            whole = true;
            break;
        }
        // The frustum spans -1 .. 1 at distance 1 in both directions.
        const float wx = (ex / distance + 1) * 0.5f * kViewportWidth;
        const float wy = (ey / distance + 1) * 0.5f * kViewportHeight;
        if (c == 0 || wx < minX) minX = wx;
        if (c == 0 || wx > maxX) maxX = wx;
        if (c == 0 || wy < minY) minY = wy;
        if (c == 0 || wy > maxY) maxY = wy;
    }
    if (whole) {
        rect[0] = 0;
        rect[1] = 0;
        rect[2] = kViewportWidth;
        rect[3] = kViewportHeight;
        return true;
    }
    const float limitX = (float)kViewportWidth, limitY = (float)kViewportHeight;
    minX = minX < 0 ? 0 : (minX > limitX ? limitX : minX);
    maxX = maxX < 0 ? 0 : (maxX > limitX ? limitX : maxX);
    minY = minY < 0 ? 0 : (minY > limitY ? limitY : minY);
    maxY = maxY < 0 ? 0 : (maxY > limitY ? limitY : maxY);
    rect[0] = (int32_t)floorf(minX) - kPixelSlack;
    rect[1] = (int32_t)floorf(minY) - kPixelSlack;
    rect[2] = (int32_t)ceilf(maxX) + kPixelSlack;
    rect[3] = (int32_t)ceilf(maxY) + kPixelSlack;
    if (rect[0] < 0) rect[0] = 0;
    if (rect[1] < 0) rect[1] = 0;
    if (rect[2] > kViewportWidth) rect[2] = kViewportWidth;
    if (rect[3] > kViewportHeight) rect[3] = kViewportHeight;
    return rect[0] < rect[2] && rect[1] < rect[3];
}

bool Game::putViewDepth() {
    depthCover.view = -1;
    Room& r = room();
    const int v = (r.currentView >= 0 && r.currentView < kMaxViews) ? r.currentView : 0;
    followDepthReader(currentRoom, v);
    DepthPicture& picture = r.views[v].depth;
    if (!picture.prepare()) return false;
    int32_t* rect = depthCover.rect;
    if (screenRectAroundPlayer(true, rect)) uploadWithPatches(picture, r, v, story.progress[currentRoom].states, rect);
    else rect[0] = rect[1] = rect[2] = rect[3] = 0;
    depthCover.view = v;
    return true;
}

void Game::prepareViewDepth() {
    const Room& r = room();
    const int v = (r.currentView >= 0 && r.currentView < kMaxViews) ? r.currentView : 0;
    const DepthPicture& picture = r.views[v].depth;
    if (!picture.loaded()) return;
    // The driver draws a rectangle of depth through a texture of its size, and
    // readies that drawing afresh for each way the width and the height can be a
    // power of two or not: 1 and 3 pixels give all four.
    const int sides[4][2] = {{1, 1}, {3, 1}, {1, 3}, {3, 3}};
    for (const auto& side : sides) picture.upload(0, 0, side[0], side[1]);
}

void Game::coverCharacterDepth() {
    if (depthCover.view < 0) return;
    const DepthPicture& picture = room().views[depthCover.view].depth;
    int32_t rect[4];
    if (!screenRectAroundPlayer(false, rect)) return;
    const int32_t* done = depthCover.rect;
    if (rect[0] >= done[0] && rect[1] >= done[1] && rect[2] <= done[2] && rect[3] <= done[3]) return;
    uploadWithPatches(picture, room(), depthCover.view, story.progress[currentRoom].states, rect);
}

void Game::testAgainstScenery(bool on) {
    if (on) {
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glDepthRange(0, kHeadingDepthRangeFar);
    } else {
        glDepthRange(0, 1);
        glDepthMask(GL_TRUE);
        glDisable(GL_DEPTH_TEST);
    }
}
