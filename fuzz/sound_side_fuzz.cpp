// Fuzz target of the sound side files' readers: the input is read as a room's
// sound file and as the walk's footstep file. Whatever it holds, every count stays
// within its capacity, every clip named is one of the bank's or none, and every
// fading ambience has near below far. Depends on the game library.
#include <stddef.h>
#include <stdint.h>

#include "fuzz/fuzz_support.h"
#include "sound/room_sounds.h"
#include "sound/steps_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    enterFuzzFolder();
    writeFuzzFile("room.sound", data, size);
    static SoundBank bank;
    static RoomSounds sounds;
    sounds.read("room.sound", bank);
    fuzzCheck(sounds.floorCount >= 0 && sounds.floorCount <= kMaxFloorAreas, "floor count");
    fuzzCheck(sounds.ambienceCount >= 0 && sounds.ambienceCount <= kMaxAmbiences, "ambience count");
    fuzzCheck(bank.count >= 0 && bank.count <= kMaxBankClips, "bank count");
    const auto clipOk = [](int clip) { return clip >= -1 && clip < bank.count; };
    fuzzCheck(clipOk(sounds.step.clip), "step clip");
    for (int i = 0; i < sounds.floorCount; ++i) fuzzCheck(clipOk(sounds.floors[i].step.clip), "floor clip");
    for (int i = 0; i < sounds.ambienceCount; ++i) {
        const Ambience& a = sounds.ambiences[i];
        fuzzCheck(clipOk(a.sound.clip), "ambience clip");
        fuzzCheck(!a.fades || (a.nearDistance >= 0 && a.farDistance > a.nearDistance), "fading distances");
        const float v = a.volumeAt(0, 0);
        fuzzCheck(v >= 0 && v <= 1, "ambience volume");
    }
    for (int e = 0; e < kSoundEventCount; ++e) fuzzCheck(clipOk(sounds.events[e].clip), "event clip");
    bank.clear();

    static StepKeyframes steps;
    steps.read("room.sound");
    int marked = 0;
    for (int k = 0; k < kMaxStepKeyframes; ++k) marked += steps.lands(k);
    fuzzCheck(marked == steps.count, "step count");
    return 0;
}
