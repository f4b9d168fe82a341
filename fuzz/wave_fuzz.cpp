// Fuzz target of the WAV reader: the input is a sound file. Whatever it holds, the
// read must give a clip within the length cap whose every sample is there, or a
// refusal with a reason, terminated within its buffer. Depends on the game library.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "fuzz/fuzz_support.h"
#include "sound/wave_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    enterFuzzFolder();
    writeFuzzFile("sound.wav", data, size);
    SoundClip clip = {};
    char reason[128];
    memset(reason, 'x', sizeof reason);
    const bool ok = readWaveFile("sound.wav", clip, reason, sizeof reason);
    fuzzCheck(terminatedWithin(reason, sizeof reason), "the reason is not terminated");
    if (ok) {
        // The longest clip: 60 s at the lowest rate, made four times as many frames.
        fuzzCheck(clip.frameCount > 0 && clip.frameCount <= kMaxSoundSeconds * kMixRate + 4, "clip length");
        int64_t sum = 0;
        for (int64_t i = 0; i < (int64_t)clip.frameCount * kMixChannels; ++i) sum += clip.samples[i];
        fuzzCheck(sum != INT64_MIN, "samples");
        fuzzCheck(reason[0] == 0, "a clip read with a reason");
    } else {
        fuzzCheck(reason[0] != 0 && clip.samples == nullptr && clip.frameCount == 0, "a refusal without a reason");
    }
    releaseSoundClip(clip);
    return 0;
}
