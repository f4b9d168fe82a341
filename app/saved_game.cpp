// Saved games: F5 writes the game of this world (the room, the player's place,
// heading and view, what each room has lost, given and had opened, and what is
// carried) as a short text file; F9 reads it back. A save names its world folder and
// carries the fingerprint of the world's files, so a save of another world or of a
// changed world is refused, as is a damaged one; each refusal says why on the message
// line and on stderr, and play goes on untouched. Depends on the game record, the
// story records, the room change, the save file module and the line files' reader.
// Limits: a save file is at most 64 KiB; things are saved by name.
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "app/game.h"
#include "save/save_file.h"
#include "datafile/line_reader.h"

namespace {

const char kHeader[] = "adventure-save 1";
const size_t kMaxSaveBytes = 65536;

// Shows text on the message line and writes it, with detail, on stderr.
void tell(MessageOverlay& overlay, const char* text, const char* detail) {
    overlay.show(text, true);
    if (detail && detail[0]) fprintf(stderr, "%s %s\n", text, detail);
    else fprintf(stderr, "%s\n", text);
}

// A whole word as a decimal int; false when it is anything else.
bool wordInt(const char* word, int& value) {
    char* end = nullptr;
    errno = 0;
    const long v = strtol(word, &end, 10);
    if (end == word || *end || errno || v < INT_MIN || v > INT_MAX) return false;
    value = (int)v;
    return true;
}

// A whole word of 1 to digits hexadecimal digits; false when it is anything else.
bool wordHex(const char* word, int digits, unsigned long long& value) {
    const size_t n = strlen(word);
    if (n == 0 || n > (size_t)digits || strspn(word, "0123456789abcdefABCDEF") != n) return false;
    value = strtoull(word, nullptr, 16);
    return true;
}

// A whole word as a float; false when it is anything else.
bool wordFloat(const char* word, float& value) {
    char* end = nullptr;
    const float v = strtof(word, &end);
    if (end == word || *end) return false;
    value = v;
    return true;
}

// The next line of the save as it stands, without a carriage return at its end;
// false at the end.
bool nextRawLine(LineReader& reader, FileLine& line) {
    if (!reader.next(line, false)) return false;
    if (line.length > 0 && line.text[line.length - 1] == '\r') line.text[--line.length] = 0;
    return true;
}

// The next line of the save, split into words: false at the end, or when it is not
// the line of that first word with that many words.
bool nextSaveLine(LineReader& reader, FileLine& line, const char* first, int words) {
    return reader.next(line) && line.wordCount == words && strcmp(line.word(0), first) == 0;
}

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
};

// Reads text into saved; false when it is not a whole save. Thing names are looked
// up in story.
bool readSave(char* text, const Story& story, int roomCount, SavedGame& saved) {
    static LineReader reader;
    reader.start("", text, strlen(text));
    static FileLine line;
    if (!nextRawLine(reader, line) || strcmp(line.text, kHeader) != 0) return false;
    unsigned long long number = 0;
    if (!nextSaveLine(reader, line, "world", 2) || !wordHex(line.words[1], 16, number)) return false;
    saved.worldFiles = number;
    // The folder is the rest of its line as it stands, blanks and all.
    if (!nextRawLine(reader, line) || strncmp(line.text, "folder ", 7) != 0) return false;
    const size_t folderLength = strlen(line.text + 7);
    if (folderLength >= sizeof saved.folder) return false;
    memcpy(saved.folder, line.text + 7, folderLength + 1);
    if (!nextSaveLine(reader, line, "room", 2) || !wordInt(line.words[1], saved.room)) return false;
    if (!nextSaveLine(reader, line, "place", 4) || !wordFloat(line.words[1], saved.x) ||
        !wordFloat(line.words[2], saved.y) || !wordFloat(line.words[3], saved.z))
        return false;
    if (!nextSaveLine(reader, line, "heading", 2) || !wordFloat(line.words[1], saved.heading)) return false;
    if (!nextSaveLine(reader, line, "view", 2) || !wordInt(line.words[1], saved.view)) return false;
    if (!reader.next(line) || line.wordCount < 1 || line.wordCount > kMaxCarried + 1 ||
        strcmp(line.words[0], "carried") != 0)
        return false;
    saved.carriedCount = 0;
    for (int i = 1; i < line.wordCount; ++i) {
        const int thing = story.findThing(line.words[i]);
        if (thing < 0 || saved.carriedCount == kMaxCarried) return false;
        saved.carried[saved.carriedCount++] = thing;
    }
    for (int r = 0; r < roomCount; ++r) {
        int room = -1;
        unsigned long long taken = 0, given = 0, needs = 0;
        if (!nextSaveLine(reader, line, "state", 5) || !wordInt(line.words[1], room) || room != r ||
            !wordHex(line.words[2], 8, taken) || !wordHex(line.words[3], 16, given) ||
            !wordHex(line.words[4], 8, needs))
            return false;
        saved.taken[r] = (uint32_t)taken;
        saved.given[r] = given;
        saved.needsMet[r] = (uint32_t)needs;
    }
    if (!nextSaveLine(reader, line, "end", 1)) return false;
    return !reader.next(line, false);
}

}  // namespace

