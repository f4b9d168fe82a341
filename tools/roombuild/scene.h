// Scene: the readable description of one room, from which roombuild makes both the
// pictures and the room file, so what the player sees and what blocks the player
// come from the same boxes. A scene file is line-based text; '#' starts a comment.
// The kinds of line (room, light, lamp, material, box, block, view, camera, message,
// object, part, zone, text, start, the story lines thing, carry, door, need, give,
// say, the sound lines sound, floorsound, materialsound, ambience, and shadow) and
// the items each takes are listed, with what they do, in the line table
// (scene_lines.cpp); numbers are world units and the floor is the plane y = -1. The
// story lines become the room's story file (story.cpp).
// Limits: fixed capacities below; a file over one, or a room over the game's own
// capacities (world/room.h: views, trigger boxes, objects), is refused with its line
// number. Depends on the C library, world/room.h and tools/common.
#pragma once

#include <stdio.h>

#include <string>
#include <vector>

#include "player_sight.h"
#include "world/room.h"
#include "story/story.h"

const int kMaxMaterials = 32;
const int kMaxSceneBoxes = 200;
const int kMaxSceneAreas = 200;
const int kMaxObjectParts = 16;
const int kMaxLamps = 4;
const int kMaxNameLength = 255;
// The story's limits of one room are the game's (story/story.h); a carry line
// belongs to an object, so there are at most as many as the room has objects.
const int kMaxSceneDoors = kMaxDoors;
const int kMaxSceneThings = kMaxRoomThings;
const int kMaxSceneNeeds = kMaxNeeds;
const int kMaxSceneGives = kMaxGives;
const int kMaxSceneCarries = kMaxObjects;
static_assert(kMaxSceneCarries <= kMaxCarryLines, "every carry line a scene may hold fits the game's story file");
const int kMaxSceneStates = kMaxSceneryStates;
const int kMaxStateHides = 8;

// Area triggers reach from below the floor to above the player's head.
const float kAreaBottom = -1.0f;
const float kAreaTop = 2.0f;

// What part lines belong to: the latest object, or the latest state.
const int kPartsOfObject = 0;
const int kPartsOfState = 1;

// What a scene says of the world's contact shadow.
enum ShadowSetting { kShadowUnsaid, kShadowOn, kShadowOff };

// Pattern of a material's texture; a sky is what a window looks out on: it gives
// off its colour, reflects nothing, and lets sunlight and lamplight through.
// An image material tiles a PNG picture instead.
enum Pattern { kPatternPlain, kPatternChecker, kPatternStripes, kPatternBricks, kPatternSky, kPatternImage };

// A surface: a pattern in two colours, repeating every `size` world units.
struct Material {
    char name[kMaxNameLength + 1];
    int pattern;
    float colour[3];
    float colour2[3];
    float size;
    // Light the surface gives off: its colour times this (0: none), as `glow S` ends
    // its material line.
    float glow;
    // An image material's PNG as the line names it, and the path it is read from
    // (set with the meshes' when the scene is loaded); its colours are the
    // picture's mean.
    char imageFile[kMaxNameLength + 1];
    char imagePath[2 * kMaxNameLength + 2];
    int line;  // the material line
};

// An axis-aligned box given by its two corners (minimum first).
struct SceneBox {
    float min[3];
    float max[3];
    int material;  // index into Scene.materials; -1 for a box that is never drawn
    bool solid;
    int line;      // line of the scene file it came from
};

// A camera: where it stands and the point it looks at.
struct SceneView {
    char picture[kMaxNameLength + 1];
    float eye[3];
    float look[3];
    int line;
};

// A floor area: x0..x1 by z0..z1, from kAreaBottom to kAreaTop.
struct SceneArea {
    float x0, z0, x1, z1;
    int kind;        // kTriggerCamera or kTriggerMessage
    int targetView;  // camera areas
    char text[kMaxNameLength + 1];  // message areas, spaces as written
    int line;
};

// An examinable object: its boxes (drawn only into its sprite), where the player
// stands to examine it and what it says.
struct SceneObject {
    char sprite[kMaxNameLength + 1];
    char spriteAsGiven[kMaxNameLength + 1];  // the name written, when it did not end in .bmp; else ""
    int facing;  // +1: seen from +z, -1: seen from -z
    SceneBox parts[kMaxObjectParts];
    int partCount;
    SceneArea zone;
    bool hasZone;
    char text[kMaxNameLength + 1];
    int line;
    int textLine;
};

