// The story lines of a scene and the room's story file: doors to other rooms, things
// the player can carry, what needs and what gives them. Reads the lines into the
// Scene record (the readers of the line table's thing, carry, door, need, give and
// say entries), checks the scenes of a world together (doors name rooms by their
// room file, things are the world's), and writes the story file the game reads
// beside the room file ("hall.txt" -> "hall.story"). Depends on the scene record
// and tools/common's nearest-word guess. Limits: the story file's own (16 doors,
// 32 things, 32 needs and 32 gives a room, 64 things in a world).
#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "command_line.h"
#include "scene_line.h"
#include "story.h"

namespace {

// Things a world holds at most, over all its rooms: the game's limit.
const int kMaxWorldThings = kMaxStoryThings;
// Words of a target kind as the story file and the reports write them.
const char* const kKindWords[] = {"door", "message", "object"};

// Whether a word is a thing's name: 1 to 31 of a-z, 0-9, '_' and '-'.
bool thingName(const char* word) {
    // This test also vouches for the length: readThingName and readState copy a name with strcpy
    // once it has passed here, so loosening the limit would overrun their buffers.
    const size_t n = strlen(word);
    if (n == 0 || n > (size_t)kMaxThingName) return false;
    for (const char* c = word; *c; ++c)
        if (!((*c >= 'a' && *c <= 'z') || (*c >= '0' && *c <= '9') || *c == '_' || *c == '-')) return false;
    return true;
}

// Adds one world problem.
void worldProblem(std::vector<WorldProblem>& problems, int scene, bool error, int line, const char* format, ...)
    __attribute__((format(printf, 5, 6)));
void worldProblem(std::vector<WorldProblem>& problems, int scene, bool error, int line, const char* format, ...) {
    WorldProblem p;
    p.scene = scene;
    p.error = error;
    p.message.line = line;
    va_list args;
    va_start(args, format);
    // The text is cut to the size of the message buffer, so a long list of room names ends early
    // instead of running past it.
    vsnprintf(p.message.text, sizeof p.message.text, format, args);
    va_end(args);
    problems.push_back(p);
}

// The room of the world made from this room file, or -1.
int roomOf(const std::vector<const Scene*>& scenes, const char* roomFile) {
    // The first match wins. When two scenes make the same room file, a lookup by name gives the
    // earlier one, and checkWorld uses that to find the repeats.
    for (size_t i = 0; i < scenes.size(); ++i)
        if (!strcmp(scenes[i]->roomFile, roomFile)) return (int)i;
    return -1;
}

// Where a thing comes from: a give or a carry line of a scene.
struct Source {
    // An index into the scenes given to checkWorld, kept so that a report can name the room file
    // the line belongs to.
    int scene;
    int line;
};

// Whether a door, message area or object line came before (else fails the line).
bool haveStoryTarget(const Scene& scene, SceneLine& line) {
    // storyKind below zero means that no target has been read yet. A door line sets storyKind and
    // storyIndex together, and the need, give, state, after and end lines copy the pair as their
    // owner.
    if (scene.storyKind >= 0) return true;
    return line.fail("%s before any door, message or object", line.key);
}

// Reads a thing's name at word `at` into `to`.
bool readThingName(SceneLine& line, int at, char* to) {
    if (!thingName(line.words[at]))
        return line.fail("%s: '%s' is not a thing's name (1 to %d of a-z, 0-9, _ and -)", line.key, line.words[at],
                         kMaxThingName);
    // The check above has bounded the length, so `to` needs room for kMaxThingName characters and
    // the closing zero.
    strcpy(to, line.words[at]);
    return true;
}

// The word of two that a mistyped one is closest to, as "; did you mean 'x'?", or "".
std::string guessOf(const char* word, const char* a, const char* b) {
    const char* const words[] = {a, b};
    // A null result means no word is near enough, and the report then carries no hint.
    const char* guess = nearestWord(word, words, 2);
    return guess ? std::string("; did you mean '") + guess + "'?" : "";
}

}  // namespace

