// Saved games in play: F5 writes the game of this world (the room, the player's place,
// heading and view, what each room has lost, given and had opened, the scenery it
// shows changed, and what is carried, and whether the story has ended) as a short
// text file; F9 reads it back. A save names its world folder and
// carries the fingerprint of the world's files, so a save of another world or of a
// changed world is refused, as is a damaged one: its last line is a checksum of
// the rest, so any changed byte is found, and a place, heading or view that is
// not finite or not inside the room it names is refused too. Saves of the first
// form (before the checksum, "adventure-save 1") are refused with that reason.
// Each refusal says why on the message line and on stderr, and play goes on
// untouched. Depends on the game record, the room change, the save files and the
// saved game's text (save/).
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "app/game.h"
#include "save/save_file.h"
#include "save/saved_game.h"

namespace {

// Shows text on the message line and writes it, with detail, on stderr.
void tell(MessageOverlay& overlay, const char* text, const char* detail) {
    overlay.notify(text);
    if (detail && detail[0]) fprintf(stderr, "%s %s\n", text, detail);
    else fprintf(stderr, "%s\n", text);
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
    const int used = writeSavedGame(text, sizeof text, folder, story, roomCount, currentRoom, room().player,
                                    room().currentView, finished != 0, playedMs);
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
    if (got > strlen(kFirstSaveHeader) && !strncmp(text, kFirstSaveHeader, strlen(kFirstSaveHeader)) &&
        (text[strlen(kFirstSaveHeader)] == '\n' || text[strlen(kFirstSaveHeader)] == '\r')) {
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
    if (!whole || !readSavedGame(text, story, roomCount, saved)) {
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
        const int stateCount = story.rooms[r].stateCount;
        if (stateCount < 32 && (saved.states[r] >> stateCount) != 0) fits = false;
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
        p.states = saved.states[r];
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
