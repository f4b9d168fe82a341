// roombuild: makes a playable world from scene files. For each scene it draws every
// camera view into a 1024 × 768 24-bit bitmap with its depth picture (".depth", the
// distances of that same drawing), every object into its sprite bitmap, and writes
// the room file, and the room's story file when the scene has story lines (doors,
// things, needs, gives); then it writes "Room.txt" naming the rooms in the order
// given (the first is the room that is played).
// Usage: roombuild [--strict] [-q] OUT_FOLDER SCENE...
// Every scene is read and checked, and every file it would write is planned and
// checked (names, clashes, the folder), before anything is written; the files are
// then written under temporary names and renamed into place only when all of them
// were written, so a failed run leaves the world folder as it was. Problems are
// reported as "file:line: error|warning: message"; with --strict the scene check's
// warnings are errors. A summary line ends a run unless -q is given.
// Depends on the scene reader and renderer here and tools/common (bitmap writer,
// depth picture writer, reports, command line). Limits: rename is atomic per file, not for the whole set.
#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "command_line.h"
#include "depth_write.h"
#include "diagnostics.h"
#include "image_write.h"
#include "render.h"
#include "scene.h"
#include "view_depth.h"
#include "world/depth_picture.h"

namespace {

// Names the game itself reads from every world folder; no room may write them.
const char* const kReservedNames[] = {"Room.txt", "terror.txt", "run.txt", "terror.bmp"};

// What a planned file holds: a view's background, that view's depth picture, an
// object's sprite, a room file, a room's story file, the room list.
enum OutputKind { kOutputView, kOutputDepth, kOutputSprite, kOutputRoomFile, kOutputStory, kOutputRoomList };

// One file the run will write: its name in the world folder, what it holds, and the
// scene line that asks for it (for reports). New kinds of output join this list.
struct PlannedOutput {
    std::string name;
    OutputKind kind;
    int scene;  // index into the scenes; -1 for the room list
    int index;  // view or object index within the scene
    int line;
};

// What the run has read and will write.
struct Build {
    std::vector<std::string> sceneFiles;
    std::vector<std::unique_ptr<Scene>> scenes;
    std::vector<PlannedOutput> outputs;
    std::string folder;
};

// The scene file a planned output comes from, for reports.
const char* sourceOf(const Build& build, const PlannedOutput& out) {
    return out.scene >= 0 ? build.sceneFiles[out.scene].c_str() : "Room.txt";
}

// Lists every file the scenes ask for, then the room list.
void planOutputs(Build& build) {
    for (size_t s = 0; s < build.scenes.size(); ++s) {
        const Scene& scene = *build.scenes[s];
        for (int i = 0; i < scene.viewCount; ++i) {
            const SceneView& view = scene.views[i];
            build.outputs.push_back({view.picture, kOutputView, (int)s, i, view.line});
            // The depth picture is named from the background ("hall.bmp", "hall.depth").
            std::vector<char> depthName(strlen(view.picture) + 8);
            depthFileName(view.picture, depthName.data(), depthName.size());
            build.outputs.push_back({depthName.data(), kOutputDepth, (int)s, i, view.line});
        }
        for (int i = 0; i < scene.objectCount; ++i)
            build.outputs.push_back({scene.objects[i].sprite, kOutputSprite, (int)s, i, scene.objects[i].line});
        build.outputs.push_back({scene.roomFile, kOutputRoomFile, (int)s, 0, scene.roomLine});
        if (scene.hasStory()) build.outputs.push_back({storyFileName(scene.roomFile), kOutputStory, (int)s, 0, scene.roomLine});
    }
    build.outputs.push_back({"Room.txt", kOutputRoomList, -1, 0, 0});
}

// Whether two outputs are the depth pictures of views with one background picture,
// a clash already reported for the backgrounds themselves.
bool sameBackground(const Build& build, const PlannedOutput& a, const PlannedOutput& b) {
    if (a.kind != kOutputDepth || b.kind != kOutputDepth) return false;
    return !strcmp(build.scenes[a.scene]->views[a.index].picture, build.scenes[b.scene]->views[b.index].picture);
}

// Checks every planned output before anything is written; reports each problem.
void checkOutputs(const Build& build) {
    struct stat info;
    if (stat(build.folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        report(build.folder.c_str(), 0, kSeverityError, "the world folder does not exist; make it first (mkdir %s)",
               build.folder.c_str());
        return;
    }
    if (access(build.folder.c_str(), W_OK) != 0) {
        report(build.folder.c_str(), 0, kSeverityError, "the world folder cannot be written into: %s", strerror(errno));
        return;
    }
    for (size_t i = 0; i < build.outputs.size(); ++i) {
        const PlannedOutput& out = build.outputs[i];
        if (out.kind == kOutputRoomList) continue;
        const char* file = sourceOf(build, out);
        // A depth picture's name follows its background's, whose report says it all.
        if (out.kind == kOutputDepth && out.name.find_first_of("/\\") != std::string::npos) continue;
        if (out.name.find_first_of("/\\") != std::string::npos) {
            report(file, out.line, kSeverityError,
                   "'%s' names a folder; roombuild writes every file straight into the world folder, so give a plain name",
                   out.name.c_str());
            continue;
        }
        bool reserved = false;
        for (const char* name : kReservedNames) reserved = reserved || out.name == name;
        if (reserved) {
            report(file, out.line, kSeverityError, "'%s' is a file the game reads for itself; choose another name",
                   out.name.c_str());
            continue;
        }
        for (size_t j = 0; j < i; ++j) {
            if (build.outputs[j].name != out.name) continue;
            if (sameBackground(build, out, build.outputs[j])) break;
            report(file, out.line, kSeverityError, "'%s' is also written by %s:%d; every file needs a name of its own",
                   out.name.c_str(), sourceOf(build, build.outputs[j]), build.outputs[j].line);
            break;
        }
    }
    for (const PlannedOutput& out : build.outputs) {
        const std::string path = build.folder + "/" + out.name;
        if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
            report(sourceOf(build, out), out.line, kSeverityError, "'%s' is a folder in the world folder; it cannot be replaced",
                   out.name.c_str());
    }
}

// The temporary name an output is written under until every output is written.
std::string temporaryPath(const Build& build, const PlannedOutput& out) {
    return build.folder + "/." + out.name + ".roombuild-new";
}

// Writes one output under its temporary name; false (reported) on failure. drawnView
// is the view whose drawing the depth buffer holds (-1 for none): a depth picture is
// read from that drawing, and its view is drawn again only when another came between.
bool writeOutput(const Build& build, const PlannedOutput& out, SceneRenderer& renderer, int& drawnView) {
    const std::string path = temporaryPath(build, out);
    bool ok = false;
    if (out.kind == kOutputView) {
        const std::vector<uint8_t> picture = renderer.renderView(out.index);
        drawnView = out.index;
        ok = writeBitmap24(path.c_str(), 1024, 768, picture.data());
    } else if (out.kind == kOutputDepth) {
        if (drawnView != out.index) renderer.renderView(out.index);
        drawnView = out.index;
        const std::vector<float> distances = readViewDistances();
        ok = writeDepthPicture(path.c_str(), kDepthPictureWidth, kDepthPictureHeight, distances.data());
    } else if (out.kind == kOutputSprite) {
        int width = 0, height = 0;
        const std::vector<uint8_t> sprite = renderer.renderSprite(out.index, width, height);
        drawnView = -1;
        ok = writeBitmap24(path.c_str(), width, height, sprite.data());
    } else if (out.kind == kOutputRoomFile) {
        ok = build.scenes[out.scene]->writeRoomFile(path.c_str());
    } else if (out.kind == kOutputStory) {
        std::vector<std::string> rooms;
        for (const auto& scene : build.scenes) rooms.push_back(scene->roomFile);
        ok = build.scenes[out.scene]->writeStoryFile(path.c_str(), rooms);
    } else {
        std::string list = std::to_string(build.scenes.size()) + "\n";
        for (const auto& scene : build.scenes) list += std::string(scene->roomFile) + "\n";
        FILE* f = fopen(path.c_str(), "w");
        ok = f && fputs(list.c_str(), f) >= 0;
        if (f && fclose(f) != 0) ok = false;
    }
    if (!ok) report(sourceOf(build, out), out.line, kSeverityError, "cannot write '%s': %s", out.name.c_str(), strerror(errno));
    return ok;
}

// Writes every output under its temporary name, scene by scene, then renames them
// all into place; on any failure removes what it wrote. False on failure.
bool writeAll(const Build& build) {
    std::vector<const PlannedOutput*> written;
    bool ok = true;
    for (size_t s = 0; s < build.scenes.size() && ok; ++s) {
        SceneRenderer renderer;
        if (!renderer.begin(*build.scenes[s])) {
            report(build.sceneFiles[s].c_str(), 0, kSeverityError, "no OpenGL context to draw the pictures with");
            ok = false;
            break;
        }
        int drawnView = -1;
        for (const PlannedOutput& out : build.outputs) {
            if (out.scene != (int)s) continue;
            if (!writeOutput(build, out, renderer, drawnView)) {
                ok = false;
                break;
            }
            written.push_back(&out);
        }
        renderer.end();
    }
    if (ok) {
        SceneRenderer none;
        int drawnView = -1;
        if (writeOutput(build, build.outputs.back(), none, drawnView)) written.push_back(&build.outputs.back());
        else ok = false;
    }
    if (!ok) {
        for (const PlannedOutput* out : written) remove(temporaryPath(build, *out).c_str());
        return false;
    }
    for (const PlannedOutput* out : written) {
        const std::string to = build.folder + "/" + out->name;
        if (rename(temporaryPath(build, *out).c_str(), to.c_str()) != 0) {
            report(sourceOf(build, *out), out->line, kSeverityError, "cannot put '%s' in place: %s", out->name.c_str(),
                   strerror(errno));
            ok = false;
        }
    }
    return ok;
}

// The options roombuild takes.
const ToolOption kOptions[] = {
    {"--strict", nullptr, "treat the scene check's warnings as errors (the build uses this)"},
    {"-q", nullptr, "print nothing when all is well (problems are still reported)"},
};

// roombuild's usage line and --help text.
const ToolUsage kUsage = {
    "roombuild", "OUT_FOLDER SCENE...",
    "Makes the rooms of a world from scene files: for each scene its room file, a\n"
    "1024 x 768 background bitmap and a depth picture (.depth) for every view and a\n"
    "sprite bitmap for every object, a story file (.story) for a scene with doors or\n"
    "things, all written into OUT_FOLDER (which must exist), and Room.txt naming the rooms in the order given; the first is the room that is\n"
    "played. Nothing is written unless every scene reads and checks cleanly. Exit\n"
    "status 0 when written, 1 on errors, 2 for a bad command line.\n",
    kOptions, 2, 2, -1};

}  // namespace

int main(int argc, char** argv) {
    CommandLine command;
    int status = 0;
    if (!readCommandLine(argc, argv, kUsage, command, status)) return status;
    const bool strict = command.has("--strict");
    const bool quiet = command.has("-q");
    Build build;
    build.folder = command.operands[0];
    while (build.folder.size() > 1 && build.folder.back() == '/') build.folder.pop_back();

    for (size_t i = 1; i < command.operands.size(); ++i) {
        const char* file = command.operands[i];
        std::unique_ptr<Scene> scene(new Scene());
        SceneMessage error;
        if (!scene->load(file, error)) {
            report(file, error.line, kSeverityError, "%s", error.text);
            continue;
        }
        std::vector<SceneMessage> problems;
        scene->check(problems, i == 1);
        for (const SceneMessage& p : problems) report(file, p.line, strict ? kSeverityError : kSeverityWarning, "%s", p.text);
        build.sceneFiles.push_back(file);
        build.scenes.push_back(std::move(scene));
    }
    // The scenes together: doors between them and the things of the world.
    if (reportedErrors() == 0) {
        std::vector<const Scene*> scenes;
        for (const auto& scene : build.scenes) scenes.push_back(scene.get());
        std::vector<WorldProblem> problems;
        checkWorld(scenes, problems);
        for (const WorldProblem& p : problems)
            report(build.sceneFiles[p.scene].c_str(), p.message.line, p.error || strict ? kSeverityError : kSeverityWarning,
                   "%s", p.message.text);
    }
    if (reportedErrors() == 0) {
        planOutputs(build);
        checkOutputs(build);
    }
    const bool written = reportedErrors() == 0 && writeAll(build);
    if (!quiet || !written) {
        int views = 0, triggers = 0, objects = 0;
        for (const auto& scene : build.scenes) {
            views += scene->viewCount;
            objects += scene->objectCount;
            triggers += scene->areaCount;
            for (int b = 0; b < scene->boxCount; ++b) triggers += scene->boxes[b].solid ? 1 : 0;
        }
        if (written)
            printf("roombuild: %s: %s, %s, %s, %s; %s and %s written; %s\n", build.folder.c_str(),
                   counted((int)build.scenes.size(), "room", "rooms").c_str(), counted(views, "view", "views").c_str(),
                   counted(triggers, "trigger box", "trigger boxes").c_str(), counted(objects, "object", "objects").c_str(),
                   counted(views + objects, "picture", "pictures").c_str(),
                   counted(views, "depth picture", "depth pictures").c_str(), reportCounts().c_str());
        else
            fprintf(stderr, "roombuild: nothing written to %s; %s\n", build.folder.c_str(), reportCounts().c_str());
    }
    return written ? 0 : 1;
}
