// Scenery depth in the frame: the part of the view's depth picture that the
// character and its heading line can cover goes into the depth buffer after the room
// is drawn, so both are hidden wherever the pictured scenery is nearer; and the
// character's reach that sizes that part. Depends on the room record, the depth
// pictures and their reader, the character's model and placement and OpenGL 1.1.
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

// Measures the character's reach over its bind pose and every keyframe (skinning
// each); all 0 for a character with no corners.
CharacterReach measureCharacterReach(SkinnedModel& character);
// The screen rectangle of a box around player that holds the character in any
// keyframe and, withHeading, the heading line, through the camera transform on the
// modelview matrix; false when it is off screen.
bool screenRectAroundPlayer(const PlayerState& player, const CharacterReach& reach, bool withHeading,
                            int32_t rect[4]);
// When the view in use of room r (number roomIndex) has a depth picture, puts the
// part the character and its heading line can cover into the depth buffer and says
// what in cover; false when there is none.
bool putViewDepth(Room& r, int roomIndex, const CharacterReach& reach, DepthCover& cover);
// Puts a few pixels of the view's depth picture down in rectangles of every kind
// the driver treats apart, so no later frame waits for it to ready one; the frame
// after must clear the depth buffer. Nothing without a depth picture in use.
void prepareViewDepth(const Room& r);
// Puts down the part at the character's place after the push-out too, when that
// lies outside what cover says putViewDepth put down.
void coverCharacterDepth(const Room& r, const CharacterReach& reach, const DepthCover& cover);
// Switches depth testing against the scenery on or off for the heading line and
// the contact shadow, which write no depth of their own.
void testAgainstScenery(bool on);
