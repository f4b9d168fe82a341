// The story of a world: what its optional ".story" files beside the room files say
// (things the player can carry, doors between rooms, what an object puts among the
// things carried, what a door, message box or object needs and what it gives) and
// what has happened to each room in this game (objects taken, gives done, needs met
// for good, doors the player stands in) and what the player carries. Plain records
// with fixed arrays; the file reader is story/story_file.cpp, the rules that use it
// live in story/story_rules.cpp. Depends on the room record. Limits: 64 things in a
// world, per room 16 doors, 32 declared things, 32 carry lines, 32 needs and 32
// gives, 32 after lines and one end line; 16 things carried at once.
#pragma once

#include <stdint.h>

#include "world/room.h"

// The message line the rules write on (text/message_overlay.h).
struct MessageOverlay;

// One story record per room of the world.
const int kMaxRoomsInStory = kMaxRooms;
// The largest story file read: far over sixteen doors and every list's lines.
const long kMaxStoryFileBytes = 1L << 20;
const int kMaxStoryThings = 64;
const int kMaxRoomThings = 32;
const int kMaxDoors = 16;
const int kMaxCarryLines = 32;
const int kMaxNeeds = 32;
const int kMaxGives = 32;
const int kMaxCarried = 16;
// Scenery states in a room's story file (bits of RoomProgress::states).
const int kMaxSceneryStates = 16;
// Longest thing name, and a buffer for one with its NUL.
const int kMaxThingName = 31;
const int kThingNameSize = kMaxThingName + 1;
const int kStoryTextSize = 256;
const int kStoryFileNameSize = 256;
// How the carried list begins; the things' words follow it on the one message line.
const char kCarriedLinePrefix[] = "You carry: ";
// Characters of a thing's words a row of the carried panel shows after its picture;
// the rest is cut.
const int kCarriedRowCharacters = 36;

// What a need or give is attached to.
const int kStoryDoor = 0;
const int kStoryMessage = 1;
const int kStoryObject = 2;

// How a door is used: by walking into it, or with Space inside it.
const int kDoorWalk = 0;
const int kDoorSpace = 1;

// A thing the player can carry: its name in story files and in saves, and how the
// carried list names it.
struct StoryThing {
    char name[kThingNameSize];
    char words[kStoryTextSize];
    // Where it is declared: the room whose story file says it, and the line.
    int32_t room;
    int32_t line;
};

// A floor area that takes the player to a place in another (or the same) room;
// room is -1 for a door whose room the world does not have, which does nothing.
struct StoryDoor {
    float x0, z0, x1, z1;
    int32_t room;
    float x, z;
    // In radians.
    float heading;
    int32_t mode;
    // Shown as the player passes through; empty for none.
    char say[kStoryTextSize];
    int32_t line;
    // The way into the door, a unit vector along x or z: towards the solid box
    // nearest beyond one of its sides (the wall it is in); set by Story::resolve.
    float intoX, intoZ;

    // Whether the point (px, pz), the middle of the player, lies in the door's floor
    // area, edges included.
    bool holds(float px, float pz) const;
    // The same for the door's area widened by reach on every side: a player whose
    // box reaches that far from its middle touches the area.
    bool touches(float px, float pz, float reach) const;
};

// What a message box or object shows once it has given all it gives.
struct StoryAfter {
    int32_t kind;
    int32_t index;
    char words[kStoryTextSize];
    // The line of the story file it comes from.
    int32_t line;
};
const int kMaxAfters = 32;

// A thing a door, message box or object needs; thing is -1 when the name names
// nothing in the world, so the need can never be met.
struct StoryNeed {
    int32_t kind;
    int32_t index;
    int32_t thing;
    uint8_t use;
    char name[kThingNameSize];
    char words[kStoryTextSize];
    int32_t line;
};

// A thing a door, message box or object gives once; a carry line is a give on an
// object. thing is -1 when the name names nothing, and the give does nothing.
struct StoryGive {
    int32_t kind;
    int32_t index;
    int32_t thing;
    char name[kThingNameSize];
    int32_t line;
};

// A piece of scenery that changes: once the needs of its door or message box are
// met (the door used, the box's own text shown), the room's patch file draws the
// state's pictures from then on. name is the scene's name for it.
struct StoryState {
    int32_t kind;
    int32_t index;
    char name[kThingNameSize];
    int32_t line;
};

