// The stages the sample world's sounds are made of: sources (white noise from a
// seed, decaying sines), shapers (one-pole low- and high-pass filters, attack and
// decay envelopes), mixing at an offset, peak levelling, and the seam that lets a
// looped sound start over without a jump. Every signal is mono float at
// kSynthRate. Depends on the C++ library only. Limits: no resampling.
#pragma once

#include <stdint.h>

#include <vector>

const int kSynthRate = 44100;

typedef std::vector<float> Signal;

// Frames in a number of milliseconds.
int framesIn(float ms);
// White noise in -1 .. 1, the same for the same seed.
Signal noise(int frames, uint32_t seed);
// A sine of a frequency, decaying to 1/e in decayMs (no decay when decayMs is 0).
Signal tone(int frames, float hz, float decayMs);
// One-pole low-pass filter with its corner at hz.
Signal lowPass(const Signal& in, float hz);
// One-pole high-pass filter with its corner at hz.
Signal highPass(const Signal& in, float hz);
// A linear rise over attackMs, then a decay to 1/e every decayMs.
Signal envelope(const Signal& in, float attackMs, float decayMs);
// Adds in, times gain, into out from frame at on (out grows to hold it).
void addInto(Signal& out, const Signal& in, int at, float gain);
// Scales so the largest magnitude is peak.
Signal levelTo(const Signal& in, float peak);
// Folds the last fade frames over the first ones, crossfading, so the result
// (fade frames shorter) loops with no jump where its end meets its start.
Signal loopSeam(const Signal& in, int fade);
// Rounds to 16-bit samples, clipping.
std::vector<int16_t> toPcm16(const Signal& in);