// Reads a thing straight into the first free slot and raises thingCount as the last step. A line
// refused halfway leaves its text in a slot that does not count, and the next thing line writes
// over it.
bool readThing(Scene& scene, SceneLine& line) {
    if (line.args < 2) return line.fail("thing needs NAME and the words the carried list names it by");
    // The limit comes first: a 33rd thing has no slot to be read into.
    if (scene.thingCount >= kMaxSceneThings) return line.fail("more than %d things in one room", kMaxSceneThings);
    SceneThing& thing = scene.things[scene.thingCount];
    if (!readThingName(line, 1, thing.name)) return false;
    // The loop stops before the slot just filled; going one further would find the new name equal
    // to itself and refuse every thing.
    for (int i = 0; i < scene.thingCount; ++i)
        if (!strcmp(scene.things[i].name, line.words[1]))
            return line.fail("thing %s is already declared at line %d", line.words[1], scene.things[i].line);
    if (!copyText(thing.words, line.rest[2])) return line.fail("thing words longer than %d characters", kMaxNameLength);
    thing.line = line.number;
    ++scene.thingCount;
    return true;
}

// Gives the most recent object its thing, so the carry line has to follow its object line and come
// before the next one.
bool readCarry(Scene& scene, SceneLine& line) {
    if (scene.objectCount == 0) return line.fail("carry before any object");
    if (line.args != 1) return line.fail("carry needs one thing's name");
    const int object = scene.objectCount - 1;
    // One carry for each object is also what bounds the table: there is no limit check of its own
    // here, so carries needs at least as many slots as there can be objects.
    for (int i = 0; i < scene.carryCount; ++i)
        if (scene.carries[i].object == object)
            return line.fail("the object of line %d already carries %s (line %d)", scene.objects[object].line,
                             scene.carries[i].thing, scene.carries[i].line);
    SceneCarry& carry = scene.carries[scene.carryCount];
    if (!readThingName(line, 1, carry.thing)) return false;
    carry.object = object;
    carry.line = line.number;
    ++scene.carryCount;
    return true;
}

// Reads a door in two passes over the same words: 1 to 4 are the corners, 5 the room file, 6 to 8
// the arrival x, z and heading, and 9 the mode. The room is kept by name, since its scene may not
// have been read yet; checkWorld and writeStoryFile look it up later.
bool readDoor(Scene& scene, SceneLine& line) {
    // The corners, then the arrival place and heading; ROOM and the mode are words.
    if (!line.shape(9, 9, 1, 4)) return false;
    // Copied out now because the second shape call puts its numbers into line.v from index 0 again
    // and would replace the first three corners.
    const float corners[4] = {line.v[0], line.v[1], line.v[2], line.v[3]};
    if (!line.shape(9, 9, 6, 3)) return false;
    const char* mode = line.words[9];
    if (strcmp(mode, "walk") && strcmp(mode, "space"))
        return line.fail("door: '%s' is neither walk nor space%s", mode, guessOf(mode, "walk", "space").c_str());
    if (scene.doorCount >= kMaxSceneDoors) return line.fail("more than %d doors in one room", kMaxSceneDoors);
    SceneDoor& door = scene.doors[scene.doorCount];
    if (!copyName(door.room, line.words[5]))
        return line.fail("door ROOM: a room file name of at most %d characters", kMaxNameLength);
    // The corners may be given in any order. For 3 2 -1 5 the door becomes x0 -1, x1 3, z0 2, z1
    // 5, so later code can rely on the first of each pair being the smaller.
    door.x0 = fminf(corners[0], corners[2]);
    door.x1 = fmaxf(corners[0], corners[2]);
    door.z0 = fminf(corners[1], corners[3]);
    door.z1 = fmaxf(corners[1], corners[3]);
    door.arrive[0] = line.v[0];
    door.arrive[1] = line.v[1];
    door.heading = line.v[2];
    // The mode is known to be walk or space by now, so its first letter is enough to tell them
    // apart.
    door.space = mode[0] == 's';
    // An empty text is the sign that the door says nothing yet: readSay refuses a second text by
    // it, and writeStoryFile skips the door by it.
    door.say[0] = 0;
    door.line = line.number;
    // Makes this door the target of the story lines that follow. The index is the count before it
    // is raised, so the third door becomes target 2 and doorCount goes to 3.
    scene.storyKind = kStoryDoor;
    scene.storyIndex = scene.doorCount++;
    return true;
}

