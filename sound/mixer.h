// The mixer: up to kMaxVoices clips playing at once, each with its own volume,
// once or looped, summed into 16-bit stereo at the mixer's rate and clipped.
// Depends on the clip record only; nothing is allocated, ever, so it may run
// anywhere (the game mixes from its frame loop). Limits: volumes 0 to 1; a voice
// asked for while every voice plays is refused; a volume change takes effect from
// the next sample mixed, with no ramp.
#pragma once

#include <stdint.h>

#include "sound/clip.h"

const int kMaxVoices = 16;

// One playing clip: where it is, how loud, and whether it starts over at its end.
struct SoundVoice {
    const SoundClip* clip;
    int32_t position;   // the next frame to mix
    int32_t gain;       // volume in 1/32768ths: 32768 is the clip as it is
    uint8_t looping;
    uint8_t active;
};

struct SoundMixer {
    SoundVoice voices[kMaxVoices];
    // While set, mix gives silence and sums nothing; voices go on advancing as if heard.
    uint8_t muted;

    // Starts a clip at its first frame on a free voice; the voice's index, or -1
    // when every voice plays or the clip is empty.
    int play(const SoundClip* clip, float volume, bool loop);
    // Sets a playing voice's volume (clamped to 0 .. 1).
    void setVolume(int voice, float volume);
    // Stops a voice; an index out of range or a stopped voice is left alone.
    void stop(int voice);
    // Stops every voice.
    void stopAll();
    // Number of voices playing.
    int playing() const;
    // Mixes the next frames frames of every playing voice into out (frames *
    // kMixChannels values): each sample times its voice's gain, shifted down by 15
    // (rounding towards minus infinity), summed, clipped to -32768 .. 32767.
    void mix(int16_t* out, int frames);
};
