// Reading the scene's sound lines. Each checks its items and keeps the line in the
// scene's sound list; the WAV files are looked at when the run is planned
// (sound_plan.cpp). Depends on scene_line.h, sound/room_sounds.h (the game's
// capacities and events) and tools/common's nearest-word guess.
#include "scene_sound_lines.h"

#include <stdio.h>
#include <string.h>

#include "command_line.h"
#include "sound/room_sounds.h"

namespace {

// The words are written into the sound file as they stand. "steps" gets a line of its own there
// and the others follow "on", so a new event must also be added to the message in readSoundLine.
const char* const kEvents[] = {"steps", "message", "take", "door", "locked"};
const int kEventCount = (int)(sizeof kEvents / sizeof kEvents[0]);

// The next sound of the scene for the line, or nullptr (failed) when it holds no more.
SceneSound* nextSound(Scene& scene, SceneLine& line, int kind) {
    // The four kinds of sound line share this one limit.
    if (scene.soundCount >= kMaxSceneSounds) {
        line.fail("more than %d sound lines", kMaxSceneSounds);
        return nullptr;
    }
    // The slot is only lent: soundCount grows in the calling reader once every check has passed,
    // so a refused line leaves nothing counted.
    SceneSound& sound = scene.sounds[scene.soundCount];
    memset(&sound, 0, sizeof sound);
    sound.kind = kind;
    sound.line = line.number;
    // Zero is a valid material index, so the cleared record needs -1 to mean none.
    sound.material = -1;
    return &sound;
}

// Reads FILE and VOLUME (the latter already read as the number v[volume]).
bool readFileAndVolume(SceneSound& sound, SceneLine& line, int fileWord, int volume) {
    // fileWord counts words with the line's key as word 0, while volume indexes line.v, which
    // starts at the line's first number. VOLUME directly follows FILE in each kind of line, hence
    // fileWord + 1 in the message below.
    if (!copyName(sound.file, line.words[fileWord])) return line.fail("%s: the file name is too long", line.key);
    sound.volume = line.v[volume];
    if (sound.volume < 0 || sound.volume > 1)
        return line.fail("%s VOLUME must be from 0 to 1, not %s", line.key, line.words[fileWord + 1]);
    return true;
}

}  // namespace

bool readSoundLine(Scene& scene, SceneLine& line) {
    if (!line.shape(3, 3, 3, 1)) return false;
    int event = -1;
    for (int i = 0; i < kEventCount; ++i)
        if (!strcmp(line.words[1], kEvents[i])) event = i;
    if (event < 0) {
        const char* guess = nearestWord(line.words[1], kEvents, kEventCount);
        return line.fail("sound: unknown event '%s'%s%s%s; events are steps, message, take, door and locked",
                         line.words[1], guess ? "; did you mean '" : "", guess ? guess : "", guess ? "'?" : "");
    }
    SceneSound* sound = nextSound(scene, line, kSceneSoundEvent);
    if (!sound || !readFileAndVolume(*sound, line, 2, 0)) return false;
    snprintf(sound->event, sizeof sound->event, "%s", kEvents[event]);
    ++scene.soundCount;
    return true;
}

bool readFloorSound(Scene& scene, SceneLine& line) {
    if (!line.shape(6, 6, 1, 4)) return false;
    float corners[4];
    // The second shape call reads the volume into the same line.v, so the corners are copied out
    // first.
    memcpy(corners, line.v, sizeof corners);
    if (!line.shape(6, 6, 6, 1)) return false;  // the volume, into v[0]
    SceneSound* sound = nextSound(scene, line, kSceneSoundFloor);
    if (!sound || !readFileAndVolume(*sound, line, 5, 0)) return false;
    // Any two opposite corners will do: 4 1 -2 3 is kept as -2 1 4 3, lower X and Z first.
    sound->area[0] = corners[0] < corners[2] ? corners[0] : corners[2];
    sound->area[2] = corners[0] < corners[2] ? corners[2] : corners[0];
    sound->area[1] = corners[1] < corners[3] ? corners[1] : corners[3];
    sound->area[3] = corners[1] < corners[3] ? corners[3] : corners[1];
    ++scene.soundCount;
    return true;
}

bool readMaterialSound(Scene& scene, SceneLine& line) {
    if (!line.shape(3, 3, 3, 1)) return false;
    const int material = scene.findMaterial(line.words[1]);
    if (material < 0) return line.fail("unknown material %s (materials are defined before the lines that use them)",
                                       line.words[1]);
    SceneSound* sound = nextSound(scene, line, kSceneSoundMaterial);
    if (!sound || !readFileAndVolume(*sound, line, 2, 0)) return false;
    // floorSounds later matches this index against each floor box. A second line for the same
    // material is accepted, and the later one counts.
    sound->material = material;
    ++scene.soundCount;
    return true;
}

bool readAmbience(Scene& scene, SceneLine& line) {
    // The shape call below allows any count from 2 to 6, so a half-given fade of 3 to 5 items must
    // be refused here.
    if (line.args != 2 && line.args != 6) return line.fail("ambience needs FILE VOLUME, and X Z NEAR FAR to fade");
    if (!line.shape(2, 6, 2, line.args - 1)) return false;
    SceneSound* sound = nextSound(scene, line, kSceneSoundAmbience);
    if (!sound || !readFileAndVolume(*sound, line, 1, 0)) return false;
    if (line.args == 6) {
        sound->fades = true;
        // v[0] is the volume, so X, Z, NEAR and FAR are v[1] to v[4].
        for (int k = 0; k < 4; ++k) sound->place[k] = line.v[1 + k];
        // Equal distances are refused too: NEAR 2 with FAR 2 leaves no stretch to fade over.
        if (sound->place[2] < 0 || sound->place[3] <= sound->place[2])
            return line.fail("ambience NEAR must be 0 or more and FAR above it");
    }
    ++scene.soundCount;
    return true;
}

bool checkSceneSounds(const Scene& scene, SceneMessage& error) {
    int ambiences = 0;
    for (int i = 0; i < scene.soundCount; ++i) {
        const SceneSound& s = scene.sounds[i];
        // Counting in file order puts the error on the first ambience over the limit.
        if (s.kind == kSceneSoundAmbience && ++ambiences > kMaxAmbiences) {
            error.line = s.line;
            snprintf(error.text, sizeof error.text, "more than %d ambiences in one room", kMaxAmbiences);
            return false;
        }
        // Comparing only with earlier sounds reports the repeat at the later line and names the
        // first.
        for (int j = 0; j < i; ++j)
            if (s.kind == kSceneSoundEvent && scene.sounds[j].kind == kSceneSoundEvent &&
                !strcmp(s.event, scene.sounds[j].event)) {
                error.line = s.line;
                snprintf(error.text, sizeof error.text, "a second sound for %s (the first is on line %d)", s.event,
                         scene.sounds[j].line);
                return false;
            }
    }
    // Floor areas can't be counted from the lines alone: one materialsound line whose material has
    // three floor boxes, plus two floorsound lines, makes five areas.
    const std::vector<SceneSound> floors = scene.floorSounds();
    if ((int)floors.size() > kMaxFloorAreas) {
        // The first area over the limit. One made from a floor box carries the line of its
        // materialsound, not of the box.
        error.line = floors[kMaxFloorAreas].line;
        snprintf(error.text, sizeof error.text,
                 "more than %d floor areas with footsteps (each floor box of a material with a sound is one)",
                 kMaxFloorAreas);
        return false;
    }
    return true;
}