// Ties a needed thing to the current door, message or object. The words shown without the thing
// are the rest of the line from word 3, so they may contain spaces.
bool readNeed(Scene& scene, SceneLine& line) {
    if (!haveStoryTarget(scene, line)) return false;
    if (line.args < 3) return line.fail("need needs NAME, keep or use, and the words shown without it");
    if (scene.needCount >= kMaxSceneNeeds) return line.fail("more than %d needs in one room", kMaxSceneNeeds);
    // A target is known by its kind and index together, as door 0 and object 0 share a number. The
    // kind also picks the word from kKindWords, so that table has to stay in the order of the
    // kStory values.
    for (int i = 0; i < scene.needCount; ++i)
        if (scene.needs[i].kind == scene.storyKind && scene.needs[i].index == scene.storyIndex)
            return line.fail("this %s already needs %s (line %d); it can need one thing", kKindWords[scene.storyKind],
                             scene.needs[i].thing, scene.needs[i].line);
    SceneNeed& need = scene.needs[scene.needCount];
    if (!readThingName(line, 1, need.thing)) return false;
    const char* keep = line.words[2];
    if (strcmp(keep, "keep") && strcmp(keep, "use"))
        return line.fail("need: '%s' is neither keep nor use%s", keep, guessOf(keep, "keep", "use").c_str());
    // True when the thing is to be used up by the line's word "use", false for "keep"; both
    // spellings were checked just above.
    need.use = keep[0] == 'u';
    if (!copyText(need.text, line.rest[3])) return line.fail("need words longer than %d characters", kMaxNameLength);
    need.kind = scene.storyKind;
    need.index = scene.storyIndex;
    need.line = line.number;
    ++scene.needCount;
    return true;
}

// A target may give several different things, so no earlier give is looked for here. The same
// thing coming from two places is noticed by checkWorld, which sees all the rooms.
bool readGive(Scene& scene, SceneLine& line) {
    if (!haveStoryTarget(scene, line)) return false;
    if (line.args != 1) return line.fail("give needs one thing's name");
    if (scene.giveCount >= kMaxSceneGives) return line.fail("more than %d gives in one room", kMaxSceneGives);
    SceneGive& give = scene.gives[scene.giveCount];
    if (!readThingName(line, 1, give.thing)) return false;
    give.kind = scene.storyKind;
    give.index = scene.storyIndex;
    give.line = line.number;
    ++scene.giveCount;
    return true;
}

// Adds words to the current door. It stays possible after need, give or state lines, because those
// leave storyKind and storyIndex as they are.
bool readSay(Scene& scene, SceneLine& line) {
    if (scene.storyKind != kStoryDoor) return line.fail("say belongs after a door line");
    SceneDoor& door = scene.doors[scene.storyIndex];
    if (door.say[0]) return line.fail("the door already says something (line %d)", door.sayLine);
    // The count is tested first, so the rest of the line from word 1 is looked at only when that
    // word exists.
    if (line.args < 1 || !copyText(door.say, line.rest[1]))
        return line.fail("say needs words of at most %d characters", kMaxNameLength);
    door.sayLine = line.number;
    return true;
}

// Declares a named state owned by the current door or message; objects are refused. State names
// follow the same spelling rule as thing names but are compared only with other states, so a state
// and a thing may share a name.
bool readState(Scene& scene, SceneLine& line) {
    if (scene.storyKind != kStoryDoor && scene.storyKind != kStoryMessage)
        return line.fail("state belongs after a door or message line (its needs met, the scenery changes)");
    if (line.args != 1) return line.fail("state needs one name");
    if (scene.stateCount >= kMaxSceneStates) return line.fail("more than %d states in one room", kMaxSceneStates);
    SceneState& state = scene.states[scene.stateCount];
    if (!thingName(line.words[1]))
        return line.fail("state: '%s' is not a name (1 to %d of a-z, 0-9, _ and -)", line.words[1], kMaxThingName);
    for (int i = 0; i < scene.stateCount; ++i)
        if (!strcmp(scene.states[i].name, line.words[1]))
            return line.fail("state %s is already declared at line %d", line.words[1], scene.states[i].line);
    // Clears the whole record, hideCount included, so that the hide lines which follow start
    // filling it from its first slot.
    memset(&state, 0, sizeof state);
    strcpy(state.name, line.words[1]);
    state.kind = scene.storyKind;
    state.index = scene.storyIndex;
    state.line = line.number;
    ++scene.stateCount;
    // Set only after the state has been counted, so a refused state line leaves the former owner
    // in place.
    scene.partOwner = kPartsOfState;
    return true;
}

