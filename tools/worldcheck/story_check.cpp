// The story files' check: each file read by the game's own story reader
// (story/story_file.cpp, through story/story.h) and tied to the rooms by its own
// resolve step, what they print reported as errors at their file:line; then what
// the game takes but plays wrong, judged from the records they fill: arrivals in
// solid boxes or off every camera box, doors no floor reaches, texts (need, say,
// after) too long for the message line, things' words too long for the carried
// line, needs nothing gives, things given twice.
// Depends on game_messages.h, tools/common (reports, message-line width), the
// story reader and the room record.
#include "story_check.h"

#include <math.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "diagnostics.h"
#include "game_messages.h"
#include "message_line.h"
#include "story/story.h"
#include "world/room.h"

namespace {

// The game's trigger kinds, as the room file writes them.
const int kSolidKind = 1;
const int kCameraKind = 2;
// The player's box: 1 × 5 × 1 around the player, who stands at y 0.
const float kHalf[3] = {0.5f, 2.5f, 0.5f};
// Overlap below this much is taken as touching, which never stops the player.
const float kTouch = 1e-3f;

// The story file the game looks for beside a room file ("" when the name is too long).
std::string storyNameOf(const std::string& roomFile) {
    char name[kStoryFileNameSize];
    return storyFileName(roomFile.c_str(), name, sizeof name) ? name : "";
}

// The solid box of a room the player's box centred at x z sinks into, or -1.
int blockerAt(const RoomShape& room, float x, float z) {
    for (size_t i = 0; i < room.boxes.size(); ++i) {
        const ShapeBox& b = room.boxes[i];
        if (b.kind != kSolidKind) continue;
        bool inside = true;
        const float at[3] = {x, 0, z};
        for (int k = 0; k < 3 && inside; ++k) {
            const float overlap = fminf(at[k] + kHalf[k], b.centre[k] + b.size[k] * 0.5f) -
                                  fmaxf(at[k] - kHalf[k], b.centre[k] - b.size[k] * 0.5f);
            inside = overlap > kTouch;
        }
        if (inside) return (int)i;
    }
    return -1;
}

bool inCameraBox(const RoomShape& room, float x, float z) {
    for (const ShapeBox& b : room.boxes)
        if (b.kind == kCameraKind && fabsf(x - b.centre[0]) <= b.size[0] * 0.5f && fabsf(z - b.centre[2]) <= b.size[2] * 0.5f)
            return true;
    return false;
}

// Whether the player can stand with its middle inside the door, where a door acts
// (a grid of spots a tenth of a unit apart over the door's area).
bool standsInside(const RoomShape& room, const StoryDoor& d) {
    for (float x = d.x0; x <= d.x1 + 1e-4f; x += 0.1f)
        for (float z = d.z0; z <= d.z1 + 1e-4f; z += 0.1f)
            if (blockerAt(room, x, z) < 0) return true;
    return false;
}

// A warning when a text is longer than the message line holds; what names it with
// its verb ("the say text is").
void warnLong(const char* file, int line, const char* words, const char* what) {
    const int length = (int)strlen(words);
    if (length > messageLineCharacters())
        report(file, line, kSeverityWarning, "%s %d characters long; the line on screen holds %d", what, length,
               messageLineCharacters());
}

// Where each door leads: a floor the player reaches, an arrival clear of solid boxes
// and under a camera box. Doors the game disabled (room -1) were reported by it.
void checkDoors(const std::vector<RoomShape>& rooms, const RoomShape& room, const RoomStory& story) {
    for (int d = 0; d < story.doorCount; ++d) {
        const StoryDoor& door = story.doors[d];
        if (room.read && !standsInside(room, door))
            report(story.file, door.line, kSeverityWarning,
                   "door %d lies where no floor reaches: the player's middle, where a door acts, never gets inside it", d);
        warnLong(story.file, door.line, door.say, "the say text is");
        if (door.room < 0 || door.room >= (int)rooms.size() || !rooms[door.room].read) continue;
        const RoomShape& there = rooms[door.room];
        const int blocker = blockerAt(there, door.x, door.z);
        if (blocker >= 0)
            report(story.file, door.line, kSeverityError, "door %d arrives at %g %g in %s, inside its solid box %d", d,
                   door.x, door.z, there.file.c_str(), blocker);
        if (!inCameraBox(there, door.x, door.z))
            report(story.file, door.line, kSeverityWarning, "door %d arrives at %g %g in %s, outside every camera box there",
                   d, door.x, door.z, there.file.c_str());
    }
}

// The room records the story's resolve step looks at: their trigger kinds and
// object counts, from what worldcheck read of the room files.
void fillRooms(const std::vector<RoomShape>& shapes, Room* rooms, int count) {
    for (int r = 0; r < count; ++r) {
        Room& room = rooms[r];
        const RoomShape& shape = shapes[r];
        room.triggerCount = (int32_t)(shape.boxes.size() < (size_t)kMaxTriggers ? shape.boxes.size() : kMaxTriggers);
        for (int t = 0; t < room.triggerCount; ++t) room.triggers[t].kind = shape.boxes[t].kind;
        room.objectCount = shape.objectCount < kMaxObjects ? shape.objectCount : kMaxObjects;
    }
}

}  // namespace

