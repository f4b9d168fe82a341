// The winmm wave-output calls over SDL2's audio. waveOutOpen opens SDL's default
// output in the caller's format with a short device buffer (256 frames) and starts
// it; SDL's audio thread then takes the samples of the queued headers in the order
// they were written, sets WHDR_DONE in each header it has used up, and plays
// silence while nothing is queued. The position counts every frame handed to SDL,
// silence included, so it is the device's own clock. Depends on SDL2 and the
// layer's declarations (platform/linux/win32.h). Limits: one device open at a time;
// CALLBACK_NULL only (callers poll WHDR_DONE); 64 headers queued at once; the audio
// thread touches only the queue and the headers, never the heap. waveOutOpen may be
// called from any one thread at a time (the game opens its device on a thread of
// its own). What ALSA and SDL's audio print while SDL looks for a device is not
// shown (ALSA's error handler, looked up in the library SDL loads, says nothing, and
// SDL's audio lines are dropped); standard error itself is left alone, so every
// other line, the game's own from any thread, still reaches it. An open that finds no
// device keeps SDL's audio started for the next open (or the program's end): with
// ALSA, stopping it waits up to 100 ms for SDL's device-watching thread, which
// would fall on the game's start-up.
#include <dlfcn.h>  // ALSA's error handler, in the library SDL loads
#include <pthread.h>  // the tests' gate on opening
#include <stdio.h>
#include <string.h>

#include "platform/linux/layer.h"
#include "platform/linux/testing.h"

struct PlatformWaveOut {
    SDL_AudioDeviceID sdl;
    bool open;
    int bytesPerFrame;
    uint8_t silence;
    // Queued headers, oldest first, and how far into the oldest SDL has read.
    WAVEHDR* queue[64];
    int head;
    int count;
    DWORD offset;
    // Bytes handed to SDL since the device was opened.
    uint64_t playedBytes;
};

namespace {

const int kQueueCapacity = 64;
const int kDeviceFrames = 256;

PlatformWaveOut device;

// Sets a header's flags so the game thread, which polls them, sees the change whole.
void storeFlags(WAVEHDR* header, DWORD flags) { __atomic_store_n(&header->dwFlags, flags, __ATOMIC_RELEASE); }

DWORD loadFlags(const WAVEHDR* header) { return __atomic_load_n(&header->dwFlags, __ATOMIC_ACQUIRE); }

// SDL's audio thread: fills the device's buffer from the queue, silence after it.
void fill(void* user, Uint8* stream, int length) {
    PlatformWaveOut& out = *(PlatformWaveOut*)user;
    int written = 0;
    while (written < length && out.count > 0) {
        WAVEHDR* header = out.queue[out.head];
        const DWORD left = header->dwBufferLength - out.offset;
        DWORD take = (DWORD)(length - written);
        if (take > left) take = left;
        memcpy(stream + written, header->lpData + out.offset, take);
        written += (int)take;
        out.offset += take;
        if (out.offset >= header->dwBufferLength) {
            storeFlags(header, (loadFlags(header) & ~WHDR_INQUEUE) | WHDR_DONE);
            out.head = (out.head + 1) % kQueueCapacity;
            --out.count;
            out.offset = 0;
        }
    }
    if (written < length) memset(stream + written, out.silence, (size_t)(length - written));
    out.playedBytes += (uint64_t)length;
}

bool valid(HWAVEOUT handle) { return handle == &device && device.open; }

// ALSA's error handler's type, and the call that sets it (alsa/error.h).
typedef void (*AlsaErrorHandler)(const char* file, int line, const char* function, int error, const char* format, ...);
typedef int (*SetAlsaErrorHandler)(AlsaErrorHandler handler);

// ALSA's errors while SDL looks for a device ("cannot find card '0'", a dozen lines
// on a machine without sound) say nothing the game's one line does not.
void sayNothing(const char*, int, const char*, int, const char*, ...) {}

// SDL's log output before the layer's filter, which passes on all but its audio lines
// (the disk driver's warning that it writes a file, for one).
SDL_LogOutputFunction sdlLog = nullptr;
void* sdlLogData = nullptr;

void withoutAudioLines(void* data, int category, SDL_LogPriority priority, const char* message) {
    (void)data;
    if (category == SDL_LOG_CATEGORY_AUDIO || !sdlLog) return;
    sdlLog(sdlLogData, category, priority, message);
}

// Once, before SDL first looks for a device: ALSA's errors go to a handler that says
// nothing (the library stays loaded, so the handler stays set however often SDL
// loads and unloads it), and SDL's audio lines are dropped. Without ALSA there is
// nothing of it to quiet.
void quietAudioLibraries() {
    static bool done = false;
    if (done) return;
    done = true;
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (alsa) {
        const SetAlsaErrorHandler set = (SetAlsaErrorHandler)dlsym(alsa, "snd_lib_error_set_handler");
        if (set) set(sayNothing);
    }
    SDL_LogGetOutputFunction(&sdlLog, &sdlLogData);
    SDL_LogSetOutputFunction(withoutAudioLines, nullptr);
}

// The tests' gate on opening (testing.h), and what the opens saw.
pthread_mutex_t gateLock = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t gateChanged = PTHREAD_COND_INITIALIZER;
bool gateHeld = false;
int opensBegun = 0;
int swapsAtLatestOpen = 0;

// Counts an open begun and waits while the gate is held.
void passGate() {
    pthread_mutex_lock(&gateLock);
    ++opensBegun;
    swapsAtLatestOpen = platformSwapCount();
    while (gateHeld) pthread_cond_wait(&gateChanged, &gateLock);
    pthread_mutex_unlock(&gateLock);
}

}  // namespace

