// The story's part of each frame, after the interaction pass: the keys of the story,
// each acting once when pressed, then the doors of the current room. Tab or I opens
// the carried panel, and Tab, I, Escape or Space closes it (the Space or Escape that
// closes it does nothing else until let go; no door answers while it is open); F5
// saves the game, F9 loads the last save of this world. Once the story's closing
// message is taken down the ending begins, and from the ending card Space leaves the
// game (Escape quits as always). Depends on the game record, the story rules, the
// room change and the saved game. Without story files it does nothing at all.
#include <string.h>

#include "app/game.h"

void Game::playStory() {
    if (!story.present) return;
    const uint8_t* keys = room().keys;
    auto pressed = [&](int key) { return keys[key] && !keysBefore[key]; };
    if (!keys[VK_SPACE]) spaceSwallowed = 0;
    if (!keys[VK_ESCAPE]) escapeSwallowed = 0;
    const bool panelKey = pressed(VK_TAB) || pressed('I');
    if (panel.open) {
        if (panelKey || pressed(VK_ESCAPE) || pressed(VK_SPACE)) {
            panel.open = 0;
            if (keys[VK_SPACE]) spaceSwallowed = 1;
            if (keys[VK_ESCAPE]) escapeSwallowed = 1;
        }
    } else if (finished) {
        // The card is up once the fade is over: Space leaves.
        if (pressed(VK_SPACE) && endingMs >= kEndingFadeMs) PostQuitMessage(0);
    } else {
        useDoors();
        if (panelKey) panel.open = 1;
    }
    if (pressed(VK_F5)) saveGame();
    if (pressed(VK_F9)) loadGame();
    if (endingArmed && !overlay.visible && !finished) startEnding();
    memcpy(keysBefore, room().keys, sizeof keysBefore);
}
