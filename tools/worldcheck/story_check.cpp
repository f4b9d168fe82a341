// The story files' check: each file read line by line as the game reads it (a
// first line "story 1", then thing, carry, door, need, give, say, after and end lines), its
// faults reported as the game would meet them, then the world's things and doors
// checked across all rooms. Depends on tools/common (reports, message-line width)
// and the game's story limits and file naming (world/story.h).
#include "story_check.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "diagnostics.h"
#include "input_file.h"  // a story file read within its bound, never a FIFO
#include "message_line.h"
#include "world/room.h"  // kMaxPlace: the game's bound of places
#include "world/story.h"

namespace {

// The game's trigger kinds, as the room file writes them.
const int kSolidKind = 1;
const int kCameraKind = 2;
const int kMessageKind = 3;
// The player's box: 1 × 5 × 1 around the player, who stands at y 0.
const float kHalf[3] = {0.5f, 2.5f, 0.5f};
// Overlap below this much is taken as touching, which never stops the player.
const float kTouch = 1e-3f;
const char* const kNotUsed = "the game does not use the story file";
const char* const kKinds[] = {"door", "message", "object"};

// One line of a story file, cut into words.
struct StoryLine {
    std::vector<std::string> words;
    int line;
};

// A door, need, give or carry line once read.
struct Door {
    float x0, z0, x1, z1, x, z;
    int room;
    int line;
};
struct Link {
    int kind;  // 0 door, 1 message, 2 object
    int index;
    std::string thing;
    int line;
    bool need;
};

// A thing of the world: where it is declared and every line that gives it.
struct Thing {
    std::string name;
    std::string file;
    int line;
    std::vector<std::pair<std::string, int>> sources;
};

// The story file the game looks for beside a room file ("" when the name is too long).
std::string storyNameOf(const std::string& roomFile) {
    char name[kStoryFileNameSize];
    return storyFileName(roomFile.c_str(), name, sizeof name) ? name : "";
}

bool isThingName(const std::string& word) {
    if (word.empty() || word.size() > (size_t)kMaxThingName) return false;
    for (char c : word)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-')) return false;
    return true;
}

bool number(const std::string& word, float& value) {
    char* end = nullptr;
    value = strtof(word.c_str(), &end);
    return end != word.c_str() && !*end && value >= -kMaxPlace && value <= kMaxPlace;
}

bool index(const std::string& word, int& value) {
    char* end = nullptr;
    const long v = strtol(word.c_str(), &end, 10);
    if (end == word.c_str() || *end || v < 0 || v > 1000000) return false;
    value = (int)v;
    return true;
}

int kindOf(const std::string& word) {
    for (int k = 0; k < 3; ++k)
        if (word == kKinds[k]) return k;
    return -1;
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
bool standsInside(const RoomShape& room, const Door& d) {
    for (float x = d.x0; x <= d.x1 + 1e-4f; x += 0.1f)
        for (float z = d.z0; z <= d.z1 + 1e-4f; z += 0.1f)
            if (blockerAt(room, x, z) < 0) return true;
    return false;
}

// Reads a story file into lines; false (reported) when it cannot be opened.
bool readLines(const std::string& name, std::vector<StoryLine>& lines) {
    std::string why;
    FILE* f = openInputFile(name, kMaxStoryFileBytes, why);
    if (!f) {
        report(name.c_str(), 0, kSeverityError, "the story file cannot be read: %s; %s", why.c_str(), kNotUsed);
        return false;
    }
    char text[4096];
    int number = 0;
    while (fgets(text, sizeof text, f)) {
        ++number;
        if (char* hash = strchr(text, '#')) *hash = 0;
        StoryLine l;
        l.line = number;
        for (char* word = strtok(text, " \t\r\n"); word; word = strtok(nullptr, " \t\r\n")) l.words.push_back(word);
        if (!l.words.empty()) lines.push_back(l);
    }
    fclose(f);
    return true;
}

// What the check of all story files gathers.
struct World {
    const std::vector<RoomShape>* rooms;
    std::vector<Thing> things;
    std::vector<std::pair<std::string, Link>> needs;  // file and need line
};

Thing* findThing(World& world, const std::string& name) {
    for (Thing& t : world.things)
        if (t.name == name) return &t;
    return nullptr;
}

// What one room's story file holds, as its lines are read.
struct RoomStory {
    std::string name;  // the story file's name
    std::vector<Door> doors;
    std::vector<Link> links;
    std::vector<Thing> declared;
    int needs = 0, gives = 0, carries = 0, afters = 0, ends = 0;
};

// One line of a story file being read: reports a fault the game refuses the file
// for, at the line.
struct LineCheck {
    const char* file;
    const StoryLine& l;

    // Reports the fault (format with one %s for detail); false, for the caller to
    // end the file's check with.
    bool refuse(const char* format, const char* detail) const {
        char text[512];
        snprintf(text, sizeof text, format, detail);
        report(file, l.line, kSeverityError, "%s; %s", text, kNotUsed);
        return false;
    }
    // A warning when a text is longer than the message line holds; what names it
    // with its verb ("the say text is").
    void warnLong(const std::string& words, const char* what) const {
        if ((int)words.size() > messageLineCharacters())
            report(file, l.line, kSeverityWarning, "%s %d characters long; the line on screen holds %d", what,
                   (int)words.size(), messageLineCharacters());
    }
};

// The number of words a line kind takes with its own, and its usage; false for a
// kind the game does not know.
bool lineShape(const std::string& kind, size_t& needed, const char*& usage) {
    if (kind == "thing") needed = 3, usage = "NAME WORDS";
    else if (kind == "carry") needed = 3, usage = "OBJECT NAME";
    else if (kind == "door") needed = 10, usage = "X0 Z0 X1 Z1 ROOM X Z HEADING MODE";
    else if (kind == "need") needed = 6, usage = "KIND INDEX NAME KEEP WORDS";
    else if (kind == "give") needed = 4, usage = "KIND INDEX NAME";
    else if (kind == "say") needed = 4, usage = "door INDEX WORDS";
    else if (kind == "after") needed = 4, usage = "KIND INDEX WORDS";
    else if (kind == "end") needed = 3, usage = "KIND INDEX";
    else return false;
    return true;
}

// thing NAME WORDS
bool readThingLine(const LineCheck& c, RoomStory& story) {
    const StoryLine& l = c.l;
    if (!isThingName(l.words[1])) return c.refuse("\"%s\" is not a thing name (a-z 0-9 _ -, at most 31)", l.words[1].c_str());
    for (const Thing& t : story.declared)
        if (t.name == l.words[1]) return c.refuse("the thing \"%s\" is declared twice in this file", t.name.c_str());
    if ((int)story.declared.size() == kMaxRoomThings) return c.refuse("more than %s things in one room", "32");
    story.declared.push_back({l.words[1], story.name, l.line, {}});
    c.warnLong(l.words[2], "the thing's words are");
    return true;
}

// door X0 Z0 X1 Z1 ROOM X Z HEADING MODE
bool readDoorLine(const LineCheck& c, RoomStory& story) {
    const StoryLine& l = c.l;
    Door d = {};
    float v[8];
    for (int k = 0; k < 8; ++k) {
        if (k == 4) continue;
        if (!number(l.words[1 + k], v[k])) return c.refuse("\"%s\" is not a number", l.words[1 + k].c_str());
    }
    if (!index(l.words[5], d.room)) return c.refuse("\"%s\" is not a room number", l.words[5].c_str());
    if (l.words[9] != "walk" && l.words[9] != "space") return c.refuse("\"%s\" is not walk or space", l.words[9].c_str());
    if ((int)story.doors.size() == kMaxDoors) return c.refuse("more than %s doors in one room", "16");
    d.x0 = fminf(v[0], v[2]);
    d.x1 = fmaxf(v[0], v[2]);
    d.z0 = fminf(v[1], v[3]);
    d.z1 = fmaxf(v[1], v[3]);
    d.x = v[5];
    d.z = v[6];
    d.line = l.line;
    story.doors.push_back(d);
    return true;
}

// say door INDEX WORDS
bool readSayLine(const LineCheck& c, const RoomStory& story) {
    const StoryLine& l = c.l;
    int door = 0;
    if (l.words[1] != "door") return c.refuse("a say line names a door (say door INDEX WORDS), not \"%s\"", l.words[1].c_str());
    if (!index(l.words[2], door) || door >= (int)story.doors.size())
        return c.refuse("\"%s\" is not the number of a door above", l.words[2].c_str());
    c.warnLong(l.words[3], "the say text is");
    return true;
}

// after message|object INDEX WORDS; end message|object INDEX (one end a file).
bool readAfterLine(const LineCheck& c, RoomStory& story) {
    const StoryLine& l = c.l;
    const int kind = kindOf(l.words[1]);
    int at = 0;
    if (kind != 1 && kind != 2) return c.refuse("\"%s\" is not message or object", l.words[1].c_str());
    if (!index(l.words[2], at)) return c.refuse("\"%s\" is not a number", l.words[2].c_str());
    if (l.words[0] == "end") {
        if (story.ends++) return c.refuse("a second end line%s", "");
        return true;
    }
    if (++story.afters > kMaxAfters) return c.refuse("more than %s after lines in one room", "32");
    c.warnLong(l.words[3], "the after text is");
    return true;
}

// carry OBJECT NAME; need KIND INDEX NAME KEEP WORDS; give KIND INDEX NAME.
bool readLinkLine(const LineCheck& c, RoomStory& story) {
    const StoryLine& l = c.l;
    const std::string& kind = l.words[0];
    Link link = {};
    link.need = kind == "need";
    size_t at = 1;
    if (kind == "carry") link.kind = 2;
    else if ((link.kind = kindOf(l.words[at++])) < 0)
        return c.refuse("\"%s\" is not door, message or object", l.words[1].c_str());
    if (!index(l.words[at], link.index)) return c.refuse("\"%s\" is not a number", l.words[at].c_str());
    link.thing = l.words[at + 1];
    if (!isThingName(link.thing)) return c.refuse("\"%s\" is not a thing name", link.thing.c_str());
    if (link.need && l.words[4] != "keep" && l.words[4] != "use")
        return c.refuse("\"%s\" is not keep or use", l.words[4].c_str());
    int& lines = link.need ? story.needs : kind == "give" ? story.gives : story.carries;
    if (++lines > (link.need ? kMaxNeeds : kMaxGives)) return c.refuse("more than 32 %s lines in one room", kind.c_str());
    if (link.need) c.warnLong(l.words[5], "the need's text is");
    link.line = l.line;
    story.links.push_back(link);
    return true;
}

// Reads every line after the first into story; false (reported) at the first line
// the game refuses the file for.
bool readStory(const std::vector<StoryLine>& lines, RoomStory& story) {
    const char* file = story.name.c_str();
    for (size_t i = 1; i < lines.size(); ++i) {
        const LineCheck c = {file, lines[i]};
        const std::string& kind = lines[i].words[0];
        const size_t count = lines[i].words.size();
        size_t needed = 0;
        const char* usage = "";
        if (!lineShape(kind, needed, usage)) return c.refuse("unknown line kind \"%s\"", kind.c_str());
        if (count != needed) {
            char detail[160];
            snprintf(detail, sizeof detail, "%s needs %s, %d words after it; the line has %d", kind.c_str(), usage,
                     (int)needed - 1, (int)count - 1);
            return c.refuse("%s", detail);
        }
        const bool ok = kind == "thing" ? readThingLine(c, story)
                        : kind == "door" ? readDoorLine(c, story)
                        : kind == "say"  ? readSayLine(c, story)
                        : kind == "after" || kind == "end" ? readAfterLine(c, story)
                                         : readLinkLine(c, story);
        if (!ok) return false;
    }
    return true;
}

// Adds the file's things to the world's; false (reported) when one is declared
// elsewhere too or the world would hold too many.
bool addThings(World& world, const RoomStory& story) {
    const char* file = story.name.c_str();
    for (const Thing& t : story.declared) {
        if (const Thing* other = findThing(world, t.name)) {
            report(file, t.line, kSeverityError, "the thing \"%s\" is also declared at %s:%d; %s", t.name.c_str(),
                   other->file.c_str(), other->line, kNotUsed);
            return false;
        }
    }
    if ((int)(world.things.size() + story.declared.size()) > kMaxStoryThings) {
        report(file, story.declared.back().line, kSeverityError, "the world has more than %d things; %s", kMaxStoryThings,
               kNotUsed);
        return false;
    }
    for (const Thing& t : story.declared) world.things.push_back(t);
    return true;
}

// Where each door leads: a room the world has, a floor the player reaches, an
// arrival clear of solid boxes and under a camera box.
void checkDoors(const World& world, const RoomShape& room, const RoomStory& story) {
    const std::vector<RoomShape>& rooms = *world.rooms;
    const char* file = story.name.c_str();
    for (size_t d = 0; d < story.doors.size(); ++d) {
        const Door& door = story.doors[d];
        if (door.room >= (int)rooms.size()) {
            report(file, door.line, kSeverityError, "door %d leads to room %d, but the world has %s; it does nothing", (int)d,
                   door.room, rooms.size() == 1 ? "only room 0" : ("rooms 0 to " + std::to_string(rooms.size() - 1)).c_str());
            continue;
        }
        if (!standsInside(room, door))
            report(file, door.line, kSeverityWarning,
                   "door %d lies where no floor reaches: the player's middle, where a door acts, never gets inside it", (int)d);
        const RoomShape& there = rooms[door.room];
        if (!there.read) continue;
        const int blocker = blockerAt(there, door.x, door.z);
        if (blocker >= 0)
            report(file, door.line, kSeverityError, "door %d arrives at %g %g in %s, inside its solid box %d", (int)d, door.x,
                   door.z, there.file.c_str(), blocker);
        if (!inCameraBox(there, door.x, door.z))
            report(file, door.line, kSeverityWarning, "door %d arrives at %g %g in %s, outside every camera box there",
                   (int)d, door.x, door.z, there.file.c_str());
    }
}

// What each need, give and carry is about must be in the room; the needs are kept
// for the world's check, then the gives and carries after them.
void checkLinks(World& world, const RoomShape& room, const RoomStory& story) {
    for (const Link& link : story.links) {
        const char* what = link.need ? "need" : "give";
        bool there = true;
        if (link.kind == 0) there = link.index < (int)story.doors.size();
        else if (link.kind == 1)
            there = link.index < (int)room.boxes.size() && room.boxes[link.index].kind == kMessageKind;
        else there = link.index < room.objectCount;
        if (!there && room.read)
            report(story.name.c_str(), link.line, kSeverityError, "the room has no %s %d for this %s",
                   link.kind == 1 ? "message box" : kKinds[link.kind], link.index, what);
        if (link.need) world.needs.push_back({story.name, link});
    }
    // Gives and carries are counted once the whole world's things are known.
    for (const Link& link : story.links)
        if (!link.need) world.needs.push_back({story.name, link});
}

// Checks one room's story file. Faults the game refuses the file for are errors and
// end the check of that file; what it would take but play wrong follows.
void checkStory(World& world, int roomIndex) {
    const RoomShape& room = (*world.rooms)[roomIndex];
    RoomStory story;
    story.name = storyNameOf(room.file);
    std::vector<StoryLine> lines;
    if (!readLines(story.name, lines)) return;
    const char* file = story.name.c_str();
    if (lines.empty() || lines[0].words.size() != 2 || lines[0].words[0] != "story" || lines[0].words[1] != "1") {
        report(file, lines.empty() ? 1 : lines[0].line, kSeverityError, "the first line is not \"story 1\"; %s", kNotUsed);
        return;
    }
    if (!readStory(lines, story) || !addThings(world, story)) return;
    checkDoors(world, room, story);
    checkLinks(world, room, story);
}

}  // namespace

int checkStories(const std::vector<RoomShape>& rooms) {
    World world;
    world.rooms = &rooms;
    int found = 0;
    for (size_t i = 0; i < rooms.size(); ++i) {
        // There when the name is taken at all; readLines says what is wrong with it.
        struct stat status;
        if (lstat(storyNameOf(rooms[i].file).c_str(), &status) != 0) continue;
        ++found;
        checkStory(world, (int)i);
    }
    // Where each thing comes from, then whether each need can be met. The list holds
    // each need line once and each give and carry line once, in file order.
    std::vector<std::pair<std::string, Link>> gives, needs;
    for (const auto& entry : world.needs) (entry.second.need ? needs : gives).push_back(entry);
    for (const auto& g : gives) {
        Thing* t = findThing(world, g.second.thing);
        if (!t) {
            report(g.first.c_str(), g.second.line, kSeverityError, "\"%s\" is not declared by any story file; nothing is given",
                   g.second.thing.c_str());
            continue;
        }
        if (!t->sources.empty())
            report(g.first.c_str(), g.second.line, kSeverityWarning, "\"%s\" is given twice: also at %s:%d",
                   t->name.c_str(), t->sources[0].first.c_str(), t->sources[0].second);
        t->sources.push_back({g.first, g.second.line});
    }
    for (const auto& n : needs) {
        const Thing* t = findThing(world, n.second.thing);
        if (!t)
            report(n.first.c_str(), n.second.line, kSeverityError,
                   "the need names \"%s\", which no story file declares; it is never met", n.second.thing.c_str());
        else if (t->sources.empty())
            report(n.first.c_str(), n.second.line, kSeverityWarning,
                   "nothing in the world gives \"%s\" (no give or carry line), so this need is never met", t->name.c_str());
    }
    return found;
}
