// The world's sounds, read on first use. Depends on the WAV reader and the C library.
#include "sound/bank.h"

#include <stdio.h>
#include <string.h>

#include "platform/regular_file.h"  // staysInWorld: no name leaves the world folder
#include "sound/wave_file.h"

int SoundBank::find(const char* fileName) {
    for (int i = 0; i < count; ++i)
        if (strcmp(names[i], fileName) == 0) return usable[i] ? i : -1;
    // names[0] holds 256 bytes, so 255 characters is the longest name that fits with its
    // terminator; the strcpy below relies on this check.
    if (count == kMaxBankClips || strlen(fileName) >= sizeof names[0]) {
        fprintf(stderr, "adventure: sound %s: more than %d sound files, or too long a name; it is not played\n",
                fileName, kMaxBankClips);
        return -1;
    }
    if (!staysInWorld(fileName)) {
        fprintf(stderr, "adventure: sound %s: the name leaves the world folder; it is not played\n", fileName);
        return -1;
    }
    // The slot is taken before the file is read, so a file that fails keeps its name with usable
    // 0, and later calls get -1 from the loop without another read.
    const int index = count++;
    strcpy(names[index], fileName);
    char reason[200];
    SoundClip clip = {};
    usable[index] = 0;
    if (!readWaveFile(fileName, clip, reason, sizeof reason)) {
        fprintf(stderr, "adventure: sound %s: %s; it is not played\n", fileName, reason);
        return -1;
    }
    // Two bytes a sample: one second, 44100 frames, counts 176400 bytes. Widening first keeps the
    // product from overflowing 32 bits.
    const int64_t size = (int64_t)clip.frameCount * kMixChannels * 2;
    if (bytes + size > kMaxBankBytes) {
        fprintf(stderr, "adventure: sound %s: the world's sounds would pass %lld MB; it is not played\n", fileName,
                (long long)(kMaxBankBytes >> 20));
        releaseSoundClip(clip);
        return -1;
    }
    bytes += size;
    clips[index] = clip;
    usable[index] = 1;
    return index;
}

const SoundClip* SoundBank::clip(int index) const {
    if (index < 0 || index >= count || !usable[index]) return nullptr;
    return &clips[index];
}

// Playing voices hold pointers into clips, so the mixer must be stopped first, as GameSound::start
// does.
void SoundBank::clear() {
    for (int i = 0; i < count; ++i) releaseSoundClip(clips[i]);
    count = 0;
    bytes = 0;
}
