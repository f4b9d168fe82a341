// Story files: reads a room's optional ".story" file line by line (words split on
// blanks, '#' starts a comment, blank lines ignored; the first line must be
// "story 1") into the world's story, and afterwards ties the names and numbers its
// lines use to the world's things, rooms, boxes and objects. Also the small
// operations on the things carried. Depends on the story and room records, the line
// files' reader and the C library. Limits: a file holds at most kMaxStoryFileBytes
// (a larger one is not used, said in one line); a line holds at most 1023
// characters and 16 words; a file that
// breaks the format (an unknown line kind, a line cut short, a number that is not
// one, a list over its limit, a thing declared twice) is refused whole, with one
// line on stderr; a line that points at nothing (a door to a room the world lacks, a
// need or give naming no thing, a box or object the room lacks) is reported and
// does nothing, and the file's other lines keep their numbers.
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "datafile/line_reader.h"
#include "platform/regular_file.h"  // staysInWorld
#include "story/story.h"
#include "world/room.h"   // kMaxPlace: the bound of every place read
#include "datafile/token_reader.h"

namespace {

// The messages in Story::load spell these limits out as digits (1023, 16, "the 17th"), so a change
// here needs the same change there.
const int kMaxLineLength = 1023;
const int kMaxWords = 16;
static_assert(kMaxWords <= kMaxFileLineWords, "the line reader cuts every word a story line may hold");

// One line on stderr: "file:line: what".
void report(const char* file, int line, const char* format, ...) {
    va_list args;
    va_start(args, format);
    reportFileLineV("", file, line, format, args);
    va_end(args);
}

// A line cut into words, in place.
typedef FileLine StoryLine;

// A place or heading: a finite number within kMaxPlace of 0 (inf, nan and 1e39,
// which a float cannot hold, are refused).
bool readNumber(const char* word, float& value) {
    // end == word catches a word with no number in it and *end a tail, as in "12abc". The range
    // test is negated as a whole because nan fails both comparisons and so ends up refused. value
    // is written only on success.
    char* end = nullptr;
    const float v = strtof(word, &end);
    if (end == word || *end || !(v >= -kMaxPlace && v <= kMaxPlace)) return false;
    value = v;
    return true;
}

// A whole decimal number from 0 to 1000000; the upper bound keeps the cast to int32_t exact. It
// says nothing about whether the door, box, object or room exists: Story::resolve checks that
// later, and a say line checks its door itself.
bool readIndex(const char* word, int32_t& value) {
    char* end = nullptr;
    const long v = strtol(word, &end, 10);
    if (end == word || *end || v < 0 || v > 1000000) return false;
    value = (int32_t)v;
    return true;
}

// The length limit is what lets the callers strcpy a name into a buffer of kThingNameSize: 31
// characters and the NUL just fill it. Capitals are refused, so "Key" is not a name.
bool validName(const char* name) {
    const size_t length = strlen(name);
    if (length == 0 || length > (size_t)kMaxThingName) return false;
    for (size_t i = 0; i < length; ++i) {
        const char c = name[i];
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-')) return false;
    }
    return true;
}

// A one-word text of a line into a message: underscores become spaces.
void copyText(char* to, const char* word) {
    // strncpy writes no NUL when the word fills the space, hence the next line. A longer word is
    // cut to 255 characters without a report.
    strncpy(to, word, kStoryTextSize - 1);
    to[kStoryTextSize - 1] = 0;
    toMessageWord(to);
}

// Shared by the need, give, state, after and end lines. It accepts all three kinds; a state line
// then turns down object itself, and after and end turn down door.
bool readKind(const char* word, int32_t& kind) {
    if (strcmp(word, "door") == 0) kind = kStoryDoor;
    else if (strcmp(word, "message") == 0) kind = kStoryMessage;
    else if (strcmp(word, "object") == 0) kind = kStoryObject;
    else return false;
    return true;
}

// Reads one file into scratch and newThings; on a fault, reports it and returns false.
struct StoryParse {
    const char* file;
    // The scratch record of Story::load, not the world's own, so a half-read file can be dropped
    // without a trace.
    RoomStory& room;
    StoryThing* newThings;
    int newThingCount;
    // Only read here: the things accepted from files loaded before this one, for the duplicate
    // check and the world's limit.
    const Story& story;
    // How many of room.gives came from carry lines; room.giveCount less this is the number of give
    // lines.
    int carryCount;

