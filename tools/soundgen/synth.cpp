// The synthesis stages. Depends on the C++ library only.
#include "synth.h"

#include <math.h>

namespace {

// Builds sounds by passing whole buffers of float samples from stage to stage. The stages return
// new buffers, except addInto, which mixes into the caller's. No state outlives a call, so filters
// start from silence and a seed repeats its noise. toPcm16 comes last, as it clips to integers.
const float kPi = 3.14159265358979f;

// The coefficient of a one-pole filter with its corner at hz.
float poleFor(float hz) { return expf(-2 * kPi * hz / kSynthRate); }

}  // namespace

int framesIn(float ms) { return (int)(ms * kSynthRate / 1000.0f + 0.5f); }

Signal noise(int frames, uint32_t seed) {
    Signal out((size_t)frames);
    // The + 1 keeps seed 0 from starting the xorshift at zero, where it would stay and give a
    // constant -1.
    uint32_t state = seed * 2654435761u + 1u;
    for (float& s : out) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        s = (float)(state & 0xFFFFFF) / 8388607.5f - 1.0f;
    }
    return out;
}

Signal tone(int frames, float hz, float decayMs) {
    Signal out((size_t)frames);
    for (int i = 0; i < frames; ++i) {
        const float t = (float)i / kSynthRate;
        const float decay = decayMs > 0 ? expf(-t * 1000.0f / decayMs) : 1.0f;
        out[(size_t)i] = sinf(2 * kPi * hz * t) * decay;
    }
    return out;
}

Signal lowPass(const Signal& in, float hz) {
    const float a = poleFor(hz);
    Signal out(in.size());
    float y = 0;
    // y carries the last output forward; the weights sum to 1, so a steady input keeps its level.
    for (size_t i = 0; i < in.size(); ++i) out[i] = y = (1 - a) * in[i] + a * y;
    return out;
}

Signal highPass(const Signal& in, float hz) {
    const Signal low = lowPass(in, hz);
    Signal out(in.size());
    for (size_t i = 0; i < in.size(); ++i) out[i] = in[i] - low[i];
    return out;
}

Signal envelope(const Signal& in, float attackMs, float decayMs) {
    Signal out(in.size());
    const int attack = framesIn(attackMs);
    for (size_t i = 0; i < in.size(); ++i) {
        float gain;
        // An attack of 0 frames never gets here, so nothing divides by zero.
        if ((int)i < attack) {
            gain = (float)i / (float)attack;
        } else {
            const float t = (float)((int)i - attack) * 1000.0f / kSynthRate;
            gain = expf(-t / decayMs);
        }
        out[i] = in[i] * gain;
    }
    return out;
}

void addInto(Signal& out, const Signal& in, int at, float gain) {
    if (out.size() < (size_t)at + in.size()) out.resize((size_t)at + in.size(), 0.0f);
    for (size_t i = 0; i < in.size(); ++i) out[(size_t)at + i] += gain * in[i];
}

Signal levelTo(const Signal& in, float peak) {
    float largest = 0;
    for (float s : in) largest = fmaxf(largest, fabsf(s));
    Signal out(in);
    // Silence is returned unchanged rather than divided by zero.
    if (largest > 0)
        for (float& s : out) s *= peak / largest;
    return out;
}

Signal loopSeam(const Signal& in, int fade) {
    // The input must hold at least 2 * fade frames, or the loop below writes past the end of out.
    const int length = (int)in.size() - fade;
    Signal out(in.begin(), in.begin() + length);
    for (int i = 0; i < fade; ++i) {
        // Equal-power crossfade: the tail fades out as the head fades in.
        const float w = (float)i / (float)fade;
        const float head = sinf(0.5f * kPi * w), tail = cosf(0.5f * kPi * w);
        // Frame 0 is purely in[length], the frame that followed out's last one, so the wrap
        // continues the original signal.
        out[(size_t)i] = head * in[(size_t)i] + tail * in[(size_t)(length + i)];
    }
    return out;
}

std::vector<int16_t> toPcm16(const Signal& in) {
    std::vector<int16_t> out(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        const float v = roundf(in[i] * 32767.0f);
        // Clamps before the cast, because converting an out-of-range float to int16_t is
        // undefined.
        out[i] = (int16_t)(v > 32767 ? 32767 : v < -32768 ? -32768 : v);
    }
    return out;
}
