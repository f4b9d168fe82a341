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

// What the whole scene must hold once every line is read; lastLine is the file's last.
bool checkWhole(const Scene& scene, int lastLine, SceneMessage& error) {
    if (!checkTriggerCount(scene, error) || !checkEyes(scene, error)) return false;
    if (!checkSceneSounds(scene, error)) return false;
    if (!scene.roomFile[0]) return fail(error, lastLine, "no room line names the room file");
    for (int i = 0; i < scene.objectCount; ++i) {
        const SceneObject& object = scene.objects[i];
        if (object.partCount == 0 || !object.hasZone || !object.text[0]) return incompleteObject(object, error);
    }
    return true;
}

}  // namespace

bool Scene::load(const char* fileName, SceneMessage& error) {
    std::string why;
    FILE* f = openInputFile(fileName, kMaxSceneFileBytes, why);
    if (!f) {
        snprintf(error.text, sizeof error.text, "cannot open the scene file: %s", why.c_str());
        error.line = 0;
        return false;
    }
    std::vector<char> text;
    char chunk[4096];
    size_t n;
    while ((long)text.size() <= kMaxSceneFileBytes && (n = fread(chunk, 1, sizeof chunk, f)) > 0)
        text.insert(text.end(), chunk, chunk + n);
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
    static SceneLine line;
    line.error = &error;
    int number = 0;
    for (const char* at = text; *at;) {
        const char* end = strchr(at, '\n');
        const size_t length = end ? (size_t)(end - at) : strlen(at);
        ++number;
        if (length >= (size_t)kMaxLineLength) return fail(error, number, "line too long");
        line.split(at, length);
        at += length + (end ? 1 : 0);
        if (line.count == 0) continue;
        line.number = number;
        line.key = line.words[0];
        line.args = line.count - 1;
        line.usage = "";
        if (!readLine(*this, line)) return false;
    }
    return checkWhole(*this, number, error);
}
