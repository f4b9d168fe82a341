// Reading, checking and writing out a scene: the scene file's lines into the Scene
// record, the checks an author wants before playing, and the room file the game reads.
// Depends on the C library; the trigger kinds and the player's box follow the game.
#include "scene.h"

#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

namespace {

// Kinds and sizes of the game's triggers and player.
const int kSolid = 1;
const int kCamera = 2;
const int kMessage = 3;
const float kPlayerHalf[3] = {0.5f, 2.5f, 0.5f};
// Longest message that fits on one line of the game's message font.
const int kMessageLineChars = 45;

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

// Reports "name:line: message" into the caller's buffer.
void fail(char* error, int errorSize, const char* name, int line, const char* format, ...) {
    char message[512];
    va_list args;
    va_start(args, format);
    vsnprintf(message, sizeof message, format, args);
    va_end(args);
    if (error && errorSize > 0) snprintf(error, errorSize, "%s:%d: %s", name, line, message);
}

bool readNumber(const char* word, float& value) {
    char* end = nullptr;
    const float v = strtof(word, &end);
    if (end == word || *end || !isfinite(v)) return false;
    value = v;
    return true;
}

// Copies a name, refusing one that is empty or too long.
bool copyName(char* to, const char* from) {
    const size_t n = strlen(from);
    if (n == 0 || n > (size_t)kMaxNameLength) return false;
    memcpy(to, from, n + 1);
    return true;
}

// Copies the text at the end of a line without trailing blanks or comment.
bool copyText(char* to, const char* from) {
    size_t n = strcspn(from, "#\r\n");
    while (n > 0 && (from[n - 1] == ' ' || from[n - 1] == '\t')) --n;
    if (n == 0 || n > (size_t)kMaxNameLength) return false;
    memcpy(to, from, n);
    to[n] = 0;
    return true;
}

bool boxesTouch(const float amin[3], const float amax[3], const float bmin[3], const float bmax[3]) {
    for (int k = 0; k < 3; ++k)
        if (amax[k] < bmin[k] || bmax[k] < amin[k]) return false;
    return true;
}

void appendReport(char* report, int reportSize, int& problems, const char* format, ...) {
    ++problems;
    if (!report || reportSize <= 0) return;
    const size_t used = strlen(report);
    if ((int)used >= reportSize - 1) return;
    va_list args;
    va_start(args, format);
    vsnprintf(report + used, reportSize - used, format, args);
    va_end(args);
}

// Prints a float as briefly as it reads back exactly.
void putFloat(FILE* f, float value, char after) {
    char text[32];
    snprintf(text, sizeof text, "%g", value);
    if (strtof(text, nullptr) != value) snprintf(text, sizeof text, "%.9g", value);
    if (!strcmp(text, "-0")) strcpy(text, "0");
    fprintf(f, "%s%c", text, after);
}

// Prints six floats, each followed by a space.
void putFloats(FILE* f, float a, float b, float c, float d, float e, float g) {
    const float values[6] = {a, b, c, d, e, g};
    for (float v : values) putFloat(f, v, ' ');
}

// Writes a message as a word of the room file: spaces become underscores.
void writeMessageWord(FILE* f, const char* text) {
    for (const char* c = text; *c; ++c) fputc(*c == ' ' ? '_' : *c, f);
}

}  // namespace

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

bool Scene::load(const char* fileName, char* error, int errorSize) {
    FILE* f = fopen(fileName, "rb");
    if (!f) {
        fail(error, errorSize, fileName, 0, "cannot open the scene file");
        return false;
    }
    std::vector<char> text;
    char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) text.insert(text.end(), chunk, chunk + n);
    fclose(f);
    text.push_back(0);
    return parse(text.data(), fileName, error, errorSize);
}