    // Returns false in every case, so a caller can report and give up in one statement. format
    // must hold exactly one %s for detail, which is why messages with nothing to quote carry a %s
    // and pass "".
    bool fail(int line, const char* format, const char* detail) {
        report(file, line, format, detail);
        return false;
    }

    // Looks in two places because this file's own things are not in the story until load has
    // accepted the whole file.
    bool declaredAlready(const char* name) const {
        if (story.findThing(name) >= 0) return true;
        for (int i = 0; i < newThingCount; ++i)
            if (strcmp(newThings[i].name, name) == 0) return true;
        return false;
    }

    // Takes one line after the header: first the kind and its word count are checked, then the
    // kind's own block fills the next entry of its list. The line must have at least one word,
    // which load ensures by skipping blank ones. A false return leaves a partly filled entry
    // behind, harmless because load then drops the whole scratch record.
    bool line(StoryLine& l, int number) {
        const char* kind = l.words[0];
        // Counts the kind word too: a door line needs 10, the word "door" and nine values. The
        // message below takes one off both numbers to speak of the words after it.
        int needed = 0;
        const char* usage = "";
        if (strcmp(kind, "thing") == 0) needed = 3, usage = "NAME WORDS";
        else if (strcmp(kind, "carry") == 0) needed = 3, usage = "OBJECT NAME";
        else if (strcmp(kind, "door") == 0) needed = 10, usage = "X0 Z0 X1 Z1 ROOM X Z HEADING MODE";
        else if (strcmp(kind, "need") == 0) needed = 6, usage = "KIND INDEX NAME KEEP WORDS";
        else if (strcmp(kind, "give") == 0) needed = 4, usage = "KIND INDEX NAME";
        else if (strcmp(kind, "say") == 0) needed = 4, usage = "door INDEX WORDS";
        else if (strcmp(kind, "state") == 0) needed = 4, usage = "door|message INDEX NAME";
        else if (strcmp(kind, "after") == 0) needed = 4, usage = "message|object INDEX WORDS";
        else if (strcmp(kind, "end") == 0) needed = 3, usage = "message|object INDEX";
        else return fail(number, "unknown line kind \"%s\"; the story file is not used", kind);
        // The count must match exactly, so a text of several words has to be joined by
        // underscores: "thing key brass_key" has the three words needed, "thing key brass key" has
        // four and is refused.
        if (l.wordCount != needed) {
            char detail[160];
            snprintf(detail, sizeof detail, "%s needs %s, %d words after it; the line has %d", kind, usage, needed - 1,
                     l.wordCount - 1);
            return fail(number, "%s; the story file is not used", detail);
        }

        if (strcmp(kind, "thing") == 0) {
            if (!validName(l.words[1]))
                return fail(number, "\"%s\" is not a thing name (a-z 0-9 _ -, at most 31); the story file is not used", l.words[1]);
            if (declaredAlready(l.words[1]))
                return fail(number, "the thing \"%s\" is declared twice in the world; the story file is not used", l.words[1]);
            // thingCount stands still while a file is read, so both counts matter: with 60 things
            // from earlier rooms this file may declare four, and its fifth finds 60 + 4 == 64 and
            // is refused.
            if (newThingCount == kMaxRoomThings || story.thingCount + newThingCount == kMaxStoryThings)
                return fail(number, "too many things (\"%s\"; 32 in a room, 64 in a world); the story file is not used",
                            l.words[1]);
            StoryThing& t = newThings[newThingCount++];
            strcpy(t.name, l.words[1]);
            // The room number is not known here; load fills in the room field when it accepts the
            // file.
            t.line = number;
            copyText(t.words, l.words[2]);
            return true;
        }
        if (strcmp(kind, "carry") == 0 || strcmp(kind, "give") == 0) {
            // Carry and give lines share one array but each has its own limit. With 32 carry lines
            // and 5 give lines read, giveCount is 37: another carry line is refused, while another
            // give line passes because 37 - 32 is 5. The 64 entries together match the 64 bits of
            // RoomProgress::given.
            const bool carry = kind[0] == 'c';
            if (room.giveCount == kMaxGives + kMaxCarryLines || (carry ? carryCount == kMaxCarryLines
                                                                       : room.giveCount - carryCount == kMaxGives))
                return fail(number, "too many %s lines; the story file is not used", kind);
            StoryGive& g = room.gives[room.giveCount];
            g.line = number;
            g.thing = -1;
            // Position of the next word to read. A carry line has no kind word, so its index is
            // word 1 and its name word 2; on a give line they are words 2 and 3.
            int at = 1;
            if (carry) {
                g.kind = kStoryObject;
            } else if (!readKind(l.words[at++], g.kind)) {
                return fail(number, "\"%s\" is not door, message or object; the story file is not used", l.words[1]);
            }
            if (!readIndex(l.words[at++], g.index))
                return fail(number, "\"%s\" is not a number; the story file is not used", l.words[at - 1]);
            if (!validName(l.words[at]))
                return fail(number, "\"%s\" is not a thing name; the story file is not used", l.words[at]);
            strcpy(g.name, l.words[at]);
            ++room.giveCount;
            if (carry) ++carryCount;
            return true;
        }
        if (strcmp(kind, "door") == 0) {
            if (room.doorCount == kMaxDoors) return fail(number, "more than 16 doors%s; the story file is not used", "");
            StoryDoor& d = room.doors[room.doorCount];
            memset(&d, 0, sizeof d);
            float degrees = 0;
            float* numbers[] = {&d.x0, &d.z0, &d.x1, &d.z1};
            for (int i = 0; i < 4; ++i)
                if (!readNumber(l.words[1 + i], *numbers[i]))
                    return fail(number, "\"%s\" is not a number within 100000 of 0; the story file is not used",
                                l.words[1 + i]);
            // Checked only as a number here; Story::resolve knows how many rooms there are and
            // disables a door that leads past the last.
            if (!readIndex(l.words[5], d.room))
                return fail(number, "\"%s\" is not a room number; the story file is not used", l.words[5]);
            // Words 6, 7 and 8 are the arrival x, z and the heading. The conditional picks a
            // variable, not a copy, so readNumber writes straight into d.x, d.z or degrees.
            for (int i = 6; i <= 8; ++i)
                if (!readNumber(l.words[i], i == 6 ? d.x : i == 7 ? d.z : degrees))
                    return fail(number,
                                "\"%s\" is not a number within 100000 of 0 (the arrival place or heading); the story file "
                                "is not used",
                                l.words[i]);
            if (strcmp(l.words[9], "walk") == 0) d.mode = kDoorWalk;
            else if (strcmp(l.words[9], "space") == 0) d.mode = kDoorSpace;
            else return fail(number, "\"%s\" is not walk or space; the story file is not used", l.words[9]);
            // The file may give the two corners in either order: X0 4 and X1 2 become 2 and 4.
            // holds, touches and findWayIn depend on x0 <= x1 and z0 <= z1.
            if (d.x0 > d.x1) { const float t = d.x0; d.x0 = d.x1; d.x1 = t; }
            if (d.z0 > d.z1) { const float t = d.z0; d.z0 = d.z1; d.z1 = t; }
            // The file gives degrees, the record keeps radians: 90 becomes about 1.5708.
            d.heading = degrees * (float)(3.14159265358979323846 / 180.0);
            d.line = number;
            ++room.doorCount;
            return true;
        }
        if (strcmp(kind, "need") == 0) {
            if (room.needCount == kMaxNeeds) return fail(number, "more than 32 needs%s; the story file is not used", "");
            StoryNeed& n = room.needs[room.needCount];
            memset(&n, 0, sizeof n);
            if (!readKind(l.words[1], n.kind))
                return fail(number, "\"%s\" is not door, message or object; the story file is not used", l.words[1]);
            if (!readIndex(l.words[2], n.index))
                return fail(number, "\"%s\" is not a number; the story file is not used", l.words[2]);
            if (!validName(l.words[3]))
                return fail(number, "\"%s\" is not a thing name; the story file is not used", l.words[3]);
            strcpy(n.name, l.words[3]);
            // "keep" stores nothing: use is already 0 from the memset above.
            if (strcmp(l.words[4], "use") == 0) n.use = 1;
            else if (strcmp(l.words[4], "keep") != 0)
                return fail(number, "\"%s\" is not keep or use; the story file is not used", l.words[4]);
            copyText(n.words, l.words[5]);
            // Stays unmet until Story::resolve looks the name up, as the thing may be declared by
            // a room read later.
            n.thing = -1;
            n.line = number;
            ++room.needCount;
            return true;
        }
        if (strcmp(kind, "state") == 0) {
            // state door|message INDEX NAME: a piece of scenery shown changed once
            // that door's or message box's needs are met.
            if (room.stateCount == kMaxSceneryStates)
                return fail(number, "more than 16 state lines%s; the story file is not used", "");
            StoryState& st = room.states[room.stateCount];
            memset(&st, 0, sizeof st);
            if (!readKind(l.words[1], st.kind) || st.kind == kStoryObject)
                return fail(number, "\"%s\" is not door or message; the story file is not used", l.words[1]);
            if (!readIndex(l.words[2], st.index))
                return fail(number, "\"%s\" is not a number; the story file is not used", l.words[2]);
            if (!validName(l.words[3]))
                return fail(number, "\"%s\" is not a state name (a-z 0-9 _ -, at most 31); the story file is not used",
                            l.words[3]);
            strcpy(st.name, l.words[3]);
            st.line = number;
            ++room.stateCount;
            return true;
        }
        if (strcmp(kind, "after") == 0 || strcmp(kind, "end") == 0) {
            // after message|object INDEX WORDS, end message|object INDEX.
            int32_t what = 0, index = 0;
            if (!readKind(l.words[1], what) || what == kStoryDoor)
                return fail(number, "\"%s\" is not message or object; the story file is not used", l.words[1]);
            if (!readIndex(l.words[2], index))
                return fail(number, "\"%s\" is not a number; the story file is not used", l.words[2]);
            // Only "after" and "end" reach this block, so the first letter tells them apart. An
            // end line leaves here because it has no words to store.
            if (kind[0] == 'e') {
                if (room.hasEnd) return fail(number, "a second end line%s; the story file is not used", "");
                room.hasEnd = 1;
                room.endKind = what;
                room.endIndex = index;
                return true;
            }
            if (room.afterCount == kMaxAfters) return fail(number, "more than 32 after lines%s; the story file is not used", "");
            StoryAfter& a = room.afters[room.afterCount++];
            a.kind = what;
            a.index = index;
            copyText(a.words, l.words[3]);
            a.line = number;
            return true;
        }
        // say door INDEX WORDS: the door must be declared above.
        int32_t index = 0;
        if (strcmp(l.words[1], "door") != 0)
            return fail(number, "a say line names a door (\"say door INDEX WORDS\"), not \"%s\"; the story file is not used", l.words[1]);
        // doorCount is the number of door lines read so far, so after two doors only 0 and 1 are
        // accepted. A second say line for the same door replaces the first one's text.
        if (!readIndex(l.words[2], index) || index >= room.doorCount)
            return fail(number, "\"%s\" is not the number of a door above; the story file is not used", l.words[2]);
        copyText(room.doors[index].say, l.words[3]);
        return true;
    }
};

}  // namespace