MMRESULT waveOutOpen(LPHWAVEOUT handle, UINT deviceId, const WAVEFORMATEX* format, DWORD_PTR,
                     DWORD_PTR, DWORD flags) {
    if (!handle || !format) return MMSYSERR_INVALPARAM;
    *handle = nullptr;
    if (flags != CALLBACK_NULL) return MMSYSERR_INVALPARAM;
    if (deviceId != WAVE_MAPPER && deviceId != 0) return MMSYSERR_BADDEVICEID;
    const bool bits8 = format->wBitsPerSample == 8, bits16 = format->wBitsPerSample == 16;
    if (format->wFormatTag != WAVE_FORMAT_PCM || (!bits8 && !bits16) || format->nChannels < 1 ||
        format->nChannels > 2 || format->nSamplesPerSec < 1000 || format->nSamplesPerSec > 192000 ||
        format->nBlockAlign != format->nChannels * format->wBitsPerSample / 8)
        return WAVERR_BADFORMAT;
    if (device.open) return MMSYSERR_ALLOCATED;
    // SDL counts starts and stops of a subsystem: the layer, its only user of audio,
    // holds one start at most, from the first open until a close.
    passGate();
    quietAudioLibraries();
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return MMSYSERR_NODRIVER;

    device = PlatformWaveOut();
    SDL_AudioSpec want = {};
    want.freq = (int)format->nSamplesPerSec;
    want.format = bits8 ? AUDIO_U8 : AUDIO_S16LSB;
    want.channels = (Uint8)format->nChannels;
    want.samples = kDeviceFrames;
    want.callback = fill;
    want.userdata = &device;
    SDL_AudioSpec have = {};
    // The format is taken as asked: SDL converts for the hardware when it must.
    const SDL_AudioDeviceID sdl = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (sdl == 0) return MMSYSERR_BADDEVICEID;
    device.sdl = sdl;
    device.open = true;
    device.bytesPerFrame = format->nBlockAlign;
    device.silence = have.silence;
    SDL_PauseAudioDevice(sdl, 0);
    *handle = &device;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutPrepareHeader(HWAVEOUT handle, LPWAVEHDR header, UINT size) {
    if (!valid(handle)) return MMSYSERR_INVALHANDLE;
    if (!header || size < sizeof(WAVEHDR) || !header->lpData) return MMSYSERR_INVALPARAM;
    header->dwFlags |= WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutUnprepareHeader(HWAVEOUT handle, LPWAVEHDR header, UINT size) {
    if (!valid(handle)) return MMSYSERR_INVALHANDLE;
    if (!header || size < sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
    if (loadFlags(header) & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
    header->dwFlags &= ~WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutWrite(HWAVEOUT handle, LPWAVEHDR header, UINT size) {
    if (!valid(handle)) return MMSYSERR_INVALHANDLE;
    if (!header || size < sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
    if (!(loadFlags(header) & WHDR_PREPARED)) return WAVERR_UNPREPARED;
    if (loadFlags(header) & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
    SDL_LockAudioDevice(device.sdl);
    MMRESULT result = MMSYSERR_NOERROR;
    if (device.count == kQueueCapacity) {
        result = MMSYSERR_ERROR;
    } else if (header->dwBufferLength == 0) {
        // Nothing to play: handed back at once.
        storeFlags(header, (loadFlags(header) & ~WHDR_INQUEUE) | WHDR_DONE);
    } else {
        storeFlags(header, (loadFlags(header) & ~WHDR_DONE) | WHDR_INQUEUE);
        device.queue[(device.head + device.count) % kQueueCapacity] = header;
        ++device.count;
    }
    SDL_UnlockAudioDevice(device.sdl);
    return result;
}

MMRESULT waveOutReset(HWAVEOUT handle) {
    if (!valid(handle)) return MMSYSERR_INVALHANDLE;
    SDL_LockAudioDevice(device.sdl);
    for (; device.count > 0; --device.count) {
        WAVEHDR* header = device.queue[device.head];
        storeFlags(header, (loadFlags(header) & ~WHDR_INQUEUE) | WHDR_DONE);
        device.head = (device.head + 1) % kQueueCapacity;
    }
    device.offset = 0;
    SDL_UnlockAudioDevice(device.sdl);
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutClose(HWAVEOUT handle) {
    if (!valid(handle)) return MMSYSERR_INVALHANDLE;
    SDL_LockAudioDevice(device.sdl);
    const int queued = device.count;
    SDL_UnlockAudioDevice(device.sdl);
    if (queued > 0) return WAVERR_STILLPLAYING;
    SDL_CloseAudioDevice(device.sdl);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    device = PlatformWaveOut();
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutGetPosition(HWAVEOUT handle, LPMMTIME time, UINT size) {
    if (!valid(handle)) return MMSYSERR_INVALHANDLE;
    if (!time || size < sizeof(MMTIME)) return MMSYSERR_INVALPARAM;
    SDL_LockAudioDevice(device.sdl);
    const uint64_t bytes = device.playedBytes;
    SDL_UnlockAudioDevice(device.sdl);
    if (time->wType == TIME_SAMPLES) {
        time->u.sample = (DWORD)(bytes / (uint64_t)device.bytesPerFrame);
    } else {
        time->wType = TIME_BYTES;
        time->u.cb = (DWORD)bytes;
    }
    return MMSYSERR_NOERROR;
}

void platformHoldWaveOutOpens(bool hold) {
    pthread_mutex_lock(&gateLock);
    gateHeld = hold;
    pthread_cond_broadcast(&gateChanged);
    pthread_mutex_unlock(&gateLock);
}

int platformWaveOutOpensBegun() {
    pthread_mutex_lock(&gateLock);
    const int begun = opensBegun;
    pthread_mutex_unlock(&gateLock);
    return begun;
}

int platformSwapCountAtLatestWaveOutOpen() {
    pthread_mutex_lock(&gateLock);
    const int swaps = swapsAtLatestOpen;
    pthread_mutex_unlock(&gateLock);
    return swaps;
}
