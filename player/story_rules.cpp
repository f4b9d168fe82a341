// The story's rules in play: whether a door, message box or object has what it needs
// among the things carried, using up what a need uses, doing each give once, telling
// which room-file object sits in a slot of the room's array after others were taken,
// and the doors: walking into one (or pressing Space in one that opens with Space)
// takes the player to its room: a walk-in door only while the player walks forward
// heading within 60 degrees of into it, never along its wall; a Space door wherever
// the player's box touches it. A need that uses a thing up says so ("You use the
// small brass key."); a message box or object that has given all it gives shows
// its after-text. Depends on the game record, the story records and
// the message overlay. Limits: a door acts again only once the player has left its
// area (also after arriving in one), so two doors facing each other cannot bounce the
// player back and forth; a need met with its thing used up stays met, so an opened
// lock stays open.
#include <stdio.h>
#include <string.h>

#include "app/game.h"
#include "sound/game_sound.h"

// How far the player's box reaches from its middle: a Space door answers that far
// around its area, as message boxes do.
const float kPlayerReach = 0.5f;
// cos 60 degrees: a walk-in door takes a player heading at most this far off its way in.
const float kDoorWalkCosine = 0.5f;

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

void Game::meetStoryNeeds(int roomIndex, int kind, int index) {
    if (roomIndex < 0 || roomIndex >= kMaxRooms) return;
    const RoomStory& s = story.rooms[roomIndex];
    RoomProgress& p = story.progress[roomIndex];
    for (int n = 0; n < s.needCount; ++n) {
        const StoryNeed& need = s.needs[n];
        if (need.kind != kind || need.index != index || !need.use || ((p.needsMet >> n) & 1u)) continue;
        const bool carried = story.carries(need.thing);
        story.dropCarried(need.thing);
        p.needsMet |= 1u << n;
        if (!carried || need.thing < 0 || need.thing >= story.thingCount) continue;
        // The line says so: over the message that went up for it, else on its own.
        char note[kNoteSize];
        useNote(story.things[need.thing].words, note, sizeof note);
        if (overlay.visible && overlay.sinceShownMs == 0 && !overlay.notice) overlay.setNote(note);
        else overlay.notify(note);
    }
}

const char* Game::storyAfterText(int roomIndex, int kind, int index) const {
    if (roomIndex < 0 || roomIndex >= kMaxRooms || !story.present) return nullptr;
    const RoomStory& s = story.rooms[roomIndex];
    const RoomProgress& p = story.progress[roomIndex];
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

bool Game::storyEnds(int roomIndex, int kind, int index) const {
    if (roomIndex < 0 || roomIndex >= kMaxRooms || !story.present) return false;
    const RoomStory& s = story.rooms[roomIndex];
    return s.hasEnd && s.endKind == kind && s.endIndex == index;
}

int Game::thingsFound() const {
    uint64_t found = 0;
    for (int r = 0; r < kMaxRooms; ++r) {
        const RoomStory& s = story.rooms[r];
        for (int g = 0; g < s.giveCount && g < 64; ++g)
            if (((story.progress[r].given >> g) & 1u) && s.gives[g].thing >= 0 && s.gives[g].thing < 64)
                found |= (uint64_t)1 << s.gives[g].thing;
    }
    int count = 0;
    for (; found; found &= found - 1) ++count;
    return count;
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
    const PlayerState& player = here.player;
    const Vec3 at = player.position;
    const bool spacePressed = here.keys[VK_SPACE] && !keysBefore[VK_SPACE] && actionAllowed();
    // Walking forward, not held still by a message: what a walk-in door asks besides
    // the heading.
    const bool walkingOn = here.keys[VK_UP] && !here.keys[VK_DOWN] && timeScale != 0;
    for (int d = 0; d < s.doorCount; ++d) {
        const StoryDoor& door = s.doors[d];
        const uint32_t bit = 1u << d;
        // A Space door answers wherever the player's box touches it, as a message
        // box does; a walk-in door where the player's middle stands in it.
        const bool inside = door.mode == kDoorSpace ? door.touches(at.x, at.z, kPlayerReach) : door.holds(at.x, at.z);
        if (!inside) {
            p.doorsWaiting &= ~bit;
            continue;
        }
        if (door.mode == kDoorWalk) {
            if (p.doorsWaiting & bit) continue;
            // Only walking into it: heading within 60 degrees of the way in.
            const float towards = player.direction.x * door.intoX + player.direction.z * door.intoZ;
            if (!walkingOn || towards < kDoorWalkCosine) continue;
        } else if (!spacePressed) {
            continue;
        }
        p.doorsWaiting |= bit;
        if (door.room < 0) continue;
        const char* refusal = nullptr;
        if (!storyNeedsMet(r, kStoryDoor, d, &refusal)) {
            overlay.show(refusal, false);
            soundDoorLocked();
            continue;
        }
        if (door.say[0]) overlay.show(door.say, true);
        meetStoryNeeds(r, kStoryDoor, d);
        doStoryGives(r, kStoryDoor, d);
        soundDoorUsed();
        enterRoom(door.room, door.x, door.z, door.heading);
        return;
    }
}
