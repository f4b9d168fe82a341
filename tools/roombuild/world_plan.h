// The files a roombuild run will write, planned from its scenes before anything is
// written, and the checks of that plan: plain names, none the game reads for
// itself, no two outputs with one name, no folder in the way, a world folder that
// exists and can be written into. Depends on scene.h and tools/common's reports.
#pragma once

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "scene.h"

// What a planned file holds: a view's background, that view's depth picture, an
// object's sprite, a room file, a room's story file, a room's sound side file, a
// sound copied into the world's sounds folder, the room list, the world's settings
// file, a room's patch file (its objects and changed scenery in each view), a
// thing's picture.
enum OutputKind {
    kOutputView,
    kOutputDepth,
    kOutputSprite,
    kOutputRoomFile,
    kOutputStory,
    kOutputSoundFile,
    kOutputSoundClip,
    kOutputRoomList,
    kOutputSettings,
    kOutputPatches,
    kOutputThingPicture
};

// One file the run will write: its name in the world folder, what it holds, and the
// scene line that asks for it (for reports). New kinds of output join this list.
struct PlannedOutput {
    std::string name;
    OutputKind kind;
    int scene;  // index into the scenes; -1 for the room list and the settings file
    int index;  // view, object or thing index within the scene; the settings file: the scene it follows
    int line;
    std::string source;  // a copied sound: the file it is copied from
};

// What the run has read and will write.
struct Build {
    std::vector<std::string> sceneFiles;
    std::vector<std::unique_ptr<Scene>> scenes;
    std::vector<PlannedOutput> outputs;
    std::string folder;
    // Where the scenes' sound files are found (--sounds); empty: beside each scene.
    std::string soundFolder;
    // How the views are rendered: --draft, --seed, --threads, and whether a progress
    // line is shown (not under -q).
    bool draft = false;
    uint32_t seed = 1;
    int threads = 0;
    bool progress = false;
    // Whether the rooms get patch files and the things pictures (--no-patches: not).
    bool patches = true;
};

// The scene file a planned output comes from, for reports.
const char* sourceOf(const Build& build, const PlannedOutput& out);
// Lists every file the scenes ask for, then the room list and, when a scene says
// anything of the shadow, the settings file (a later scene that says otherwise is
// reported).
void planOutputs(Build& build);
// Plans a scene's sound side file and the sounds it copies, reading each sound
// with the game's WAV reader and reporting those it refuses (sound_plan.cpp).
void planSoundOutputs(Build& build, int scene);
// Copies a sound into place; false when it cannot.
bool copySound(const std::string& from, const std::string& to);

// Checks every planned output before anything is written; reports each problem.
void checkOutputs(const Build& build);
