// The interaction pass: once per frame the player's box against every trigger box
// and object zone of a room, and taking an object out of a room. Depends on the room
// and story records and the message overlay, all given by the caller.
#pragma once

#include "story/story.h"
#include "text/message_overlay.h"
#include "world/room.h"

// The player's box of room r (number roomIndex in the world) against its boxes and
// objects: solid boxes push, camera boxes switch the view, message boxes and
// objects touched with the action key held (and actionAllowed) show their text on
// overlay, with the story's needs, gives and after-texts. True when the text that
// went up closes the story.
bool interact(Room& r, int roomIndex, Story& story, MessageOverlay& overlay, bool actionAllowed);
// Takes object objectIndex out of room r (number roomIndex), keeping the others in
// order; the story remembers it by its number in the room file.
void removeObject(Room& r, int roomIndex, Story& story, int objectIndex);