// A floor area that takes the player to another room of the world.
struct SceneDoor {
    float x0, z0, x1, z1;
    char room[kMaxNameLength + 1];  // the room file of the room it leads to
    float arrive[2];                // where the player stands there
    float heading;                  // degrees, the player's heading (0 faces +x, 90 faces +z)
    bool space;                     // opened with Space, else walked through
    char say[kMaxNameLength + 1];   // shown while going through, or empty
    int line;
    int sayLine;
};

// A thing the player can carry: its name in the story lines and how the carried
// list names it.
struct SceneThing {
    char name[kMaxThingName + 1];
    char words[kMaxNameLength + 1];
    int line;
    // The boxes its picture shows (look lines), for a thing no object carries.
    SceneBox looks[kMaxObjectParts];
    int lookCount;
};

// A piece of scenery that changes once the needs of a door or message area are met:
// the drawn boxes lying wholly inside one of its hide regions are left out, and its
// own parts are drawn instead (in the room's patches only; what blocks the player
// stays as it was).
struct SceneState {
    char name[kMaxThingName + 1];
    int kind;   // kStoryDoor or kStoryMessage
    int index;  // door or area (in Scene.areas) index
    SceneBox parts[kMaxObjectParts];
    int partCount;
    SceneBox hides[kMaxStateHides];
    int hideCount;
    int line;
};

// Taking object `object` carries `thing`.
struct SceneCarry {
    int object;
    char thing[kMaxThingName + 1];
    int line;
};

// A door, message area or object that needs a carried thing, with the words shown
// without it; `use` takes the thing away when the need is met.
struct SceneNeed {
    int kind;   // kStoryDoor, kStoryMessage or kStoryObject, as the game numbers them
    int index;  // door, area (in Scene.areas) or object index
    char thing[kMaxThingName + 1];
    bool use;
    char text[kMaxNameLength + 1];
    int line;
};

// A door, message area or object that gives a thing, once in a game.
struct SceneGive {
    int kind;
    int index;
    char thing[kMaxThingName + 1];
    int line;
};

const int kMaxSceneMeshes = 32;

// A mesh line: a glTF model (FILE as written, and the path it is read from, beside
// the scene file) placed at X Y Z, turned by HEADING degrees about y and scaled; a
// solid one blocks the player by the box around it (a block box added when the
// scene is loaded).
struct SceneMesh {
    char file[kMaxNameLength + 1];
    char path[2 * kMaxNameLength + 2];
    float place[3];
    float heading;
    float scale;
    bool solid;
    int line;
};

// An after line: the words a message area or object shows once it has given what
// it gives.
struct SceneAfter {
    int kind;
    int index;
    char text[kMaxNameLength + 1];
    int line;
};
const int kMaxSceneAfters = 32;

// A point light.
struct Lamp {
    float position[3];
    float range;
    float strength;
    float radius;  // the lamp's size: a ball whose points its light comes from
};

// Radius of a lamp line that gives none, and the sun's angular size (degrees across)
// when the light line gives none.
const float kDefaultLampRadius = 0.1f;
const float kDefaultSunSize = 1.0f;

// The sprite quad of an object: the rectangle its parts cover, in the plane through
// their middle, facing the side the object is seen from.
struct SpriteQuad {
    float x0, y0, x1, y1, z;
};

// A mistake or a problem found in a scene, with the line it is about (0: the file).
struct SceneMessage {
    int line;
    char text[512];
};

// What a sound line of a scene asks for.
enum SceneSoundKind { kSceneSoundEvent, kSceneSoundFloor, kSceneSoundMaterial, kSceneSoundAmbience };

const int kMaxSceneSounds = 32;

// A sound line: a WAV file (as the scene names it) at a volume, and what it is for:
// an event (steps, message, take, door, locked), a floor area's footsteps, the
// footsteps on every floor box of a material, or a looped ambience (fading from
// near to far of a point when fades is set).
struct SceneSound {
    int kind;
    char event[16];
    char file[kMaxNameLength + 1];
    float volume;
    float area[4];  // x0 z0 x1 z1 of a floor area
    int material;   // of a material's footsteps
    bool fades;
    float place[4];  // x z near far of a fading ambience
    int line;
};

