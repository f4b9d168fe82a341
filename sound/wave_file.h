// WAV reader: turns a RIFF/WAVE file of PCM samples into a clip in the mixer's
// format. Portable C and C++ only, so both builds use this same reader. Accepted:
// 8-bit (unsigned) and 16-bit (signed) PCM, one or two channels, 11,025 to 48,000
// frames a second, at most kMaxSoundSeconds long. Every other file is refused with
// a reason; nothing is shown or printed here (the caller reports).
#pragma once

#include <stddef.h>

#include "sound/clip.h"

// The longest sound the reader takes, in seconds of its own rate.
const int kMaxSoundSeconds = 60;

// Reads a WAV file into clip (samples allocated with malloc, released with
// releaseSoundClip); false with clip empty and a one-line reason (no file name) in
// reason when the file cannot be used.
bool readWaveFile(const char* fileName, SoundClip& clip, char* reason, size_t reasonSize);

// Frees a clip's samples and empties it; an empty clip is left as it is.
void releaseSoundClip(SoundClip& clip);
