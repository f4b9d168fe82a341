// Whether the world in the working folder can be played at all once its room list
// is read: a Room.txt that is not a file, is too large, names no room, or whose room
// files none can be read leaves nothing to play, and start-up says why and ends.
// Depends on the room record and platform/regular_file.h. Limits: a missing
// Room.txt counts as playable (the empty black room the game has always shown
// there; the Linux start says so on standard error); a room file that can be
// opened counts as readable whatever it holds.
#pragma once

#include <stddef.h>

#include "world/room.h"

// True when at least one of the roomCount rooms (as loadRoomList clamps it) can be
// read; else false with the reason,
// one sentence for the player, in why.
bool worldPlayable(const Room* rooms, int roomCount, char* why, size_t whySize);