bool StoryDoor::holds(float px, float pz) const { return px >= x0 && px <= x1 && pz >= z0 && pz <= z1; }

bool StoryDoor::touches(float px, float pz, float reach) const {
    return px >= x0 - reach && px <= x1 + reach && pz >= z0 - reach && pz <= z1 + reach;
}

namespace {

// The way into a door: towards the solid box nearest beyond one of its four sides,
// among those across from that side. With none, away from the room's origin along
// the axis the door's middle lies further out on (+x for a door at the origin).
void findWayIn(StoryDoor& door, const Room* room) {
    // The fallback direction, kept when there is no room record or no solid box qualifies. A door
    // with its middle at (-6, 2) gets (-1, 0), since 6 >= 2; equal distances go to x.
    const float mx = (door.x0 + door.x1) / 2, mz = (door.z0 + door.z1) / 2;
    const bool alongX = (mx < 0 ? -mx : mx) >= (mz < 0 ? -mz : mz);
    door.intoX = alongX ? (mx < 0 ? -1.0f : 1.0f) : 0.0f;
    door.intoZ = alongX ? 0.0f : (mz < 0 ? -1.0f : 1.0f);
    if (!room) return;
    float best = 1e30f;
    const int count = room->triggerCount < kMaxTriggers ? room->triggerCount : kMaxTriggers;
    for (int i = 0; i < count; ++i) {
        const TriggerBox& b = room->triggers[i];
        if (b.kind != kTriggerSolid) continue;
        // A box is stored as its centre and full size, so each face is half the size away.
        const float bx0 = b.centre.x - b.size.x / 2, bx1 = b.centre.x + b.size.x / 2;
        const float bz0 = b.centre.z - b.size.z / 2, bz1 = b.centre.z + b.size.z / 2;
        const bool acrossZ = bz1 > door.z0 && bz0 < door.z1;  // beside the door's x sides
        const bool acrossX = bx1 > door.x0 && bx0 < door.x1;  // beside its z sides
        // One entry per side of the door: whether the box lies across from it, the distance from
        // that side to the box's facing side, and the unit vector pointing out through it.
        struct Side { bool across; float gap; float x, z; } sides[] = {
            {acrossZ, door.x0 - bx1, -1, 0}, {acrossZ, bx0 - door.x1, 1, 0},
            {acrossX, door.z0 - bz1, 0, -1}, {acrossX, bz0 - door.z1, 0, 1},
        };
        for (const Side& side : sides) {
            // A box reaching into the door's area from that side counts as touching it.
            const float gap = side.gap < 0 ? 0 : side.gap;
            // The box must stick out past this very side. Without the test, a box at x 2.5 to 3
            // beside a door at x 0 to 2 would win for the -x side too: its gap there is 0 - 3,
            // raised to 0, which beats the true gap of 0.5 on the +x side.
            const bool beyond = side.x < 0 ? bx0 < door.x0 : side.x > 0 ? bx1 > door.x1 : side.z < 0 ? bz0 < door.z0 : bz1 > door.z1;
            // An equal gap does not replace the best, so on a tie the earlier box wins, and within
            // one box the earlier side in the table.
            if (!side.across || !beyond || gap >= best) continue;
            best = gap;
            door.intoX = side.x;
            door.intoZ = side.z;
        }
    }
}

}  // namespace