// One room as a scene file describes it.
// The scene's mesh models as the sight checks meet them (model_sight.h).
struct ModelSight;

struct Scene {
    char roomFile[kMaxNameLength + 1];
    int roomLine;
    float lightDirection[3];
    float ambient;
    float sunSize;  // degrees across the sun's disc, whose shadows soften with it
    Lamp lamps[kMaxLamps];
    int lampCount;
    Material materials[kMaxMaterials];
    int materialCount;
    SceneBox boxes[kMaxSceneBoxes];
    int boxCount;
    SceneView views[kMaxViews];
    int viewCount;
    SceneArea areas[kMaxSceneAreas];
    int areaCount;
    SceneObject objects[kMaxObjects];
    int objectCount;
    float start[2];
    bool hasStart;
    int startLine;
    SceneDoor doors[kMaxSceneDoors];
    int doorCount;
    SceneThing things[kMaxSceneThings];
    int thingCount;
    SceneCarry carries[kMaxSceneCarries];
    int carryCount;
    SceneNeed needs[kMaxSceneNeeds];
    int needCount;
    SceneGive gives[kMaxSceneGives];
    int giveCount;
    // The door, message area or object the latest need, give and say lines are about
    // (kind -1 before any).
    int storyKind;
    int storyIndex;
    // The world's contact shadow, as this scene's shadow line asks (the settings
    // file is left alone when no scene says).
    ShadowSetting shadow;
    int shadowLine;
    // After lines, and the one end line (the message area or object whose text
    // closes the story), if any.
    SceneAfter afters[kMaxSceneAfters];
    int afterCount;
    bool hasEnd;
    int endKind;
    int endIndex;
    int endLine;
    // The world's heading line (kShadowUnsaid, kShadowOn, kShadowOff) and title, as
    // this scene's heading_line and title lines say, for its Settings.txt.
    ShadowSetting headingLine;
    int headingLineLine;
    char title[kMaxNameLength + 1];
    int titleLine;
    SceneSound sounds[kMaxSceneSounds];
    int soundCount;
    // The mesh lines.
    SceneMesh meshes[kMaxSceneMeshes];
    int meshCount;
    // The ceiling line: a slab of this material from this height up, over every drawn
    // box, added as a drawn box once the file is read (its line is the ceiling line).
    bool hasCeiling;
    int ceilingMaterial;
    float ceilingHeight;
    int ceilingLine;
    SceneState states[kMaxSceneStates];
    int stateCount;
    // What the latest part line belongs to: kPartsOfObject or kPartsOfState.
    int partOwner;

