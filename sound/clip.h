// A sound ready to mix: 16-bit signed stereo frames at the mixer's rate, left then
// right, converted once when its file was read. Plain data; the WAV reader makes
// clips and releases them (sound/wave_file.h), the mixer only reads them.
#pragma once

#include <stdint.h>

// The mixer's format: every clip is converted to it, and the device is opened in it.
const int kMixRate = 44100;
const int kMixChannels = 2;

struct SoundClip {
    int16_t* samples;     // frameCount * kMixChannels values
    int32_t frameCount;
};
