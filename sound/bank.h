// The world's sounds: every WAV file the side files name, read once and kept by
// name, so rooms that share a sound share its samples. Depends on the WAV reader.
// A file that cannot be used is reported once on standard error (its name and
// the reason) and stays silent. Limits: kMaxBankClips files, kMaxBankBytes of
// samples in all; names of at most 255 characters.
#pragma once

#include <stdint.h>

#include "sound/clip.h"

const int kMaxBankClips = 48;
const int64_t kMaxBankBytes = int64_t(96) << 20;

struct SoundBank {
    char names[kMaxBankClips][256];
    SoundClip clips[kMaxBankClips];
    uint8_t usable[kMaxBankClips];
    int32_t count;
    int64_t bytes;

    // The clip of a file, read the first time it is asked for; -1 when it cannot
    // be used (reported the first time).
    int find(const char* fileName);
    // The clip at index, or null for -1 and unusable ones.
    const SoundClip* clip(int index) const;
    // Releases every clip and forgets every name.
    void clear();
};