int checkStories(const std::vector<RoomShape>& rooms) {
    // Large records: one of each for the run.
    static Story story;
    static Room roomRecords[kMaxRoomsInStory];
    const int count = rooms.size() < (size_t)kMaxRoomsInStory ? (int)rooms.size() : kMaxRoomsInStory;
    int found = 0;
    for (int i = 0; i < count; ++i) {
        // There when the name is taken at all; the game's reader says what is wrong with it.
        struct stat status;
        if (lstat(storyNameOf(rooms[i].file).c_str(), &status) == 0) ++found;
        for (const std::string& m : gameMessagesOf([&] { story.load(i, rooms[i].file.c_str()); }))
            reportGameMessage(m, kSeverityError);
    }
    if (!story.present) return found;
    fillRooms(rooms, roomRecords, count);
    for (const std::string& m : gameMessagesOf([&] { story.resolve(roomRecords, count); }))
        reportGameMessage(m, kSeverityError);

    // What the game takes but plays wrong, room by room.
    for (int r = 0; r < count; ++r) {
        const RoomStory& s = story.rooms[r];
        if (!s.file[0]) continue;
        checkDoors(rooms, rooms[r], s);
        for (int n = 0; n < s.needCount; ++n) warnLong(s.file, s.needs[n].line, s.needs[n].words, "the need's text is");
        for (int i = 0; i < s.afterCount; ++i) warnLong(s.file, s.afters[i].line, s.afters[i].words, "the after text is");
    }
    // Each thing's words must fit a row of the carried panel, which cuts the rest.
    for (int t = 0; t < story.thingCount; ++t) {
        const StoryThing& thing = story.things[t];
        const int length = (int)strlen(thing.words);
        if (length <= kCarriedRowCharacters) continue;
        if (thing.room < 0 || thing.room >= count) continue;
        report(story.rooms[thing.room].file, thing.line, kSeverityWarning,
               "the thing's words are %d characters long; a row of the carried panel shows %d, the rest is cut", length,
               kCarriedRowCharacters);
    }
    // Where each thing comes from, then whether each need can be met.
    struct Source {
        const char* file;
        int line;
    };
    std::vector<std::vector<Source>> sources(story.thingCount);
    for (int r = 0; r < count; ++r) {
        const RoomStory& s = story.rooms[r];
        for (int g = 0; g < s.giveCount; ++g) {
            const StoryGive& give = s.gives[g];
            if (give.thing < 0) continue;
            std::vector<Source>& from = sources[give.thing];
            if (!from.empty())
                report(s.file, give.line, kSeverityWarning, "\"%s\" is given twice: also at %s:%d", give.name,
                       from[0].file, from[0].line);
            from.push_back({s.file, give.line});
        }
    }
    for (int r = 0; r < count; ++r) {
        const RoomStory& s = story.rooms[r];
        for (int n = 0; n < s.needCount; ++n) {
            const StoryNeed& need = s.needs[n];
            if (need.thing >= 0 && sources[need.thing].empty())
                report(s.file, need.line, kSeverityWarning,
                       "nothing in the world gives \"%s\" (no give or carry line), so this need is never met", need.name);
        }
    }
    return found;
}
