// Scenery depth in the frame: when the view in use has a depth picture, the part of
// it the character and its heading line can cover goes into the depth buffer after
// the room is drawn, so both are hidden wherever the pictured scenery is nearer.
// The rectangle is the screen extent of a box around the player: as wide as the
// character reaches in any keyframe, stretched to the end of the heading line, and
// as high as it stands; a push-out that carries the character beyond it puts down
// the rectangle at its new place as well. The depth of the room's patches is laid
// over the picture's in those rectangles before they go down (one upload each), so
// objects and changed scenery hide the character too. Depends on the room record,
// its views' DepthPicture and patches, the depth reader, the character's model and
// placement and OpenGL 1.1; the game hands it the room, the player, the room's
// scenery states and the character's reach. Limits: a box reaching behind the near
// plane takes the whole screen; without a depth picture nothing here touches GL at
// all.
#include "world/scenery_depth.h"

#include <math.h>
#include <string.h>  // memcpy of depth rows

#include "character/count_limit.h"  // kMaxModelBones, for the bones' balls
#include "character/placement.h"
#include "world/depth_reader.h"
#include "world/projection.h"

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

namespace {

// The reach so far: the widest and the lowest and highest of what was added.
struct ReachSoFar {
    float radius, bottom, top;
    bool any;

    // Adds a point (model units) reaching by extra beyond it every way.
    void add(const Vec3& p, float extra) {
        if (!isfinite(p.x) || !isfinite(p.y) || !isfinite(p.z)) return;
        const float across = kCharacterScaleAcross * (sqrtf(p.x * p.x + p.y * p.y) + extra);
        const float low = kCharacterScaleUp * (p.z - extra), high = kCharacterScaleUp * (p.z + extra);
        if (!any || across > radius) radius = across;
        if (!any || low < bottom) bottom = low;
        if (!any || high > top) top = high;
        any = true;
    }
};

// Every corner of the pose the model was last skinned to.
void addSkinnedCorners(const SkinnedModel& model, ReachSoFar& reach) {
    const int32_t corners = 3 * model.triangleCount;
    for (int32_t i = 0; i < corners; ++i) reach.add(model.skinnedPositions[i], 0);
}

// Every keyframe by bones: each posed bone's corners lie within a ball around their
// middle in the bind pose, and a pose carries the ball rigidly, so the ball carried
// into each keyframe holds all of them there. Corners of no posed bone never move
// and were measured with the bind pose.
void addKeyframesByBone(SkinnedModel& model, ReachSoFar& reach) {
    const int32_t posed = model.boneCount < model.modelBoneCount ? model.boneCount : model.modelBoneCount;
    if (posed <= 0 || posed > kMaxModelBones) return;
    Vec3 low[kMaxModelBones], high[kMaxModelBones], middle[kMaxModelBones];
    float ball[kMaxModelBones];
    bool has[kMaxModelBones] = {};
    const int32_t corners = 3 * model.triangleCount;
    for (int32_t i = 0; i < corners; ++i) {
        const int32_t b = model.vertices[i].bone;
        const Vec3& p = model.vertices[i].position;
        if ((uint32_t)b >= (uint32_t)posed || !isfinite(p.x) || !isfinite(p.y) || !isfinite(p.z)) continue;
        if (!has[b]) low[b] = high[b] = p;
        has[b] = true;
        low[b].set(fminf(low[b].x, p.x), fminf(low[b].y, p.y), fminf(low[b].z, p.z));
        high[b].set(fmaxf(high[b].x, p.x), fmaxf(high[b].y, p.y), fmaxf(high[b].z, p.z));
    }
    for (int32_t b = 0; b < posed; ++b) {
        ball[b] = 0;
        if (has[b]) middle[b].set((low[b].x + high[b].x) / 2, (low[b].y + high[b].y) / 2, (low[b].z + high[b].z) / 2);
    }
    for (int32_t i = 0; i < corners; ++i) {
        const int32_t b = model.vertices[i].bone;
        if ((uint32_t)b >= (uint32_t)posed || !has[b]) continue;
        const Vec3& p = model.vertices[i].position;
        const float dx = p.x - middle[b].x, dy = p.y - middle[b].y, dz = p.z - middle[b].z;
        const float d = sqrtf(dx * dx + dy * dy + dz * dz);
        if (d > ball[b]) ball[b] = d;
    }
    // A little more than the ball, for the rounding of the corners' own skinning.
    for (int32_t b = 0; b < posed; ++b) ball[b] = ball[b] * 1.0001f + 1e-4f;
    Matrix4 inverseBind[kMaxModelBones];
    model.computePose(model.bones);
    for (int32_t b = 0; b < posed; ++b) inverseBind[b].setRigidInverse(model.boneMatrices[b].world);
    for (int32_t k = 0; k < model.keyframeCount; ++k) {
        model.computePose(model.keyframes[k].bones);
        for (int32_t b = 0; b < posed; ++b) {
            if (!has[b]) continue;
            Matrix4 skin;
            skin.setRigidProduct(model.boneMatrices[b].world, inverseBind[b]);
            reach.add(skin.transformPoint(middle[b]), ball[b]);
        }
    }
}

}  // namespace

