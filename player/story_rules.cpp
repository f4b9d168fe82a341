// The story's rules in play: whether a door, message box or object has what it needs
// among the things carried, using up what a need uses, doing each give once, telling
// which room-file object sits in a slot of the room's array after others were taken,
// and the doors: walking into one (or pressing Space in one that opens with Space)
// takes the player to its room. Depends on the game record, the story records and
// the message overlay. Limits: a door acts again only once the player has left its
// area (also after arriving in one), so two doors facing each other cannot bounce the
// player back and forth; a need met with its thing used up stays met, so an opened
// lock stays open.
#include "app/game.h"
#include "sound/game_sound.h"

bool Game::storyNeedsMet(int roomIndex, int kind, int index, const char** refusal) const {
    if (roomIndex < 0 || roomIndex >= kMaxRooms) return true;
    const RoomStory& s = story.rooms[roomIndex];
    const RoomProgress& p = story.progress[roomIndex];
    for (int n = 0; n < s.needCount; ++n) {
        const StoryNeed& need = s.needs[n];
        if (need.kind != kind || need.index != index) continue;
        if ((p.needsMet >> n) & 1u) continue;
        if (need.thing >= 0 && story.carries(need.thing)) continue;
        if (refusal) *refusal = need.words;
        return false;
    }
    return true;
}

void Game::meetStoryNeeds(int roomIndex, int kind, int index) {
    if (roomIndex < 0 || roomIndex >= kMaxRooms) return;
    const RoomStory& s = story.rooms[roomIndex];
    RoomProgress& p = story.progress[roomIndex];
    for (int n = 0; n < s.needCount; ++n) {
        const StoryNeed& need = s.needs[n];
        if (need.kind != kind || need.index != index || !need.use || ((p.needsMet >> n) & 1u)) continue;
        story.dropCarried(need.thing);
        p.needsMet |= 1u << n;
    }
    // The scenery that changes with this door or message box stays changed.
    for (int t = 0; t < s.stateCount && t < kMaxSceneryStates; ++t)
        if (s.states[t].kind == kind && s.states[t].index == index) p.states |= 1u << t;
}

bool Game::storyGivesFit(int roomIndex, int kind, int index) const {
    if (roomIndex < 0 || roomIndex >= kMaxRooms) return true;
    const RoomStory& s = story.rooms[roomIndex];
    const RoomProgress& p = story.progress[roomIndex];
    int more = 0;
    for (int g = 0; g < s.giveCount; ++g) {
        const StoryGive& give = s.gives[g];
        if (give.kind != kind || give.index != index || give.thing < 0) continue;
        if (((p.given >> g) & 1u) || story.carries(give.thing)) continue;
        ++more;
    }
    return story.carriedCount + more <= kMaxCarried;
}

void Game::doStoryGives(int roomIndex, int kind, int index) {
    if (roomIndex < 0 || roomIndex >= kMaxRooms) return;
    const RoomStory& s = story.rooms[roomIndex];
    RoomProgress& p = story.progress[roomIndex];
    for (int g = 0; g < s.giveCount; ++g) {
        const StoryGive& give = s.gives[g];
        if (give.kind != kind || give.index != index || ((p.given >> g) & 1u)) continue;
        // A give that does not fit waits for the next time, rather than being lost.
        if (story.addCarried(give.thing)) p.given |= (uint64_t)1 << g;
    }
}

int Game::originalObject(int roomIndex, int slot) const {
    if (roomIndex < 0 || roomIndex >= kMaxRooms) return slot;
    const RoomProgress& p = story.progress[roomIndex];
    int seen = 0;
    for (int o = 0; o < p.objectTotal && o < kMaxObjects; ++o) {
        if ((p.taken >> o) & 1u) continue;
        if (seen == slot) return o;
        ++seen;
    }
    return slot;
}

void Game::useDoors() {
    if (!story.present) return;
    const int r = currentRoom;
    const RoomStory& s = story.rooms[r];
    RoomProgress& p = story.progress[r];
    const Room& here = rooms[r];
    const Vec3 at = here.player.position;
    const bool spacePressed = here.keys[VK_SPACE] && !keysBefore[VK_SPACE];
    for (int d = 0; d < s.doorCount; ++d) {
        const StoryDoor& door = s.doors[d];
        const uint32_t bit = 1u << d;
        if (!door.holds(at.x, at.z)) {
            p.doorsWaiting &= ~bit;
            continue;
        }
        if (door.mode == kDoorWalk ? (p.doorsWaiting & bit) != 0 : !spacePressed) continue;
        p.doorsWaiting |= bit;
        if (door.room < 0) continue;
        const char* refusal = nullptr;
        if (!storyNeedsMet(r, kStoryDoor, d, &refusal)) {
            overlay.show(refusal, false);
            soundDoorLocked();
            continue;
        }
        meetStoryNeeds(r, kStoryDoor, d);
        doStoryGives(r, kStoryDoor, d);
        if (door.say[0]) overlay.show(door.say, true);
        soundDoorUsed();
        enterRoom(door.room, door.x, door.z, door.heading);
        return;
    }
}