    // Reads a scene file, replacing what the scene held. On failure returns false and
    // puts the line and what is wrong into error. Mesh files are looked for in
    // modelFolder when one is given, else beside the scene file.
    bool load(const char* fileName, SceneMessage& error, const char* modelFolder = nullptr);
    // The same, putting every mistake of the file into errors (reading goes on after
    // a bad line, and the whole scene's checks run once every line is read), each
    // once, in the order found; false when there is any.
    bool load(const char* fileName, std::vector<SceneMessage>& errors, const char* modelFolder = nullptr);
    // Reads a scene from text in memory (the first mistake, or every mistake; mesh
    // files are then looked for in the current folder, once placeMeshes is called).
    bool parse(const char* text, SceneMessage& error);
    bool parse(const char* text, std::vector<SceneMessage>& errors);
    // Reads every mesh line's model and every image material's picture from folder
    // (where the scene file is), refusing one that is not a regular file or does not
    // read, and adds a block box around each solid mesh. Scene::load calls it.
    bool placeMeshes(const char* folder, SceneMessage& error);
    // Checks what an author would want to know before playing (a free start, areas
    // the player can get to and whose views show the player, objects their views
    // show, messages that fit the line); puts each problem into problems. The first
    // room's player starts at the origin; in the others the player comes in by doors,
    // and the start line says where the checks begin, else arrival (the place the
    // first door into the room puts the player), else the origin.
    // The character hidden or not is judged by figure's outline (the sample
    // character's unless given: player_sight.h).
    void check(std::vector<SceneMessage>& problems, bool firstRoom = true, const SightFigure* figure = nullptr,
               const float* arrival = nullptr) const;
    // Whether the player's box, centred at x z, stands clear of every solid box.
    bool canStand(float x, float z) const;
    // The solid box the player's box centred at x z would sink into, or -1.
    int blockerAt(float x, float z) const;
    // Index of the material with this name, or -1.
    int findMaterial(const char* name) const;
    // The sprite rectangle of object i.
    SpriteQuad spriteQuad(int objectIndex) const;
    // Camera rotation (degrees about x, y, z, as the room file holds them) and
    // translation of view i.
    void viewTransform(int viewIndex, float rotation[3], float position[3]) const;
    // Whether view i puts this world point on screen (in front of the near plane).
    bool viewShows(int viewIndex, const float point[3]) const;
    // Where a point view i does not show lies ("past the left edge of the picture",
    // "behind the camera", ...), or null when it shows it.
    const char* viewMisses(int viewIndex, const float point[3]) const;
    // What view i shows of the character of outline figure standing at (x, z): its
    // sample points on screen and those of them the drawn boxes and the placed mesh
    // models hide (scene_sight.cpp). models is the scene's models read once
    // (model_sight.h) for many calls; null reads them for this call.
    SightCount playerSight(int viewIndex, float x, float z, const SightFigure& figure,
                           const ModelSight* models = nullptr) const;
    // The same for any points (an object's sprite, say).
    SightCount pointsSight(int viewIndex, const float (*points)[3], int count,
                           const ModelSight* models = nullptr) const;
    // What the sight checks name a blocker of this line: "model" for a mesh line,
    // else "box".
    const char* sceneryKind(int line) const;
    // Writes the room file; false if it cannot be written.
    bool writeRoomFile(const char* fileName) const;
    // Whether the scene has story lines, so that a story file is written for it.
    bool hasStory() const;
    // The trigger box number of area i in the room file (solid boxes come first).
    int triggerIndexOfArea(int areaIndex) const;
    // Whether the point x z lies in one of the camera areas.
    bool inCameraArea(float x, float z) const;
    // Writes the story file; rooms[i] is the room file of room i of the world, by which
    // doors are numbered. False if it cannot be written or a door's room is not listed.
    bool writeStoryFile(const char* fileName, const std::vector<std::string>& rooms) const;
    // The floor areas whose footsteps the sound lines set: every floor box of a
    // material with a sound, in the order of the boxes, then every floor area line.
    std::vector<SceneSound> floorSounds() const;
    // Writes the room's sound side file, naming each WAV file by the name it has in
    // the world (soundName); false if it cannot be written.
    bool writeSoundFile(const char* fileName) const;
};

// Prints a float as briefly as it reads back exactly, then `after`.
void putFloat(FILE* f, float value, char after);
// Writes a message as a word of the room file: spaces become underscores.
void writeMessageWord(FILE* f, const char* text);

// Problems of the world as a whole, each with the scene it is about.
struct WorldProblem {
    int scene;
    bool error;  // an error even without --strict
    SceneMessage message;
};

// Checks the story lines of all scenes together (the scenes are the rooms in the
// order of the room list): doors to rooms that are not built, arrival places that
// are blocked or outside every camera area, things declared twice or never declared,
// needs that nothing gives, things given twice.
void checkWorld(const std::vector<const Scene*>& scenes, std::vector<WorldProblem>& problems);

// Where the first door of the scenes (in their order, each scene's doors in its
// order) into scene `room` puts the player; false when no door leads there.
bool firstArrival(const std::vector<const Scene*>& scenes, int room, float arrival[2]);

// The name a sound file of a scene has in the world folder: "sounds/" and its
// last path part.
std::string soundName(const char* file);
// Thickness of the slab a ceiling line adds.
const float kCeilingThickness = 0.2f;

// Whether a box is a floor: its top at the floor's height or a little above.
bool isFloorBox(const SceneBox& box);

// Room rotation angles (degrees) and translation for a camera at eye looking at look:
// about x by the pitch, about y by the yaw, none about z, and the eye negated.
void lookAtTransform(const float eye[3], const float look[3], float rotation[3], float position[3]);