bool storyFileName(const char* roomFile, char* storyName, int size) {
    if (!roomFile || !roomFile[0] || size <= 0) return false;
    // The last separator of either style is needed so that a dot in a folder name is not taken for
    // the file's ending: "rooms.d/hall" becomes "rooms.d/hall.story".
    const char* slash = strrchr(roomFile, '/');
    const char* backslash = strrchr(roomFile, '\\');
    if (backslash > slash) slash = backslash;
    const char* dot = strrchr(roomFile, '.');
    const size_t stem = dot && (!slash || dot > slash) ? (size_t)(dot - roomFile) : strlen(roomFile);
    // Seven is the six characters of ".story" and the NUL: hall.txt has a stem of 4 and needs a
    // buffer of 11.
    if (stem + 7 > (size_t)size) return false;
    memcpy(storyName, roomFile, stem);
    strcpy(storyName + stem, ".story");
    return true;
}

// The number returned is the index in things. At most one entry can match, as the parser refuses a
// name declared twice.
int Story::findThing(const char* name) const {
    for (int i = 0; i < thingCount && i < kMaxStoryThings; ++i)
        if (strcmp(things[i].name, name) == 0) return i;
    return -1;
}

bool Story::carries(int thing) const {
    for (int i = 0; i < carriedCount; ++i)
        if (carried[i] == thing) return true;
    return false;
}

