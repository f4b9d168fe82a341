// The story's rules in play: whether a door, message box or object has what it needs
// among the things carried, using up what a need uses (and saying so: "You use the
// small brass key."), doing each give once, the after-text of a message box or
// object that has given all it gives, whether a text closes the story, the things
// found, and which room-file object sits in a slot of the room's array after others
// were taken. The doors that use them are the game's (app/room_change.cpp). Depends
// on the story records and the message overlay. Limits: a need met with its thing
// used up stays met, so an opened lock stays open.
#include <stdio.h>
#include <string.h>

#include "story/story.h"

#include "text/message_overlay.h"

bool Story::needsMet(int roomIndex, int kind, int index, const char** refusal) const {
    if (roomIndex < 0 || roomIndex >= kMaxRoomsInStory) return true;
    const RoomStory& s = rooms[roomIndex];
    const RoomProgress& p = progress[roomIndex];
    for (int n = 0; n < s.needCount; ++n) {
        const StoryNeed& need = s.needs[n];
        if (need.kind != kind || need.index != index) continue;
        if ((p.needsMet >> n) & 1u) continue;
        if (need.thing >= 0 && carries(need.thing)) continue;
        if (refusal) *refusal = need.words;
        return false;
    }
    return true;
}

namespace {

// "You use the small brass key." from the thing's words ("a small brass key"): a
// leading "a", "an" or "some" becomes "the".
void useNote(const char* words, char* note, int size) {
    const char* articles[] = {"a ", "an ", "some "};
    const char* rest = words;
    bool article = false;
    for (const char* a : articles)
        if (strncmp(words, a, strlen(a)) == 0) {
            rest = words + strlen(a);
            article = true;
            break;
        }
    snprintf(note, (size_t)size, "You use %s%s.", article ? "the " : "", rest);
}

}  // namespace

void Story::meetNeeds(int roomIndex, int kind, int index, MessageOverlay& overlay) {
    if (roomIndex < 0 || roomIndex >= kMaxRoomsInStory) return;
    const RoomStory& s = rooms[roomIndex];
    RoomProgress& p = progress[roomIndex];
    for (int n = 0; n < s.needCount; ++n) {
        const StoryNeed& need = s.needs[n];
        if (need.kind != kind || need.index != index || !need.use || ((p.needsMet >> n) & 1u)) continue;
        const bool carried = carries(need.thing);
        dropCarried(need.thing);
        p.needsMet |= 1u << n;
        if (!carried || need.thing < 0 || need.thing >= thingCount) continue;
        // The line says so: over the message that went up for it, else on its own.
        char note[kNoteSize];
        useNote(things[need.thing].words, note, sizeof note);
        if (overlay.visible && overlay.sinceShownMs == 0 && !overlay.notice) overlay.setNote(note);
        else overlay.notify(note);
    }
    // The scenery that changes with this door or message box stays changed.
    for (int t = 0; t < s.stateCount && t < kMaxSceneryStates; ++t)
        if (s.states[t].kind == kind && s.states[t].index == index) p.states |= 1u << t;
}

const char* Story::afterText(int roomIndex, int kind, int index) const {
    if (roomIndex < 0 || roomIndex >= kMaxRoomsInStory || !present) return nullptr;
    const RoomStory& s = rooms[roomIndex];
    const RoomProgress& p = progress[roomIndex];
    const char* words = nullptr;
    for (int a = 0; a < s.afterCount && a < kMaxAfters; ++a)
        if (s.afters[a].kind == kind && s.afters[a].index == index) words = s.afters[a].words;
    if (!words) return nullptr;
    int gives = 0;
    for (int g = 0; g < s.giveCount; ++g) {
        const StoryGive& give = s.gives[g];
        if (give.kind != kind || give.index != index || give.thing < 0) continue;
        if (!((p.given >> g) & 1u)) return nullptr;
        ++gives;
    }
    return gives ? words : nullptr;
}

bool Story::ends(int roomIndex, int kind, int index) const {
    if (roomIndex < 0 || roomIndex >= kMaxRoomsInStory || !present) return false;
    const RoomStory& s = rooms[roomIndex];
    return s.hasEnd && s.endKind == kind && s.endIndex == index;
}

int Story::thingsFound() const {
    uint64_t found = 0;
    for (int r = 0; r < kMaxRoomsInStory; ++r) {
        const RoomStory& s = rooms[r];
        for (int g = 0; g < s.giveCount && g < 64; ++g)
            if (((progress[r].given >> g) & 1u) && s.gives[g].thing >= 0 && s.gives[g].thing < 64)
                found |= (uint64_t)1 << s.gives[g].thing;
    }
    int count = 0;
    for (; found; found &= found - 1) ++count;
    return count;
}

bool Story::givesFit(int roomIndex, int kind, int index) const {
    if (roomIndex < 0 || roomIndex >= kMaxRoomsInStory) return true;
    const RoomStory& s = rooms[roomIndex];
    const RoomProgress& p = progress[roomIndex];
    int more = 0;
    for (int g = 0; g < s.giveCount; ++g) {
        const StoryGive& give = s.gives[g];
        if (give.kind != kind || give.index != index || give.thing < 0) continue;
        if (((p.given >> g) & 1u) || carries(give.thing)) continue;
        ++more;
    }
    return carriedCount + more <= kMaxCarried;
}

void Story::doGives(int roomIndex, int kind, int index) {
    if (roomIndex < 0 || roomIndex >= kMaxRoomsInStory) return;
    const RoomStory& s = rooms[roomIndex];
    RoomProgress& p = progress[roomIndex];
    for (int g = 0; g < s.giveCount; ++g) {
        const StoryGive& give = s.gives[g];
        if (give.kind != kind || give.index != index || ((p.given >> g) & 1u)) continue;
        // A give that does not fit waits for the next time, rather than being lost.
        if (addCarried(give.thing)) p.given |= (uint64_t)1 << g;
    }
}

int Story::originalObject(int roomIndex, int slot) const {
    if (roomIndex < 0 || roomIndex >= kMaxRoomsInStory) return slot;
    const RoomProgress& p = progress[roomIndex];
    int seen = 0;
    for (int o = 0; o < p.objectTotal && o < kMaxObjects; ++o) {
        if ((p.taken >> o) & 1u) continue;
        if (seen == slot) return o;
        ++seen;
    }
    return slot;
}