bool Scene::parse(const char* text, const char* name, char* error, int errorSize) {
    memset(this, 0, sizeof(Scene));
    lightDirection[0] = 0.3f;
    lightDirection[1] = -1.0f;
    lightDirection[2] = -0.5f;
    ambient = 0.5f;
    static Line line;
    int number = 0;
    for (const char* at = text; *at;) {
        const char* end = strchr(at, '\n');
        const size_t length = end ? (size_t)(end - at) : strlen(at);
        ++number;
        if (length >= (size_t)kMaxLine) {
            fail(error, errorSize, name, number, "line too long");
            return false;
        }
        line.split(at, length);
        at += length + (end ? 1 : 0);
        if (line.count == 0) continue;
        const char* key = line.words[0];
        const int args = line.count - 1;
        float v[12] = {};
        // Reads words first..first+count-1 as numbers.
        auto numbers = [&](int first, int count) {
            if (first + count > line.count) return false;
            for (int i = 0; i < count; ++i)
                if (!readNumber(line.words[first + i], v[i])) return false;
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
                fail(error, errorSize, name, number, "room needs one file name");
                return false;
            }
        } else if (!strcmp(key, "light")) {
            if (args != 4 || !numbers(1, 4)) {
                fail(error, errorSize, name, number, "light needs DX DY DZ AMBIENT");
                return false;
            }
            const float length3 = sqrtf(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
            if (length3 <= 0 || v[3] < 0 || v[3] > 1) {
                fail(error, errorSize, name, number, "light needs a direction and an ambient share from 0 to 1");
                return false;
            }
            for (int k = 0; k < 3; ++k) lightDirection[k] = v[k] / length3;
            ambient = v[3];
        } else if (!strcmp(key, "lamp")) {
            if (args != 5 || !numbers(1, 5) || v[3] <= 0) {
                fail(error, errorSize, name, number, "lamp needs X Y Z RANGE STRENGTH, RANGE above 0");
                return false;
            }
            if (lampCount >= kMaxLamps) {
                fail(error, errorSize, name, number, "more than %d lamps", kMaxLamps);
                return false;
            }
            Lamp& lamp = lamps[lampCount++];
            for (int k = 0; k < 3; ++k) lamp.position[k] = v[k];
            lamp.range = v[3];
            lamp.strength = v[4];
        } else if (!strcmp(key, "material")) {
            if (args < 2) {
                fail(error, errorSize, name, number, "material needs a name and a pattern");
                return false;
            }
            if (materialCount >= kMaxMaterials) {
                fail(error, errorSize, name, number, "more than %d materials", kMaxMaterials);
                return false;
            }
            if (findMaterial(line.words[1]) >= 0) {
                fail(error, errorSize, name, number, "material %s is already defined", line.words[1]);
                return false;
            }
            Material& m = materials[materialCount];
            const char* kind = line.words[2];
            if (!strcmp(kind, "plain")) {
                if (args != 5 || !numbers(3, 3)) {
                    fail(error, errorSize, name, number, "plain material needs R G B");
                    return false;
                }
                m.pattern = kPatternPlain;
                for (int k = 0; k < 3; ++k) m.colour[k] = m.colour2[k] = v[k];
                m.size = 1;
            } else {
                if (!strcmp(kind, "checker")) m.pattern = kPatternChecker;
                else if (!strcmp(kind, "stripes")) m.pattern = kPatternStripes;
                else if (!strcmp(kind, "bricks")) m.pattern = kPatternBricks;
                else {
                    fail(error, errorSize, name, number, "unknown pattern %s", kind);
                    return false;
                }
                if (args != 9 || !numbers(3, 7) || v[6] <= 0) {
                    fail(error, errorSize, name, number, "%s material needs R G B R2 G2 B2 SIZE, SIZE above 0", kind);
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
                    fail(error, errorSize, name, number, "colours run from 0 to 1");
                    return false;
                }
            }
            copyName(m.name, line.words[1]);
            ++materialCount;
        } else if (!strcmp(key, "box") || !strcmp(key, "block")) {
            const bool drawn = key[1] == 'o';
            const int want = drawn ? 7 : 6;
            const bool solidWord = drawn && args == 8 && !strcmp(line.words[8], "solid");
            if (!(args == want || solidWord) || !numbers(drawn ? 2 : 1, 6)) {
                fail(error, errorSize, name, number, drawn ? "box needs MATERIAL X0 Y0 Z0 X1 Y1 Z1 [solid]"
                                                           : "block needs X0 Y0 Z0 X1 Y1 Z1");
                return false;
            }
            if (boxCount >= kMaxSceneBoxes) {
                fail(error, errorSize, name, number, "more than %d boxes", kMaxSceneBoxes);
                return false;
            }
            SceneBox& box = boxes[boxCount];
            box.material = drawn ? findMaterial(line.words[1]) : -1;
            if (drawn && box.material < 0) {
                fail(error, errorSize, name, number, "unknown material %s", line.words[1]);
                return false;
            }
            boxFrom(box);
            box.solid = !drawn || solidWord;
            ++boxCount;
        } else if (!strcmp(key, "view")) {
            if (args != 7 || !numbers(2, 6)) {
                fail(error, errorSize, name, number, "view needs PICTURE EX EY EZ LX LY LZ");
                return false;
            }
            if (viewCount >= kMaxSceneViews) {
                fail(error, errorSize, name, number, "more than %d views", kMaxSceneViews);
                return false;
            }
            SceneView& view = views[viewCount];
            if (!copyName(view.picture, line.words[1])) {
                fail(error, errorSize, name, number, "picture name too long");
                return false;
            }
            for (int k = 0; k < 3; ++k) {
                view.eye[k] = v[k];
                view.look[k] = v[k + 3];
            }
            if (v[0] == v[3] && v[2] == v[5]) {
                fail(error, errorSize, name, number, "a view cannot look straight up or down");
                return false;
            }
            ++viewCount;
        } else if (!strcmp(key, "camera") || !strcmp(key, "message")) {
            const bool camera = key[0] == 'c';
            if (camera ? (args != 5 || !numbers(2, 4)) : (args < 5 || !numbers(1, 4))) {
                fail(error, errorSize, name, number, camera ? "camera needs VIEW X0 Z0 X1 Z1" : "message needs X0 Z0 X1 Z1 TEXT");
                return false;
            }
            if (areaCount >= kMaxSceneAreas) {
                fail(error, errorSize, name, number, "more than %d camera and message areas", kMaxSceneAreas);
                return false;
            }
            SceneArea& area = areas[areaCount];
            areaFrom(area);
            if (camera) {
                char* endView = nullptr;
                const long target = strtol(line.words[1], &endView, 10);
                if (*endView || target < 0 || target >= kMaxSceneViews) {
                    fail(error, errorSize, name, number, "camera view must be a number from 0 to %d", kMaxSceneViews - 1);
                    return false;
                }
                area.kind = kCamera;
                area.targetView = (int)target;
            } else {
                area.kind = kMessage;
                if (!copyText(area.text, line.rest[5])) {
                    fail(error, errorSize, name, number, "message text longer than %d characters", kMaxNameLength);
                    return false;
                }
            }
            ++areaCount;
        } else if (!strcmp(key, "object")) {
            if (args != 2 || (strcmp(line.words[2], "+z") && strcmp(line.words[2], "-z"))) {
                fail(error, errorSize, name, number, "object needs SPRITE and +z or -z");
                return false;
            }
            if (objectCount >= kMaxSceneObjects) {
                fail(error, errorSize, name, number, "more than %d objects", kMaxSceneObjects);
                return false;
            }
            SceneObject& object = objects[objectCount++];
            copyName(object.sprite, line.words[1]);
            object.facing = line.words[2][0] == '+' ? 1 : -1;
            object.line = number;
        } else if (!strcmp(key, "part") || !strcmp(key, "zone") || !strcmp(key, "text")) {
            if (objectCount == 0) {
                fail(error, errorSize, name, number, "%s before any object", key);
                return false;
            }
            SceneObject& object = objects[objectCount - 1];
            if (key[0] == 'p') {
                if (args != 7 || !numbers(2, 6)) {
                    fail(error, errorSize, name, number, "part needs MATERIAL X0 Y0 Z0 X1 Y1 Z1");
                    return false;
                }
                if (object.partCount >= kMaxObjectParts) {
                    fail(error, errorSize, name, number, "more than %d parts", kMaxObjectParts);
                    return false;
                }
                SceneBox& part = object.parts[object.partCount];
                part.material = findMaterial(line.words[1]);
                if (part.material < 0) {
                    fail(error, errorSize, name, number, "unknown material %s", line.words[1]);
                    return false;
                }
                boxFrom(part);
                ++object.partCount;
            } else if (key[0] == 'z') {
                if (args != 4 || !numbers(1, 4)) {
                    fail(error, errorSize, name, number, "zone needs X0 Z0 X1 Z1");
                    return false;
                }
                areaFrom(object.zone);
                object.hasZone = true;
            } else {
                if (args < 1 || !copyText(object.text, line.rest[1])) {
                    fail(error, errorSize, name, number, "text needs a message of at most %d characters", kMaxNameLength);
                    return false;
                }
            }
        } else if (!strcmp(key, "start")) {
            if (args != 2 || !numbers(1, 2)) {
                fail(error, errorSize, name, number, "start needs X Z");
                return false;
            }
            start[0] = v[0];
            start[1] = v[1];
            hasStart = true;
        } else {
            fail(error, errorSize, name, number, "unknown line '%s'", key);
            return false;
        }
    }
    if (!roomFile[0]) {
        fail(error, errorSize, name, number, "no room line names the room file");
        return false;
    }
    for (int i = 0; i < objectCount; ++i) {
        const SceneObject& object = objects[i];
        if (object.partCount == 0 || !object.hasZone || !object.text[0]) {
            fail(error, errorSize, name, object.line, "object needs at least one part, a zone and a text");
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

int Scene::check(char* report, int reportSize) const {
    if (report && reportSize > 0) report[0] = 0;
    int problems = 0;
    if (viewCount == 0) appendReport(report, reportSize, problems, "the room has no view\n");
    const float sx = hasStart ? start[0] : 0, sz = hasStart ? start[1] : 0;
    const float playerMin[3] = {sx - kPlayerHalf[0], -kPlayerHalf[1], sz - kPlayerHalf[2]};
    const float playerMax[3] = {sx + kPlayerHalf[0], kPlayerHalf[1], sz + kPlayerHalf[2]};
    if (hasStart && (sx != 0 || sz != 0))
        appendReport(report, reportSize, problems, "start: the game always starts the player at 0 0\n");
    for (int i = 0; i < boxCount; ++i) {
        const SceneBox& box = boxes[i];
        if (!box.solid) continue;
        if (boxesTouch(playerMin, playerMax, box.min, box.max))
            appendReport(report, reportSize, problems, "line %d: a solid box covers the start\n", box.line);
        if (box.max[1] < -kPlayerHalf[1] || box.min[1] > kPlayerHalf[1])
            appendReport(report, reportSize, problems, "line %d: a solid box above or below the player blocks nothing\n", box.line);
    }
    for (int i = 0; i < areaCount; ++i) {
        const SceneArea& area = areas[i];
        if (area.kind == kCamera && area.targetView >= viewCount)
            appendReport(report, reportSize, problems, "line %d: camera area names view %d, the room has %d\n", area.line,
                         area.targetView, viewCount);
        if (area.kind == kCamera && area.targetView < viewCount) {
            // The player, feet to head, at the area's middle and near its corners
            // (half a player in from each edge) must be in the picture.
            const float inX = fminf(kPlayerHalf[0], (area.x1 - area.x0) * 0.5f);
            const float inZ = fminf(kPlayerHalf[2], (area.z1 - area.z0) * 0.5f);
            const float xs[3] = {area.x0 + inX, (area.x0 + area.x1) * 0.5f, area.x1 - inX};
            const float zs[3] = {area.z0 + inZ, (area.z0 + area.z1) * 0.5f, area.z1 - inZ};
            const float heights[2] = {-1.0f, 0.8f};
            bool shown = true;
            for (int a = 0; a < 3; ++a)
                for (int b = 0; b < 3; ++b)
                    for (int h = 0; h < 2; ++h) {
                        const float p[3] = {xs[a], heights[h], zs[b]};
                        if (!viewShows(area.targetView, p)) {
                            if (shown)
                                appendReport(report, reportSize, problems,
                                             "line %d: view %d does not show the player at %g %g %g\n", area.line,
                                             area.targetView, p[0], p[1], p[2]);
                            shown = false;
                        }
                    }
        }
        if (area.kind == kMessage && (int)strlen(area.text) > kMessageLineChars)
            appendReport(report, reportSize, problems, "line %d: message longer than one line (%d characters)\n", area.line,
                         kMessageLineChars);
        if (area.kind == kMessage && strchr(area.text, '_'))
            appendReport(report, reportSize, problems, "line %d: the game shows '_' as a space\n", area.line);
    }
    for (int i = 0; i < objectCount; ++i) {
        const SceneObject& object = objects[i];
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
                appendReport(report, reportSize, problems, "line %d: view %d does not show the object\n", object.line,
                             area.targetView);
            else if ((views[area.targetView].eye[2] - q.z) * object.facing <= 0)
                appendReport(report, reportSize, problems, "line %d: view %d sees the object's sprite from behind\n",
                             object.line, area.targetView);
        }
        if ((int)strlen(object.text) > kMessageLineChars)
            appendReport(report, reportSize, problems, "line %d: object text longer than one line (%d characters)\n",
                         object.line, kMessageLineChars);
        if (strchr(object.text, '_'))
            appendReport(report, reportSize, problems, "line %d: the game shows '_' as a space\n", object.line);
    }
    return problems;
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
