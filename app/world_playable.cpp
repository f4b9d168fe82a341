// worldPlayable; see world_playable.h.
#include "app/world_playable.h"

#include <stdio.h>
#include <sys/stat.h>

#include "datafile/token_reader.h"  // kMaxRoomFileBytes: the largest list and room file read
#include "platform/regular_file.h"  // a regular file whose name stays in the world

namespace {

// Whether the file name is one the room readers open: in the world, a regular file,
// within their size.
bool readable(const char* name) {
    struct stat status;
    return name[0] && staysInWorld(name) && isRegularFile(name) && stat(name, &status) == 0 &&
           status.st_size <= kMaxRoomFileBytes;
}

}  // namespace

bool worldPlayable(const Room* rooms, int roomCount, char* why, size_t whySize) {
    struct stat status;
    if (stat("Room.txt", &status) != 0) return true;
    if (!isRegularFile("Room.txt")) {
        snprintf(why, whySize, "Room.txt is not a file (a folder, a FIFO or a device): there is no room to play.");
        return false;
    }
    if (status.st_size > kMaxRoomFileBytes) {
        snprintf(why, whySize, "Room.txt is larger than %ld bytes, so it is no room list: there is no room to play.",
                 kMaxRoomFileBytes);
        return false;
    }
    if (roomCount <= 0) {
        snprintf(why, whySize,
                 "Room.txt names no room (it begins with the number of rooms, then the room files' names): "
                 "there is no room to play.");
        return false;
    }
    for (int i = 0; i < roomCount; ++i)
        if (readable(rooms[i].fileName)) return true;
    if (!rooms[0].fileName[0])
        snprintf(why, whySize, "Room.txt ends before the name of its first room: there is no room to play.");
    else
        snprintf(why, whySize, "None of the %d room files Room.txt names can be read (the first is %.255s): there is no "
                 "room to play.", roomCount, rooms[0].fileName);
    return false;
}