bool Story::addCarried(int thing) {
    // True here means there is nothing left to add, not that the list grew: a give whose name was
    // not found has thing -1 and counts as done. Testing this before the limit lets a full list
    // still accept a thing it already holds.
    if (thing < 0 || carries(thing)) return true;
    if (carriedCount >= kMaxCarried) return false;
    carried[carriedCount++] = thing;
    return true;
}

void Story::dropCarried(int thing) {
    // Closes the gap in place; kept never runs ahead of i, so no entry is overwritten before it is
    // read. Dropping 5 from 3, 5, 7 leaves 3, 7, and dropping a thing not carried changes nothing.
    int kept = 0;
    for (int i = 0; i < carriedCount; ++i)
        if (carried[i] != thing) carried[kept++] = carried[i];
    carriedCount = kept;
}

void Story::carriedList(char* text, int size) const {
    if (size <= 0) return;
    if (carriedCount == 0) {
        snprintf(text, (size_t)size, "You carry nothing.");
        return;
    }
    // snprintf returns the length the full text would have had, so used can pass size, and the
    // loop test then stops before size - used goes negative. With size 16 the prefix takes 11,
    // "small brass key" brings used to 26, and text ends as "You carry: smal".
    int used = snprintf(text, (size_t)size, "%s", kCarriedLinePrefix);
    for (int i = 0; i < carriedCount && used >= 0 && used < size; ++i)
        used += snprintf(text + used, (size_t)(size - used), "%s%s", i ? ", " : "", things[carried[i]].words);
}

