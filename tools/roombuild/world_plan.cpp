// Planning a roombuild run's files and checking the plan before anything is
// written. Depends on the C library (stat, access), world/depth_picture.h (the
// depth picture's name) and tools/common's reports.
#include "world_plan.h"

#include <errno.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "diagnostics.h"
#include "patches.h"
#include "world/depth_picture.h"
#include "world/room_patches.h"
#include "world/world_settings.h"

namespace {

// Names the game itself reads from every world folder; no room may write them.
const char* const kReservedNames[] = {"Room.txt", "terror.txt", "run.txt", "terror.bmp", "run.steps",
                                     kWorldSettingsFile};

// Whether two outputs are the depth pictures of views with one background picture,
// a clash already reported for the backgrounds themselves.
bool sameBackground(const Build& build, const PlannedOutput& a, const PlannedOutput& b) {
    if (a.kind != kOutputDepth || b.kind != kOutputDepth) return false;
    return !strcmp(build.scenes[a.scene]->views[a.index].picture, build.scenes[b.scene]->views[b.index].picture);
}

// Whether a scene says anything of the world's settings file.
bool saysSettings(const Scene& scene) {
    return scene.shadow != kShadowUnsaid || scene.headingLine != kShadowUnsaid || scene.title[0];
}

// The scene whose lines set the world's settings (shadow, heading line, title), or -1
// when none has one; a later scene whose shadow says otherwise is reported.
int shadowScene(const Build& build) {
    int first = -1;
    for (size_t s = 0; s < build.scenes.size(); ++s) {
        const Scene& scene = *build.scenes[s];
        if (!saysSettings(scene)) continue;
        if (first < 0) {
            first = (int)s;
        } else if (scene.shadow != kShadowUnsaid && scene.shadow != build.scenes[first]->shadow) {
            report(build.sceneFiles[s].c_str(), scene.shadowLine, kSeverityError,
                   "the shadow is for the whole world, and %s:%d says otherwise; say it once",
                   build.sceneFiles[first].c_str(), build.scenes[first]->shadowLine);
        }
    }
    return first;
}

}  // namespace

const char* sourceOf(const Build& build, const PlannedOutput& out) {
    if (out.kind == kOutputSettings) return build.sceneFiles[out.index].c_str();
    return out.scene >= 0 ? build.sceneFiles[out.scene].c_str() : "Room.txt";
}

void planOutputs(Build& build) {
    for (size_t s = 0; s < build.scenes.size(); ++s) {
        const Scene& scene = *build.scenes[s];
        for (int i = 0; i < scene.viewCount; ++i) {
            const SceneView& view = scene.views[i];
            build.outputs.push_back({view.picture, kOutputView, (int)s, i, view.line, ""});
            // The depth picture is named from the background ("hall.bmp", "hall.depth").
            std::vector<char> depthName(strlen(view.picture) + 8);
            depthFileName(view.picture, depthName.data(), depthName.size());
            build.outputs.push_back({depthName.data(), kOutputDepth, (int)s, i, view.line, ""});
        }
        for (int i = 0; i < scene.objectCount; ++i)
            build.outputs.push_back({scene.objects[i].sprite, kOutputSprite, (int)s, i, scene.objects[i].line, ""});
        build.outputs.push_back({scene.roomFile, kOutputRoomFile, (int)s, 0, scene.roomLine, ""});
        planSoundOutputs(build, (int)s);
        // The story file is named as the game looks for it ("hall.txt", "hall.story").
        char storyName[kStoryFileNameSize];
        if (scene.hasStory() && storyFileName(scene.roomFile, storyName, sizeof storyName))
            build.outputs.push_back({storyName, kOutputStory, (int)s, 0, scene.roomLine, ""});
        if (!build.patches) continue;
        // The patch file is named as the game looks for it ("hall.txt", "hall.patch").
        char patchName[kMaxNameLength + 8];
        if ((scene.objectCount || scene.stateCount) && patchFileName(scene.roomFile, patchName, sizeof patchName))
            build.outputs.push_back({patchName, kOutputPatches, (int)s, 0, scene.roomLine, ""});
        for (int i = 0; i < scene.thingCount; ++i) {
            const SceneBox* boxes = nullptr;
            if (thingBoxes(scene, i, &boxes) > 0)
                build.outputs.push_back({std::string(scene.things[i].name) + ".thing.bmp", kOutputThingPicture, (int)s,
                                         i, scene.things[i].line, ""});
        }
    }
    build.outputs.push_back({"Room.txt", kOutputRoomList, -1, 0, 0, ""});
    const int shadow = shadowScene(build);
    if (shadow >= 0)
        build.outputs.push_back(
            {kWorldSettingsFile, kOutputSettings, -1, shadow, build.scenes[shadow]->shadowLine, ""});
}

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
        if (out.kind == kOutputRoomList || out.kind == kOutputSettings) continue;
        const char* file = sourceOf(build, out);
        // A depth picture's name follows its background's, whose report says it all.
        if (out.kind == kOutputDepth && out.name.find_first_of("/\\") != std::string::npos) continue;
        // A copied sound's folder is the world's sounds folder, named by roombuild.
        if (out.kind != kOutputSoundClip && out.name.find_first_of("/\\") != std::string::npos) {
            report(file, out.line, kSeverityError,
                   "'%s' names a folder; roombuild writes every file straight into the world folder, so give a plain name",
                   out.name.c_str());
            continue;
        }
        // A tool's staging folder (".TOOL-writing") is no file's name.
        const std::string writing = "-writing";
        if (out.name.size() > writing.size() + 1 && out.name[0] == '.' &&
            out.name.compare(out.name.size() - writing.size(), writing.size(), writing) == 0) {
            report(file, out.line, kSeverityError,
                   "'%s' is the name of a tool's staging folder; choose another name", out.name.c_str());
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
