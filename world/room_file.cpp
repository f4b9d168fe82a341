// Room list and room files: reads "Room.txt" and every room file it names into the
// game's rooms, loading each background and sprite picture as a texture while the
// file is read. Depends on TokenReader (positional "%i" / "%f" / "%s" items), Texture
// and the room record; needs the rendering context current.
// Limits: every place, size and angle is a finite number within kMaxPlace of 0, or
// reported at its file and line and read as 0; the room list and each room file
// hold at most kMaxRoomFileBytes; nothing else in a file is checked. A missing or unconvertible item leaves its
// field as it was. Room names beyond the tenth are not read (nothing follows them).
// Blocks beyond a room's capacity (10 views, 50 triggers, 10 objects) are read into
// a scratch record and dropped, without loading
// their pictures, so the rest of the file stays in step; once such a block reads
// nothing, or the file has ended, no further surplus blocks are read. Stored counts
// are clamped to 0 .. capacity (a negative count is stored as 0).
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "datafile/token_reader.h"
#include "platform/regular_file.h"  // staysInWorld: no name leaves the world folder
#include "world/room.h"

namespace {

// The count to store for a count read from a file: never below 0, never above capacity.
int clampCount(int count, int capacity) {
    if (count < 0) return 0;
    return count > capacity ? capacity : count;
}

// Whether another block beyond capacity is worth reading: the file has more to give,
// and the previous surplus block (which began at previousStart) consumed something.
bool surplusContinues(TokenReader& reader, long previousStart) {
    if (previousStart >= 0 && reader.position() == previousStart) return false;
    return !reader.atEnd();
}

// Reads x, y and z as readVec3 does, each a finite number within kMaxPlace of 0:
// one that is not is reported on stderr at its file and line and read as 0, so
// no place, size or angle of a room is ever NaN or infinite.
void readPlace(TokenReader& reader, Vec3& value, const char* fileName) {
    float* parts[3] = {&value.x, &value.y, &value.z};
    for (float* part : parts) {
        reader.readFloat(*part);
        if (*part >= -kMaxPlace && *part <= kMaxPlace) continue;
        fprintf(stderr, "%s:%d: a number that is not finite or lies beyond %g of 0; it is read as 0\n", fileName,
                reader.lineAt(reader.position()), (double)kMaxPlace);
        *part = 0;
    }
}

// Whether a picture's name stays in the world folder; one that leaves it (absolute,
// or with "..") is reported at its file and line and not read.
bool pictureStaysInWorld(TokenReader& reader, const char* name, const char* fileName) {
    if (staysInWorld(name) || !name[0]) return true;  // an empty name is the reader's to refuse
    fprintf(stderr, "%s:%d: the picture %s leaves the world folder; it is not read\n", fileName,
            reader.lineAt(reader.position()), name);
    return false;
}

// Reads one camera-view block; loads its picture only when loadPicture is set.
void readView(TokenReader& reader, CameraView& view, bool loadPicture, const char* fileName) {
    char name[kMaxWordLength + 1];
    memset(name, 0, sizeof name);
    reader.readWord(name);
    if (loadPicture && !pictureStaysInWorld(reader, name, fileName)) loadPicture = false;
    if (loadPicture) {
        view.background.texture.loadOpaqueTexture(name);
        // Its texels fall one to one on the screen's pixels.
        view.background.texture.useNearestFiltering();
        // The optional depth picture beside it, read when the view is first drawn;
        // a missing or bad one leaves none.
        char depthName[kDepthFileNameSize];
        view.depth.name(depthFileName(name, depthName, sizeof depthName) ? depthName : nullptr);
    }
    readPlace(reader, view.rotation, fileName);
    readPlace(reader, view.position, fileName);
    TexturedQuad& quad = view.background;
    quad.blend = 0;
    quad.textured = 1;
    quad.colour[0] = quad.colour[1] = quad.colour[2] = quad.colour[3] = 1;
    quad.bottomLeft.set(-1, -1, -1);
    quad.topRight.set(1, 1, -1);
}

// Reads one trigger block: the box and kind, then the kind's one extra item if any.
void readTrigger(TokenReader& reader, TriggerBox& box, const char* fileName) {
    readPlace(reader, box.centre, fileName);
    readPlace(reader, box.size, fileName);
    int kind = box.kind;
    reader.readInt(kind);
    box.kind = kind;
    if (box.kind == kTriggerCamera) {
        int target = box.targetView;
        reader.readInt(target);
        box.targetView = target;
    } else if (box.kind == kTriggerMessage) {
        reader.readWord(box.text);
        toMessageWord(box.text);
    }
}

// Reads one "%i" flag into a one-byte field, which keeps its value when nothing converts.
void readFlag(TokenReader& reader, uint8_t& flag) {
    int value = flag;
    reader.readInt(value);
    flag = (uint8_t)value;
}

// Reads one object block; loads its sprite picture only when loadPicture is set.
void readObject(TokenReader& reader, RoomObject& object, bool loadPicture, const char* fileName) {
    TexturedQuad& sprite = object.sprite;
    readPlace(reader, sprite.bottomLeft, fileName);
    readPlace(reader, sprite.topRight, fileName);
    char name[kMaxWordLength + 1];
    memset(name, 0, sizeof name);
    reader.readWord(name);
    if (loadPicture && pictureStaysInWorld(reader, name, fileName)) sprite.texture.loadColourKeyTexture(name);
    for (int c = 0; c < 4; ++c) reader.readFloat(sprite.colour[c]);
    readFlag(reader, sprite.blend);
    readFlag(reader, sprite.textured);
    TriggerBox& zone = object.zone;
    readPlace(reader, zone.centre, fileName);
    readPlace(reader, zone.size, fileName);
    memset(zone.text, 0, sizeof zone.text);
    reader.readWord(zone.text);
    toMessageWord(zone.text);
}

}  // namespace