// Adds a region to the latest state of the room, whichever door or message has been read since.
bool readHide(Scene& scene, SceneLine& line) {
    if (scene.stateCount == 0) return line.fail("hide before any state");
    if (!line.shape(6, 6, 1, 6)) return false;
    SceneState& state = scene.states[scene.stateCount - 1];
    if (state.hideCount >= kMaxStateHides) return line.fail("more than %d hide lines in one state", kMaxStateHides);
    SceneBox& region = state.hides[state.hideCount++];
    line.boxInto(region);
    // A negative material marks a box that is not drawn, the same mark by which the sight test
    // passes over a box.
    region.material = -1;
    return true;
}

// Adds one box to the latest thing. The material is word 1 and the six numbers start at word 2.
bool readLook(Scene& scene, SceneLine& line) {
    if (scene.thingCount == 0) return line.fail("look before any thing");
    if (!line.shape(7, 7, 2, 6)) return false;
    SceneThing& thing = scene.things[scene.thingCount - 1];
    if (thing.lookCount >= kMaxObjectParts) return line.fail("more than %d look lines", kMaxObjectParts);
    SceneBox& box = thing.looks[thing.lookCount];
    // The slot is filled before lookCount rises, so a line with an unknown material adds no box to
    // the thing.
    box.material = scene.findMaterial(line.words[1]);
    if (box.material < 0) return line.fail("unknown material %s", line.words[1]);
    line.boxInto(box);
    ++thing.lookCount;
    return true;
}

// Keeps one after text for each message or object, matching earlier ones by kind and index as
// readNeed does.
bool readAfter(Scene& scene, SceneLine& line) {
    if (scene.storyKind != kStoryMessage && scene.storyKind != kStoryObject)
        return line.fail("after belongs after a message or object line");
    for (int i = 0; i < scene.afterCount; ++i)
        if (scene.afters[i].kind == scene.storyKind && scene.afters[i].index == scene.storyIndex)
            return line.fail("this %s already has an after text (line %d)", kKindWords[scene.storyKind],
                             scene.afters[i].line);
    if (scene.afterCount >= kMaxSceneAfters) return line.fail("more than %d after lines in one room", kMaxSceneAfters);
    SceneAfter& after = scene.afters[scene.afterCount];
    if (line.args < 1 || !copyText(after.text, line.rest[1]))
        return line.fail("after needs words of at most %d characters", kMaxNameLength);
    after.kind = scene.storyKind;
    after.index = scene.storyIndex;
    after.line = line.number;
    ++scene.afterCount;
    return true;
}

// A room has one end at most, held in the scene itself instead of a table; hasEnd tells whether
// the other end fields mean anything.
bool readEnd(Scene& scene, SceneLine& line) {
    if (scene.storyKind != kStoryMessage && scene.storyKind != kStoryObject)
        return line.fail("end belongs after a message or object line");
    if (line.args != 0) return line.fail("end takes no words");
    if (scene.hasEnd) return line.fail("the room already has an end (line %d)", scene.endLine);
    scene.hasEnd = true;
    scene.endKind = scene.storyKind;
    scene.endIndex = scene.storyIndex;
    scene.endLine = line.number;
    return true;
}

// Say, look and hide lines need no test here: each hangs on a door, thing or state that is already
// counted.
bool Scene::hasStory() const {
    return doorCount || thingCount || carryCount || needCount || giveCount || afterCount || hasEnd || stateCount;
}

// Turns an area's index into its place among the room file's trigger boxes. writeRoomFile puts the
// solid boxes first and the areas after them, so with 5 solid boxes among 8, area 2 is trigger 7.
// A change of order there has to be made here too.
int Scene::triggerIndexOfArea(int areaIndex) const {
    int solids = 0;
    for (int i = 0; i < boxCount; ++i) solids += boxes[i].solid ? 1 : 0;
    return solids + areaIndex;
}

