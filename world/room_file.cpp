// Room list and room files. (Reading arrives with the room loader.)
#include "app/game.h"

void Game::loadRoomList() {}
void Room::load(const char*) {}
bool Room::hasView(int view) const { return view >= 0 && view < kMaxViews && (loadedViews >> view) & 1u; }
