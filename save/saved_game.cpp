// The saved game's text, written and read back. Depends on the line files' reader
// and the C library.
#include "save/saved_game.h"

#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "datafile/line_reader.h"

namespace {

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

}  // namespace

bool readSavedGame(char* text, const Story& story, int roomCount, SavedGame& saved) {
    static LineReader reader;
    reader.start("", text, strlen(text));
    static FileLine line;
    if (!nextRawLine(reader, line) || strcmp(line.text, kSaveHeader) != 0) return false;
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
        unsigned long long taken = 0, given = 0, needs = 0, states = 0;
        // A save written before scenery states has four numbers: nothing is shown changed.
        if (!reader.next(line) || (line.wordCount != 5 && line.wordCount != 6) || strcmp(line.word(0), "state") != 0 ||
            !wordInt(line.words[1], room) || room != r || !wordHex(line.words[2], 8, taken) ||
            !wordHex(line.words[3], 16, given) || !wordHex(line.words[4], 8, needs) ||
            (line.wordCount == 6 && !wordHex(line.words[5], 8, states)))
            return false;
        saved.states[r] = (uint32_t)states;
        saved.taken[r] = (uint32_t)taken;
        saved.given[r] = given;
        saved.needsMet[r] = (uint32_t)needs;
    }
    if (!reader.next(line)) return false;
    // A game saved after its ending says so before the end line.
    if (line.wordCount == 2 && strcmp(line.words[0], "finished") == 0) {
        if (!wordFloat(line.words[1], saved.playedMs) || !(saved.playedMs >= 0)) return false;
        saved.finished = true;
        if (!reader.next(line)) return false;
    }
    if (line.wordCount != 1 || strcmp(line.words[0], "end") != 0) return false;
    return !reader.next(line, false);
}

int writeSavedGame(char* text, size_t size, const char* folder, const Story& story, int roomCount, int roomNumber,
                   const PlayerState& player, int view, bool finished, float playedMs) {
    int used = snprintf(text, size, "%s\nworld %016llx\nfolder %s\nroom %d\nplace %.9g %.9g %.9g\nheading %.9g\nview %d\ncarried",
                        kSaveHeader, (unsigned long long)story.worldFiles, folder, roomNumber, player.position.x,
                        player.position.y, player.position.z, player.heading, view);
    for (int i = 0; i < story.carriedCount && used > 0 && (size_t)used < size; ++i)
        used += snprintf(text + used, size - used, " %s", story.things[story.carried[i]].name);
    for (int r = 0; r < roomCount && used > 0 && (size_t)used < size; ++r) {
        const RoomProgress& p = story.progress[r];
        used += snprintf(text + used, size - used, "\nstate %d %x %llx %x %x", r, p.taken,
                         (unsigned long long)p.given, p.needsMet, p.states);
    }
    if (finished && used > 0 && (size_t)used < size)
        used += snprintf(text + used, size - used, "\nfinished %.0f", playedMs);
    if (used > 0 && (size_t)used < size) used += snprintf(text + used, size - used, "\nend\n");
    if (used > 0 && (size_t)used < size)
        used += snprintf(text + used, size - used, "check %016llx\n", saveChecksum(text, (size_t)used));
    return used;
}
