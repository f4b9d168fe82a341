// Room list and room files: reads "Room.txt" and every room file it names into the
// game's rooms, loading each background and sprite picture as a texture while the
// file is read. Depends on TokenReader (positional "%i" / "%f" / "%s" items), Texture
// and the game record; needs the rendering context current.
// Limits: nothing in a file is checked. A missing or unconvertible item leaves its
// field as it was. Room names beyond the tenth are not read (nothing follows them).
// Blocks beyond a room's capacity (10 views, 50 triggers, 10 objects) are read into
// a scratch record and dropped, without loading
// their pictures, so the rest of the file stays in step; once such a block reads
// nothing, or the file has ended, no further surplus blocks are read. Stored counts
// are clamped to 0 .. capacity (a negative count is stored as 0).
#include <stdio.h>
#include <string.h>

#include "app/game.h"
#include "datafile/token_reader.h"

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

// Reads one camera-view block; loads its picture only when loadPicture is set.
void readView(TokenReader& reader, CameraView& view, bool loadPicture) {
    char name[kMaxWordLength + 1];
    memset(name, 0, sizeof name);
    reader.readWord(name);
    if (loadPicture) {
        view.background.texture.loadOpaqueTexture(name);
        // Its texels fall one to one on the screen's pixels.
        view.background.texture.useNearestFiltering();
        // The optional depth picture beside it, read when the view is first drawn;
        // a missing or bad one leaves none.
        char depthName[kDepthFileNameSize];
        view.depth.name(depthFileName(name, depthName, sizeof depthName) ? depthName : nullptr);
    }
    reader.readVec3(view.rotation);
    reader.readVec3(view.position);
    TexturedQuad& quad = view.background;
    quad.blend = 0;
    quad.textured = 1;
    quad.colour[0] = quad.colour[1] = quad.colour[2] = quad.colour[3] = 1;
    quad.bottomLeft.set(-1, -1, -1);
    quad.topRight.set(1, 1, -1);
}

// Reads one trigger block: the box and kind, then the kind's one extra item if any.
void readTrigger(TokenReader& reader, TriggerBox& box) {
    reader.readVec3(box.centre);
    reader.readVec3(box.size);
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
void readObject(TokenReader& reader, RoomObject& object, bool loadPicture) {
    TexturedQuad& sprite = object.sprite;
    reader.readVec3(sprite.bottomLeft);
    reader.readVec3(sprite.topRight);
    char name[kMaxWordLength + 1];
    memset(name, 0, sizeof name);
    reader.readWord(name);
    if (loadPicture) sprite.texture.loadColourKeyTexture(name);
    for (int c = 0; c < 4; ++c) reader.readFloat(sprite.colour[c]);
    readFlag(reader, sprite.blend);
    readFlag(reader, sprite.textured);
    TriggerBox& zone = object.zone;
    reader.readVec3(zone.centre);
    reader.readVec3(zone.size);
    memset(zone.text, 0, sizeof zone.text);
    reader.readWord(zone.text);
    toMessageWord(zone.text);
}

}  // namespace

void Game::loadRoomList() {
    TokenReader reader = {};
    if (!reader.open("Room.txt")) return;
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
    TokenReader reader = {};
    if (!reader.open(name)) return;

    int count = viewCount;
    reader.readInt(count);
    long surplusStart = -1;
    for (int i = 0; i < count; ++i) {
        if (i < kMaxViews) {
            readView(reader, views[i], true);
            loadedViews |= 1u << i;
            continue;
        }
        if (!surplusContinues(reader, surplusStart)) break;
        surplusStart = reader.position();
        CameraView scratch = {};
        readView(reader, scratch, false);
    }
    viewCount = clampCount(count, kMaxViews);

    count = triggerCount;
    reader.readInt(count);
    surplusStart = -1;
    for (int i = 0; i < count; ++i) {
        if (i < kMaxTriggers) {
            readTrigger(reader, triggers[i]);
            continue;
        }
        if (!surplusContinues(reader, surplusStart)) break;
        surplusStart = reader.position();
        TriggerBox scratch = {};
        readTrigger(reader, scratch);
    }
    triggerCount = clampCount(count, kMaxTriggers);

    count = objectCount;
    reader.readInt(count);
    surplusStart = -1;
    for (int i = 0; i < count; ++i) {
        if (i < kMaxObjects) {
            readObject(reader, objects[i], true);
            objects[i].number = i;
            continue;
        }
        if (!surplusContinues(reader, surplusStart)) break;
        surplusStart = reader.position();
        RoomObject scratch = {};
        readObject(reader, scratch, false);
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
