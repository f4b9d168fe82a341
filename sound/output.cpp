// The sound device's buffers. Every buffer is prepared once at start and stays
// prepared; a buffer the device has finished with (WHDR_DONE) is mixed into and
// written again from the game's loop, so the device's thread (where there is one)
// never waits on the game and nothing is allocated after start. Depends on the
// platform's waveOut calls and the mixer.
#include "sound/output.h"

#include <string.h>

namespace {

// A header's flags as the device last left them; the device sets WHDR_DONE from
// its own thread.
DWORD flagsOf(const WAVEHDR& header) { return ((const volatile WAVEHDR&)header).dwFlags; }

}  // namespace

bool SoundOutput::start(SoundMixer& mixer, MMRESULT* result) {
    if (open) return true;
    const MMRESULT opened = openWave();
    if (result) *result = opened;
    if (opened != MMSYSERR_NOERROR) return false;
    beginPlaying(mixer);
    return true;
}

MMRESULT SoundOutput::openWave() {
    WAVEFORMATEX format = {};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = kMixChannels;
    format.nSamplesPerSec = kMixRate;
    format.wBitsPerSample = 16;
    format.nBlockAlign = (WORD)(kMixChannels * 2);
    format.nAvgBytesPerSec = kMixRate * format.nBlockAlign;
    const MMRESULT opened = waveOutOpen(&device, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL);
    if (opened != MMSYSERR_NOERROR) device = nullptr;
    return opened;
}

void SoundOutput::beginPlaying(SoundMixer& mixer) {
    if (open || !device) return;
    open = 1;
    next = 0;
    written = 0;
    for (int i = 0; i < kOutputBuffers; ++i) {
        WAVEHDR& header = headers[i];
        memset(&header, 0, sizeof header);
        header.lpData = (LPSTR)buffers[i];
        header.dwBufferLength = sizeof buffers[i];
        waveOutPrepareHeader(device, &header, sizeof header);
        header.dwFlags |= WHDR_DONE;
    }
    pump(mixer);
}

void SoundOutput::pump(SoundMixer& mixer) {
    if (!open) return;
    for (int i = 0; i < kOutputBuffers; ++i) {
        WAVEHDR& header = headers[next];
        if (!(flagsOf(header) & WHDR_DONE)) return;
        mixer.mix(buffers[next], kOutputFrames);
        header.dwFlags &= ~WHDR_DONE;
        if (waveOutWrite(device, &header, sizeof header) != MMSYSERR_NOERROR)
            header.dwFlags |= WHDR_DONE;
        else
            written += kOutputFrames;
        next = (next + 1) % kOutputBuffers;
    }
}

uint32_t SoundOutput::position() {
    if (!open) return 0;
    MMTIME time = {};
    time.wType = TIME_SAMPLES;
    if (waveOutGetPosition(device, &time, sizeof time) != MMSYSERR_NOERROR) return 0;
    if (time.wType == TIME_SAMPLES) return time.u.sample;
    if (time.wType == TIME_BYTES) return time.u.cb / (kMixChannels * 2);
    return 0;
}

void SoundOutput::stop() {
    if (!open) return;
    waveOutReset(device);
    for (int i = 0; i < kOutputBuffers; ++i) waveOutUnprepareHeader(device, &headers[i], sizeof headers[i]);
    waveOutClose(device);
    device = nullptr;
    open = 0;
}
