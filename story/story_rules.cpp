// The story's rules in play: whether a door, message box or object has what it needs
// among the things carried, using up what a need uses, doing each give once, telling
// and which room-file object sits in a slot of the room's array after others were
// taken. The doors that use them are the game's (app/room_change.cpp). Depends on
// the story records. Limits: a need met with its thing used up stays met, so an
// opened lock stays open.
#include "story/story.h"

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

void Story::meetNeeds(int roomIndex, int kind, int index) {
    if (roomIndex < 0 || roomIndex >= kMaxRoomsInStory) return;
    const RoomStory& s = rooms[roomIndex];
    RoomProgress& p = progress[roomIndex];
    for (int n = 0; n < s.needCount; ++n) {
        const StoryNeed& need = s.needs[n];
        if (need.kind != kind || need.index != index || !need.use || ((p.needsMet >> n) & 1u)) continue;
        dropCarried(need.thing);
        p.needsMet |= 1u << n;
    }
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
