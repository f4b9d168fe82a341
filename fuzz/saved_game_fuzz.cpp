// Fuzz target of the saved-game reader: the input is the body of a save of a small
// two-room world (fuzz/story_world.h) with a story in both rooms, put after the
// three lines that make it this world's own (header, fingerprint, folder) and
// sealed with its checksum line, so that what follows is read and, when whole, put
// into the game. Checks the story's and
// the rooms' promises after the load. Depends on the game library; no rendering
// context.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "save/save_file.h"
#include "fuzz/story_world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = false;
    static char folder[kSavePathSize];
    static char path[kSavePathSize];
    if (!ready) {
        enterFuzzFolder();
        if (!getcwd(folder, sizeof folder)) abort();
        setenv("XDG_DATA_HOME", folder, 1);
        char why[512];
        if (!saveFilePath(folder, true, path, sizeof path, why, sizeof why)) abort();
        ready = true;
    }
    resetFuzzGame();
    clearFuzzRecords();
    writeStoryWorld("story 1\nthing lamp a_lamp\ncarry 0 lamp\ncarry 1 key\ndoor 9 -1 11 1 1 0 0 0 walk\n"
                    "need message 0 key use Locked\ngive message 0 map\n");
    game.loadRoomList();
    game.loadStories();
    char head[kSavePathSize + 64];
    const int length = snprintf(head, sizeof head, "adventure-save 2\nworld %016llx\nfolder %s\n",
                                (unsigned long long)game.story.worldFiles, folder);
    std::string file(head, (size_t)length);
    file.append((const char*)data, size);
    char check[32];
    snprintf(check, sizeof check, "check %016llx\n", saveChecksum(file.data(), file.size()));
    file += check;
    FILE* f = fopen(path, "wb");
    if (!f) abort();
    fwrite(file.data(), 1, file.size(), f);
    fclose(f);
    game.loadGame();
    checkStory(game);
    fuzzCheck(game.rooms[game.currentRoom].hasView(game.rooms[game.currentRoom].currentView) || !game.overlay.visible ||
                  strcmp(game.overlay.text, "Game loaded.") != 0,
              "a loaded save shows a view the room lacks");
    const Vec3& place = game.rooms[game.currentRoom].player.position;
    fuzzCheck(game.rooms[game.currentRoom].holdsPlace(place.x, place.y, place.z), "a loaded save put the player outside");
    return 0;
}
