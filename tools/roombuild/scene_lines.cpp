// The scene line table and one reading function per kind of line. Each function
// checks its line's items, reads them into the scene and returns the line's error;
// limits the whole scene must keep (the room's trigger count, a room line, complete
// objects) are checked once the file is read (scene_read.cpp).
// Depends on scene_line.h, world/room.h (the room's capacities and trigger kinds)
// and tools/common's nearest-word guess.
#include "scene_lines.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "command_line.h"
#include "story.h"
#include "scene_sound_lines.h"
#include "world/room.h"

namespace {

// The texture patterns a material may have, by the word that names them.
struct PatternName {
    const char* word;
    Pattern pattern;
};
const PatternName kPatterns[] = {
    {"plain", kPatternPlain}, {"checker", kPatternChecker}, {"stripes", kPatternStripes}, {"bricks", kPatternBricks},
    {"sky", kPatternSky}, {"image", kPatternImage}};
const int kPatternCount = (int)(sizeof kPatterns / sizeof kPatterns[0]);

bool readRoom(Scene& scene, SceneLine& line) {
    if (line.args != 1 || !copyName(scene.roomFile, line.words[1])) return line.fail("room needs one file name");
    scene.roomLine = line.number;
    return true;
}

bool readLight(Scene& scene, SceneLine& line) {
    if (!line.shape(4, 5, 1, line.args == 5 ? 5 : 4)) return false;
    const float* v = line.v;
    const float length = sqrtf(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length <= 0 || v[3] < 0 || v[3] > 1) return line.fail("light needs a direction and an ambient share from 0 to 1");
    if (line.args == 5 && (v[4] < 0 || v[4] > 30)) return line.fail("light SIZE runs from 0 to 30 degrees, not %s", line.words[5]);
    for (int k = 0; k < 3; ++k) scene.lightDirection[k] = v[k] / length;
    scene.ambient = v[3];
    scene.sunSize = line.args == 5 ? v[4] : kDefaultSunSize;
    return true;
}

bool readLamp(Scene& scene, SceneLine& line) {
    if (!line.shape(5, 6, 1, line.args)) return false;
    if (line.v[3] <= 0) return line.fail("lamp RANGE must be above 0, not %s", line.words[4]);
    if (line.args == 6 && (line.v[5] < 0 || line.v[5] > 5))
        return line.fail("lamp RADIUS runs from 0 to 5, not %s", line.words[6]);
    if (scene.lampCount >= kMaxLamps) return line.fail("more than %d lamps", kMaxLamps);
    Lamp& lamp = scene.lamps[scene.lampCount++];
    for (int k = 0; k < 3; ++k) lamp.position[k] = line.v[k];
    lamp.range = line.v[3];
    lamp.strength = line.v[4];
    lamp.radius = line.args == 6 ? line.v[5] : kDefaultLampRadius;
    return true;
}

// Whether a file name a scene gives stays within the scene's folder: no absolute
// path, no ".." part.
bool withinFolder(const char* file) {
    bool up = false;
    for (const char* at = file; *at; at += strcspn(at, "/") + (at[strcspn(at, "/")] ? 1 : 0))
        up = up || !strncmp(at, "../", 3) || !strcmp(at, "..");
    return file[0] != '/' && !up;
}

// Reads a material's pattern word and its colours (and tile size) into m.
bool readPattern(Material& m, SceneLine& line) {
    const char* word = line.words[2];
    int found = -1;
    for (int i = 0; i < kPatternCount && found < 0; ++i)
        if (!strcmp(word, kPatterns[i].word)) found = i;
    if (found < 0) {
        const char* words[kPatternCount];
        for (int i = 0; i < kPatternCount; ++i) words[i] = kPatterns[i].word;
        const char* guess = nearestWord(word, words, kPatternCount);
        return line.fail("unknown pattern '%s'%s%s%s; patterns are plain, checker, stripes, bricks, sky and image", word,
                         guess ? "; did you mean '" : "", guess ? guess : "", guess ? "'?" : "");
    }
    m.pattern = kPatterns[found].pattern;
    if (m.pattern == kPatternImage) {
        if (!line.shapeAs("NAME image FILE SIZE", 4, 4, 4, 1)) return false;
        if (line.v[0] <= 0) return line.fail("material SIZE must be above 0, not %s", line.words[4]);
        const char* file = line.words[3];
        const size_t n = strlen(file);
        if (n < 5 || strcasecmp(file + n - 4, ".png")) return line.fail("material image FILE must be a .png file, not %s", file);
        if (!withinFolder(file)) return line.fail("material image FILE must lie in the scene's folder or below it, not %s", file);
        copyName(m.imageFile, file);
        m.imagePath[0] = 0;
        for (int k = 0; k < 3; ++k) m.colour[k] = m.colour2[k] = 0.7f;
        m.size = line.v[0];
        return true;
    }
    m.imageFile[0] = m.imagePath[0] = 0;
    if (m.pattern == kPatternPlain || m.pattern == kPatternSky) {
        if (!line.shapeAs(m.pattern == kPatternSky ? "NAME sky R G B" : "NAME plain R G B", 5, 5, 3, 3)) return false;
        for (int k = 0; k < 3; ++k) m.colour[k] = m.colour2[k] = line.v[k];
        m.size = 1;
        return true;
    }
    if (!line.shapeAs("NAME PATTERN R G B R2 G2 B2 SIZE", 9, 9, 3, 7)) return false;
    if (line.v[6] <= 0) return line.fail("material SIZE must be above 0, not %s", line.words[9]);
    for (int k = 0; k < 3; ++k) {
        m.colour[k] = line.v[k];
        m.colour2[k] = line.v[k + 3];
    }
    m.size = line.v[6];
    return true;
}

bool readMaterial(Scene& scene, SceneLine& line) {
    if (line.args < 2) return line.fail("material needs NAME and a pattern (plain, checker, stripes or bricks)");
    if (scene.materialCount >= kMaxMaterials) return line.fail("more than %d materials", kMaxMaterials);
    if (scene.findMaterial(line.words[1]) >= 0) return line.fail("material %s is already defined", line.words[1]);
    Material& m = scene.materials[scene.materialCount];
    // A line may end in "glow S": the material gives off its colour times S.
    m.glow = 0;
    if (line.args >= 4 && !strcmp(line.words[line.args - 1], "glow")) {
        char* end = nullptr;
        const float glow = strtof(line.words[line.args], &end);
        if (end == line.words[line.args] || *end || !(glow >= 0 && glow <= 100))
            return line.fail("material glow needs a strength from 0 to 100, not %s", line.words[line.args]);
        line.args -= 2;
        m.glow = glow;
    }
    if (!readPattern(m, line)) return false;
    for (int k = 0; k < 3; ++k)
        if (m.colour[k] < 0 || m.colour[k] > 1 || m.colour2[k] < 0 || m.colour2[k] > 1)
            return line.fail("colours run from 0 to 1");
    copyName(m.name, line.words[1]);
    m.line = line.number;
    ++scene.materialCount;
    return true;
}

// Fails a line naming a material the scene does not define, with the defined name
// it most likely means.
bool unknownMaterial(const Scene& scene, SceneLine& line) {
    const char* names[kMaxMaterials];
    for (int i = 0; i < scene.materialCount; ++i) names[i] = scene.materials[i].name;
    const char* guess = nearestWord(line.words[1], names, scene.materialCount);
    // The guess names its material line, which may be the one misspelt.
    if (guess)
        return line.fail("unknown material %s; did you mean '%s' (the material of line %d)?", line.words[1], guess,
                         scene.materials[scene.findMaterial(guess)].line);
    if (scene.materialCount == 0)
        return line.fail("unknown material %s; define it first with a material line", line.words[1]);
    return line.fail("unknown material %s", line.words[1]);
}

// Whether the scene has room for one more box; fails the line when it has not.
bool roomForBox(const Scene& scene, SceneLine& line) {
    // fail returns false, so the whole expression is false exactly when the boxes are full, with
    // the message already set.
    return scene.boxCount < kMaxSceneBoxes || line.fail("more than %d boxes", kMaxSceneBoxes);
}

// Adds a box from the line's corners: drawn in `material`, or never drawn (-1).
void addBox(Scene& scene, const SceneLine& line, int material, bool solid) {
    // There is no limit check here: callers must have asked roomForBox first, or this writes past
    // the array. They must also have run shape, since the corners come from v.
    SceneBox& box = scene.boxes[scene.boxCount++];
    box.material = material;
    line.boxInto(box);
    box.solid = solid;
}

bool readBox(Scene& scene, SceneLine& line) {
    if (!line.shape(7, 8, 2, 6)) return false;
    // The corners are words 2 to 7, so the optional word is words[8], which is there only when the
    // line has 8 items. The item count is therefore tested before the word is read.
    const bool solidWord = line.args == 8 && !strcmp(line.words[8], "solid");
    if (line.args == 8 && !solidWord) {
        const char* const words[] = {"solid"};
        const bool close = nearestWord(line.words[8], words, 1) != nullptr;
        return line.fail("box: unknown word '%s' after the corners; %s", line.words[8],
                         close ? "did you mean 'solid'?" : "the only word allowed there is 'solid'");
    }
    if (!roomForBox(scene, line)) return false;
    const int material = scene.findMaterial(line.words[1]);
    // Looked up before addBox, because a -1 passed on would turn a misspelt material into a box
    // that is never drawn, as block makes on purpose.
    if (material < 0) return unknownMaterial(scene, line);
    addBox(scene, line, material, solidWord);
    return true;
}

bool readBlock(Scene& scene, SceneLine& line) {
    // The corners start at word 1 here, not 2 as for box, because a block names no material. The
    // result is always solid.
    if (!line.shape(6, 6, 1, 6) || !roomForBox(scene, line)) return false;
    addBox(scene, line, -1, true);
    return true;
}

bool readView(Scene& scene, SceneLine& line) {
    if (!line.shape(7, 7, 2, 6)) return false;
    if (scene.viewCount >= kMaxViews)
        return line.fail("this is view %d; a room holds at most %d views", scene.viewCount + 1, kMaxViews);
    // Filled before it is checked and counted only at the end of the function, so a refused view
    // does not take up a number that camera lines refer to.
    SceneView& view = scene.views[scene.viewCount];
    view.line = line.number;
    if (!copyName(view.picture, line.words[1])) return line.fail("picture name too long");
    const float* v = line.v;
    for (int k = 0; k < 3; ++k) {
        view.eye[k] = v[k];
        view.look[k] = v[k + 3];
    }
    // Tested before the straight up or down case, which equal points would also match, so that
    // each mistake gets its own message. The comparison is exact: any difference in x or z passes
    // the second test.
    if (v[0] == v[3] && v[1] == v[4] && v[2] == v[5])
        return line.fail("view: the eye and the look-at point are the same point, so the camera looks nowhere");
    if (v[0] == v[3] && v[2] == v[5])
        return line.fail(
            "view: a camera cannot look straight up or down; move the eye or the look-at point a little in x or z");
    ++scene.viewCount;
    return true;
}

// The next floor area of the scene with the line's corners, or nullptr (failed)
// when the scene holds no more.
SceneArea* nextArea(Scene& scene, SceneLine& line) {
    if (scene.areaCount >= kMaxSceneAreas) {
        line.fail("more than %d camera and message areas", kMaxSceneAreas);
        return nullptr;
    }
    // The area is not counted here. The caller raises areaCount once the rest of its line has been
    // read, so a line that fails later leaves the slot for the next one. The corners come from
    // v[0..3], so shape must have run first.
    SceneArea& area = scene.areas[scene.areaCount];
    line.areaInto(area);
    return &area;
}

bool readCamera(Scene& scene, SceneLine& line) {
    // Numbers are read from word 2 on. VIEW is left out because it must be a whole number, which
    // shape does not check.
    if (!line.shape(5, 5, 2, 4)) return false;
    SceneArea* area = nextArea(scene, line);
    if (!area) return false;
    char* end = nullptr;
    const long target = strtol(line.words[1], &end, 10);
    // Leftover characters refuse "1.5" and "2x". Only the limit of kMaxViews is tested, not the
    // views read so far, so a camera line may come before its view; Scene::check reports a view
    // the room does not have.
    if (*end || target < 0 || target >= kMaxViews)
        return line.fail("camera view must be a number from 0 to %d", kMaxViews - 1);
    area->kind = kTriggerCamera;
    area->targetView = (int)target;
    ++scene.areaCount;
    return true;
}

bool readMessage(Scene& scene, SceneLine& line) {
    // With kMaxLineWords as the upper limit the text can have many words, while the least of 5
    // makes sure that words[5], the text's first word, exists.
    if (!line.shape(5, kMaxLineWords, 1, 4)) return false;
    SceneArea* area = nextArea(scene, line);
    if (!area) return false;
    area->kind = kTriggerMessage;
    // Taken from rest, not from words, so the blanks between the text's words stay as the author
    // wrote them.
    if (!copyText(area->text, line.rest[5])) return line.fail("message text longer than %d characters", kMaxNameLength);
    scene.storyKind = kStoryMessage;
    // Takes the index before the count goes up, so it points at the area just read. With storyKind
    // it records the latest message, door or object that need and give lines speak of.
    scene.storyIndex = scene.areaCount++;
    return true;
}

// Names an object's sprite: the game reads bitmaps only, so a name that does not end
// in ".bmp" is given that ending instead of its own (and kept to warn about).
bool spriteName(SceneObject& object, const char* name) {
    const size_t n = strlen(name);
    // The ending is compared without regard to case, so "LAMP.BMP" is kept as it is.
    if (n >= 4 && !strcasecmp(name + n - 4, ".bmp")) return copyName(object.sprite, name);
    std::string written = name;
    const size_t dot = written.rfind('.');
    // Only a dot in the file name itself starts an ending: "lamp.png" becomes "lamp.bmp", but
    // "set.1/lamp" has its last dot in the folder and becomes "set.1/lamp.bmp". A dot in first
    // place is not cut either.
    if (dot != std::string::npos && dot > 0 && written.find('/', dot) == std::string::npos) written.resize(dot);
    written += ".bmp";
    // A filled spriteAsGiven is what makes the scene check tell the author about the changed name.
    // Both names must fit, so a short name can still fail once ".bmp" is added.
    return copyName(object.spriteAsGiven, name) && copyName(object.sprite, written.c_str());
}

bool readObject(Scene& scene, SceneLine& line) {
    if (line.args != 2 || (strcmp(line.words[2], "+z") && strcmp(line.words[2], "-z")))
        return line.fail("object needs SPRITE and +z or -z");
    if (scene.objectCount >= kMaxObjects)
        return line.fail("this is object %d; a room holds at most %d objects", scene.objectCount + 1, kMaxObjects);
    SceneObject& object = scene.objects[scene.objectCount];
    if (!spriteName(object, line.words[1])) return line.fail("object SPRITE is longer than %d characters", kMaxNameLength);
    ++scene.objectCount;
    object.facing = line.words[2][0] == '+' ? 1 : -1;
    object.line = line.number;
    scene.partOwner = kPartsOfObject;
    scene.storyKind = kStoryObject;
    scene.storyIndex = scene.objectCount - 1;
    return true;
}

// The object the line belongs to (the latest), or nullptr (failed) before any.
SceneObject* latestObject(Scene& scene, SceneLine& line) {
    if (scene.objectCount == 0) {
        line.fail("%s before any object", line.key);
        return nullptr;
    }
    return &scene.objects[scene.objectCount - 1];
}

bool readPart(Scene& scene, SceneLine& line) {
    // After a state line, parts are the state's until the next object.
    const bool ofState = scene.partOwner == kPartsOfState && scene.stateCount > 0;
    SceneObject* object = ofState ? nullptr : latestObject(scene, line);
    if ((!ofState && !object) || !line.shape(7, 7, 2, 6)) return false;
    SceneBox* parts = ofState ? scene.states[scene.stateCount - 1].parts : object->parts;
    int& partCount = ofState ? scene.states[scene.stateCount - 1].partCount : object->partCount;
    if (partCount >= kMaxObjectParts) return line.fail("more than %d parts", kMaxObjectParts);
    SceneBox& part = parts[partCount];
    part.material = scene.findMaterial(line.words[1]);
    if (part.material < 0) return unknownMaterial(scene, line);
    line.boxInto(part);
    part.line = line.number;
    ++partCount;
    return true;
}

bool readZone(Scene& scene, SceneLine& line) {
    SceneObject* object = latestObject(scene, line);
    if (!object || !line.shape(4, 4, 1, 4)) return false;
    // A second zone line for the same object replaces the first.
    line.areaInto(object->zone);
    object->hasZone = true;
    return true;
}

bool readText(Scene& scene, SceneLine& line) {
    SceneObject* object = latestObject(scene, line);
    if (!object) return false;
    // The item count is tested first because a bare "text" line has no word 1, and rest[1] would
    // not have been set. A later text line replaces an earlier one.
    if (line.args < 1 || !copyText(object->text, line.rest[1]))
        return line.fail("text needs a message of at most %d characters", kMaxNameLength);
    object->textLine = line.number;
    return true;
}

bool readStart(Scene& scene, SceneLine& line) {
    if (!line.shape(2, 2, 1, 2)) return false;
    scene.start[0] = line.v[0];
    scene.start[1] = line.v[1];
    // Without this flag the scene check starts the player at 0 0.
    scene.hasStart = true;
    scene.startLine = line.number;
    return true;
}

bool readMesh(Scene& scene, SceneLine& line) {
    if (!line.shape(6, 7, 2, 5)) return false;
    if (line.args == 7 && strcmp(line.words[7], "solid"))
        return line.fail("mesh: unknown word '%s' after SCALE; the only word allowed there is 'solid'", line.words[7]);
    if (scene.meshCount >= kMaxSceneMeshes) return line.fail("more than %d meshes", kMaxSceneMeshes);
    const char* file = line.words[1];
    const size_t n = strlen(file);
    const bool gltf = (n > 5 && !strcasecmp(file + n - 5, ".gltf")) || (n > 4 && !strcasecmp(file + n - 4, ".glb"));
    if (!gltf) return line.fail("mesh FILE must be a .gltf or .glb file, not %s", file);
    if (!withinFolder(file)) return line.fail("mesh FILE must lie in the scene's folder or below it, not %s", file);
    if (line.v[4] <= 0 || line.v[4] > 1000) return line.fail("mesh SCALE must be above 0, not %s", line.words[6]);
    SceneMesh& mesh = scene.meshes[scene.meshCount++];
    copyName(mesh.file, file);
    for (int k = 0; k < 3; ++k) mesh.place[k] = line.v[k];
    mesh.heading = line.v[3];
    mesh.scale = line.v[4];
    mesh.solid = line.args == 7;
    mesh.line = line.number;
    return true;
}

bool readCeiling(Scene& scene, SceneLine& line) {
    if (!line.shape(2, 2, 2, 1)) return false;
    if (scene.hasCeiling) return line.fail("the room already has a ceiling (line %d)", scene.ceilingLine);
    const int material = scene.findMaterial(line.words[1]);
    if (material < 0) return unknownMaterial(scene, line);
    scene.hasCeiling = true;
    scene.ceilingMaterial = material;
    scene.ceilingHeight = line.v[0];
    scene.ceilingLine = line.number;
    return true;
}

bool readShadow(Scene& scene, SceneLine& line) {
    if (line.args != 1 || (strcmp(line.words[1], "on") && strcmp(line.words[1], "off")))
        return line.fail("shadow needs one word: on or off");
    // strcmp gives 0 for equal words, so the nonzero branch is "off"; any third word was refused
    // above.
    scene.shadow = strcmp(line.words[1], "on") ? kShadowOff : kShadowOn;
    scene.shadowLine = line.number;
    return true;
}

bool readHeadingLine(Scene& scene, SceneLine& line) {
    if (line.args != 1 || (strcmp(line.words[1], "on") && strcmp(line.words[1], "off")))
        return line.fail("heading_line needs one word: on or off");
    scene.headingLine = strcmp(line.words[1], "on") ? kShadowOff : kShadowOn;
    scene.headingLineLine = line.number;
    return true;
}

bool readTitle(Scene& scene, SceneLine& line) {
    if (line.args < 1 || !copyText(scene.title, line.rest[1]))
        return line.fail("title needs words of at most %d characters", kMaxNameLength);
    scene.titleLine = line.number;
    return true;
}

}  // namespace

