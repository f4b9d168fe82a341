// Planning a scene's sounds: its side file beside the room file ("hall.txt" ->
// "hall.sound") and one copy of each WAV file its sound lines name, into the
// world's sounds folder under its own last path part, once however many lines or
// scenes name it. Each sound is read with the game's own WAV reader first, so a
// file the game would refuse is reported at its scene line and nothing is written.
// Depends on world_plan.h, scene.h, the game's sound reader and side-file naming,
// and tools/common's reports.
#include <stdio.h>
#include <string.h>

#include "input_file.h"  // a sound copied within its bound, never a FIFO
#include "diagnostics.h"
#include "sound/side_file.h"
#include "sound/wave_file.h"
#include "world_plan.h"

namespace {

// Where the file a sound line names is: as given when absolute, else in the sound
// folder, else beside the scene file.
std::string sourcePath(const Build& build, const char* sceneFile, const char* file) {
    if (file[0] == '/') return file;
    if (!build.soundFolder.empty()) return build.soundFolder + "/" + file;
    const char* slash = strrchr(sceneFile, '/');
    return slash ? std::string(sceneFile, (size_t)(slash - sceneFile + 1)) + file : std::string(file);
}

}  // namespace

void planSoundOutputs(Build& build, int s) {
    const Scene& scene = *build.scenes[s];
    if (scene.soundCount == 0) return;
    const char* sceneFile = build.sceneFiles[s].c_str();
    char sideName[kMaxNameLength + 16];
    if (!sideFileName(scene.roomFile, ".sound", sideName, sizeof sideName)) {
        report(sceneFile, scene.roomLine, kSeverityError, "the room file's name leaves no name for its sound file");
        return;
    }
    build.outputs.push_back({sideName, kOutputSoundFile, s, 0, scene.sounds[0].line, ""});
    for (int i = 0; i < scene.soundCount; ++i) {
        const SceneSound& sound = scene.sounds[i];
        const std::string source = sourcePath(build, sceneFile, sound.file);
        const std::string name = soundName(sound.file);
        bool planned = false;
        for (const PlannedOutput& out : build.outputs)
            planned = planned || (out.kind == kOutputSoundClip && out.name == name && out.source == source);
        if (planned) continue;
        SoundClip clip = {};
        char reason[200];
        if (!readWaveFile(source.c_str(), clip, reason, sizeof reason)) {
            report(sceneFile, sound.line, kSeverityError, "sound '%s' (%s): %s", sound.file, source.c_str(), reason);
            continue;
        }
        releaseSoundClip(clip);
        build.outputs.push_back({name, kOutputSoundClip, s, i, sound.line, source});
    }
}

bool copySound(const std::string& from, const std::string& to) {
    std::string why;
    FILE* in = openInputFile(from, kMaxSoundFileBytes, why);
    if (!in) return false;
    FILE* out = fopen(to.c_str(), "wb");
    if (!out) {
        fclose(in);
        return false;
    }
    char block[65536];
    size_t n;
    bool ok = true;
    while ((n = fread(block, 1, sizeof block, in)) > 0) ok = ok && fwrite(block, 1, n, out) == n;
    ok = ok && !ferror(in);
    fclose(in);
    return fclose(out) == 0 && ok;
}