CharacterReach characterReachOf(SkinnedModel& model, int64_t exactCornerPoses) {
    CharacterReach result = CharacterReach();
    const int32_t corners = 3 * model.triangleCount;
    if (corners <= 0 || !model.skinnedPositions) return result;
    ReachSoFar reach = {0, 0, 0, false};
    // The bind pose corner by corner, and then every keyframe the same way while
    // that stays within the budget, posed as drawing poses them (skin()).
    model.skin(model.bones);
    addSkinnedCorners(model, reach);
    if ((int64_t)corners * model.keyframeCount <= exactCornerPoses) {
        for (int32_t k = 0; k < model.keyframeCount; ++k) {
            model.skin(model.keyframes[k].bones);
            addSkinnedCorners(model, reach);
        }
    } else {
        addKeyframesByBone(model, reach);
    }
    if (!reach.any) return result;
    result.radius = reach.radius;
    result.bottom = reach.bottom;
    result.top = reach.top;
    return result;
}

bool screenRectAroundPlayer(const PlayerState& player, const CharacterReach& characterReach, bool withHeading,
                            int32_t rect[4]) {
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

bool putViewDepth(Room& r, int roomIndex, uint32_t states, const CharacterReach& reach, DepthCover& depthCover) {
    depthCover.view = -1;
    const int v = (r.currentView >= 0 && r.currentView < kMaxViews) ? r.currentView : 0;
    followDepthReader(roomIndex, v);
    DepthPicture& picture = r.views[v].depth;
    if (!picture.prepare()) return false;
    int32_t* rect = depthCover.rect;
    if (screenRectAroundPlayer(r.player, reach, true, rect)) uploadWithPatches(picture, r, v, states, rect);
    else rect[0] = rect[1] = rect[2] = rect[3] = 0;
    depthCover.view = v;
    return true;
}

void prepareViewDepth(const Room& r) {
    const int v = (r.currentView >= 0 && r.currentView < kMaxViews) ? r.currentView : 0;
    const DepthPicture& picture = r.views[v].depth;
    if (!picture.loaded()) return;
    // The driver draws a rectangle of depth through a texture of its size, and
    // readies that drawing afresh for each way the width and the height can be a
    // power of two or not: 1 and 3 pixels give all four.
    const int sides[4][2] = {{1, 1}, {3, 1}, {1, 3}, {3, 3}};
    for (const auto& side : sides) picture.upload(0, 0, side[0], side[1]);
}

void coverCharacterDepth(const Room& r, uint32_t states, const CharacterReach& reach, const DepthCover& depthCover) {
    if (depthCover.view < 0) return;
    const DepthPicture& picture = r.views[depthCover.view].depth;
    int32_t rect[4];
    if (!screenRectAroundPlayer(r.player, reach, false, rect)) return;
    const int32_t* done = depthCover.rect;
    if (rect[0] >= done[0] && rect[1] >= done[1] && rect[2] <= done[2] && rect[3] <= done[3]) return;
    uploadWithPatches(picture, r, depthCover.view, states, rect);
}

void testAgainstScenery(bool on) {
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
