// Steering and the player update. (Arrives with player movement.)
#include "app/game.h"

void Game::movePlayer() {}
void PlayerState::update() {}
void PlayerState::drawHeading() {}
