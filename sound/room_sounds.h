// A room's sounds, from the optional side file beside its room file (hall.txt ->
// hall.sound): its footsteps (one sound for the whole floor and one for each floor
// area, the later area winning where they overlap), its looped ambiences (each
// everywhere at one volume, or fading with the distance to a point) and the sounds
// of its events. Depends on the side-file reader and the sound bank. A file with a
// line of an unknown kind or a bad word is ignored whole (one line on standard
// error naming file:line and the reason); the room is then silent. Limits:
// kMaxFloorAreas areas, kMaxAmbiences ambiences.
#pragma once

#include <stdint.h>

#include "sound/bank.h"

const int kMaxFloorAreas = 16;
const int kMaxAmbiences = 4;

// The events that have a sound of their own.
enum SoundEvent {
    kSoundMessage,
    kSoundTake,
    kSoundDoor,
    kSoundLocked,
    kSoundEventCount,
};

// A clip of the bank (-1 for none) and its volume.
struct SoundCue {
    int32_t clip;
    float volume;
};

// A floor area (x0..x1, z0..z1) and the footstep heard on it.
struct FloorArea {
    float x0, z0, x1, z1;
    SoundCue step;
};

// A looped sound; with a point, full volume within near of (x, z), silent from far on.
struct Ambience {
    SoundCue sound;
    uint8_t fades;
    float x, z, nearDistance, farDistance;

    // The volume heard by a player standing at (px, pz).
    float volumeAt(float px, float pz) const;
};

struct RoomSounds {
    SoundCue step;
    FloorArea floors[kMaxFloorAreas];
    int32_t floorCount;
    Ambience ambiences[kMaxAmbiences];
    int32_t ambienceCount;
    SoundCue events[kSoundEventCount];
    // Whether the side file was there and read.
    uint8_t present;

    // Reads the side file fileName, reading its WAV files into bank; false when it
    // is absent or refused (the room is then silent).
    bool read(const char* fileName, SoundBank& bank);
    // The footstep heard at (x, z): the last floor area holding it, else the room's own.
    SoundCue stepAt(float x, float z) const;
};
