// Reading a scene file: each line is cut into words and handed to the reader of its
// kind (scene_lines.cpp); once every line is read, what the whole scene must keep
// to is checked (the room's trigger boxes, a room line, objects with all they need).
// Depends on scene_lines.h and world/room.h (the room's trigger capacity).
#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "input_file.h"  // the scene read within its bound, never a FIFO
#include "scene.h"
#include "scene_line.h"
#include "scene_lines.h"
#include "scene_sound_lines.h"
#include "world/room.h"

namespace {

// Reads one line that is not blank; false with the line's error on a mistake.
bool readLine(Scene& scene, SceneLine& line) {
    const SceneLineKind* kind = findSceneLineKind(line.words[0]);
    if (!kind) {
        const char* guess = guessSceneLineKind(line.key);
        if (guess) return line.fail("unknown line '%s'; did you mean '%s'?", line.key, guess);
        return line.fail("unknown line '%s'", line.key);
    }
    line.usage = kind->usage;
    return kind->read(scene, line);
}

// Whether a kind of line begins a door, message area or object, and whether it
// belongs to the latest of them.
bool beginsItem(const char* key) { return !strcmp(key, "object") || !strcmp(key, "door") || !strcmp(key, "message"); }
bool belongsToItem(const char* key) {
    static const char* const kParts[] = {"part", "zone", "text", "carry", "need", "give", "say"};
    for (const char* part : kParts)
        if (!strcmp(key, part)) return true;
    return false;
}

// Puts a message about a line of the scene into the caller's record; false.
bool fail(SceneMessage& error, int line, const char* text) {
    snprintf(error.text, sizeof error.text, "%s", text);
    error.line = line;
    return false;
}

// The room file lists the solid boxes and blocks first, then the areas, and the
// game holds only the first kMaxTriggers of them: refuses a scene with more, at
// the line of the first one over.
bool checkTriggerCount(const Scene& scene, SceneMessage& error) {
    int solids = 0;
    for (int i = 0; i < scene.boxCount; ++i) solids += scene.boxes[i].solid ? 1 : 0;
    if (solids + scene.areaCount <= kMaxTriggers) return true;
    int over = 0;
    for (int i = 0, seen = 0; i < scene.boxCount && !over; ++i)
        if (scene.boxes[i].solid && ++seen == kMaxTriggers + 1) over = scene.boxes[i].line;
    if (!over) over = scene.areas[kMaxTriggers - solids].line;
    char text[256];
    snprintf(text, sizeof text,
             "this is trigger box %d of %d; a room holds at most %d (solid boxes and blocks count first, then "
             "camera and message areas)",
             kMaxTriggers + 1, solids + scene.areaCount, kMaxTriggers);
    return fail(error, over, text);
}

// Refuses an object that lacks a part, a zone or a text, naming what it lacks and
// the lines that give it.
bool incompleteObject(const SceneObject& object, SceneMessage& error) {
    const struct {
        bool missing;
        const char* what;
        const char* line;
    } needs[] = {{object.partCount == 0, "no part", "part MATERIAL X0 Y0 Z0 X1 Y1 Z1"},
                 {!object.hasZone, "no zone", "zone X0 Z0 X1 Z1"},
                 {!object.text[0], "no text", "text TEXT"}};
    std::string lacks, lines;
    for (const auto& need : needs) {
        if (!need.missing) continue;
        lacks += (lacks.empty() ? "" : " and ") + std::string(need.what);
        lines += (lines.empty() ? "'" : ", '") + std::string(need.line) + "'";
    }
    const std::string text = "object needs at least one part, a zone and a text; this one has " + lacks +
                             ": add " + lines + " after the object line";
    return fail(error, object.line, text.c_str());
}

// Refuses a view whose eye stands inside a drawn box: its picture would show the
// box from within.
bool checkEyes(const Scene& scene, SceneMessage& error) {
    for (int v = 0; v < scene.viewCount; ++v) {
        const float* eye = scene.views[v].eye;
        for (int b = 0; b < scene.boxCount; ++b) {
            const SceneBox& box = scene.boxes[b];
            if (box.material < 0) continue;
            bool inside = true;
            for (int k = 0; k < 3; ++k) inside = inside && box.min[k] < eye[k] && eye[k] < box.max[k];
            if (!inside) continue;
            char text[256];
            snprintf(text, sizeof text,
                     "view: the camera's eye %g %g %g is inside the box of line %d; move the eye out of the box, or the "
                     "picture shows the box from within",
                     eye[0], eye[1], eye[2], box.line);
            return fail(error, scene.views[v].line, text);
        }
    }
    return true;
}

// What the whole scene must hold once every line is read; lastLine is the file's
// last. Each check that finds a fault adds it to errors; a check a bad line already
// answers for (a room line that did not read) stays quiet, so each fault shows once.
void checkWhole(const Scene& scene, int lastLine, bool roomLineFailed, std::vector<SceneMessage>& errors) {
    SceneMessage error = {};
    if (!checkTriggerCount(scene, error)) errors.push_back(error);
    if (!checkEyes(scene, error)) errors.push_back(error);
    if (!checkSceneSounds(scene, error)) errors.push_back(error);
    if (!scene.roomFile[0] && !roomLineFailed) {
        fail(error, lastLine, "no room line names the room file");
        errors.push_back(error);
    }
    for (int i = 0; i < scene.objectCount; ++i) {
        const SceneObject& object = scene.objects[i];
        if (object.partCount == 0 || !object.hasZone || !object.text[0]) {
            incompleteObject(object, error);
            errors.push_back(error);
        }
    }
}

}  // namespace

