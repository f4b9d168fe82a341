// The sound device: the platform's wave output opened in the mixer's format, with
// a few short buffers that are refilled from the mixer as the device hands them
// back. Depends on the mixer and the platform's waveOut calls (winmm on Windows,
// our layer elsewhere). Limits: kOutputBuffers of kOutputFrames frames, so at most
// about 35 ms of sound is queued ahead of what is heard; a caller that pumps less
// often than that leaves gaps of silence.
#pragma once

#include <stdint.h>

#include "platform/platform.h"
#include "sound/mixer.h"

const int kOutputBuffers = 6;
const int kOutputFrames = 256;

struct SoundOutput {
    HWAVEOUT device;
    WAVEHDR headers[kOutputBuffers];
    int16_t buffers[kOutputBuffers][kOutputFrames * kMixChannels];
    // The buffer to fill next: buffers go back to the device in the order written.
    int32_t next;
    // Frames written to the device since it opened. When the device's position
    // passes it, the device has run dry and played silence of its own meanwhile.
    uint32_t written;
    uint8_t open;

    // Opens the default device and queues every buffer from the mixer; false (with
    // the device's result in *result) when there is no device to play on.
    bool start(SoundMixer& mixer, MMRESULT* result);
    // The first half of start: only opens the default device (device holds it, open
    // stays 0), so another thread may do it while the game's thread mixes nothing
    // here; the device's result.
    MMRESULT openWave();
    // The second half, on the thread that mixes: prepares the buffers and queues
    // every one from the mixer on the device openWave opened.
    void beginPlaying(SoundMixer& mixer);
    // Refills from the mixer every buffer the device has handed back, oldest first,
    // and queues it again; nothing when the device is not open.
    void pump(SoundMixer& mixer);
    // How many frames the device has played since it opened; 0 when not open.
    uint32_t position();
    // Stops playing and closes the device.
    void stop();
};
