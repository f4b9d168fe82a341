// Fuzz target of the room-list reader: the input is "Room.txt"; the folder holds
// two small room files (a.txt, b.txt) and one picture (p.bmp) for it to name.
// Checks: the room count within capacity, every room within its capacities with
// terminated texts, no more picture reads than the rooms' views and objects, one
// message per failed picture. Depends on the game library; no rendering context.
#include <stddef.h>
#include <stdint.h>

#include "fuzz/room_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = false;
    if (!ready) {
        enterFuzzFolder();
        writeFuzzText("a.txt", "1 p.bmp 0 0 0 0 0 -5 2 0 0 0 1 1 1 2 0 0 0 -2 1 1 1 3 A_sign 1 -1 -1 -3 1 1 -3 p.bmp "
                               "1 1 1 1 1 1 0 0 -3 1 1 1 A_lamp\n");
        writeFuzzText("b.txt", "2 missing.bmp 10 20 30 4 5 6 0 0\n");
        writeFuzzFile("p.bmp", kFuzzPicture, sizeof kFuzzPicture);
        ready = true;
    }
    resetFuzzGame();
    clearFuzzRecords();
    writeFuzzFile("Room.txt", data, size);
    game.loadRoomList();
    fuzzCheck(game.roomCount >= 0 && game.roomCount <= kMaxRooms, "room count out of capacity");
    int pictures = 0;
    for (int r = 0; r < kMaxRooms; ++r) {
        checkRoom(game.rooms[r]);
        pictures += picturesOf(game.rooms[r]);
    }
    fuzzCheck(fuzzBitmapReads() <= pictures, "more picture reads than the rooms' views and objects");
    return 0;
}
