// Room drawing. (Arrives with the room loader.)
#include "world/room.h"

#include "platform/platform.h"

void Room::draw() {}
void TexturedQuad::draw() {}
void RoomObject::draw() {}
