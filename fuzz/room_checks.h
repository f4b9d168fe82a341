// What every room must hold after a read, whatever the file said: counts within the
// record's capacity, every text NUL-terminated inside its buffer, and no more
// picture reads than the views and objects it kept. Shared by the room-file and
// room-list fuzz targets, with the small picture they put beside the files;
// depends on the room record.
#pragma once

#include "fuzz/fuzz_support.h"

// A 2 x 1 24-bit bitmap, for rooms to name a picture that reads.
const uint8_t kFuzzPicture[] = {'B', 'M', 62, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 2, 0, 0, 0, 1, 0,
                                0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                0, 0, 0, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0};

// Checks one room read from a file.
inline void checkRoom(const Room& room) {
    fuzzCheck(room.viewCount >= 0 && room.viewCount <= kMaxViews, "view count out of capacity");
    fuzzCheck(room.triggerCount >= 0 && room.triggerCount <= kMaxTriggers, "trigger count out of capacity");
    fuzzCheck(room.objectCount >= 0 && room.objectCount <= kMaxObjects, "object count out of capacity");
    for (int i = 0; i < kMaxTriggers; ++i)
        fuzzCheck(terminatedWithin(room.triggers[i].text, sizeof room.triggers[i].text), "trigger text unterminated");
    for (int i = 0; i < kMaxObjects; ++i)
        fuzzCheck(terminatedWithin(room.objects[i].zone.text, sizeof room.objects[i].zone.text),
                  "object text unterminated");
}

// Pictures a room's read loads at most: one per view and one per object kept (a
// picture named outside the world folder is refused unread).
inline int picturesOf(const Room& room) { return room.viewCount + room.objectCount; }
