// Start-up of the story: reads "Room.txt" once more for the room files' names, reads
// the story file beside each room file, ties their lines to the world, keeps each
// room's objects as the room file gave them (for loading saves) and takes a
// fingerprint of the world's text files, which a save carries so that a save of a
// changed world is refused. Also an author's start anywhere (GAME_START): a room,
// a place and things carried, with the world's files unchanged, so its saves load. Depends on the game record, the story reader, the token
// reader and the C library. Limits: the fingerprint covers Room.txt, the room files
// and the story files, not the pictures, model or animation; of each it hashes at
// most what its reader takes.
#include <stdlib.h>
#include <stdio.h>
#include <string.h>

#include "app/game.h"
#include "platform/regular_file.h"
#include "datafile/token_reader.h"

namespace {

// FNV-1a over the bytes of a file, continued from hash; a missing file adds nothing
// but its name's absence (one marker byte), and a file larger than its reader
// takes (maxBytes) only its size, as the reader reads none of it.
uint64_t fingerprint(uint64_t hash, const char* name, long maxBytes) {
    const uint64_t kPrime = 1099511628211ull;
    struct stat status;
    if (!staysInWorld(name) || !isRegularFile(name) || stat(name, &status) != 0) return (hash ^ 0xffu) * kPrime;
    if (status.st_size > maxBytes) {
        for (int shift = 0; shift < 64; shift += 8) hash = (hash ^ (((uint64_t)status.st_size >> shift) & 0xffu)) * kPrime;
        return (hash ^ 0xfdu) * kPrime;
    }
    FILE* file = fopen(name, "rb");
    if (!file) return (hash ^ 0xffu) * kPrime;
    unsigned char buffer[8192];
    size_t got;
    long left = maxBytes;
    while (left > 0 && (got = fread(buffer, 1, sizeof buffer, file)) > 0) {
        for (size_t i = 0; i < got; ++i) hash = (hash ^ buffer[i]) * kPrime;
        left -= (long)got;
    }
    fclose(file);
    return (hash ^ 0xfeu) * kPrime;
}

}  // namespace

void Game::loadStories() {
    for (int r = 0; r < kMaxRooms; ++r) {
        RoomProgress& p = story.progress[r];
        p.objectTotal = rooms[r].objectCount;
        memcpy(p.originals, rooms[r].objects, sizeof p.originals);
    }

    TokenReader reader = {};
    if (!reader.open("Room.txt", kMaxRoomFileBytes)) return;
    uint64_t hash = fingerprint(14695981039346656037ull, "Room.txt", kMaxRoomFileBytes);
    int count = 0;
    reader.readInt(count);
    if (count > kMaxRooms) count = kMaxRooms;
    for (int i = 0; i < count; ++i) {
        char name[kMaxWordLength + 1] = {};
        if (!reader.readWord(name)) break;
        story.load(i, name);
        char storyName[kStoryFileNameSize];
        hash = fingerprint(hash, name, kMaxRoomFileBytes);
        if (storyFileName(name, storyName, sizeof storyName)) hash = fingerprint(hash, storyName, kMaxStoryFileBytes);
    }
    reader.close();
    story.worldFiles = hash;
    if (story.present) story.resolve(rooms, roomCount);
}

bool Game::startAt(const char* place) {
    // ROOMFILE X Z [THING...], words split on blanks, each within a bound.
    char text[1024];
    if (strlen(place) >= sizeof text) {
        fprintf(stderr, "adventure: GAME_START: too long; play starts as usual\n");
        return false;
    }
    strcpy(text, place);
    char* words[3 + kMaxCarried + 1] = {};
    int count = 0;
    for (char* word = strtok(text, " \t\r\n"); word; word = strtok(nullptr, " \t\r\n")) {
        if (count == (int)(sizeof words / sizeof words[0])) {
            fprintf(stderr, "adventure: GAME_START: more than %d things; play starts as usual\n", kMaxCarried);
            return false;
        }
        words[count++] = word;
    }
    char* end = nullptr;
    float at[2] = {0, 0};
    for (int i = 1; i <= 2 && i < count; ++i) {
        at[i - 1] = strtof(words[i], &end);
        if (end == words[i] || *end || at[i - 1] != at[i - 1]) {
            fprintf(stderr, "adventure: GAME_START: \"%s\" is not a number; play starts as usual\n", words[i]);
            return false;
        }
    }
    if (count < 3) {
        fprintf(stderr, "adventure: GAME_START: needs ROOMFILE X Z [THING...]; play starts as usual\n");
        return false;
    }
    int target = -1;
    for (int r = 0; r < roomCount && r < kMaxRooms && target < 0; ++r)
        if (strcmp(rooms[r].fileName, words[0]) == 0) target = r;
    if (target < 0) {
        fprintf(stderr, "adventure: GAME_START: Room.txt names no room file \"%s\"; play starts as usual\n", words[0]);
        return false;
    }
    int things[kMaxCarried];
    for (int i = 3; i < count; ++i) {
        things[i - 3] = story.findThing(words[i]);
        if (things[i - 3] < 0) {
            fprintf(stderr, "adventure: GAME_START: no story file declares \"%s\"; play starts as usual\n", words[i]);
            return false;
        }
    }
    enterRoom(target, at[0], at[1], room().player.heading);
    fadeMs = 0;
    for (int i = 3; i < count; ++i) story.addCarried(things[i - 3]);
    return true;
}
