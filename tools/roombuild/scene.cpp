// Reading, checking and writing out a scene: the scene file's lines into the Scene
// record, the checks an author wants before playing (where the player can stand and
// go, what each camera shows, what fits on the message line), and the room file the
// game reads. Depends on the C library and tools/common's message-line width and
// nearest-word guess; the trigger kinds and the player's box follow the game.
// Limits: the player's reach is worked out on a grid of at most kMaxReachCells
// cells, so a gap narrower than a cell may be taken as closed.
#include "scene.h"

#include <errno.h>
#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "command_line.h"
#include "message_line.h"

namespace {

// Kinds and sizes of the game's triggers and player.
const int kSolid = 1;
const int kCamera = kSceneCameraArea;
const int kMessage = kSceneMessageArea;
const float kPlayerHalf[3] = {0.5f, 2.5f, 0.5f};
// Every word that may start a line, for suggesting one for a misspelt word.
const char* const kKeywords[] = {"room", "light", "lamp", "material", "box", "block", "view", "camera",
                                 "message", "object", "part", "zone", "text", "start", "thing",
                                 "carry", "door", "need", "give", "say"};
// The game's room holds at most this many trigger boxes.
const int kRoomTriggers = 50;
// Cells of the grid on which the player's reach is worked out, at most.
const int kMaxReachCells = 400000;
// Overlap below this much is taken as touching, which never stops the player.
const float kTouch = 1e-3f;

const int kMaxTokens = 64;
const int kMaxLine = 4096;

// One line cut into words; rest[i] is the line from word i on, for texts.
struct Line {
    char buffer[kMaxLine];
    char* words[kMaxTokens];
    const char* rest[kMaxTokens];
    int count;

    void split(const char* text, size_t length) {
        count = 0;
        if (length >= sizeof(buffer)) length = sizeof(buffer) - 1;
        memcpy(buffer, text, length);
        buffer[length] = 0;
        char* hash = strchr(buffer, '#');
        if (hash) *hash = 0;
        char* p = buffer;
        while (count < kMaxTokens) {
            while (*p == ' ' || *p == '\t' || *p == '\r') ++p;
            if (!*p) break;
            rest[count] = text + (p - buffer);
            words[count++] = p;
            while (*p && *p != ' ' && *p != '\t' && *p != '\r') ++p;
            if (*p) *p++ = 0;
        }
    }
};

// Puts a message about a line of the scene into the caller's record.
void fail(SceneMessage& error, int line, const char* format, ...) {
    va_list args;
    va_start(args, format);
    vsnprintf(error.text, sizeof error.text, format, args);
    va_end(args);
    error.line = line;
}

// Adds one problem about a line to the check's list.
void problem(std::vector<SceneMessage>& problems, int line, const char* format, ...) {
    SceneMessage message;
    va_list args;
    va_start(args, format);
    vsnprintf(message.text, sizeof message.text, format, args);
    va_end(args);
    message.line = line;
    problems.push_back(message);
}


// Copies a name, refusing one that is empty or too long.
bool copyName(char* to, const char* from) {
    const size_t n = strlen(from);
    if (n == 0 || n > (size_t)kMaxNameLength) return false;
    memcpy(to, from, n + 1);
    return true;
}


bool boxesTouch(const float amin[3], const float amax[3], const float bmin[3], const float bmax[3]) {
    for (int k = 0; k < 3; ++k)
        if (amax[k] < bmin[k] || bmax[k] < amin[k]) return false;
    return true;
}

// Whether box b's inside holds the floor rectangle x0..x1 by z0..z1 with room to spare.
bool insideBox(const SceneBox& b, float x0, float z0, float x1, float z1) {
    return b.min[0] < x0 && x1 < b.max[0] && b.min[2] < z0 && z1 < b.max[2];
}

// The first axis (0 x, 1 y, 2 z) on which a box has no size, or -1.
int flatAxis(const float min[3], const float max[3], int axes) {
    for (int k = 0; k < 3; ++k)
        if ((axes >> k & 1) && !(max[k] > min[k])) return k;
    return -1;
}

// Names of the axes by index, for reports.
const char kAxisNames[] = "xyz";


// Prints six floats, each followed by a space.
void putFloats(FILE* f, float a, float b, float c, float d, float e, float g) {
    const float values[6] = {a, b, c, d, e, g};
    for (float v : values) putFloat(f, v, ' ');
}


}  // namespace

bool readNumber(const char* word, float& value) {
    char* end = nullptr;
    const float v = strtof(word, &end);
    if (end == word || *end || !isfinite(v)) return false;
    value = v;
    return true;
}

bool copyText(char* to, const char* from) {
    size_t n = strcspn(from, "#\r\n");
    while (n > 0 && (from[n - 1] == ' ' || from[n - 1] == '\t')) --n;
    if (n == 0 || n > (size_t)kMaxNameLength) return false;
    memcpy(to, from, n);
    to[n] = 0;
    return true;
}

