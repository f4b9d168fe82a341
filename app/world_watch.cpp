// Live reload for authors (GAME_WATCH=1): the game reads the world again when
// roombuild has finished writing it. roombuild keeps the list of its files,
// ".roombuild-files", which each finished run puts in place after its other files;
// every 30th frame the game looks at that list (its time, size and file number)
// and, once it changed and no run is under way (no ".roombuild-writing" folder),
// reads the room list, every room file with its pictures and depth pictures, and
// the story files again. The player stays in the room of the same file name, at the
// same place and heading, carrying what it carried (by name); a room file gone puts
// the player at room 0's start. A world that cannot be read (no room list, or a room
// file it names missing) is not taken: the message says why and play goes on in the
// world as it was. Without GAME_WATCH nothing here runs. Depends on the game record,
// the room, story and depth readers, the texture module and the C library.
// Limits: what the rooms' story progress holds (objects taken, gives done) starts
// afresh; the sounds are not read again; the pictures of every reading count
// towards the textures' bound (world/texture.h), so a very long session of reloads
// of a large world may leave pictures out; stat is looked at only, never opened.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include "app/game.h"
#include "datafile/token_reader.h"
#include "platform/regular_file.h"
#include "world/depth_reader.h"

namespace {

// roombuild's list of its files and the folder of a run under way.
const char kWatchedList[] = ".roombuild-files";
const char kRunUnderWay[] = ".roombuild-writing";
// Frames between two looks at the list.
const int kWatchFrames = 30;

// What the list looked like: changes with each finished run.
struct ListLook {
    long long time, nanoseconds, size, file;
    bool present;

    bool operator!=(const ListLook& o) const {
        return present != o.present || time != o.time || nanoseconds != o.nanoseconds || size != o.size || file != o.file;
    }
};

ListLook lookAtList() {
    ListLook look = {};
    struct stat status;
    if (stat(kWatchedList, &status) != 0) return look;
    look.present = true;
    look.time = (long long)status.st_mtime;
    look.size = (long long)status.st_size;
#ifdef __linux__
    look.nanoseconds = (long long)status.st_mtim.tv_nsec;
    look.file = (long long)status.st_ino;
#endif
    return look;
}

// Whether a run of roombuild is under way in the world folder.
bool runUnderWay() {
    struct stat status;
    return stat(kRunUnderWay, &status) == 0;
}

bool watching = false;
int framesToLook = 0;
ListLook lastLook;

// Why the world in the folder cannot be taken now, or null when it can: the room
// list and every room file it names must be there.
const char* unreadable(char* why, size_t size) {
    TokenReader list = {};
    if (!list.open("Room.txt")) return "there is no Room.txt";
    int count = 0;
    list.readInt(count);
    for (int i = 0; i < count && i < kMaxRooms; ++i) {
        char name[kMaxWordLength + 1] = {};
        if (!list.readWord(name) || !isRegularFile(name)) {
            snprintf(why, size, "Room.txt names %s, which is not there", name[0] ? name : "a room file");
            list.close();
            return why;
        }
    }
    list.close();
    return count > 0 ? nullptr : "Room.txt names no room";
}

}  // namespace

void Game::startWatch() {
    const char* watch = getenv("GAME_WATCH");
    watching = watch && strcmp(watch, "1") == 0;
    if (!watching) return;
    lastLook = lookAtList();
    framesToLook = kWatchFrames;
}

void Game::watchWorld() {
    if (!watching || --framesToLook > 0) return;
    framesToLook = kWatchFrames;
    const ListLook look = lookAtList();
    if (!(look != lastLook) || !look.present || runUnderWay()) return;
    lastLook = look;
    char why[kMaxWordLength + 64];
    if (const char* problem = unreadable(why, sizeof why)) {
        char text[sizeof why + 64];
        snprintf(text, sizeof text, "The world was not read again: %s.", problem);
        fprintf(stderr, "adventure: %s\n", text);
        overlay.show(text, true);
        return;
    }

    // Where the player is, by names, to find again in the world read anew.
    char roomFile[sizeof rooms[0].fileName];
    snprintf(roomFile, sizeof roomFile, "%s", room().fileName);
    const PlayerState was = room().player;
    uint8_t keys[256];
    memcpy(keys, room().keys, sizeof keys);
    char carried[kMaxCarried][kThingNameSize];
    const int carriedCount = story.carriedCount;
    for (int i = 0; i < carriedCount; ++i) snprintf(carried[i], kThingNameSize, "%s", story.things[story.carried[i]].name);

    // The rooms as new: their textures and depth pictures let go first.
    stopDepthReader();
    for (int r = 0; r < kMaxRooms; ++r) {
        Room& old = rooms[r];
        for (int v = 0; v < kMaxViews; ++v) {
            if (old.views[v].background.texture.id) glDeleteTextures(1, &old.views[v].background.texture.id);
            old.views[v].depth.release();
        }
        for (int o = 0; o < kMaxObjects; ++o)
            if (old.objects[o].sprite.texture.id) glDeleteTextures(1, &old.objects[o].sprite.texture.id);
        memset(static_cast<void*>(&old), 0, sizeof old);
    }
    roomCount = 0;
    currentRoom = 0;
    textureDeferUploads(true);
    loadRoomList();
    textureDeferUploads(false);
    memset(static_cast<void*>(&story), 0, sizeof story);
    loadStories();

    int found = -1;
    for (int r = 0; r < roomCount && found < 0; ++r)
        if (strcmp(rooms[r].fileName, roomFile) == 0) found = r;
    rooms[0].player.box.size.set(1, 5, 1);
    rooms[0].player.speed = was.speed;
    memcpy(rooms[0].keys, keys, sizeof keys);
    if (found >= 0) {
        enterRoom(found, was.position.x, was.position.z, was.heading);
        room().player.position.y = was.position.y;
        room().player.box.centre = room().player.position;
    } else {
        enterRoom(0, 0, 0, was.heading);
    }
    fadeMs = 0;
    for (int i = 0; i < carriedCount; ++i) story.addCarried(story.findThing(carried[i]));
    if (startDepthReader(rooms, roomCount)) followDepthReader(currentRoom, room().currentView);
    laterDrawingPrepared = (uint8_t)(laterDrawingPrepared & ~kPreparedRooms);
    fprintf(stderr, "adventure: the world was read again (%s changed)%s\n", kWatchedList,
            found >= 0 ? "" : "; the player's room is gone, so play goes on at the start");
}