void Game::saveGame() {
    char folder[kSavePathSize];
    char path[kSavePathSize];
    char why[2 * kSavePathSize];
    if (!worldFolder(folder, sizeof folder)) {
        tell(overlay, "The game cannot be saved here.", "(the world folder cannot be told)");
        return;
    }
    if (!saveFilePath(folder, true, path, sizeof path, why, sizeof why)) {
        tell(overlay, "The game cannot be saved: no save folder.", why);
        return;
    }
    static char text[kMaxSaveBytes];
    const PlayerState& player = room().player;
    int used = snprintf(text, sizeof text, "%s\nworld %016llx\nfolder %s\nroom %d\nplace %.9g %.9g %.9g\nheading %.9g\nview %d\ncarried",
                        kHeader, (unsigned long long)story.worldFiles, folder, currentRoom, player.position.x,
                        player.position.y, player.position.z, player.heading, room().currentView);
    for (int i = 0; i < story.carriedCount && used > 0 && (size_t)used < sizeof text; ++i)
        used += snprintf(text + used, sizeof text - used, " %s", story.things[story.carried[i]].name);
    for (int r = 0; r < roomCount && used > 0 && (size_t)used < sizeof text; ++r) {
        const RoomProgress& p = story.progress[r];
        used += snprintf(text + used, sizeof text - used, "\nstate %d %x %llx %x", r, p.taken,
                         (unsigned long long)p.given, p.needsMet);
    }
    if (used > 0 && (size_t)used < sizeof text) used += snprintf(text + used, sizeof text - used, "\nend\n");
    if (used <= 0 || (size_t)used >= sizeof text) {
        tell(overlay, "The game cannot be saved.", "(the save is too long)");
        return;
    }
    if (!writeWholeFile(path, text, (size_t)used, why, sizeof why)) {
        tell(overlay, "The game cannot be saved: the save folder cannot be written.", why);
        return;
    }
    tell(overlay, "Game saved.", path);
}

void Game::loadGame() {
    char folder[kSavePathSize];
    char path[kSavePathSize];
    char why[2 * kSavePathSize];
    if (!worldFolder(folder, sizeof folder) || !saveFilePath(folder, false, path, sizeof path, why, sizeof why)) {
        tell(overlay, "No game of this world has been saved.", why);
        return;
    }
    FILE* file = fopen(path, "rb");
    if (!file) {
        tell(overlay, "No game of this world has been saved.", path);
        return;
    }
    static char text[kMaxSaveBytes + 1];
    const size_t got = fread(text, 1, kMaxSaveBytes + 1, file);
    fclose(file);
    static SavedGame saved;
    memset(&saved, 0, sizeof saved);
    const bool whole = got <= kMaxSaveBytes && memchr(text, 0, got) == nullptr;
    if (whole) text[got] = 0;
    if (!whole || !readSave(text, story, roomCount, saved)) {
        tell(overlay, "The saved game is damaged; it is not loaded.", path);
        return;
    }
    if (strcmp(saved.folder, folder) != 0) {
        tell(overlay, "The saved game is of another world; it is not loaded.", saved.folder);
        return;
    }
    if (saved.worldFiles != story.worldFiles) {
        tell(overlay, "The saved game is of a changed world; it is not loaded.", path);
        return;
    }
    // Every number must fit the world as it is.
    bool fits = saved.room >= 0 && saved.room < roomCount && rooms[saved.room].hasView(saved.view);
    for (int r = 0; r < roomCount && fits; ++r) {
        const int total = story.progress[r].objectTotal;
        if (total < 32 && (saved.taken[r] >> total) != 0) fits = false;
    }
    if (!fits) {
        tell(overlay, "The saved game is damaged; it is not loaded.", path);
        return;
    }

    for (int r = 0; r < roomCount; ++r) {
        RoomProgress& p = story.progress[r];
        p.taken = saved.taken[r];
        p.given = saved.given[r];
        p.needsMet = saved.needsMet[r];
        Room& each = rooms[r];
        int kept = 0;
        for (int o = 0; o < p.objectTotal && o < kMaxObjects; ++o)
            if (!((p.taken >> o) & 1u)) each.objects[kept++] = p.originals[o];
        each.objectCount = kept;
    }
    story.carriedCount = saved.carriedCount;
    memcpy(story.carried, saved.carried, sizeof story.carried);
    enterRoom(saved.room, saved.x, saved.z, saved.heading);
    room().player.position.y = saved.y;
    room().player.box.centre = room().player.position;
    room().currentView = saved.view;
    tell(overlay, "Game loaded.", path);
}