void putFloat(FILE* f, float value, char after) {
    char text[32];
    snprintf(text, sizeof text, "%g", value);
    if (strtof(text, nullptr) != value) snprintf(text, sizeof text, "%.9g", value);
    if (!strcmp(text, "-0")) strcpy(text, "0");
    fprintf(f, "%s%c", text, after);
}

void writeMessageWord(FILE* f, const char* text) {
    for (const char* c = text; *c; ++c) fputc(*c == ' ' ? '_' : *c, f);
}

void lookAtTransform(const float eye[3], const float look[3], float rotation[3], float position[3]) {
    const double dx = look[0] - eye[0], dy = look[1] - eye[1], dz = look[2] - eye[2];
    const double across = sqrt(dx * dx + dz * dz);
    // The yaw turns the view's direction into the x = 0 plane facing -z; the pitch
    // then lowers it onto -z.
    rotation[0] = (float)(atan2(-dy, across) * 180.0 / M_PI);
    rotation[1] = (float)(atan2(dx, -dz) * 180.0 / M_PI);
    rotation[2] = 0;
    for (int k = 0; k < 3; ++k) position[k] = -eye[k];
}

bool Scene::load(const char* fileName, SceneMessage& error) {
    FILE* f = fopen(fileName, "rb");
    if (!f) {
        fail(error, 0, "cannot open the scene file: %s", strerror(errno));
        return false;
    }
    std::vector<char> text;
    char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) text.insert(text.end(), chunk, chunk + n);
    fclose(f);
    text.push_back(0);
    return parse(text.data(), error);
}