// Reads into static scratch records and copies them to the world only after the last line has
// passed. Because of those statics, calls must not overlap. Rooms loaded earlier have first claim
// on names and on the world's limit of things, so the order of calls decides which of two clashing
// files is refused.
void Story::load(int roomIndex, const char* roomFile) {
    if (roomIndex < 0 || roomIndex >= kMaxRoomsInStory) return;
    RoomStory& target = rooms[roomIndex];
    char name[kStoryFileNameSize];
    if (!staysInWorld(roomFile)) return;  // the room list's reader has said so
    if (!storyFileName(roomFile, name, sizeof name)) return;
    // Static because a megabyte is too much to put on the stack.
    static char text[kMaxStoryFileBytes + 1];
    size_t length = 0;
    const int got = readLineFile(name, text, (size_t)kMaxStoryFileBytes, length);
    // Having no story file is normal, so nothing is reported and the room's record stays as it
    // was.
    if (got == kLineFileAbsent || got == kLineFileNotRegular) return;

    static RoomStory scratch;
    static StoryThing newThings[kMaxRoomThings];
    // The static still holds the previous file's lines; the counts and hasEnd must start at 0.
    // newThings needs no clearing, since only its first newThingCount entries are read.
    memset(&scratch, 0, sizeof scratch);
    // A file name that is not empty is also how Story::resolve recognises a room whose story was
    // accepted.
    strcpy(scratch.file, name);
    StoryParse parse = {name, scratch, newThings, 0, *this, 0};
    if (got == kLineFileUnreadable) {
        parse.fail(0, "cannot be read%s; the story file is not used", "");
        return;
    }
    if (got == kLineFileTooLong) {
        // Printed directly because parse.fail can only insert a string, and this message has a
        // number.
        fprintf(stderr, "%s: larger than %ld bytes; the story file is not used\n", name, kMaxStoryFileBytes);
        return;
    }
    static LineReader reader;
    reader.start(name, text, length);
    static StoryLine l;
    int number = 0;
    bool header = false;
    bool good = true;
    while (good && reader.next(l)) {
        number = l.number;
        if (l.length > kMaxLineLength) {
            good = parse.fail(number, "the line is longer than 1023 characters (it starts \"%s\"); the story file is not used",
                              l.word(0));
            break;
        }
        if (l.wordCount > kMaxWords) {
            good = parse.fail(number, "the line has more than 16 words (\"%s\" is the 17th); the story file is not used",
                              l.words[kMaxWords]);
            break;
        }
        // Comes before the header test, so blank lines may stand above "story 1".
        if (l.wordCount == 0) continue;
        if (!header) {
            if (l.wordCount != 2 || strcmp(l.words[0], "story") != 0 || strcmp(l.words[1], "1") != 0)
                good = parse.fail(number, "the first line is not \"story 1\" (it starts \"%s\"); the story file is not used",
                                  l.words[0]);
            // Set even when the header is wrong; good is false by then and ends the loop.
            header = true;
            continue;
        }
        good = parse.line(l, number);
    }
    // Reached with good still true when no line had a word in it. Testing good first keeps a file
    // that has already been reported from getting a second message.
    if (good && !header) good = parse.fail(number, "the file is empty (no \"story 1\")%s; the story file is not used", "");
    if (!good) return;

    target = scratch;
    // The new things are numbered on from those of earlier rooms: with 5 in the world, three more
    // become 5, 6 and 7. The parser has already made sure they fit.
    for (int i = 0; i < parse.newThingCount; ++i) {
        newThings[i].room = roomIndex;
        things[thingCount++] = newThings[i];
    }
    present = 1;
}