// What one room's story file says.
struct RoomStory {
    char file[kStoryFileNameSize];
    StoryDoor doors[kMaxDoors];
    int32_t doorCount;
    StoryNeed needs[kMaxNeeds];
    int32_t needCount;
    // The give and carry lines (a carry line is a give on an object), in file order.
    StoryGive gives[kMaxGives + kMaxCarryLines];
    int32_t giveCount;
    // The scenery states, numbered in file order as the patch file numbers them.
    StoryState states[kMaxSceneryStates];
    int32_t stateCount;
    StoryAfter afters[kMaxAfters];
    int32_t afterCount;
    // The message box or object whose text closes the story, when hasEnd.
    uint8_t hasEnd;
    int32_t endKind;
    int32_t endIndex;
};

// What has happened to one room in this game; saved and loaded whole.
struct RoomProgress {
    // Bit o: object o of the room file has been taken.
    uint32_t taken;
    // Bit g: give g has been done.
    uint64_t given;
    // Bit n: need n was met with its thing used up, so it stays met.
    uint32_t needsMet;
    // Bit d: the player stands in door d since arriving or since it last acted,
    // so it waits for the player to step out before it acts again.
    uint32_t doorsWaiting;
    // Bit s: scenery state s of the room's story file is shown.
    uint32_t states;
    // The objects as the room file gave them, to put a saved game's room back.
    int32_t objectTotal;
    RoomObject originals[kMaxObjects];
};

struct Story {
    // Whether any room has a story file that was read: without one the game plays
    // room 0 only and the story keys do nothing.
    uint8_t present;
    StoryThing things[kMaxStoryThings];
    int32_t thingCount;
    RoomStory rooms[kMaxRoomsInStory];
    RoomProgress progress[kMaxRoomsInStory];
    int32_t carried[kMaxCarried];
    int32_t carriedCount;
    // A fingerprint of Room.txt, the room files and the story files, so that a save
    // of a changed world can be told apart.
    uint64_t worldFiles;

    // The number of the thing called name, or -1.
    int findThing(const char* name) const;
    // Whether the player carries thing.
    bool carries(int thing) const;
    // Puts thing among the things carried; false when 16 are carried already.
    bool addCarried(int thing);
    // Takes thing out of the things carried, keeping the others in order.
    void dropCarried(int thing);
    // "You carry: a, b" or "You carry nothing." into text.
    void carriedList(char* text, int size) const;

    // Reads the story file of room roomIndex, whose room file is roomFile; a bad file
    // is reported on stderr as file:line and the reason, and leaves the room as if it
    // had none. Room files must have been read first.
    void load(int roomIndex, const char* roomFile);
    // Once every room's file is read: turns names into thing numbers and checks what
    // each line points at in the rooms, reporting and disabling what points nowhere.
    void resolve(const Room* rooms, int roomCount);

    // The rules in play (story/story_rules.cpp). Whether every need of that door,
    // message box or object of room roomIndex is met; when one is not, refusal points
    // at the text to show instead.
    bool needsMet(int roomIndex, int kind, int index, const char** refusal) const;
    // Meets the needs of that door, message box or object: things to be used are used
    // up, and overlay says so ("You use the small brass key.").
    void meetNeeds(int roomIndex, int kind, int index, MessageOverlay& overlay);
    // Whether the gives of that door, message box or object still to be done fit
    // among the things carried.
    bool givesFit(int roomIndex, int kind, int index) const;
    // Does the gives of that door, message box or object not yet done.
    void doGives(int roomIndex, int kind, int index);
    // The number in the room file of the object now at slot in the room's array.
    int originalObject(int roomIndex, int slot) const;
    // The words a message box or object shows once it has given all it gives, or
    // null when it has not or has none.
    const char* afterText(int roomIndex, int kind, int index) const;
    // Whether the text of that message box or object closes the story.
    bool ends(int roomIndex, int kind, int index) const;
    // The things the player has been given in this game.
    int thingsFound() const;
};

// Writes a story file's name for a room file into storyName: the room file's name
// with its ending replaced by ".story" (hall.txt -> hall.story); false when it does
// not fit.
bool storyFileName(const char* roomFile, char* storyName, int size);
