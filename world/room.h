// The room record and its member records: camera views with their background
// pictures, trigger boxes, examinable objects, the player's state, the key table
// and the view in use. Plain data with fixed capacities; the operations on it live
// with the code that uses it (room files, room drawing, player/).
#pragma once

#include <stdint.h>

#include "math/vec3.h"
#include "world/depth_picture.h"
#include "world/room_patches.h"  // objects and changed scenery drawn into the views
#include "world/texture.h"

// A world's capacities: rooms in Room.txt, and per room camera views, trigger boxes
// and examinable objects. The game, its tools and their checks all count by these.
const int kMaxRooms = 10;
const int kMaxViews = 10;
const int kMaxTriggers = 50;
const int kMaxObjects = 10;

// The player's box: 1 wide, 5 high and 1 deep, centred on the player's position. The
// game starts every player with it; the tools that work out where the player can
// stand use it too.
constexpr float kPlayerBoxSize[3] = {1.0f, 5.0f, 1.0f};

// Trigger kinds; any other value is stored and does nothing.
const int kTriggerSolid = 1;
const int kTriggerCamera = 2;
const int kTriggerMessage = 3;

// An axis-aligned rectangle in the plane z = bottomLeft.z, drawn as one quad.
struct TexturedQuad {
    Vec3 bottomLeft;
    Vec3 topRight;
    Texture texture;
    float colour[4];
    uint8_t blend;
    uint8_t textured;

    // Draws the quad with its colour, texture and blending; leaves blending and
    // texturing off again.
    void draw();
    // Draws the quad as draw() does but with no area, so nothing shows: the driver
    // readies its drawing (texture, colour and blending) for later.
    void prepare() const;
    // Whether the quad, drawn under the identity, paints every pixel of the screen:
    // it spans the whole frustum at distance 1 and is opaque.
    bool coversScreen() const;
};

// One fixed camera: its background picture and the transform that matches it.
struct CameraView {
    Vec3 position;
    Vec3 rotation;
    TexturedQuad background;
    // How far the scenery of the background is at each pixel; empty without its file.
    DepthPicture depth;
};

// An axis-aligned box: a trigger, an object's examination zone, or the player's box.
struct TriggerBox {
    Vec3 centre;
    Vec3 size;
    int32_t kind;
    int32_t targetView;
    char text[256];
};

// A thing the player can examine once: its picture and where to stand.
struct RoomObject {
    TexturedQuad sprite;
    TriggerBox zone;
    // Its place in the room file's list, which names its patches.
    int32_t number;

    // Draws the sprite.
    void draw();
};

// The player in a room.
struct PlayerState {
    TriggerBox box;
    float heading;
    float speed;
    Vec3 direction;
    Vec3 position;

    // Rebuilds the direction from the heading, centres the box on the position and
    // draws the heading line.
    void update();
    // The same without the heading line: direction and box only.
    void place();
    // Draws a one-unit red line from one unit below the position along the direction.
    void drawHeading();
};

struct Room {
    CameraView views[kMaxViews];
    int32_t viewCount;
    TriggerBox triggers[kMaxTriggers];
    int32_t triggerCount;
    RoomObject objects[kMaxObjects];
    int32_t objectCount;
    PlayerState player;
    uint8_t keys[256];
    int32_t currentView;
    // Bit v is set once view v has been read from the room file, so a camera box
    // that names a view the room never had can be told apart from a real one.
    uint32_t loadedViews;
    // The room file this room was read from, as Room.txt names it; side files sit
    // beside it under the same base name.
    char fileName[256];
    // The room's optional patch file: with it, objects and changed scenery are drawn
    // as part of each view's picture, and the objects' sprites are not drawn.
    RoomPatches patches;

    // Reads one room file into this room, loading its pictures as textures, and the
    // patch file beside it when there is one.
    void load(const char* fileName);
    // Draws the current view's background, the patches of the objects in the room
    // and of the scenery states shown (bit s of states) or, without a patch file,
    // the objects' sprites, and leaves the view's camera transform on the modelview
    // matrix.
    void draw(uint32_t states = 0);
    // Bit o set for each object o of the room file still in the room.
    uint32_t presentObjects() const;
    // Prepares the background of every view and every object: nothing shows, and
    // no first show of a view or object waits for the driver. Expects what draw()
    // expects on entry and leaves the modelview matrix as it found it.
    void prepare() const;
    // Whether view is one of the views the room file gave.
    bool hasView(int view) const;
    // Whether a place is one the player can be at in this room: finite, within
    // kMaxPlace, and over the floor the room's boxes and the start at the origin
    // span (a player's width to spare).
    bool holdsPlace(float x, float y, float z) const;
    // Whether the view draw() shows paints every pixel with its background, so the
    // frame need not clear the colour buffer first.
    bool backgroundCoversScreen() const;
};

// Reads "Room.txt" and every room file it names into rooms, at most kMaxRooms, and
// their count into roomCount (kept when the list gives none, else 0 … kMaxRooms).
void loadRoomList(Room rooms[kMaxRooms], int32_t& roomCount);