// Must run after the last load, since a line may name a thing that a later room declares. Lines
// that point nowhere are marked, not removed, because needs, gives, doors and states are known by
// their position, which also picks their bit in RoomProgress.
void Story::resolve(const Room* roomList, int roomCount) {
    for (int r = 0; r < kMaxRoomsInStory; ++r) {
        RoomStory& s = rooms[r];
        if (!s.file[0]) continue;
        // A story record past the end of the room list gets no room; the zero counts below then
        // keep the checks from touching the null pointer.
        const Room* room = r < roomCount ? &roomList[r] : nullptr;
        const int triggers = room ? room->triggerCount : 0;
        const int objects = room ? room->objectCount : 0;
        for (int d = 0; d < s.doorCount; ++d) {
            StoryDoor& door = s.doors[d];
            findWayIn(door, room);
            // readIndex lets no negative number through, so only the upper end needs a test. In a
            // world of 5 rooms, room 5 is reported against "rooms 0 to 4".
            if (door.room >= roomCount) {
                char rooms[48];
                if (roomCount == 1) snprintf(rooms, sizeof rooms, "only room 0");
                else snprintf(rooms, sizeof rooms, "rooms 0 to %d", roomCount - 1);
                report(s.file, door.line, "door %d leads to room %d, but the world has %s; it does nothing", d,
                       door.room, rooms);
                door.room = -1;
            }
        }
        // Whether a need or give points at something the room has.
        auto target = [&](int kind, int index) {
            // Doors are counted in the story file itself, boxes and objects in the room record. A
            // message line must also hit a trigger of the message kind, and the index test before
            // it keeps the array access in bounds.
            if (kind == kStoryDoor) return index < s.doorCount;
            if (kind == kStoryMessage)
                return index < triggers && room->triggers[index].kind == kTriggerMessage;
            return index < objects;
        };
        static const char* kKindNames[] = {"door", "message box", "object"};
        for (int n = 0; n < s.needCount; ++n) {
            StoryNeed& need = s.needs[n];
            need.thing = findThing(need.name);
            if (need.thing < 0)
                report(s.file, need.line, "the need names \"%s\", which no story file declares; it is never met",
                       need.name);
            if (!target(need.kind, need.index))
                report(s.file, need.line, "the room has no %s %d for this need", kKindNames[need.kind], need.index);
        }
        for (int t = 0; t < s.stateCount; ++t) {
            StoryState& state = s.states[t];
            if (!target(state.kind, state.index)) {
                report(s.file, state.line, "the room has no %s %d for this state; it is never shown",
                       kKindNames[state.kind], state.index);
                // Matches none of the three kinds, so no door or box can set the state off. It is
                // cleared after the report, which still needs the old kind to pick its word.
                state.kind = -1;
            }
        }
        for (int g = 0; g < s.giveCount; ++g) {
            StoryGive& give = s.gives[g];
            give.thing = findThing(give.name);
            if (give.thing < 0)
                report(s.file, give.line, "\"%s\" is not declared by any story file; nothing is given", give.name);
            if (!target(give.kind, give.index)) {
                report(s.file, give.line, "the room has no %s %d to give \"%s\"", kKindNames[give.kind], give.index,
                       give.name);
                // Has to follow the findThing above, which would otherwise put a valid number
                // back. From here on the give is treated like one whose name is unknown.
                give.thing = -1;
            }
        }
    }
}