const SceneLineKind kSceneLineKinds[] = {
    {"room", "FILE", "the room file to write", readRoom},
    {"light", "DX DY DZ AMBIENT [SIZE]",
     "direction the sunlight travels, ambient share 0..1 (the open sky's light), the sun's SIZE in degrees (1)",
     readLight},
    {"lamp", "X Y Z RANGE STRENGTH [RADIUS]", "a lamp: a ball of RADIUS (0.1) whose light fades over RANGE",
     readLamp},
    {"material", "NAME PATTERN R G B [R2 G2 B2 SIZE] [glow S]",
     "PATTERN plain or sky (R G B), checker, stripes or bricks (two colours, SIZE: the tile), or image FILE SIZE "
     "(a PNG tiled every SIZE); glow S: gives off its colour times S",
     readMaterial},
    {"box", "MATERIAL X0 Y0 Z0 X1 Y1 Z1 [solid]", "drawn in every picture; solid also blocks", readBox},
    {"block", "X0 Y0 Z0 X1 Y1 Z1", "blocks the player, never drawn", readBlock},
    {"view", "PICTURE EX EY EZ LX LY LZ", "a camera at E looking at L", readView},
    {"camera", "VIEW X0 Z0 X1 Z1", "a floor area that switches to VIEW", readCamera},
    {"message", "X0 Z0 X1 Z1 TEXT", "a floor area where Space shows TEXT", readMessage},
    {"object", "SPRITE FACING", "an object to examine; FACING +z or -z, the side the views see", readObject},
    {"part", "MATERIAL X0 Y0 Z0 X1 Y1 Z1",
     "a box of the latest object (drawn in its sprite and patches), or of the latest state", readPart},
    {"zone", "X0 Z0 X1 Z1", "where the player stands to examine the latest object", readZone},
    {"text", "TEXT", "the latest object's message", readText},
    {"start", "X Z", "where the checks start the player (the first room's player starts at the origin)", readStart},
    {"thing", "NAME WORDS", "a thing the player can carry, named WORDS in the carried list", readThing},
    {"carry", "NAME", "taking the latest object carries NAME", readCarry},
    {"door", "X0 Z0 X1 Z1 ROOM X Z HEADING walk|space",
     "a floor area leading to room file ROOM, arriving at X Z facing HEADING degrees (0 +x, 90 +z)", readDoor},
    {"need", "NAME keep|use WORDS", "the latest door, message or object needs NAME; WORDS without it", readNeed},
    {"give", "NAME", "the latest door, message or object gives NAME, once", readGive},
    {"say", "WORDS", "shown as the player goes through the latest door", readSay},
    {"state", "NAME", "the latest door's or message's needs met, the scenery changes: its part and hide lines",
     readState},
    {"hide", "X0 Y0 Z0 X1 Y1 Z1", "the latest state leaves out the drawn boxes wholly inside", readHide},
    {"look", "MATERIAL X0 Y0 Z0 X1 Y1 Z1", "a box of the latest thing's picture (a thing no object carries)",
     readLook},
    {"after", "WORDS", "shown by the latest message or object once it has given what it gives", readAfter},
    {"end", "", "the latest message's or object's text closes the story: then the ending card", readEnd},
    {"sound", "EVENT FILE VOLUME",
     "a WAV file played at VOLUME (0..1) for EVENT: steps (footsteps anywhere), message, take, door, locked",
     readSoundLine},
    {"floorsound", "X0 Z0 X1 Z1 FILE VOLUME", "footsteps on that floor area (later ones win)", readFloorSound},
    {"materialsound", "MATERIAL FILE VOLUME", "footsteps on every floor box of MATERIAL", readMaterialSound},
    {"ambience", "FILE VOLUME [X Z NEAR FAR]", "a looped sound; with X Z, full within NEAR and silent from FAR",
     readAmbience},
    {"mesh", "FILE X Y Z HEADING SCALE [solid]",
     "a glTF model (.gltf, .glb, beside the scene) at X Y Z, turned HEADING degrees, scaled; solid blocks by its box",
     readMesh},
    {"ceiling", "MATERIAL Y", "closes the room: a slab from height Y up, over every drawn box (added once all are read)",
     readCeiling},
    {"shadow", "on|off", "the world's contact shadow under the character, set in its Settings.txt", readShadow},
    {"heading_line", "on|off", "the red line at the character's feet (on unless said), set in its Settings.txt",
     readHeadingLine},
    {"title", "WORDS", "the world's title, shown on the ending card, set in its Settings.txt", readTitle},
};
const int kSceneLineKindCount = (int)(sizeof kSceneLineKinds / sizeof kSceneLineKinds[0]);

const SceneLineKind* findSceneLineKind(const char* key) {
    // Keys must match exactly, including case, and the first entry with the key wins.
    for (int i = 0; i < kSceneLineKindCount; ++i)
        if (!strcmp(kSceneLineKinds[i].key, key)) return &kSceneLineKinds[i];
    return nullptr;
}

const char* guessSceneLineKind(const char* key) {
    const char* keys[kSceneLineKindCount];
    for (int i = 0; i < kSceneLineKindCount; ++i) keys[i] = kSceneLineKinds[i].key;
    return nearestWord(key, keys, kSceneLineKindCount);
}

std::string sceneLinesHelp() {
    std::string text;
    for (int i = 0; i < kSceneLineKindCount; ++i) {
        const SceneLineKind& kind = kSceneLineKinds[i];
        // The first piece is made a std::string because two plain C strings cannot be joined with
        // +. The room entry comes out as "  room FILE" with its help indented on the next line.
        text += std::string("  ") + kind.key + " " + kind.usage + "\n      " + kind.help + "\n";
    }
    return text;
}
