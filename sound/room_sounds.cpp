// A room's sound side file. The first line is "sound 1"; then, one a line:
//   steps FILE VOLUME                       footsteps anywhere in the room
//   floor X0 Z0 X1 Z1 FILE VOLUME           footsteps on that floor area
//   ambience FILE VOLUME [X Z NEAR FAR]     a looped sound, fading with distance
//   on message|take|door|locked FILE VOLUME a sound for an event
// FILE is relative to the world folder; VOLUME 0 to 1. Depends on the side-file
// reader and the sound bank; documented in docs/making-rooms.md.
#include "sound/room_sounds.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "sound/side_file.h"

namespace {

const char* const kEventNames[kSoundEventCount] = {"message", "take", "door", "locked"};

// A reason that names the word it is about, in one buffer the refusal prints from
// before the next line is read.
const char* naming(const char* format, const char* word) {
    static char reason[kMaxSideWordLength + 96];
    snprintf(reason, sizeof reason, format, word);
    return reason;
}

// Reads FILE VOLUME at words[first]; false with a reason for a bad volume.
bool readCue(const SideFileLine& line, int first, SoundBank& bank, SoundCue& cue, const char*& reason) {
    float volume = 0;
    if (!sideNumber(line.words[first + 1], volume) || volume < 0 || volume > 1) {
        reason = naming("the volume \"%s\" is not a number from 0 to 1", line.words[first + 1]);
        return false;
    }
    cue.clip = bank.find(line.words[first]);
    cue.volume = volume;
    return true;
}

// Reads count numbers from words[first] on; false, with bad the word that is not a
// number, when one is not.
bool readNumbers(const SideFileLine& line, int first, int count, float* out, const char*& bad) {
    for (int i = 0; i < count; ++i) {
        if (!sideNumber(line.words[first + i], out[i])) {
            bad = line.words[first + i];
            return false;
        }
    }
    return true;
}

// Takes one line into sounds; false with a reason when the line is refused.
bool readLine(const SideFileLine& line, SoundBank& bank, RoomSounds& sounds, const char*& reason) {
    const char* kind = line.words[0];
    const int n = line.wordCount;
    if (strcmp(kind, "steps") == 0) {
        if (n != 3) return (reason = "steps takes FILE VOLUME"), false;
        return readCue(line, 1, bank, sounds.step, reason);
    }
    if (strcmp(kind, "floor") == 0) {
        if (n != 7) return (reason = "floor takes X0 Z0 X1 Z1 FILE VOLUME"), false;
        if (sounds.floorCount == kMaxFloorAreas) return (reason = "more than 16 floor areas"), false;
        FloorArea& area = sounds.floors[sounds.floorCount];
        float corners[4];
        const char* bad = "";
        if (!readNumbers(line, 1, 4, corners, bad))
            return (reason = naming("the corner \"%s\" is not a number", bad)), false;
        area.x0 = fminf(corners[0], corners[2]);
        area.x1 = fmaxf(corners[0], corners[2]);
        area.z0 = fminf(corners[1], corners[3]);
        area.z1 = fmaxf(corners[1], corners[3]);
        if (!readCue(line, 5, bank, area.step, reason)) return false;
        ++sounds.floorCount;
        return true;
    }
    if (strcmp(kind, "ambience") == 0) {
        if (n != 3 && n != 7) return (reason = "ambience takes FILE VOLUME, then X Z NEAR FAR if it fades"), false;
        if (sounds.ambienceCount == kMaxAmbiences) return (reason = "more than 4 ambiences"), false;
        Ambience& ambience = sounds.ambiences[sounds.ambienceCount];
        ambience = Ambience();
        if (n == 7) {
            float place[4];
            const char* bad = "";
            if (!readNumbers(line, 3, 4, place, bad))
                return (reason = naming("the place or distance \"%s\" is not a number", bad)), false;
            if (place[2] < 0 || place[3] <= place[2]) return (reason = "NEAR must be 0 or more and FAR above it"), false;
            ambience.fades = 1;
            ambience.x = place[0];
            ambience.z = place[1];
            ambience.nearDistance = place[2];
            ambience.farDistance = place[3];
        }
        if (!readCue(line, 1, bank, ambience.sound, reason)) return false;
        ++sounds.ambienceCount;
        return true;
    }
    if (strcmp(kind, "on") == 0) {
        if (n != 4) return (reason = "on takes EVENT FILE VOLUME"), false;
        for (int e = 0; e < kSoundEventCount; ++e)
            if (strcmp(line.words[1], kEventNames[e]) == 0) return readCue(line, 2, bank, sounds.events[e], reason);
        return (reason = naming("the event \"%s\" is not message, take, door or locked", line.words[1])), false;
    }
    reason = naming("unknown line kind \"%s\" (steps, floor, ambience, on)", kind);
    return false;
}

// A room with no sounds.
RoomSounds silentRoom() {
    RoomSounds sounds = {};
    sounds.step.clip = -1;
    for (int e = 0; e < kSoundEventCount; ++e) sounds.events[e].clip = -1;
    return sounds;
}

}  // namespace

float Ambience::volumeAt(float px, float pz) const {
    if (!fades) return sound.volume;
    const float distance = sqrtf((px - x) * (px - x) + (pz - z) * (pz - z));
    if (distance <= nearDistance) return sound.volume;
    if (distance >= farDistance) return 0;
    return sound.volume * (farDistance - distance) / (farDistance - nearDistance);
}

bool RoomSounds::read(const char* fileName, SoundBank& bank) {
    *this = silentRoom();
    static SideFile file;
    if (!file.open(fileName)) return false;
    SideFileLine line;
    bool bad = false;
    if (!file.next(line, bad)) {
        if (!bad) fprintf(stderr, "adventure: %s: empty; it is ignored\n", fileName);
        return false;
    }
    int version = 0;
    if (line.wordCount != 2 || strcmp(line.words[0], "sound") != 0 || !sideInteger(line.words[1], version) ||
        version != 1) {
        file.refuse(line, "the first line must be \"sound 1\"");
        return false;
    }
    RoomSounds sounds = silentRoom();
    while (file.next(line, bad)) {
        const char* reason = "";
        if (!readLine(line, bank, sounds, reason)) {
            file.refuse(line, reason);
            return false;
        }
    }
    if (bad) return false;
    *this = sounds;
    present = 1;
    return true;
}

SoundCue RoomSounds::stepAt(float x, float z) const {
    for (int i = floorCount - 1; i >= 0; --i) {
        const FloorArea& a = floors[i];
        if (x >= a.x0 && x <= a.x1 && z >= a.z0 && z <= a.z1) return a.step;
    }
    return step;
}
