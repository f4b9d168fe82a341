// The small world that the story-file and saved-game fuzz targets read: two rooms
// (a.txt with two message boxes, a camera box and two objects, b.txt with one view),
// b.story declaring the things "key" and "map", and the checks every story must
// pass after a read or a load, whatever the input said: lists within their limits,
// texts terminated, every thing, room and door number pointing at something real.
// Depends on the game record and the fuzz support.
#pragma once

#include <string.h>

#include "fuzz/room_checks.h"

// Writes the world into the working folder; a.story only when aStory is given.
inline void writeStoryWorld(const char* aStory) {
    writeFuzzFile("p.bmp", kFuzzPicture, sizeof kFuzzPicture);
    writeFuzzText("Room.txt", "2 a.txt b.txt\n");
    writeFuzzText("a.txt",
                  "2 p.bmp 0 0 0 0 0 0 p.bmp 0 0 0 0 0 0\n"
                  "3\n0 0 -5 2 4 2 3 Chest\n0 0 5 2 4 2 3 Sign\n0 0 0 40 4 40 2 1\n"
                  "2\n0 0 0 1 1 0 p.bmp 1 1 1 1 0 0 5 0 0 2 4 2 Lamp\n"
                  "0 0 0 1 1 0 p.bmp 1 1 1 1 0 0 -5 0 0 2 4 2 Key\n");
    writeFuzzText("b.txt", "1 p.bmp 0 0 0 0 0 0 0 0\n");
    writeFuzzText("b.story", "story 1\nthing key a_key\nthing map a_map\ndoor -1 -1 1 1 0 3 0 90 space\n");
    if (aStory) writeFuzzText("a.story", aStory);
}

// Checks the story and the rooms it plays in.
inline void checkStory(const Game& g) {
    const Story& s = g.story;
    fuzzCheck(s.thingCount >= 0 && s.thingCount <= kMaxStoryThings, "thing count out of its limit");
    for (int t = 0; t < s.thingCount; ++t) {
        fuzzCheck(terminatedWithin(s.things[t].name, sizeof s.things[t].name), "thing name unterminated");
        fuzzCheck(terminatedWithin(s.things[t].words, sizeof s.things[t].words), "thing words unterminated");
    }
    fuzzCheck(s.carriedCount >= 0 && s.carriedCount <= kMaxCarried, "carried count out of its limit");
    for (int i = 0; i < s.carriedCount; ++i)
        fuzzCheck(s.carried[i] >= 0 && s.carried[i] < s.thingCount, "a carried thing that does not exist");
    for (int r = 0; r < kMaxRooms; ++r) {
        const RoomStory& room = s.rooms[r];
        fuzzCheck(room.doorCount >= 0 && room.doorCount <= kMaxDoors, "door count out of its limit");
        fuzzCheck(room.needCount >= 0 && room.needCount <= kMaxNeeds, "need count out of its limit");
        fuzzCheck(room.giveCount >= 0 && room.giveCount <= kMaxGives + kMaxCarryLines, "give count out of its limit");
        for (int d = 0; d < room.doorCount; ++d) {
            fuzzCheck(room.doors[d].room >= -1 && room.doors[d].room < g.roomCount, "a door to a room not there");
            fuzzCheck(terminatedWithin(room.doors[d].say, sizeof room.doors[d].say), "say text unterminated");
        }
        for (int n = 0; n < room.needCount; ++n) {
            fuzzCheck(room.needs[n].thing >= -1 && room.needs[n].thing < s.thingCount, "a need of no thing");
            fuzzCheck(terminatedWithin(room.needs[n].words, sizeof room.needs[n].words), "need words unterminated");
        }
        for (int i = 0; i < room.giveCount; ++i)
            fuzzCheck(room.gives[i].thing >= -1 && room.gives[i].thing < s.thingCount, "a give of no thing");
        fuzzCheck(room.afterCount >= 0 && room.afterCount <= kMaxAfters, "after count out of its limit");
        for (int a = 0; a < room.afterCount; ++a) {
            fuzzCheck(room.afters[a].kind == kStoryMessage || room.afters[a].kind == kStoryObject, "an after of a door");
            fuzzCheck(terminatedWithin(room.afters[a].words, sizeof room.afters[a].words), "after words unterminated");
        }
        fuzzCheck(!room.hasEnd || room.endKind == kStoryMessage || room.endKind == kStoryObject, "an end on a door");
        for (int d = 0; d < room.doorCount; ++d)
            fuzzCheck((room.doors[d].intoX == 0) != (room.doors[d].intoZ == 0), "a door with no way in along an axis");
        fuzzCheck(g.rooms[r].objectCount <= s.progress[r].objectTotal || !s.present, "more objects than the file had");
    }
    fuzzCheck(g.currentRoom >= 0 && g.currentRoom < kMaxRooms, "current room out of range");
    if (g.roomCount > 0) fuzzCheck(g.currentRoom < g.roomCount, "current room not in the world");
}
