// Reading a scene file: each line is cut into words and handed to the reader of its
// kind (scene_lines.cpp); once every line is read, what the whole scene must keep
// to is checked (the room's trigger boxes, a room line, objects with all they need).
// Depends on scene_lines.h and world/room.h (the room's trigger capacity).
#include <errno.h>
#include <stdio.h>
#include <math.h>
#include <string.h>
#include <sys/stat.h>  // lstat: a mesh file must be a regular file, not a link

#include <string>
#include <vector>

#include "input_file.h"  // the scene read within its bound, never a FIFO
#include "scene.h"
#include "image_material.h"  // MaterialImage: an image material's picture
#include "mesh_model.h"  // MeshModel: a mesh line's model and its box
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

// Adds the ceiling line's slab over the x and z extent of every drawn box, so the
// room is closed above; false when the boxes are full.
bool closeCeiling(Scene& scene, SceneMessage& error) {
    if (!scene.hasCeiling) return true;
    if (scene.boxCount >= kMaxSceneBoxes) return fail(error, scene.ceilingLine, "ceiling: more than the boxes allowed");
    float lo[2] = {1e30f, 1e30f}, hi[2] = {-1e30f, -1e30f};
    for (int b = 0; b < scene.boxCount; ++b) {
        const SceneBox& box = scene.boxes[b];
        if (box.material < 0) continue;
        lo[0] = fminf(lo[0], box.min[0]), hi[0] = fmaxf(hi[0], box.max[0]);
        lo[1] = fminf(lo[1], box.min[2]), hi[1] = fmaxf(hi[1], box.max[2]);
    }
    if (lo[0] > hi[0]) return fail(error, scene.ceilingLine, "ceiling: no drawn box to close the room over");
    SceneBox& slab = scene.boxes[scene.boxCount++];
    slab.min[0] = lo[0], slab.max[0] = hi[0];
    slab.min[2] = lo[1], slab.max[2] = hi[1];
    slab.min[1] = scene.ceilingHeight, slab.max[1] = scene.ceilingHeight + kCeilingThickness;
    slab.material = scene.ceilingMaterial;
    slab.solid = false;
    slab.line = scene.ceilingLine;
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

bool Scene::load(const char* fileName, SceneMessage& error, const char* modelFolder) {
    std::vector<SceneMessage> errors;
    if (load(fileName, errors, modelFolder)) return true;
    error = errors[0];
    return false;
}

bool Scene::load(const char* fileName, std::vector<SceneMessage>& errors, const char* modelFolder) {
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
    if (!parse(text.data(), errors)) return false;
    const char* slash = strrchr(fileName, '/');
    const std::string folder =
        modelFolder ? std::string(modelFolder) : slash ? std::string(fileName, slash - fileName) : std::string(".");
    SceneMessage error = {};
    if (placeMeshes(folder.c_str(), error)) return true;
    errors.push_back(error);
    return false;
}

bool Scene::placeMeshes(const char* folder, SceneMessage& error) {
    for (int i = 0; i < materialCount; ++i) {
        Material& m = materials[i];
        if (m.pattern != kPatternImage) continue;
        snprintf(m.imagePath, sizeof m.imagePath, "%s/%s", folder, m.imageFile);
        MaterialImage image;
        std::string problem;
        if (!image.read(m.imagePath, problem)) {
            char text[512];
            snprintf(text, sizeof text, "material %s: the image %s does not read: %s", m.name, m.imageFile,
                     problem.c_str());
            return fail(error, m.line, text);
        }
        image.mean(m.colour);
        for (int k = 0; k < 3; ++k) m.colour2[k] = m.colour[k];
    }
    for (int i = 0; i < meshCount; ++i) {
        SceneMesh& mesh = meshes[i];
        snprintf(mesh.path, sizeof mesh.path, "%s/%s", folder, mesh.file);
        // Never a link: the model is the file the scene names.
        struct stat status;
        if (lstat(mesh.path, &status) != 0 || !S_ISREG(status.st_mode)) {
            char text[512];
            snprintf(text, sizeof text, "mesh: %s is not a regular file beside the scene%s", mesh.file,
                     lstat(mesh.path, &status) == 0 ? " (a link, folder or device)" : "");
            return fail(error, mesh.line, text);
        }
        MeshModel model;
        std::string problem;
        if (!model.load(mesh.path, mesh.place, mesh.heading, mesh.scale, problem)) {
            char text[512];
            snprintf(text, sizeof text, "mesh: %s does not read: %s", mesh.file, problem.c_str());
            return fail(error, mesh.line, text);
        }
        if (!mesh.solid) continue;
        if (boxCount >= kMaxSceneBoxes) return fail(error, mesh.line, "more boxes than a scene may have");
        SceneBox& block = boxes[boxCount++];
        for (int k = 0; k < 3; ++k) block.min[k] = model.lo[k], block.max[k] = model.hi[k];
        block.material = -1;
        block.solid = true;
        block.line = mesh.line;
    }
    return checkTriggerCount(*this, error);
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
    sunSize = kDefaultSunSize;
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
    SceneMessage ceilingError = {};
    if (!closeCeiling(*this, ceilingError)) errors.push_back(ceilingError);
    checkWhole(*this, number, roomLineFailed, errors);
    return errors.size() == before;
}