// The edges count as inside, so a place exactly on the border of two camera areas is covered by
// both.
bool Scene::inCameraArea(float x, float z) const {
    for (int i = 0; i < areaCount; ++i) {
        const SceneArea& a = areas[i];
        if (a.kind == kTriggerCamera && x >= a.x0 && x <= a.x1 && z >= a.z0 && z <= a.z1) return true;
    }
    return false;
}

// Writes the story with numbers where the scene has names: a room is its position in `rooms`, an
// object its index, and a message its trigger box. Returns false when the file cannot be opened or
// closed properly, or when a door's room is not in `rooms`; in that last case the file is still
// written to its end.
bool Scene::writeStoryFile(const char* fileName, const std::vector<std::string>& rooms) const {
    FILE* f = fopen(fileName, "w");
    if (!f) return false;
    bool ok = true;
    fprintf(f, "# The story of %s, written by roombuild from its scene.\nstory 1\n", roomFile);
    for (int i = 0; i < thingCount; ++i) {
        fprintf(f, "thing %s ", things[i].name);
        // Spaces become underscores, so words such as "rusty key" go out as the single word
        // rusty_key.
        writeMessageWord(f, things[i].words);
        fputc('\n', f);
    }
    for (int i = 0; i < carryCount; ++i) fprintf(f, "carry %d %s\n", carries[i].object, carries[i].thing);
    for (int i = 0; i < doorCount; ++i) {
        const SceneDoor& d = doors[i];
        int room = -1;
        for (size_t r = 0; r < rooms.size(); ++r)
            if (rooms[r] == d.room) room = (int)r;
        // A door without a room is written with room -1 and makes the result false, while the
        // lines after it are still written.
        ok = ok && room >= 0;
        fputs("door ", f);
        putFloat(f, d.x0, ' ');
        putFloat(f, d.z0, ' ');
        putFloat(f, d.x1, ' ');
        putFloat(f, d.z1, ' ');
        fprintf(f, "%d ", room);
        putFloat(f, d.arrive[0], ' ');
        putFloat(f, d.arrive[1], ' ');
        putFloat(f, d.heading, ' ');
        fprintf(f, "%s\n", d.space ? "space" : "walk");
    }
    // A message area is named by its trigger box's number, an object by its own.
    auto target = [&](int kind, int index) { return kind == kStoryMessage ? triggerIndexOfArea(index) : index; };
    for (int i = 0; i < needCount; ++i) {
        const SceneNeed& n = needs[i];
        fprintf(f, "need %s %d %s %s ", kKindWords[n.kind], target(n.kind, n.index), n.thing, n.use ? "use" : "keep");
        writeMessageWord(f, n.text);
        fputc('\n', f);
    }
    for (int i = 0; i < giveCount; ++i)
        fprintf(f, "give %s %d %s\n", kKindWords[gives[i].kind], target(gives[i].kind, gives[i].index), gives[i].thing);
    for (int i = 0; i < doorCount; ++i) {
        if (!doors[i].say[0]) continue;
        // The number is the door's place among the door lines above, so both loops must go through
        // the doors in the same order.
        fprintf(f, "say door %d ", i);
        writeMessageWord(f, doors[i].say);
        fputc('\n', f);
    }
    for (int i = 0; i < stateCount; ++i)
        fprintf(f, "state %s %d %s\n", kKindWords[states[i].kind], target(states[i].kind, states[i].index),
                states[i].name);
    for (int i = 0; i < afterCount; ++i) {
        fprintf(f, "after %s %d ", kKindWords[afters[i].kind], target(afters[i].kind, afters[i].index));
        writeMessageWord(f, afters[i].text);
        fputc('\n', f);
    }
    if (hasEnd) fprintf(f, "end %s %d\n", kKindWords[endKind], target(endKind, endIndex));
    // Buffered text may reach the disk only at the close, so a full disk can show itself here
    // first.
    if (fclose(f) != 0) ok = false;
    return ok;
}

