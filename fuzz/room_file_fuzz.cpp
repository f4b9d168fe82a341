// Fuzz target of the room-file reader: the input is a room file, read into a fresh
// room. The folder holds one small readable picture (p.bmp) so that reads which
// succeed are exercised too. Checks: counts within capacity, texts terminated, one
// picture read at most for each view and object kept (none for a name outside the
// world folder), one message per failed picture.
// Depends on the game library; no rendering context.
#include <stddef.h>
#include <stdint.h>

#include "fuzz/room_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = false;
    if (!ready) {
        enterFuzzFolder();
        writeFuzzFile("p.bmp", kFuzzPicture, sizeof kFuzzPicture);
        ready = true;
    }
    resetFuzzGame();
    clearFuzzRecords();
    writeFuzzFile("room.txt", data, size);
    game.rooms[0].load("room.txt");
    checkRoom(game.rooms[0]);
    fuzzCheck(fuzzBitmapReads() <= picturesOf(game.rooms[0]), "more picture reads than views and objects");
    return 0;
}