bool Scene::load(const char* fileName, SceneMessage& error) {
    std::vector<SceneMessage> errors;
    if (load(fileName, errors)) return true;
    error = errors[0];
    return false;
}

bool Scene::load(const char* fileName, std::vector<SceneMessage>& errors) {
    std::string why;
    FILE* f = openInputFile(fileName, kMaxSceneFileBytes, why);
    if (!f) {
        SceneMessage error = {};
        snprintf(error.text, sizeof error.text, "cannot open the scene file: %s", why.c_str());
        errors.push_back(error);
        return false;
    }
    std::vector<char> text;
    char chunk[4096];
    size_t n;
    while ((long)text.size() <= kMaxSceneFileBytes && (n = fread(chunk, 1, sizeof chunk, f)) > 0)
        text.insert(text.end(), chunk, chunk + n);
    fclose(f);
    text.push_back(0);
    return parse(text.data(), errors);
}

bool Scene::parse(const char* text, SceneMessage& error) {
    std::vector<SceneMessage> errors;
    if (parse(text, errors)) return true;
    error = errors[0];
    return false;
}

bool Scene::parse(const char* text, std::vector<SceneMessage>& errors) {
    const size_t before = errors.size();
    memset(this, 0, sizeof(Scene));
    lightDirection[0] = 0.3f;
    lightDirection[1] = -1.0f;
    lightDirection[2] = -0.5f;
    ambient = 0.5f;
    storyKind = -1;
    static SceneLine line;
    SceneMessage error = {};
    line.error = &error;
    int number = 0;
    bool roomLineFailed = false;
    // Set after a door, message or object line that did not read: the lines that
    // belong to it are skipped (they would land on the item before it), so only the
    // bad line is reported.
    bool itemFailed = false;
    for (const char* at = text; *at;) {
        const char* end = strchr(at, '\n');
        const size_t length = end ? (size_t)(end - at) : strlen(at);
        ++number;
        if (length >= (size_t)kMaxLineLength) {
            fail(error, number, "line too long");
            errors.push_back(error);
            at += length + (end ? 1 : 0);
            continue;
        }
        line.split(at, length);
        at += length + (end ? 1 : 0);
        if (line.count == 0) continue;
        line.number = number;
        line.key = line.words[0];
        line.args = line.count - 1;
        line.usage = "";
        if (beginsItem(line.key)) itemFailed = false;
        else if (itemFailed && belongsToItem(line.key)) continue;
        // A bad line is reported and reading goes on with the next, so one run shows
        // every mistake of the file.
        if (!readLine(*this, line)) {
            errors.push_back(error);
            roomLineFailed = roomLineFailed || !strcmp(line.key, "room");
            if (beginsItem(line.key)) itemFailed = true;
        }
    }
    checkWhole(*this, number, roomLineFailed, errors);
    return errors.size() == before;
}
