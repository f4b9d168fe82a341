// roombuild: makes a playable world from scene files. For each scene it draws every
// camera view into a 1024 × 768 24-bit bitmap with its depth picture (".depth", the
// distances of that same drawing), every object into its sprite bitmap, and writes
// the room file, the room's story file when the scene has story lines (doors,
// things, needs, gives), and for a scene with sound lines the room's sound file and a
// copy of each sound in the world's sounds folder; then it writes "Room.txt" naming
// the rooms in the order
// given (the first is the room that is played).
// Usage: roombuild [--strict] [-q] [--sounds FOLDER] [--models FOLDER] [--draft] [--seed N] [--threads N]
// OUT_FOLDER SCENE...
// The views are path traced (path_trace.h) at the final quality, or with --draft
// fast and noisy; on a terminal a progress line on stderr names the view, the share
// done and the time left, unless -q is given.
// Every scene is read and checked, and every file it would write is planned and
// checked (names, clashes, the folder), before anything is written; the files are
// then written as one output set (tools/common/output_set.h) and put in place only
// when all of them were written, so a failed or stopped run leaves the world folder
// as it was or, stopped while putting them in place, as the next run finishes it. Problems are
// reported as "file:line: error|warning: message"; with --strict the scene check's
// warnings are errors. A summary line ends a run unless -q is given.
// The run is four stages in order, each in its own file: reading and checking the
// scenes (scene_read.cpp, scene_lines.cpp, scene_check.cpp; their story lines
// together in story.cpp), planning and checking
// the files to write (world_plan.cpp), and writing them (world_write.cpp, drawing
// through render.cpp). Depends on those and tools/common (reports, command line).
// Limits: rename is atomic per file, not for the whole set.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>  // isatty, whether stderr is a terminal

#include <algorithm>  // stable_sort of a scene's mistakes by line
#include <memory>
#include <string>
#include <vector>

#include "character_figure.h"
#include "command_line.h"
#include "diagnostics.h"
#include "scene.h"
#include "scene_lines.h"
#include "world_plan.h"
#include "world_write.h"
#include "story/story.h"  // kMaxRoomsInStory: the rooms the game reads

