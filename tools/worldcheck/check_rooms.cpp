// Checking the room list and each room file it names, section by section as the
// game reads them: the camera views with their pictures, the trigger boxes, the
// objects. Depends on data_file.h, world/room.h (the rooms a game holds, their
// capacities and trigger kinds) and tools/common's message-line width.
#include <stdio.h>
#include <string.h>

#include <string>

#include "message_line.h"
#include "world/room.h"
#include "worldcheck.h"
#include "platform/regular_file.h"  // staysInWorld: the names the game reads

namespace {

// Warns when a message, as the game shows it, runs past the right edge of the screen.
void checkMessageWidth(const char* word, const std::string& file, int line, const char* what) {
    const int fit = messageLineCharacters();
    const int length = (int)strlen(word);
    if (length > fit)
        reportWarning(file, line, "%s is %d characters long; the line on screen holds %d, the rest runs off the screen",
                      what, length, fit);
}

// Checks a room's views and their pictures; false when the file cannot be read on.
// usableViews is set to the views the game keeps.
bool checkViews(DataFile& room, Tally& tally, int& usableViews, RoomSight& sight) {
    char what[96];
    char word[kMaxWordLength + 1];
    float numbers[6];
    int views = 0;
    if (!room.readCount(views, kMaxViews, "camera view count")) return false;
    if (views == 0) reportError(room.name, room.line, "the room has no camera views");
    for (int i = 0; i < views && !room.stopped; ++i) {
        snprintf(what, sizeof what, "the picture of camera view %d", i);
        if (!room.readWord(word, what)) break;
        if (i < kMaxViews) checkPicture(word, room, "picture");
        if (i < kMaxViews) checkDepthPicture(word, room, i);
        snprintf(what, sizeof what, "the rotation and position of camera view %d", i);
        if (room.readFloats(numbers, 6, what) && i < kMaxViews)
            sight.views.push_back({word, {{numbers[0], numbers[1], numbers[2]}, {numbers[3], numbers[4], numbers[5]}}});
    }
    usableViews = views < kMaxViews ? views : kMaxViews;
    tally.views += usableViews;
    return true;
}

// Checks what follows trigger i's kind: a camera box's view, a message's width.
// False when the file cannot be read on.
bool checkTriggerKind(DataFile& room, int i, int kind, int usableViews, int& target) {
    char what[96];
    if (kind == kTriggerCamera) {
        snprintf(what, sizeof what, "the camera view of camera box %d", i);
        if (!room.readInt(target, what)) return false;
        if (target < 0 || target >= usableViews)
            reportError(room.name, room.line, "camera box %d switches to view %d, but the room has %s", i, target,
                        usableViews == 0 ? "no views" : ("views 0 to " + std::to_string(usableViews - 1)).c_str());
    } else if (kind == kTriggerMessage) {
        char word[kMaxWordLength + 1];
        snprintf(what, sizeof what, "the message of trigger %d", i);
        if (room.readWord(word, what)) checkMessageWidth(word, room.name, room.line, what);
    } else if (kind != kTriggerSolid) {
        reportWarning(room.name, room.line, "trigger %d has kind %d, which does nothing (1 solid, 2 camera, 3 message)",
                      i, kind);
    }
    return true;
}

// Checks a room's trigger boxes; false when the file cannot be read on.
bool checkTriggers(DataFile& room, Tally& tally, int usableViews, RoomSight& sight) {
    char what[96];
    float numbers[6];
    int triggers = 0;
    if (!room.readCount(triggers, kMaxTriggers, "trigger count")) return false;
    sight.triggerCountLine = room.line;
    tally.triggers += triggers < kMaxTriggers ? triggers : kMaxTriggers;
    for (int i = 0; i < triggers && !room.stopped; ++i) {
        snprintf(what, sizeof what, "the centre and size of trigger %d", i);
        if (!room.readFloats(numbers, 6, what)) break;
        const int boxLine = room.line;
        int kind = 0;
        snprintf(what, sizeof what, "the kind of trigger %d", i);
        if (!room.readInt(kind, what)) break;
        if (i < kMaxTriggers)
            tally.shapes.back().boxes.push_back(
                {{numbers[0], numbers[1], numbers[2]}, {numbers[3], numbers[4], numbers[5]}, kind});
        if (numbers[3] <= 0 || numbers[4] <= 0 || numbers[5] <= 0)
            reportWarning(room.name, boxLine,
                          "trigger %d has a size that is not above 0 on every axis, so nothing ever touches it", i);
        int target = -1;
        if (!checkTriggerKind(room, i, kind, usableViews, target)) break;
        if (i < kMaxTriggers)
            sight.triggers.push_back(
                {{numbers[0], numbers[1], numbers[2]}, {numbers[3], numbers[4], numbers[5]}, kind, target, boxLine});
    }
    return true;
}

// Checks a room's objects with their sprites; false when the file cannot be read on.
bool checkObjects(DataFile& room, Tally& tally, RoomSight& sight) {
    char what[96];
    char word[kMaxWordLength + 1];
    float numbers[6];
    int objects = 0;
    if (!room.readCount(objects, kMaxObjects, "object count")) return false;
    tally.objects += objects < kMaxObjects ? objects : kMaxObjects;
    tally.shapes.back().objectCount = objects < kMaxObjects ? objects : kMaxObjects;
    for (int i = 0; i < objects && !room.stopped; ++i) {
        snprintf(what, sizeof what, "the sprite corners of object %d", i);
        if (!room.readFloats(numbers, 6, what)) break;
        RoomSight::Object object = {{numbers[0], numbers[1], numbers[2], numbers[3], numbers[4], numbers[5]}, {}, room.line};
        snprintf(what, sizeof what, "the sprite picture of object %d", i);
        if (!room.readWord(word, what)) break;
        if (i < kMaxObjects) checkPicture(word, room, "sprite picture");
        snprintf(what, sizeof what, "the sprite colour of object %d", i);
        if (!room.readFloats(numbers, 4, what)) break;
        for (int f = 0; f < 2; ++f) {
            int flag = 0;
            snprintf(what, sizeof what, "the %s flag of object %d", f ? "textured" : "blend", i);
            if (!room.readInt(flag, what)) break;
            if (flag != 0 && flag != 1) reportWarning(room.name, room.line, "%s is %d; it should be 0 or 1", what, flag);
        }
        snprintf(what, sizeof what, "the examination box of object %d", i);
        if (!room.readFloats(numbers, 6, what)) break;
        for (int k = 0; k < 6; ++k) object.box[k] = numbers[k];
        if (i < kMaxObjects) sight.objects.push_back(object);
        snprintf(what, sizeof what, "the message of object %d", i);
        if (room.readWord(word, what)) checkMessageWidth(word, room.name, room.line, what);
    }
    return true;
}

// Checks one room file, named by the room list at its current line.
void checkRoom(const char* fileName, const DataFile& list, Tally& tally) {
    tally.shapes.push_back(RoomShape());
    tally.shapes.back().file = fileName;
    DataFile room;
    if (fileName[0] && !staysInWorld(fileName)) {
        reportError(list.name, list.line, "room file \"%s\" leaves the world folder; the game does not read it",
                    fileName);
        return;
    }
    if (!room.open(fileName, kMaxRoomFileBytes)) {
        reportError(list.name, list.line, "room file \"%s\" cannot be opened: %s", fileName, room.refusal.c_str());
        return;
    }
    int usableViews = 0;
    RoomSight sight;
    sight.triggerCountLine = 0;
    if (!checkViews(room, tally, usableViews, sight) || !checkTriggers(room, tally, usableViews, sight) ||
        !checkObjects(room, tally, sight))
        return room.close();
    tally.shapes.back().read = !room.stopped;
    const bool whole = !room.stopped;
    room.finish("the last object");
    // A room read out of step is judged by nothing more.
    if (whole) checkRoomSight(room.name, sight);
    if (whole) checkPatchFile(fileName, usableViews, tally.shapes.back().objectCount);
}

}  // namespace

void checkRoomList(Tally& tally) {
    DataFile list;
    if (!list.open("Room.txt", kMaxRoomFileBytes)) {
        if (list.missing) reportError("Room.txt", 0, "the room list is missing, so the game has no rooms");
        else reportError("Room.txt", 0, "the room list cannot be read: %s; the game has no rooms", list.refusal.c_str());
        return;
    }
    int rooms = 0;
    list.earlyEnd = "the game loads no room for a name it lacks";
    if (!list.readCount(rooms, kMaxRooms, "room count")) return list.close();
    if (rooms == 0) reportError(list.name, list.line, "the list names no rooms; play takes place in room 0");
    for (int i = 0; i < rooms; ++i) {
        char name[kMaxWordLength + 1];
        char what[64];
        snprintf(what, sizeof what, "the file name of room %d", i);
        if (!list.readWord(name, what)) break;
        if (i < kMaxRooms) {
            checkRoom(name, list, tally);
            ++tally.rooms;
        }
    }
    list.finish("the last room name");
}
