// The interaction pass. (Arrives with triggers and objects.)
#include "app/game.h"

void Game::interact(int) {}
void Game::removeObject(int, int) {}
