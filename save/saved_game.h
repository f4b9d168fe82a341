// The saved game's text: what a save file says (the world's fingerprint and folder,
// the room, the player's place, heading and view, what is carried, what each room
// has lost, given and had opened and the scenery it shows changed, and whether the
// story has ended), written and read back line by line through the line files'
// reader. Depends on the room and story records, the save files'
// path size and datafile/line_reader.h. Limits: a save is at most kMaxSaveBytes;
// things are saved by name.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "save/save_file.h"
#include "story/story.h"
#include "world/room.h"

// The first line of every save, and of a save of the first form (before the checksum).
const char kSaveHeader[] = "adventure-save 2";
const char kFirstSaveHeader[] = "adventure-save 1";
// The last line: "check " and 16 hex digits and "\n", the checksum of all before it.
const size_t kCheckLineLength = 23;
// The largest heading a save may hold: some days of turning one way.
const float kMaxSavedHeading = 1.0e7f;
// Bytes of a save file, at most.
const size_t kMaxSaveBytes = 65536;

// What a save file says, read before any of it is put into the game.
struct SavedGame {
    char folder[kSavePathSize];
    unsigned long long worldFiles;
    int room;
    float x, y, z, heading;
    int view;
    int carried[kMaxCarried];
    int carriedCount;
    uint32_t taken[kMaxRooms];
    unsigned long long given[kMaxRooms];
    uint32_t needsMet[kMaxRooms];
    uint32_t states[kMaxRooms];
    // The story had ended, after so many milliseconds of play.
    bool finished;
    float playedMs;
};

// Reads text (NUL-terminated, cut in place, the check line already taken off) into saved; false when it is not a
// whole save. Thing names are looked up in story.
bool readSavedGame(char* text, const Story& story, int roomCount, SavedGame& saved);
// Writes the save of a game in room roomNumber, with player in view (finished: the
// story has ended after playedMs of play), into text (size bytes); its length, 0 or
// less or size and more when it does not fit. The last line is the check line.
int writeSavedGame(char* text, size_t size, const char* folder, const Story& story, int roomCount, int roomNumber,
                   const PlayerState& player, int view, bool finished, float playedMs);
