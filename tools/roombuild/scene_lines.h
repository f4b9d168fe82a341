// The kinds of line a scene file holds, as one table: each kind's first word, the
// items it takes, one line of help, and the function that reads such a line into the
// scene. The reader finds a line's kind here, the typo guess for an unknown first
// word picks among these words, and roombuild --help lists them from here, so a new
// kind of line is one entry in the table and one reading function.
// Depends on scene.h and scene_line.h.
#pragma once

#include <string>

#include "scene.h"
#include "scene_line.h"

// Reads one line of its kind into the scene; false, with line.error set, on a mistake.
typedef bool (*SceneLineReader)(Scene& scene, SceneLine& line);

// One kind of scene line.
struct SceneLineKind {
    const char* key;     // the line's first word
    const char* usage;   // the items after it, as messages name them
    const char* help;    // what the line does, for --help
    SceneLineReader read;
};

// Every kind of scene line, in the order --help lists them.
extern const SceneLineKind kSceneLineKinds[];
extern const int kSceneLineKindCount;

// The kind whose first word is key, or nullptr.
const SceneLineKind* findSceneLineKind(const char* key);
// The kind a misspelt first word most likely means, or nullptr.
const char* guessSceneLineKind(const char* key);
// The list of scene lines for --help: "  key usage   help" per line.
std::string sceneLinesHelp();