namespace {

// Reads and checks every scene named on the command line into the build; reports
// each mistake and problem (problems as errors with strict).
void readScenes(const CommandLine& command, bool strict, Build& build) {
    bool firstRead = false;  // whether the first scene, room 0, is among those read
    // A world that holds its character already is judged by that character's
    // outline, so a small one hidden behind furniture is reported.
    const SightFigure figure = sightFigureFor(build.folder);
    for (size_t i = 1; i < command.operands.size(); ++i) {
        const char* file = command.operands[i];
        std::unique_ptr<Scene> scene(new Scene());
        std::vector<SceneMessage> errors;
        if (!scene->load(file, errors, command.value("--models"))) {
            std::stable_sort(errors.begin(), errors.end(),
                             [](const SceneMessage& a, const SceneMessage& b) { return a.line < b.line; });
            for (const SceneMessage& e : errors) report(file, e.line, kSeverityError, "%s", e.text);
            continue;
        }
        if (i == 1) firstRead = true;
        build.sceneFiles.push_back(file);
        build.scenes.push_back(std::move(scene));
    }
    // Each scene is checked once all are read: a later room's checks start where the
    // first door into it puts the player, when it has no start line.
    std::vector<const Scene*> scenes;
    for (const auto& scene : build.scenes) scenes.push_back(scene.get());
    for (size_t s = 0; s < scenes.size(); ++s) {
        float arrival[2];
        const bool arrives = firstArrival(scenes, (int)s, arrival);
        std::vector<SceneMessage> problems;
        scenes[s]->check(problems, s == 0 && firstRead, &figure, arrives ? arrival : nullptr);
        for (const SceneMessage& p : problems)
            report(build.sceneFiles[s].c_str(), p.line, strict ? kSeverityError : kSeverityWarning, "%s", p.text);
    }
}

// Checks the scenes together, as the rooms of one world: the doors between them and
// the world's things; reports each problem (problems as errors with strict).
void checkTogether(bool strict, const Build& build) {
    std::vector<const Scene*> scenes;
    for (const auto& scene : build.scenes) scenes.push_back(scene.get());
    std::vector<WorldProblem> problems;
    checkWorld(scenes, problems);
    for (const WorldProblem& p : problems)
        report(build.sceneFiles[p.scene].c_str(), p.message.line, p.error || strict ? kSeverityError : kSeverityWarning,
               "%s", p.message.text);
}

// The line that ends a run: what was written, or that nothing was.
void printSummary(const Build& build, bool written) {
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

// The options roombuild takes.
const ToolOption kOptions[] = {
    {"--strict", nullptr, "treat the scene check's warnings as errors (the build uses this)"},
    {"-q", nullptr, "print nothing when all is well (problems are still reported)"},
    {"--sounds", "FOLDER", "find the WAV files the sound lines name in FOLDER (default: beside each scene)"},
    {"--models", "FOLDER", "find the mesh lines' glTF files and image materials' PNGs in FOLDER (default: beside each scene)"},
    {"--draft", nullptr, "render the views fast and noisy, for trying a scene out (about a second a view)"},
    {"--seed", "N", "the seed of the render's noise (default 1): one seed gives the same pictures every time"},
    {"--threads", "N", "render with N threads (default: every core)"},
    {"--no-patches", nullptr, "write no patch files and no pictures of things: objects show as their sprites"},
};

// roombuild's usage line and --help text.
ToolUsage kUsage = {
    "roombuild", "OUT_FOLDER SCENE...",
    "Makes the rooms of a world from scene files: for each scene its room file, a\n"
    "1024 x 768 background bitmap and a depth picture (.depth) for every view and a\n"
    "sprite bitmap for every object, a patch file (.patch) putting the objects and\n"
    "the changed scenery into each view, a 64 x 64 picture (NAME.thing.bmp) of\n"
    "every thing, all written into OUT_FOLDER (which must exist),\n"
    "with a room's story file (.story) when its scene has doors or things, its sound\n"
    "file (.sound) and WAV files (copied into the world's sounds folder) when its\n"
    "scene has sound lines, and Room.txt naming the rooms in the order given; the\n"
    "first is the room that is played. A scene's shadow line sets the contact shadow\n"
    "in the world's Settings.txt, keeping its other lines. Nothing is written unless\n"
    "every scene reads and checks cleanly. A scene file must be a regular file of at\n"
    "most 4 MB, the world's Settings.txt of at most 64 KB and a sound of at most 96 MB\n"
    "(a FIFO or device is refused unopened); at most 10 scenes make one world. A\n"
    "mesh line's glTF file must be a regular file of at most 256 MB, an image\n"
    "material's PNG of at most 64 MB; neither may be a link.\n"
    "Exit status 0 when written, 1 on errors, 2 for a bad command line.\n",
    kOptions, 8, 2, -1};

// The --help text: what the tool does, then every kind of scene line from the table.
std::string helpText() {
    return std::string(kUsage.description) + "\nScene lines ('#' starts a comment; numbers are world units, the floor is\n"
           "y = -1):\n" + sceneLinesHelp();
}


// Whether a path names an existing folder, and whether it names an existing file
// that is not one.
bool isFolder(const char* path) {
    struct stat info;
    return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}
bool isFile(const char* path) {
    struct stat info;
    return stat(path, &info) == 0 && !S_ISDIR(info.st_mode);
}

// Whether a name ends in ".scene".
bool sceneName(const char* path) {
    const size_t n = strlen(path);
    return n > 6 && !strcmp(path + n - 6, ".scene");
}

// Refuses a command line whose world folder is a scene file or a file at all (the
// operands given the wrong way round), or that names a folder as a scene; false
// after reporting it as a bad command line.
bool operandsInOrder(const CommandLine& command) {
    const char* world = command.operands[0];
    std::string problem;
    const char* folder = nullptr;
    for (size_t i = 1; i < command.operands.size() && !folder; ++i)
        if (isFolder(command.operands[i])) folder = command.operands[i];
    if ((isFile(world) || sceneName(world)) && folder)
        problem = std::string("'") + world + "' is a scene file and '" + folder +
                  "' a folder: the world folder comes first (roombuild " + folder + " " + world + ")";
    else if (isFile(world) || sceneName(world))
        problem = std::string("'") + world + "' is " + (sceneName(world) ? "a scene file" : "a file") +
                  ", not a folder: the world folder comes first, then the scene files";
    else if (folder)
        problem = std::string("'") + folder + "' is a folder, not a scene file: give the world folder first, then the "
                  "scene files";
    if (problem.empty()) return true;
    fprintf(stderr, "roombuild: error: %s\n", problem.c_str());
    printUsage(kUsage, stderr);
    fprintf(stderr, "(roombuild --help says more)\n");
    return false;
}

// Reads an option's whole number from least to most (none given: value stays);
// false when it is not one.
bool wholeNumber(const char* text, unsigned long least, unsigned long most, unsigned long& value) {
    if (!text) return true;
    char* end = nullptr;
    const unsigned long v = strtoul(text, &end, 10);
    if (end == text || *end || text[0] == '-' || v < least || v > most) return false;
    value = v;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string help = helpText();
    kUsage.description = help.c_str();
    CommandLine command;
    int status = 0;
    if (!readCommandLine(argc, argv, kUsage, command, status)) return status;
    if (!operandsInOrder(command)) return 2;
    // The game reads the first rooms of its list only; a world of more would lose rooms.
    if ((int)command.operands.size() - 1 > kMaxRoomsInStory) {
        report(command.operands[kMaxRoomsInStory + 1], 0, kSeverityError,
               "a world holds at most %d rooms, and this is scene %d; build fewer scenes into one world",
               kMaxRoomsInStory, kMaxRoomsInStory + 1);
        fprintf(stderr, "roombuild: nothing written to %s; %s\n", command.operands[0], reportCounts().c_str());
        return 1;
    }
    const bool quiet = command.has("-q");
    Build build;
    build.folder = command.operands[0];
    while (build.folder.size() > 1 && build.folder.back() == '/') build.folder.pop_back();
    if (command.value("--sounds")) build.soundFolder = command.value("--sounds");
    build.draft = command.has("--draft");
    // The progress line rewrites itself, so it is only for a terminal.
    build.progress = !quiet && isatty(2);
    unsigned long seed = 1, threads = 0;
    if (!wholeNumber(command.value("--seed"), 0, 0xFFFFFFFFul, seed) ||
        !wholeNumber(command.value("--threads"), 1, 1024, threads)) {
        fprintf(stderr, "roombuild: error: --seed takes a whole number up to 4294967295, --threads one from 1 to 1024\n");
        printUsage(kUsage, stderr);
        fprintf(stderr, "(roombuild --help says more)\n");
        return 2;
    }
    build.seed = (uint32_t)seed;
    build.threads = (int)threads;
    build.patches = !command.has("--no-patches");
    // Taken before anything is read, so what a stopped run left is dealt with first.
    OutputSet files;
    // roombuild keeps the list of its files in the world, so a view renamed in a
    // scene leaves no stale picture behind.
    files.keepList = true;
    if (!files.take(build.folder, "roombuild")) report(build.folder.c_str(), 0, kSeverityError, "%s", files.error.c_str());

    readScenes(command, command.has("--strict"), build);
    // The world's checks run once every scene has read, whatever their own checks
    // found, so one run shows all of it.
    if (build.scenes.size() + 1 == command.operands.size()) checkTogether(command.has("--strict"), build);
    if (reportedErrors() == 0) {
        planOutputs(build);
        checkOutputs(build);
    }
    const bool written = reportedErrors() == 0 && writeAll(build, files);
    if (!quiet || !written) printSummary(build, written);
    return written ? 0 : 1;
}
