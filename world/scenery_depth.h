// Scenery depth in the frame: the part of the view's depth picture that the
// character and its heading line can cover goes into the depth buffer after the room
// is drawn, so both are hidden wherever the pictured scenery is nearer; and the
// character's reach that sizes that part. Depends on the room record, the depth
// pictures and their reader, the room's patches, the character's model and placement and OpenGL 1.1.
// Limits: see world/scenery_depth.cpp.
#pragma once

#include <stdint.h>

#include "character/skinned_model.h"
#include "world/room.h"

// How far the character reaches around the player's feet, in world units, over its
// bind pose and every keyframe: sideways from the position, and down and up from
// one unit below it.
struct CharacterReach {
    float radius;
    float bottom;
    float top;
};

// The screen rectangle (x0, y0, x1, y1) of the view's depth picture that the frame
// has put into the depth buffer; view is -1 when it put none down.
struct DepthCover {
    int32_t view;
    int32_t rect[4];
};

// Corners times keyframes that the character's reach is measured over corner by
// corner at most (the sample character: 17,760 corners, 14 keyframes); a larger
// model is measured by its bones instead (some 8 ms for 256 bones, 4,096 keyframes).
const int64_t kExactReachCornerPoses = 8 * 1024 * 1024;

// How far model reaches over its bind pose and every keyframe: corner by corner
// when corners × keyframes is within exactCornerPoses; otherwise the bind pose so,
// and each keyframe by every posed bone's ball of corners carried into it, which
// holds every corner and may reach a little further. Leaves the model skinned to
// some pose it has (skinnedPose says which).
CharacterReach characterReachOf(SkinnedModel& model, int64_t exactCornerPoses);
// The screen rectangle of a box around player that holds the character in any
// keyframe and, withHeading, the heading line, through the camera transform on the
// modelview matrix; false when it is off screen.
bool screenRectAroundPlayer(const PlayerState& player, const CharacterReach& reach, bool withHeading,
                            int32_t rect[4]);
// When the view in use of room r (number roomIndex) has a depth picture, puts the
// part the character and its heading line can cover into the depth buffer, with the
// depth of the room's patches shown under its scenery states laid over it, and says
// what in cover; false when there is none.
bool putViewDepth(Room& r, int roomIndex, uint32_t states, const CharacterReach& reach, DepthCover& cover);
// Puts a few pixels of the view's depth picture down in rectangles of every kind
// the driver treats apart, so no later frame waits for it to ready one; the frame
// after must clear the depth buffer. Nothing without a depth picture in use.
void prepareViewDepth(const Room& r);
// Puts down the part at the character's place after the push-out too, when that
// lies outside what cover says putViewDepth put down (with the patches, as there).
void coverCharacterDepth(const Room& r, uint32_t states, const CharacterReach& reach, const DepthCover& cover);
// Switches depth testing against the scenery on or off for the heading line and
// the contact shadow, which write no depth of their own.
void testAgainstScenery(bool on);
