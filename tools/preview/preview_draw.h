// Preview drawing: a room's camera view as the game draws it (background picture,
// camera transform, object sprites, all through Room::draw), with every trigger box
// and object zone drawn over it as a wireframe coloured by its kind, and the
// player's box where play starts in the room (the origin, or the arrivals). Depends on the game library and OpenGL 1.1; needs a
// current context with the game's projection (tools/common/tool_gl.h).
#pragma once

#include <stdint.h>

#include <utility>
#include <vector>

#include "world/room.h"

// Wireframe colours, RGB 0..255, one for each kind of box.
const uint8_t kPreviewSolidColour[3] = {255, 40, 40};
const uint8_t kPreviewCameraColour[3] = {40, 120, 255};
const uint8_t kPreviewMessageColour[3] = {255, 230, 0};
const uint8_t kPreviewZoneColour[3] = {0, 255, 60};
const uint8_t kPreviewStartColour[3] = {255, 0, 255};
const uint8_t kPreviewDoorColour[3] = {0, 230, 230};
const uint8_t kPreviewOtherColour[3] = {160, 160, 160};

// The colour a trigger of this kind is drawn in.
const uint8_t* previewKindColour(int kind);

// Draws view `view` of the room with its boxes, and the door areas of its story
// file, into the back buffer and returns the frame (1024 × 768 RGB rows, bottom row
// first). A view the room does not have is drawn as the game would draw it: an
// empty picture through an identity camera.
// The player's box is drawn at each of starts (x, z): the origin, where the game
// starts the first room, unless the caller gives the arrivals of a later room.
std::vector<uint8_t> renderPreview(Room& room, int view, const std::vector<TriggerBox>& doors = {},
                                   const std::vector<std::pair<float, float>>& starts = {{0.0f, 0.0f}});

// The door areas of a story file ("door X0 Z0 X1 Z1 ..." lines) as boxes from the
// floor to above the player's head; none when the file is missing. Lines of other
// kinds are passed over: the game's reader is the one that judges the file.
std::vector<TriggerBox> readStoryDoors(const char* storyFile);

// Draws the twelve edges of a box under the current modelview matrix.
void drawBoxEdges(const TriggerBox& box, const uint8_t colour[3]);
