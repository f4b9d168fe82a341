// The story's part of each frame, after the interaction pass: the doors of the
// current room, then the keys of the story, each acting once when pressed: Tab or I
// shows what the player carries, F5 saves the game, F9 loads the last save of this
// world. Depends on the game record, the story rules, the room change and the saved
// game. Without story files it does nothing at all.
#include <string.h>

#include "app/game.h"

void Game::playStory() {
    if (!story.present) return;
    useDoors();
    const uint8_t* keys = room().keys;
    auto pressed = [&](int key) { return keys[key] && !keysBefore[key]; };
    if (pressed(VK_TAB) || pressed('I')) {
        char text[kStoryTextSize];
        story.carriedList(text, sizeof text);
        overlay.show(text, true);
    }
    if (pressed(VK_F5)) saveGame();
    if (pressed(VK_F9)) loadGame();
    memcpy(keysBefore, room().keys, sizeof keysBefore);
}
