// Steering: the arrow keys of a room turn and walk its player by the scaled frame
// time and tell the character whether it walks (the player update itself is
// PlayerState::update, in player/movement.cpp). Depends on the room record and the
// character's walk state.
#pragma once

#include <stdint.h>

#include "character/skinned_model.h"
#include "world/room.h"

// The arrow keys of the key table turn and walk player by scaledFrameMs, at most a
// bounded step a frame; character.moving says whether it walks, and while the time
// scale is 0 (a message is up) the pose holds.
void movePlayer(PlayerState& player, const uint8_t keys[256], float scaledFrameMs, float timeScale,
                SkinnedModel& character);
