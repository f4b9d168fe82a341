// The mixer's sums. Voices are added into a 32-bit accumulator a chunk of frames
// at a time (a fixed array on the stack), so sums of sixteen full-scale voices
// never wrap before they are clipped. Depends on sound/mixer.h only.
#include "sound/mixer.h"

#include <string.h>

namespace {

// Frames summed per pass of the accumulator.
const int kChunkFrames = 256;

int32_t gainOf(float volume) {
    if (!(volume > 0)) return 0;
    if (volume >= 1) return 32768;
    return (int32_t)(volume * 32768.0f + 0.5f);
}

// Adds frames frames of a voice into sum, moving it on; stops it at the end of a
// clip that does not loop.
void addVoice(SoundVoice& voice, int32_t* sum, int frames) {
    const SoundClip& clip = *voice.clip;
    int done = 0;
    while (done < frames && voice.active) {
        int count = clip.frameCount - voice.position;
        if (count > frames - done) count = frames - done;
        const int16_t* in = clip.samples + (int64_t)voice.position * kMixChannels;
        int32_t* out = sum + done * kMixChannels;
        const int32_t gain = voice.gain;
        for (int i = 0; i < count * kMixChannels; ++i) out[i] += (in[i] * gain) >> 15;
        done += count;
        voice.position += count;
        if (voice.position >= clip.frameCount) {
            voice.position = 0;
            if (!voice.looping) voice.active = 0;
        }
    }
}

}  // namespace

int SoundMixer::play(const SoundClip* clip, float volume, bool loop) {
    if (!clip || !clip->samples || clip->frameCount <= 0) return -1;
    for (int i = 0; i < kMaxVoices; ++i) {
        if (voices[i].active) continue;
        voices[i].clip = clip;
        voices[i].position = 0;
        voices[i].gain = gainOf(volume);
        voices[i].looping = loop ? 1 : 0;
        voices[i].active = 1;
        return i;
    }
    return -1;
}

void SoundMixer::setVolume(int voice, float volume) {
    if (voice >= 0 && voice < kMaxVoices) voices[voice].gain = gainOf(volume);
}

void SoundMixer::stop(int voice) {
    if (voice >= 0 && voice < kMaxVoices) voices[voice].active = 0;
}

void SoundMixer::stopAll() {
    for (int i = 0; i < kMaxVoices; ++i) voices[i].active = 0;
}

int SoundMixer::playing() const {
    int count = 0;
    for (int i = 0; i < kMaxVoices; ++i) count += voices[i].active;
    return count;
}

void SoundMixer::mix(int16_t* out, int frames) {
    if (muted) {
        // Silence, and every voice moved on as if heard, with no sample touched.
        if (frames > 0) memset(out, 0, sizeof(int16_t) * (size_t)frames * kMixChannels);
        for (int v = 0; v < kMaxVoices; ++v) {
            SoundVoice& voice = voices[v];
            if (!voice.active || frames <= 0) continue;
            const int64_t at = (int64_t)voice.position + frames;
            const int32_t length = voice.clip->frameCount;
            if (at < length) voice.position = (int32_t)at;
            else if (voice.looping) voice.position = (int32_t)(at % length);
            else voice.position = 0, voice.active = 0;
        }
        return;
    }
    int32_t sum[kChunkFrames * kMixChannels];
    for (int start = 0; start < frames; start += kChunkFrames) {
        const int count = frames - start < kChunkFrames ? frames - start : kChunkFrames;
        memset(sum, 0, sizeof(int32_t) * (size_t)(count * kMixChannels));
        for (int v = 0; v < kMaxVoices; ++v)
            if (voices[v].active) addVoice(voices[v], sum, count);
        int16_t* o = out + start * kMixChannels;
        for (int i = 0; i < count * kMixChannels; ++i) {
            const int32_t s = sum[i];
            o[i] = (int16_t)(s > 32767 ? 32767 : s < -32768 ? -32768 : s);
        }
    }
}
