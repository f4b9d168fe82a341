// Fuzz target of the story-file reader: the input is a.story, read with the rest of
// a small two-room world (fuzz/story_world.h) as the game's start-up reads it. Checks
// the story's promises (lists within limits, texts terminated, numbers pointing at
// real things, rooms and doors). Depends on the game library; no rendering context.
#include <stddef.h>
#include <stdint.h>

#include <string>

#include "fuzz/story_world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = false;
    if (!ready) {
        enterFuzzFolder();
        ready = true;
    }
    resetFuzzGame();
    clearFuzzRecords();
    writeStoryWorld(nullptr);
    writeFuzzFile("a.story", data, size);
    game.loadRoomList();
    game.loadStories();
    checkStory(game);
    return 0;
}
