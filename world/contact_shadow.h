// The contact shadow: a soft dark round patch on the floor under the character
// (see world/contact_shadow.cpp). Depends on the room record, the scenery depth's
// reach and Texture.
#pragma once

#include "world/room.h"
#include "world/scenery_depth.h"
#include "world/texture.h"

// Makes the shadow's picture into shadowTexture when wanted (the world's settings
// ask for it); its id stays 0 otherwise.
void makeContactShadow(Texture& shadowTexture, bool wanted);
// Draws the shadow on the floor under player, sized by the character's reach and
// hidden where the scenery is nearer; nothing without its picture.
void drawContactShadow(Texture& shadowTexture, const PlayerState& player, const CharacterReach& reach);
