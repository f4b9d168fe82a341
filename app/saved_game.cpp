// Saved games: F5 writes the game of this world (the room, the player's place,
// heading and view, what each room has lost, given and had opened, and what is
// carried, and whether the story has ended) as a short text file; F9 reads it back. A save names its world folder and
// carries the fingerprint of the world's files, so a save of another world or of a
// changed world is refused, as is a damaged one: its last line is a checksum of
// the rest, so any changed byte is found, and a place, heading or view that is
// not finite or not inside the room it names is refused too. Saves of the first
// form (before the checksum, "adventure-save 1") are refused with that reason.
// Each refusal says why on the message line and on stderr, and play goes on
// untouched. Depends on the game record, the
// story records, the room change and the save file module. Limits: a save file is
// at most 64 KiB; things are saved by name.
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "app/game.h"
#include "app/save_file.h"

namespace {

const char kHeader[] = "adventure-save 2";
const char kFirstHeader[] = "adventure-save 1";  // before the checksum
const size_t kCheckLineLength = 23;              // "check " and 16 hex digits and "\n"
// The largest heading a save may hold: some days of turning one way.
const float kMaxSavedHeading = 1.0e7f;
const size_t kMaxSaveBytes = 65536;

// Shows text on the message line and writes it, with detail, on stderr.
void tell(MessageOverlay& overlay, const char* text, const char* detail) {
    overlay.notify(text);
    if (detail && detail[0]) fprintf(stderr, "%s %s\n", text, detail);
    else fprintf(stderr, "%s\n", text);
}

// The next line of a file's text, without its line break; false at the end.
bool nextLine(char*& at, char* line, size_t size) {
    if (!*at) return false;
    size_t n = 0;
    while (*at && *at != '\n') {
        if (n + 1 < size) line[n++] = *at;
        ++at;
    }
    if (*at == '\n') ++at;
    if (n && line[n - 1] == '\r') --n;
    line[n] = 0;
    return true;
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
    // The story had ended, after so many milliseconds of play.
    bool finished;
    float playedMs;
};

// Reads text into saved; false when it is not a whole save. Thing names are looked
// up in story.
bool readSave(char* text, const Story& story, int roomCount, SavedGame& saved) {
    char line[kSavePathSize + 32];
    char* at = text;
    if (!nextLine(at, line, sizeof line) || strcmp(line, kHeader) != 0) return false;
    if (!nextLine(at, line, sizeof line) || sscanf(line, "world %16llx", &saved.worldFiles) != 1) return false;
    if (!nextLine(at, line, sizeof line) || strncmp(line, "folder ", 7) != 0) return false;
    const size_t folderLength = strlen(line + 7);
    if (folderLength >= sizeof saved.folder) return false;
    memcpy(saved.folder, line + 7, folderLength + 1);
    char end = 0;
    if (!nextLine(at, line, sizeof line) || sscanf(line, "room %d %c", &saved.room, &end) != 1) return false;
    if (!nextLine(at, line, sizeof line) ||
        sscanf(line, "place %f %f %f %c", &saved.x, &saved.y, &saved.z, &end) != 3)
        return false;
    if (!nextLine(at, line, sizeof line) || sscanf(line, "heading %f %c", &saved.heading, &end) != 1) return false;
    if (!nextLine(at, line, sizeof line) || sscanf(line, "view %d %c", &saved.view, &end) != 1) return false;
    if (!nextLine(at, line, sizeof line) || strncmp(line, "carried", 7) != 0) return false;
    saved.carriedCount = 0;
    for (char* word = strtok(line + 7, " "); word; word = strtok(nullptr, " ")) {
        const int thing = story.findThing(word);
        if (thing < 0 || saved.carriedCount == kMaxCarried) return false;
        saved.carried[saved.carriedCount++] = thing;
    }
    for (int r = 0; r < roomCount; ++r) {
        int number = -1;
        unsigned taken = 0, needs = 0;
        unsigned long long given = 0;
        if (!nextLine(at, line, sizeof line) ||
            sscanf(line, "state %d %x %llx %x %c", &number, &taken, &given, &needs, &end) != 4 || number != r)
            return false;
        saved.taken[r] = taken;
        saved.given[r] = given;
        saved.needsMet[r] = needs;
    }
    if (!nextLine(at, line, sizeof line)) return false;
    // A game saved after its ending says so before the end line.
    if (strncmp(line, "finished ", 9) == 0) {
        if (sscanf(line, "finished %f %c", &saved.playedMs, &end) != 1 || !(saved.playedMs >= 0)) return false;
        saved.finished = true;
        if (!nextLine(at, line, sizeof line)) return false;
    }
    if (strcmp(line, "end") != 0) return false;
    return !nextLine(at, line, sizeof line);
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
    if (finished && used > 0 && (size_t)used < sizeof text)
        used += snprintf(text + used, sizeof text - used, "\nfinished %.0f", playedMs);
    if (used > 0 && (size_t)used < sizeof text) used += snprintf(text + used, sizeof text - used, "\nend\n");
    if (used > 0 && (size_t)used < sizeof text)
        used += snprintf(text + used, sizeof text - used, "check %016llx\n", saveChecksum(text, (size_t)used));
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
    static char text[kMaxSaveBytes + 2];
    size_t got = 0;
    bool missing = false;
    if (!readSaveFile(path, text, kMaxSaveBytes + 1, got, missing, why, sizeof why)) {
        tell(overlay, missing ? "No game of this world has been saved." : "The saved game is damaged; it is not loaded.",
             why);
        return;
    }
    static SavedGame saved;
    memset(&saved, 0, sizeof saved);
    if (got > strlen(kFirstHeader) && !strncmp(text, kFirstHeader, strlen(kFirstHeader)) &&
        (text[strlen(kFirstHeader)] == '\n' || text[strlen(kFirstHeader)] == '\r')) {
        tell(overlay, "The saved game is of an older game; it is not loaded.", path);
        return;
    }
    // The last line is the checksum of all before it, written exactly as the game
    // writes it.
    bool whole = got <= kMaxSaveBytes && got > kCheckLineLength && memchr(text, 0, got) == nullptr;
    if (whole) {
        char check[32];
        snprintf(check, sizeof check, "check %016llx\n", saveChecksum(text, got - kCheckLineLength));
        whole = text[got - kCheckLineLength - 1] == '\n' && !memcmp(text + got - kCheckLineLength, check, kCheckLineLength);
        text[got - kCheckLineLength] = 0;
    }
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
    // A room without views is played at view 0, and saved so.
    bool fits = saved.room >= 0 && saved.room < roomCount &&
                (rooms[saved.room].hasView(saved.view) || (rooms[saved.room].loadedViews == 0 && saved.view == 0)) &&
                rooms[saved.room].holdsPlace(saved.x, saved.y, saved.z) && fabsf(saved.heading) <= kMaxSavedHeading;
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
    // A finished game comes back to its ending card.
    endingArmed = 0;
    panel.open = 0;
    finished = saved.finished ? 1 : 0;
    if (saved.finished) {
        playedMs = saved.playedMs;
        endingMs = kEndingFadeMs;
    }
    tell(overlay, "Game loaded.", path);
}