bool Scene::parse(const char* text, SceneMessage& error) {
    memset(this, 0, sizeof(Scene));
    lightDirection[0] = 0.3f;
    lightDirection[1] = -1.0f;
    lightDirection[2] = -0.5f;
    ambient = 0.5f;
    storyKind = -1;
    static Line line;
    int number = 0;
    for (const char* at = text; *at;) {
        const char* end = strchr(at, '\n');
        const size_t length = end ? (size_t)(end - at) : strlen(at);
        ++number;
        if (length >= (size_t)kMaxLine) {
            fail(error, number, "line too long");
            return false;
        }
        line.split(at, length);
        at += length + (end ? 1 : 0);
        if (line.count == 0) continue;
        const char* key = line.words[0];
        const int args = line.count - 1;
        float v[12] = {};
        // Checks the line has from least to most items after its keyword (usage names
        // them) and reads items first..first+count-1 as numbers into v; on a mistake
        // puts what is wrong, naming the item, into error and gives false.
        auto shape = [&](const char* usage, int least, int most, int first, int count) {
            if (args < least || args > most) {
                fail(error, number, "%s needs %s; the line has %d item%s after '%s'", key, usage, args,
                     args == 1 ? "" : "s", key);
                return false;
            }
            for (int i = 0; i < count; ++i) {
                const char* word = line.words[first + i];
                if (readNumber(word, v[i])) continue;
                char field[64] = "";
                const char* at = usage;
                for (int w = 1; w <= first + i && *at; ++w) {
                    const size_t n = strcspn(at, " ");
                    if (w == first + i) snprintf(field, sizeof field, " %.*s", (int)n, at);
                    at += n;
                    while (*at == ' ') ++at;
                }
                std::string hint;
                if (strchr(word, ',')) {
                    std::string fixed = word;
                    for (char& c : fixed)
                        if (c == ',') c = '.';
                    hint = "; decimals take a point, as in " + fixed;
                }
                fail(error, number, "%s%s: \"%s\" is not a number%s", key, field, word, hint.c_str());
                return false;
            }
            return true;
        };
        auto boxFrom = [&](SceneBox& box) {
            for (int k = 0; k < 3; ++k) {
                box.min[k] = fminf(v[k], v[k + 3]);
                box.max[k] = fmaxf(v[k], v[k + 3]);
            }
            box.line = number;
        };
        auto areaFrom = [&](SceneArea& area) {
            area.x0 = fminf(v[0], v[2]);
            area.x1 = fmaxf(v[0], v[2]);
            area.z0 = fminf(v[1], v[3]);
            area.z1 = fmaxf(v[1], v[3]);
            area.line = number;
        };
        if (!strcmp(key, "room")) {
            if (args != 1 || !copyName(roomFile, line.words[1])) {
                fail(error, number, "room needs one file name");
                return false;
            }
            roomLine = number;
        } else if (!strcmp(key, "light")) {
            if (!shape("DX DY DZ AMBIENT", 4, 4, 1, 4)) return false;
            const float length3 = sqrtf(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
            if (length3 <= 0 || v[3] < 0 || v[3] > 1) {
                fail(error, number, "light needs a direction and an ambient share from 0 to 1");
                return false;
            }
            for (int k = 0; k < 3; ++k) lightDirection[k] = v[k] / length3;
            ambient = v[3];
        } else if (!strcmp(key, "lamp")) {
            if (!shape("X Y Z RANGE STRENGTH", 5, 5, 1, 5)) return false;
            if (v[3] <= 0) {
                fail(error, number, "lamp RANGE must be above 0, not %s", line.words[4]);
                return false;
            }
            if (lampCount >= kMaxLamps) {
                fail(error, number, "more than %d lamps", kMaxLamps);
                return false;
            }
            Lamp& lamp = lamps[lampCount++];
            for (int k = 0; k < 3; ++k) lamp.position[k] = v[k];
            lamp.range = v[3];
            lamp.strength = v[4];
        } else if (!strcmp(key, "material")) {
            if (args < 2) {
                fail(error, number, "material needs NAME and a pattern (plain, checker, stripes or bricks)");
                return false;
            }
            if (materialCount >= kMaxMaterials) {
                fail(error, number, "more than %d materials", kMaxMaterials);
                return false;
            }
            if (findMaterial(line.words[1]) >= 0) {
                fail(error, number, "material %s is already defined", line.words[1]);
                return false;
            }
            Material& m = materials[materialCount];
            const char* kind = line.words[2];
            if (!strcmp(kind, "plain")) {
                if (!shape("NAME plain R G B", 5, 5, 3, 3)) return false;
                m.pattern = kPatternPlain;
                for (int k = 0; k < 3; ++k) m.colour[k] = m.colour2[k] = v[k];
                m.size = 1;
            } else {
                if (!strcmp(kind, "checker")) m.pattern = kPatternChecker;
                else if (!strcmp(kind, "stripes")) m.pattern = kPatternStripes;
                else if (!strcmp(kind, "bricks")) m.pattern = kPatternBricks;
                else {
                    const char* const patterns[] = {"plain", "checker", "stripes", "bricks"};
                    const char* guess = nearestWord(kind, patterns, 4);
                    fail(error, number, "unknown pattern '%s'%s%s%s; patterns are plain, checker, stripes and bricks", kind,
                         guess ? "; did you mean '" : "", guess ? guess : "", guess ? "'?" : "");
                    return false;
                }
                if (!shape("NAME PATTERN R G B R2 G2 B2 SIZE", 9, 9, 3, 7)) return false;
                if (v[6] <= 0) {
                    fail(error, number, "material SIZE must be above 0, not %s", line.words[9]);
                    return false;
                }
                for (int k = 0; k < 3; ++k) {
                    m.colour[k] = v[k];
                    m.colour2[k] = v[k + 3];
                }
                m.size = v[6];
            }
            for (int k = 0; k < 3; ++k) {
                if (m.colour[k] < 0 || m.colour[k] > 1 || m.colour2[k] < 0 || m.colour2[k] > 1) {
                    fail(error, number, "colours run from 0 to 1");
                    return false;
                }
            }
            copyName(m.name, line.words[1]);
            ++materialCount;
        } else if (!strcmp(key, "box") || !strcmp(key, "block")) {
            const bool drawn = key[1] == 'o';
            const int want = drawn ? 7 : 6;
            if (!shape(drawn ? "MATERIAL X0 Y0 Z0 X1 Y1 Z1 [solid]" : "X0 Y0 Z0 X1 Y1 Z1", want, drawn ? 8 : 6,
                       drawn ? 2 : 1, 6))
                return false;
            const bool solidWord = drawn && args == 8 && !strcmp(line.words[8], "solid");
            if (drawn && args == 8 && !solidWord) {
                const char* const words[] = {"solid"};
                const bool close = nearestWord(line.words[8], words, 1) != nullptr;
                fail(error, number, "box: unknown word '%s' after the corners; %s", line.words[8],
                     close ? "did you mean 'solid'?" : "the only word allowed there is 'solid'");
                return false;
            }
            if (boxCount >= kMaxSceneBoxes) {
                fail(error, number, "more than %d boxes", kMaxSceneBoxes);
                return false;
            }
            SceneBox& box = boxes[boxCount];
            box.material = drawn ? findMaterial(line.words[1]) : -1;
            if (drawn && box.material < 0) {
                fail(error, number, "unknown material %s", line.words[1]);
                return false;
            }
            boxFrom(box);
            box.solid = !drawn || solidWord;
            ++boxCount;
        } else if (!strcmp(key, "view")) {
            if (!shape("PICTURE EX EY EZ LX LY LZ", 7, 7, 2, 6)) return false;
            if (viewCount >= kMaxSceneViews) {
                fail(error, number, "this is view %d; a room holds at most %d views", viewCount + 1, kMaxSceneViews);
                return false;
            }
            SceneView& view = views[viewCount];
            view.line = number;
            if (!copyName(view.picture, line.words[1])) {
                fail(error, number, "picture name too long");
                return false;
            }
            for (int k = 0; k < 3; ++k) {
                view.eye[k] = v[k];
                view.look[k] = v[k + 3];
            }
            if (v[0] == v[3] && v[1] == v[4] && v[2] == v[5]) {
                fail(error, number, "view: the eye and the look-at point are the same point, so the camera looks nowhere");
                return false;
            }
            if (v[0] == v[3] && v[2] == v[5]) {
                fail(error, number, "view: a camera cannot look straight up or down; move the eye or the look-at point a little in x or z");
                return false;
            }
            ++viewCount;
        } else if (!strcmp(key, "camera") || !strcmp(key, "message")) {
            const bool camera = key[0] == 'c';
            if (camera ? !shape("VIEW X0 Z0 X1 Z1", 5, 5, 2, 4) : !shape("X0 Z0 X1 Z1 TEXT", 5, kMaxTokens, 1, 4))
                return false;
            if (areaCount >= kMaxSceneAreas) {
                fail(error, number, "more than %d camera and message areas", kMaxSceneAreas);
                return false;
            }
            SceneArea& area = areas[areaCount];
            areaFrom(area);
            if (camera) {
                char* endView = nullptr;
                const long target = strtol(line.words[1], &endView, 10);
                if (*endView || target < 0 || target >= kMaxSceneViews) {
                    fail(error, number, "camera view must be a number from 0 to %d", kMaxSceneViews - 1);
                    return false;
                }
                area.kind = kCamera;
                area.targetView = (int)target;
            } else {
                area.kind = kMessage;
                if (!copyText(area.text, line.rest[5])) {
                    fail(error, number, "message text longer than %d characters", kMaxNameLength);
                    return false;
                }
                storyKind = kStoryMessage;
                storyIndex = areaCount;
            }
            ++areaCount;
        } else if (!strcmp(key, "object")) {
            if (args != 2 || (strcmp(line.words[2], "+z") && strcmp(line.words[2], "-z"))) {
                fail(error, number, "object needs SPRITE and +z or -z");
                return false;
            }
            if (objectCount >= kMaxSceneObjects) {
                fail(error, number, "this is object %d; a room holds at most %d objects", objectCount + 1, kMaxSceneObjects);
                return false;
            }
            SceneObject& object = objects[objectCount++];
            copyName(object.sprite, line.words[1]);
            object.facing = line.words[2][0] == '+' ? 1 : -1;
            object.line = number;
            storyKind = kStoryObject;
            storyIndex = objectCount - 1;
        } else if (!strcmp(key, "part") || !strcmp(key, "zone") || !strcmp(key, "text")) {
            if (objectCount == 0) {
                fail(error, number, "%s before any object", key);
                return false;
            }
            SceneObject& object = objects[objectCount - 1];
            if (key[0] == 'p') {
                if (!shape("MATERIAL X0 Y0 Z0 X1 Y1 Z1", 7, 7, 2, 6)) return false;
                if (object.partCount >= kMaxObjectParts) {
                    fail(error, number, "more than %d parts", kMaxObjectParts);
                    return false;
                }
                SceneBox& part = object.parts[object.partCount];
                part.material = findMaterial(line.words[1]);
                if (part.material < 0) {
                    fail(error, number, "unknown material %s", line.words[1]);
                    return false;
                }
                boxFrom(part);
                ++object.partCount;
            } else if (key[0] == 'z') {
                if (!shape("X0 Z0 X1 Z1", 4, 4, 1, 4)) return false;
                areaFrom(object.zone);
                object.hasZone = true;
            } else {
                if (args < 1 || !copyText(object.text, line.rest[1])) {
                    fail(error, number, "text needs a message of at most %d characters", kMaxNameLength);
                    return false;
                }
                object.textLine = number;
            }
        } else if (!strcmp(key, "start")) {
            if (!shape("X Z", 2, 2, 1, 2)) return false;
            start[0] = v[0];
            start[1] = v[1];
            hasStart = true;
            startLine = number;
        } else if (bool ok = false; parseStoryLine(*this, number, line.words, line.rest, line.count, ok, error)) {
            if (!ok) return false;
        } else {
            const char* guess = nearestWord(key, kKeywords, (int)(sizeof kKeywords / sizeof kKeywords[0]));
            if (guess) fail(error, number, "unknown line '%s'; did you mean '%s'?", key, guess);
            else fail(error, number, "unknown line '%s'", key);
            return false;
        }
    }
    // The room file lists the solid boxes and blocks first, then the areas, and the
    // game holds only the first kRoomTriggers of them.
    int solids = 0;
    for (int i = 0; i < boxCount; ++i) solids += boxes[i].solid ? 1 : 0;
    if (solids + areaCount > kRoomTriggers) {
        int line51 = 0;
        for (int i = 0, seen = 0; i < boxCount && !line51; ++i)
            if (boxes[i].solid && ++seen == kRoomTriggers + 1) line51 = boxes[i].line;
        if (!line51) line51 = areas[kRoomTriggers - solids].line;
        fail(error, line51,
             "this is trigger box %d of %d; a room holds at most %d (solid boxes and blocks count first, then "
             "camera and message areas)",
             kRoomTriggers + 1, solids + areaCount, kRoomTriggers);
        return false;
    }
    if (!roomFile[0]) {
        fail(error, number, "no room line names the room file");
        return false;
    }
    for (int i = 0; i < objectCount; ++i) {
        const SceneObject& object = objects[i];
        if (object.partCount == 0 || !object.hasZone || !object.text[0]) {
            fail(error, object.line, "object needs at least one part, a zone and a text");
            return false;
        }
    }
    return true;
}

int Scene::findMaterial(const char* name) const {
    for (int i = 0; i < materialCount; ++i)
        if (!strcmp(materials[i].name, name)) return i;
    return -1;
}

SpriteQuad Scene::spriteQuad(int objectIndex) const {
    const SceneObject& object = objects[objectIndex];
    float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
    for (int p = 0; p < object.partCount; ++p) {
        for (int k = 0; k < 3; ++k) {
            lo[k] = fminf(lo[k], object.parts[p].min[k]);
            hi[k] = fmaxf(hi[k], object.parts[p].max[k]);
        }
    }
    // A small margin keeps the object's edges off the picture's border.
    const float margin = 0.05f;
    return SpriteQuad{lo[0] - margin, lo[1] - margin, hi[0] + margin, hi[1] + margin, (lo[2] + hi[2]) * 0.5f};
}

void Scene::viewTransform(int viewIndex, float rotation[3], float position[3]) const {
    lookAtTransform(views[viewIndex].eye, views[viewIndex].look, rotation, position);
}

bool Scene::viewShows(int viewIndex, const float point[3]) const {
    float rotation[3], position[3];
    viewTransform(viewIndex, rotation, position);
    double p[3] = {point[0] + (double)position[0], point[1] + (double)position[1], point[2] + (double)position[2]};
    // Rz is the identity; then Ry, then Rx, as glRotatef builds them.
    const double y = rotation[1] * M_PI / 180.0, x = rotation[0] * M_PI / 180.0;
    const double ax = cos(y) * p[0] + sin(y) * p[2], az = -sin(y) * p[0] + cos(y) * p[2];
    const double by = cos(x) * p[1] - sin(x) * az, bz = sin(x) * p[1] + cos(x) * az;
    const double depth = -bz;
    if (depth < 1 || depth > 100) return false;
    return fabs(ax / depth) <= 1 && fabs(by / depth) <= 1;
}

int Scene::blockerAt(float x, float z) const {
    for (int i = 0; i < boxCount; ++i) {
        const SceneBox& b = boxes[i];
        if (!b.solid || b.max[1] <= -kPlayerHalf[1] || b.min[1] >= kPlayerHalf[1]) continue;
        const float overlapX = fminf(x + kPlayerHalf[0], b.max[0]) - fmaxf(x - kPlayerHalf[0], b.min[0]);
        const float overlapZ = fminf(z + kPlayerHalf[2], b.max[2]) - fmaxf(z - kPlayerHalf[2], b.min[2]);
        if (overlapX > kTouch && overlapZ > kTouch) return i;
    }
    return -1;
}

bool Scene::canStand(float x, float z) const { return blockerAt(x, z) < 0; }

namespace {

// Where the player can get to from the start: a grid of cells over the scene, each
// marked when the player's box centred on it is free of solid boxes and a chain of
// such cells leads there from the start.
struct ReachMap {
    float x0, z0, cell;
    int nx, nz;
    std::vector<uint8_t> blocked;
    std::vector<uint8_t> reached;

    int index(int i, int k) const { return k * nx + i; }

    // Marks the cells the player reaches from (sx, sz); false when the start itself is blocked.
    bool build(const Scene& scene, float sx, float sz) {
        float lo[2] = {sx, sz}, hi[2] = {sx, sz};
        auto grow = [&](float ax, float az, float bx, float bz) {
            lo[0] = fminf(lo[0], ax);
            lo[1] = fminf(lo[1], az);
            hi[0] = fmaxf(hi[0], bx);
            hi[1] = fmaxf(hi[1], bz);
        };
        for (int i = 0; i < scene.boxCount; ++i)
            if (scene.boxes[i].solid) grow(scene.boxes[i].min[0], scene.boxes[i].min[2], scene.boxes[i].max[0], scene.boxes[i].max[2]);
        for (int i = 0; i < scene.areaCount; ++i) grow(scene.areas[i].x0, scene.areas[i].z0, scene.areas[i].x1, scene.areas[i].z1);
        for (int i = 0; i < scene.objectCount; ++i) {
            const SceneArea& z = scene.objects[i].zone;
            grow(z.x0, z.z0, z.x1, z.z1);
        }
        for (int i = 0; i < scene.doorCount; ++i) grow(scene.doors[i].x0, scene.doors[i].z0, scene.doors[i].x1, scene.doors[i].z1);
        const float margin = 1.5f;
        x0 = lo[0] - margin;
        z0 = lo[1] - margin;
        const float width = hi[0] - lo[0] + 2 * margin, depth = hi[1] - lo[1] + 2 * margin;
        cell = 0.1f;
        if (width * depth / (cell * cell) > kMaxReachCells) cell = sqrtf(width * depth / kMaxReachCells);
        nx = (int)ceilf(width / cell) + 1;
        nz = (int)ceilf(depth / cell) + 1;
        blocked.assign((size_t)nx * nz, 0);
        reached.assign((size_t)nx * nz, 0);
        // Each solid box blocks the cells whose player box would sink into it.
        for (int b = 0; b < scene.boxCount; ++b) {
            const SceneBox& box = scene.boxes[b];
            if (!box.solid || box.max[1] <= -kPlayerHalf[1] || box.min[1] >= kPlayerHalf[1]) continue;
            const int i0 = std::max(0, (int)floorf((box.min[0] - kPlayerHalf[0] - x0) / cell));
            const int i1 = std::min(nx - 1, (int)ceilf((box.max[0] + kPlayerHalf[0] - x0) / cell));
            const int k0 = std::max(0, (int)floorf((box.min[2] - kPlayerHalf[2] - z0) / cell));
            const int k1 = std::min(nz - 1, (int)ceilf((box.max[2] + kPlayerHalf[2] - z0) / cell));
            for (int k = k0; k <= k1; ++k)
                for (int i = i0; i <= i1; ++i) {
                    const float x = x0 + i * cell, z = z0 + k * cell;
                    const float overlapX = fminf(x + kPlayerHalf[0], box.max[0]) - fmaxf(x - kPlayerHalf[0], box.min[0]);
                    const float overlapZ = fminf(z + kPlayerHalf[2], box.max[2]) - fmaxf(z - kPlayerHalf[2], box.min[2]);
                    if (overlapX > kTouch && overlapZ > kTouch) blocked[index(i, k)] = 1;
                }
        }
        // Start from the free cell nearest the start.
        const int si = (int)lrintf((sx - x0) / cell), sk = (int)lrintf((sz - z0) / cell);
        int first = -1;
        for (int r = 0; r <= 2 && first < 0; ++r)
            for (int k = sk - r; k <= sk + r && first < 0; ++k)
                for (int i = si - r; i <= si + r && first < 0; ++i)
                    if (i >= 0 && k >= 0 && i < nx && k < nz && !blocked[index(i, k)]) first = index(i, k);
        if (first < 0) return false;
        std::vector<int> queue = {first};
        reached[first] = 1;
        while (!queue.empty()) {
            const int at = queue.back();
            queue.pop_back();
            const int i = at % nx, k = at / nx;
            const int next[4][2] = {{i + 1, k}, {i - 1, k}, {i, k + 1}, {i, k - 1}};
            for (const auto& n : next) {
                if (n[0] < 0 || n[1] < 0 || n[0] >= nx || n[1] >= nz) continue;
                const int j = index(n[0], n[1]);
                if (blocked[j] || reached[j]) continue;
                reached[j] = 1;
                queue.push_back(j);
            }
        }
        return true;
    }

    // Whether the player's box, at some cell it reaches, touches the floor area.
    bool touches(const SceneArea& area) const {
        const float reachX = kPlayerHalf[0] + cell * 0.5f, reachZ = kPlayerHalf[2] + cell * 0.5f;
        const int i0 = std::max(0, (int)floorf((area.x0 - reachX - x0) / cell));
        const int i1 = std::min(nx - 1, (int)ceilf((area.x1 + reachX - x0) / cell));
        const int k0 = std::max(0, (int)floorf((area.z0 - reachZ - z0) / cell));
        const int k1 = std::min(nz - 1, (int)ceilf((area.z1 + reachZ - z0) / cell));
        for (int k = k0; k <= k1; ++k)
            for (int i = i0; i <= i1; ++i) {
                if (!reached[index(i, k)]) continue;
                const float x = x0 + i * cell, z = z0 + k * cell;
                if (x + reachX >= area.x0 && x - reachX <= area.x1 && z + reachZ >= area.z0 && z - reachZ <= area.z1)
                    return true;
            }
        return false;
    }
};

}  // namespace

void Scene::check(std::vector<SceneMessage>& problems, bool firstRoom) const {
    problems.clear();
    const int lineChars = messageLineCharacters();
    if (viewCount == 0) problem(problems, roomLine, "the room has no view");
    const float sx = hasStart ? start[0] : 0, sz = hasStart ? start[1] : 0;
    const float playerMin[3] = {sx - kPlayerHalf[0], -kPlayerHalf[1], sz - kPlayerHalf[2]};
    const float playerMax[3] = {sx + kPlayerHalf[0], kPlayerHalf[1], sz + kPlayerHalf[2]};
    if (firstRoom && hasStart && (sx != 0 || sz != 0)) problem(problems, startLine, "the game always starts the player at 0 0");
    for (int i = 0; i < boxCount; ++i) {
        const SceneBox& box = boxes[i];
        const int flat = flatAxis(box.min, box.max, 7);
        if (flat >= 0)
            problem(problems, box.line, "the box has no size in %c (from %g to %g)", kAxisNames[flat], box.min[flat],
                    box.max[flat]);
        if (!box.solid) continue;
        if (boxesTouch(playerMin, playerMax, box.min, box.max)) problem(problems, box.line, "a solid box covers the start");
        if (box.max[1] < -kPlayerHalf[1] || box.min[1] > kPlayerHalf[1])
            problem(problems, box.line, "a solid box above or below the player blocks nothing");
    }
    ReachMap reach;
    const bool reachKnown = canStand(sx, sz) && reach.build(*this, sx, sz);
    // Why the player never gets to a floor area: inside a solid box, or cut off.
    auto unreachable = [&](const SceneArea& area, const char* what) {
        for (int b = 0; b < boxCount; ++b) {
            const SceneBox& box = boxes[b];
            if (box.solid && box.max[1] > -kPlayerHalf[1] && box.min[1] < kPlayerHalf[1] &&
                insideBox(box, area.x0, area.z0, area.x1, area.z1)) {
                problem(problems, area.line, "the %s lies inside the solid box of line %d, where the player never gets", what,
                        box.line);
                return;
            }
        }
        if (reachKnown && !reach.touches(area))
            problem(problems, area.line, "the player cannot get to the %s from the start (it is outside the walls or shut off)",
                    what);
    };
    auto flatArea = [&](const SceneArea& area, const char* what) {
        const float lo[3] = {area.x0, 0, area.z0}, hi[3] = {area.x1, 1, area.z1};
        const int flat = flatAxis(lo, hi, 5);
        if (flat < 0) return false;
        problem(problems, area.line, "the %s has no size in %c (from %g to %g)", what, kAxisNames[flat], lo[flat], hi[flat]);
        return true;
    };
    for (int i = 0; i < areaCount; ++i) {
        const SceneArea& area = areas[i];
        const char* what = area.kind == kCamera ? "camera area" : "message area";
        if (!flatArea(area, what)) unreachable(area, what);
        if (area.kind == kCamera && area.targetView >= viewCount)
            problem(problems, area.line, "the camera area names view %d; the room has %s", area.targetView,
                    viewCount == 0 ? "no views" : viewCount == 1 ? "only view 0"
                                                                  : ("views 0 to " + std::to_string(viewCount - 1)).c_str());
        if (area.kind == kCamera && area.targetView < viewCount) {
            // The player, feet to head, at the area's middle and near its corners
            // (half a player in from each edge) must be in the picture, wherever the
            // player can stand there.
            const float inX = fminf(kPlayerHalf[0], (area.x1 - area.x0) * 0.5f);
            const float inZ = fminf(kPlayerHalf[2], (area.z1 - area.z0) * 0.5f);
            const float xs[3] = {area.x0 + inX, (area.x0 + area.x1) * 0.5f, area.x1 - inX};
            const float zs[3] = {area.z0 + inZ, (area.z0 + area.z1) * 0.5f, area.z1 - inZ};
            const float heights[2] = {-1.0f, 0.8f};
            bool shown = true;
            for (int a = 0; a < 3 && shown; ++a)
                for (int b = 0; b < 3 && shown; ++b) {
                    if (!canStand(xs[a], zs[b])) continue;
                    for (int h = 0; h < 2 && shown; ++h) {
                        const float p[3] = {xs[a], heights[h], zs[b]};
                        if (!viewShows(area.targetView, p)) {
                            problem(problems, area.line, "view %d does not show the player standing at %g %g %g",
                                    area.targetView, p[0], p[1], p[2]);
                            shown = false;
                        }
                    }
                }
        }
        if (area.kind == kMessage && (int)strlen(area.text) > lineChars)
            problem(problems, area.line, "the message is %d characters long; the line on screen holds %d",
                    (int)strlen(area.text), lineChars);
        if (area.kind == kMessage && strchr(area.text, '_'))
            problem(problems, area.line, "the game shows '_' as a space");
    }
    for (int i = 0; i < objectCount; ++i) {
        const SceneObject& object = objects[i];
        for (int p = 0; p < object.partCount; ++p) {
            const int flat = flatAxis(object.parts[p].min, object.parts[p].max, 7);
            if (flat >= 0)
                problem(problems, object.parts[p].line, "the part has no size in %c (from %g to %g)", kAxisNames[flat],
                        object.parts[p].min[flat], object.parts[p].max[flat]);
        }
        if (!flatArea(object.zone, "object's zone")) unreachable(object.zone, "object's zone");
        // Each view that shows the player at the zone's middle must show the sprite,
        // from the side it was drawn for.
        const SpriteQuad q = spriteQuad(i);
        const float cx = (object.zone.x0 + object.zone.x1) * 0.5f, cz = (object.zone.z0 + object.zone.z1) * 0.5f;
        const float middle[3] = {(q.x0 + q.x1) * 0.5f, (q.y0 + q.y1) * 0.5f, q.z};
        for (int a = 0; a < areaCount; ++a) {
            const SceneArea& area = areas[a];
            if (area.kind != kCamera || area.targetView >= viewCount) continue;
            if (cx < area.x0 || cx > area.x1 || cz < area.z0 || cz > area.z1) continue;
            if (!viewShows(area.targetView, middle))
                problem(problems, object.line, "view %d does not show the object", area.targetView);
            else if ((views[area.targetView].eye[2] - q.z) * object.facing <= 0)
                problem(problems, object.line, "view %d sees the object's sprite from behind", area.targetView);
        }
        if ((int)strlen(object.text) > lineChars)
            problem(problems, object.textLine, "the object's text is %d characters long; the line on screen holds %d",
                    (int)strlen(object.text), lineChars);
        if (strchr(object.text, '_')) problem(problems, object.textLine, "the game shows '_' as a space");
    }
    for (int i = 0; i < doorCount; ++i) {
        const SceneDoor& door = doors[i];
        SceneArea area = {};
        area.x0 = door.x0;
        area.z0 = door.z0;
        area.x1 = door.x1;
        area.z1 = door.z1;
        area.line = door.line;
        if (!flatArea(area, "door")) unreachable(area, "door");
    }
    // Texts of the story lines are shown on the message line too.
    auto storyText = [&](const char* text, int line, const char* what) {
        if ((int)strlen(text) > lineChars)
            problem(problems, line, "the %s is %d characters long; the line on screen holds %d", what, (int)strlen(text),
                    lineChars);
        if (strchr(text, '_')) problem(problems, line, "the game shows '_' as a space");
    };
    for (int i = 0; i < needCount; ++i) storyText(needs[i].text, needs[i].line, "need's text");
    for (int i = 0; i < doorCount; ++i)
        if (doors[i].say[0]) storyText(doors[i].say, doors[i].sayLine, "door's text");
    for (int i = 0; i < thingCount; ++i) storyText(things[i].words, things[i].line, "thing's words");
}

bool Scene::writeRoomFile(const char* fileName) const {
    FILE* f = fopen(fileName, "w");
    if (!f) return false;
    fprintf(f, "%d\n", viewCount);
    for (int i = 0; i < viewCount; ++i) {
        float rotation[3], position[3];
        viewTransform(i, rotation, position);
        // Printed so that they read back as exactly the floats the pictures were drawn with.
        fprintf(f, "%s ", views[i].picture);
        putFloats(f, rotation[0], rotation[1], rotation[2], position[0], position[1], position[2]);
        fputc('\n', f);
    }
    int solidCount = 0;
    for (int i = 0; i < boxCount; ++i) solidCount += boxes[i].solid ? 1 : 0;
    fprintf(f, "%d\n", solidCount + areaCount);
    for (int i = 0; i < boxCount; ++i) {
        const SceneBox& box = boxes[i];
        if (!box.solid) continue;
        putFloats(f, (box.min[0] + box.max[0]) * 0.5f, (box.min[1] + box.max[1]) * 0.5f, (box.min[2] + box.max[2]) * 0.5f,
                  box.max[0] - box.min[0], box.max[1] - box.min[1], box.max[2] - box.min[2]);
        fprintf(f, "%d\n", kSolid);
    }
    for (int i = 0; i < areaCount; ++i) {
        const SceneArea& area = areas[i];
        putFloats(f, (area.x0 + area.x1) * 0.5f, (kAreaBottom + kAreaTop) * 0.5f, (area.z0 + area.z1) * 0.5f,
                  area.x1 - area.x0, kAreaTop - kAreaBottom, area.z1 - area.z0);
        fprintf(f, "%d ", area.kind);
        if (area.kind == kCamera) fprintf(f, "%d\n", area.targetView);
        else {
            writeMessageWord(f, area.text);
            fputc('\n', f);
        }
    }
    fprintf(f, "%d\n", objectCount);
    for (int i = 0; i < objectCount; ++i) {
        const SceneObject& object = objects[i];
        const SpriteQuad q = spriteQuad(i);
        const SceneArea& zone = object.zone;
        // White, opaque, blended and textured: the sprite's dark surround is keyed out.
        putFloats(f, q.x0, q.y0, q.z, q.x1, q.y1, q.z);
        fprintf(f, "%s 1 1 1 1 1 1\n", object.sprite);
        putFloats(f, (zone.x0 + zone.x1) * 0.5f, (kAreaBottom + kAreaTop) * 0.5f, (zone.z0 + zone.z1) * 0.5f,
                  zone.x1 - zone.x0, kAreaTop - kAreaBottom, zone.z1 - zone.z0);
        writeMessageWord(f, object.text);
        fputc('\n', f);
    }
    return fclose(f) == 0;
}