// Checks all scenes together and gathers every problem instead of stopping at the first. Problems
// passed with true are errors; those passed with false are lesser ones, such as a thing given
// twice. The order matters: repeated room files first, then reachable rooms, then declared things,
// their sources, the needs that rely on those sources, and the doors.
void checkWorld(const std::vector<const Scene*>& scenes, std::vector<WorldProblem>& problems) {
    problems.clear();
    std::string roomNames;
    for (size_t i = 0; i < scenes.size(); ++i) roomNames += (i ? ", " : "") + std::string(scenes[i]->roomFile);

    // Each room file made once: a second scene of one name would overwrite the first.
    bool twice = false;
    // roomOf gives the earliest scene of a name, so an answer below s means a repeat. With three
    // scenes of one name, the second and the third are each reported against the first.
    for (size_t s = 1; s < scenes.size(); ++s) {
        const int first = roomOf(scenes, scenes[s]->roomFile);
        if (first >= 0 && first < (int)s) {
            twice = true;
            worldProblem(problems, (int)s, true, scenes[s]->roomLine,
                         "room file %s is also made by scene %d of this run (its room line %d); give each room a file "
                         "name of its own",
                         scenes[s]->roomFile, first + 1, scenes[first]->roomLine);
        }
    }
    // Every room the player can get to: room 0, and each room a door of a room got to
    // leads to. Only where the world has doors at all (without them the game plays
    // room 0 alone) and its rooms have names of their own.
    bool anyDoor = false;
    for (const Scene* scene : scenes) anyDoor = anyDoor || scene->doorCount > 0;
    std::vector<bool> reached(scenes.size(), false);
    if (!scenes.empty()) reached[0] = true;
    // Repeats until a pass reaches nothing new, because a door may lead back to a scene already
    // passed over. With doors 0 to 2 and 2 to 1, the first pass reaches both rooms, but the doors
    // of room 1 are followed only in the second. Each further pass needs a newly reached room, so
    // loops of doors still come to an end.
    for (bool more = true; more;) {
        more = false;
        for (size_t s = 0; s < scenes.size(); ++s) {
            if (!reached[s]) continue;
            for (int i = 0; i < scenes[s]->doorCount; ++i) {
                const int room = roomOf(scenes, scenes[s]->doors[i].room);
                if (room >= 0 && !reached[room]) reached[room] = more = true;
            }
        }
    }
    // Skipped when a name is repeated: lookups by name lead to the first such scene, so the second
    // would also be reported as out of reach. Room 0 is the start and needs no door.
    for (size_t s = 1; s < scenes.size() && !twice; ++s)
        if (!reached[s])
            worldProblem(problems, (int)s, true, scenes[s]->roomLine,
                         anyDoor ? "the player never gets to this room: no door leads here from %s (room 0, where the "
                                   "game starts) or from a room its doors lead to"
                                 : "the player never gets to this room: the world has no door, so the game plays %s "
                                   "(room 0) alone; add a door line that leads here",
                         scenes[0]->roomFile);

    // Things: declared once in the world, and every name used is declared.
    struct Declared {
        // Points into the caller's scene, which has to outlive this list.
        const SceneThing* thing;
        int scene;
        std::vector<Source> sources;
    };
    // The pointers that find returns lead into this vector and hold only while it does not grow,
    // so all things are added before the later loops keep any such pointer.
    std::vector<Declared> declared;
    auto find = [&](const char* name) -> Declared* {
        for (Declared& d : declared)
            if (!strcmp(d.thing->name, name)) return &d;
        return nullptr;
    };
    for (size_t s = 0; s < scenes.size(); ++s)
        for (int i = 0; i < scenes[s]->thingCount; ++i) {
            const SceneThing& t = scenes[s]->things[i];
            if (const Declared* d = find(t.name)) {
                worldProblem(problems, (int)s, true, t.line, "thing %s is also declared at line %d of the scene of %s", t.name,
                             d->thing->line, scenes[d->scene]->roomFile);
                continue;
            }
            // Equality makes this report come once, for the first thing over the limit. That thing
            // and later ones are still added below, so lines that name them are not reported as
            // undeclared as well.
            if ((int)declared.size() == kMaxWorldThings)
                worldProblem(problems, (int)s, true, t.line, "this is thing %d; a world holds at most %d",
                             kMaxWorldThings + 1, kMaxWorldThings);
            declared.push_back({&t, (int)s, {}});
        }
    auto known = [&](int s, const char* name, int line, const char* what) -> Declared* {
        Declared* d = find(name);
        // The caller gets null after the report and passes over the line, so an undeclared name
        // leads to one problem for each line that uses it.
        if (!d) worldProblem(problems, s, true, line, "%s %s, which no thing line of the world declares", what, name);
        return d;
    };
    // Where each thing comes from: gives and carries, each counted once.
    for (size_t s = 0; s < scenes.size(); ++s) {
        const Scene& scene = *scenes[s];
        // Carries and gives of all rooms are gathered before any need is judged, since a need in
        // room 0 may be met by something in the last room.
        for (int i = 0; i < scene.carryCount; ++i)
            if (Declared* d = known((int)s, scene.carries[i].thing, scene.carries[i].line, "carry names"))
                d->sources.push_back({(int)s, scene.carries[i].line});
        for (int i = 0; i < scene.giveCount; ++i)
            if (Declared* d = known((int)s, scene.gives[i].thing, scene.gives[i].line, "give names"))
                d->sources.push_back({(int)s, scene.gives[i].line});
    }
    // Starts at the second source and measures each against the first, so a thing with three
    // sources brings two reports.
    for (const Declared& d : declared)
        for (size_t i = 1; i < d.sources.size(); ++i)
            worldProblem(problems, d.sources[i].scene, false, d.sources[i].line,
                         "%s is given twice: also at line %d of the scene of %s", d.thing->name, d.sources[0].line,
                         scenes[d.sources[0].scene]->roomFile);
    for (size_t s = 0; s < scenes.size(); ++s) {
        const Scene& scene = *scenes[s];
        for (int i = 0; i < scene.needCount; ++i) {
            const Declared* d = known((int)s, scene.needs[i].thing, scene.needs[i].line, "need names");
            // An undeclared thing was already reported by known, so this report is kept for things
            // that are declared but have no source.
            if (d && d->sources.empty())
                worldProblem(problems, (int)s, false, scene.needs[i].line,
                             "nothing in the world gives %s (no give or carry line names it), so this need is never met",
                             scene.needs[i].thing);
        }
    }

    // Doors: to a room of the world, arriving where the player can stand and some
    // camera shows. (Arriving inside a door there is no fault: the game lets a door
    // act only once the player has stepped out of it.)
    for (size_t s = 0; s < scenes.size(); ++s) {
        const Scene& scene = *scenes[s];
        for (int i = 0; i < scene.doorCount; ++i) {
            const SceneDoor& door = scene.doors[i];
            // Resolved by name again; the scene found here is the one whose boxes and areas the
            // arrival place is tested against, not the scene that holds the door.
            const int room = roomOf(scenes, door.room);
            if (room < 0) {
                worldProblem(problems, (int)s, true, door.line,
                             "the door leads to room file %s, which no scene of this world makes (its rooms are %s)",
                             door.room, roomNames.c_str());
                // Without a room there is nothing to test the arrival place against.
                continue;
            }
            const Scene& there = *scenes[room];
            const float x = door.arrive[0], z = door.arrive[1];
            // blockerAt gives the index of a box, or a negative number when the place is free.
            // This test and the camera test are separate, so one door can bring both reports.
            const int blocker = there.blockerAt(x, z);
            if (blocker >= 0)
                worldProblem(problems, (int)s, false, door.line,
                             "the door's arrival place %g %g in %s is inside the solid box of line %d there", x, z,
                             door.room, there.boxes[blocker].line);
            if (!there.inCameraArea(x, z))
                worldProblem(problems, (int)s, false, door.line,
                             "the door's arrival place %g %g in %s is outside every camera area there", x, z,
                             door.room);
        }
    }
}

// Finds where a player first appears in a room, taking scenes in order and then their doors in
// order. Returns false and leaves `arrival` untouched when no door leads there, so the caller
// needs a place of its own for that case.
bool firstArrival(const std::vector<const Scene*>& scenes, int room, float arrival[2]) {
    for (const Scene* scene : scenes)
        for (int i = 0; i < scene->doorCount; ++i)
            if (roomOf(scenes, scene->doors[i].room) == room) {
                arrival[0] = scene->doors[i].arrive[0];
                arrival[1] = scene->doors[i].arrive[1];
                return true;
            }
    return false;
}