void loadRoomList(Room rooms[kMaxRooms], int32_t& roomCount) {
    // The pictures of this load count against the bound, none of an earlier one.
    textureStartPictureCount();
    TokenReader reader = {};
    if (!reader.open("Room.txt", kMaxRoomFileBytes)) return;
    int count = roomCount;
    reader.readInt(count);
    // Names beyond the tenth would be read only to be dropped, and nothing follows
    // them in the list: they are not read at all, however many the list holds.
    for (int i = 0; i < count && i < kMaxRooms; ++i) {
        char name[kMaxWordLength + 1];
        memset(name, 0, sizeof name);
        reader.readWord(name);
        rooms[i].load(name);
    }
    roomCount = clampCount(count, kMaxRooms);
    reader.close();
}

void Room::load(const char* name) {
    snprintf(fileName, sizeof fileName, "%s", name);
    if (name[0] && !staysInWorld(name)) {
        fprintf(stderr, "Room.txt: the room file %s leaves the world folder; it is not read\n", name);
        return;
    }
    TokenReader reader = {};
    if (!reader.open(name, kMaxRoomFileBytes)) return;

    int count = viewCount;
    reader.readInt(count);
    long surplusStart = -1;
    for (int i = 0; i < count; ++i) {
        if (i < kMaxViews) {
            readView(reader, views[i], true, name);
            loadedViews |= 1u << i;
            continue;
        }
        if (!surplusContinues(reader, surplusStart)) break;
        surplusStart = reader.position();
        CameraView scratch = {};
        readView(reader, scratch, false, name);
    }
    viewCount = clampCount(count, kMaxViews);

    count = triggerCount;
    reader.readInt(count);
    surplusStart = -1;
    for (int i = 0; i < count; ++i) {
        if (i < kMaxTriggers) {
            readTrigger(reader, triggers[i], name);
            continue;
        }
        if (!surplusContinues(reader, surplusStart)) break;
        surplusStart = reader.position();
        TriggerBox scratch = {};
        readTrigger(reader, scratch, name);
    }
    triggerCount = clampCount(count, kMaxTriggers);

    count = objectCount;
    reader.readInt(count);
    surplusStart = -1;
    for (int i = 0; i < count; ++i) {
        if (i < kMaxObjects) {
            readObject(reader, objects[i], true, name);
            objects[i].number = i;
            continue;
        }
        if (!surplusContinues(reader, surplusStart)) break;
        surplusStart = reader.position();
        RoomObject scratch = {};
        readObject(reader, scratch, false, name);
    }
    objectCount = clampCount(count, kMaxObjects);

    reader.close();
    char patchName[sizeof fileName + 8];
    if (patchFileName(name, patchName, sizeof patchName)) {
        const PatchFileStatus status = patches.load(patchName);
        if (status != kPatchFileOk && status != kPatchFileMissing)
            fprintf(stderr, "%s: the patch file is not used: %s\n", patchName, patchFileProblem(status));
    }
}

bool Room::hasView(int view) const { return view >= 0 && view < kMaxViews && (loadedViews >> view) & 1u; }

bool Room::holdsPlace(float x, float y, float z) const {
    const float place[3] = {x, y, z};
    for (float v : place)
        if (!(v >= -kMaxPlace && v <= kMaxPlace)) return false;  // NaN fails too
    if (triggerCount <= 0) return true;
    // The boxes' span and the start, the origin, where every room may be entered.
    float low[2] = {0, 0}, high[2] = {0, 0};
    for (int i = 0; i < triggerCount && i < kMaxTriggers; ++i) {
        const TriggerBox& b = triggers[i];
        const float centre[2] = {b.centre.x, b.centre.z}, size[2] = {b.size.x, b.size.z};
        for (int a = 0; a < 2; ++a) {
            low[a] = fminf(low[a], centre[a] - fabsf(size[a]) / 2);
            high[a] = fmaxf(high[a], centre[a] + fabsf(size[a]) / 2);
        }
    }
    const float spare = 1.0f;  // the player's box
    return x >= low[0] - spare && x <= high[0] + spare && z >= low[1] - spare && z <= high[1] + spare;
}
