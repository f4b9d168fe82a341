// The layer's calls at the edges of what they promise: the signal handlers leave a
// signal that was ignored at start ignored (and take the others), a message box's
// line on standard error is one line whatever breaks its text holds, the wave
// output takes exactly 64 queued headers and refuses the 65th, and a timed wait
// lasts at least the milliseconds it was given, on the monotonic clock. Each
// signal case runs in a child process of its own, as the handlers are installed
// once per process. Runs on SDL's disk audio driver; no window is opened.
#include <gtest/gtest.h>
#include <SDL.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/linux/layer.h"
#include "platform/platform.h"

namespace {

// What one signal's disposition is after the layer installed its handlers.
enum Disposition { kIgnored = 1, kDefault = 2, kHandled = 3 };

int dispositionOf(int sig) {
    struct sigaction now = {};
    sigaction(sig, nullptr, &now);
    if (now.sa_handler == SIG_IGN) return kIgnored;
    if (now.sa_handler == SIG_DFL) return kDefault;
    return kHandled;
}

TEST(LayerSignalLimits, ASignalIgnoredAtStartStaysIgnoredAndTheOthersAreTaken) {
    struct Case {
        bool ignoreInt, ignoreTerm, ignoreAlarm;
        int intAfter, termAfter;
    } cases[] = {
        {false, false, false, kHandled, kHandled},
        {true, false, false, kIgnored, kHandled},
        {false, true, false, kHandled, kIgnored},
        {true, true, true, kIgnored, kIgnored},
    };
    for (const Case& c : cases) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (c.ignoreInt) signal(SIGINT, SIG_IGN);
            if (c.ignoreTerm) signal(SIGTERM, SIG_IGN);
            if (c.ignoreAlarm) signal(SIGALRM, SIG_IGN);
            platformInstallSignalHandlers();
            // The status: each disposition in 2 bits, and whether an ignored SIGINT,
            // raised, was noted.
            int status = dispositionOf(SIGINT) | dispositionOf(SIGTERM) << 2 | dispositionOf(SIGALRM) << 4;
            if (c.ignoreInt) {
                raise(SIGINT);
                if (platformSignalled()) status = 0;
            }
            _exit(status);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << c.ignoreInt << c.ignoreTerm;
        const int want = c.intAfter | c.termAfter << 2 | kHandled << 4;
        EXPECT_EQ(WEXITSTATUS(status), want) << "ignored INT " << c.ignoreInt << ", TERM " << c.ignoreTerm;
    }
}

TEST(LayerMessageBoxLine, EachBoxIsOneLineOnStandardErrorWhateverBreaksItsTextHolds) {
    setenv("GAME_MESSAGE_BOXES", "stderr", 1);
    struct Case {
        const char* text;
        const char* line;
    } cases[] = {
        {"plain", "adventure: plain\n"},
        {"two\nlines", "adventure: two lines\n"},
        {"dos\r\nbreak", "adventure: dos  break\n"},
        {"ends in breaks\n\r\n ", "adventure: ends in breaks\n"},
        {"\nleading", "adventure:  leading\n"},
        {"", "adventure: \n"},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(MessageBoxA(nullptr, c.text, "Error", MB_OK), IDOK);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line) << c.text;
    }
}

TEST(LayerWaveOutQueue, TakesSixtyFourHeadersAndRefusesTheSixtyFifth) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "queue.raw", 1);
    WAVEFORMATEX format = {};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 1;
    format.nSamplesPerSec = 22050;
    format.wBitsPerSample = 16;
    format.nBlockAlign = 2;
    format.nAvgBytesPerSec = 44100;
    HWAVEOUT device = nullptr;
    ASSERT_EQ(waveOutOpen(&device, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL), (MMRESULT)MMSYSERR_NOERROR);
    // Ten seconds of sound each: the device, which plays in real time, cannot hand
    // the first back while the rest are written.
    std::vector<int16_t> samples(22050 * 10, 700);
    const int kHeaders = 66;
    std::vector<WAVEHDR> headers(kHeaders);
    for (WAVEHDR& h : headers) {
        h = WAVEHDR();
        h.lpData = (LPSTR)samples.data();
        h.dwBufferLength = (DWORD)(samples.size() * 2);
        ASSERT_EQ(waveOutPrepareHeader(device, &h, sizeof h), (MMRESULT)MMSYSERR_NOERROR);
    }
    for (int i = 0; i < 64; ++i) ASSERT_EQ(waveOutWrite(device, &headers[i], sizeof(WAVEHDR)), (MMRESULT)MMSYSERR_NOERROR) << i;
    EXPECT_EQ(waveOutWrite(device, &headers[64], sizeof(WAVEHDR)), (MMRESULT)MMSYSERR_ERROR);
    EXPECT_FALSE(headers[64].dwFlags & WHDR_INQUEUE);
    EXPECT_EQ(waveOutWrite(device, &headers[65], sizeof(WAVEHDR)), (MMRESULT)MMSYSERR_ERROR);
    EXPECT_TRUE(headers[0].dwFlags & WHDR_INQUEUE) << "the first is still the one playing";
    EXPECT_EQ(waveOutClose(device), (MMRESULT)WAVERR_STILLPLAYING);
    ASSERT_EQ(waveOutReset(device), (MMRESULT)MMSYSERR_NOERROR);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(headers[i].dwFlags & (WHDR_DONE | WHDR_INQUEUE), (DWORD)WHDR_DONE) << i;
    EXPECT_EQ(waveOutClose(device), (MMRESULT)MMSYSERR_NOERROR);
    unsetenv("SDL_AUDIODRIVER");
}

// The queue is a ring of 64: 100 short headers written 50 at a time (the second
// batch wraps past its end) all come back done and land in the file in order.
TEST(LayerWaveOutQueue, ARingOfSixtyFourKeepsItsOrderAcrossTheWrap) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "ring.raw", 1);
    WAVEFORMATEX format = {};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 1;
    format.nSamplesPerSec = 44100;
    format.wBitsPerSample = 16;
    format.nBlockAlign = 2;
    format.nAvgBytesPerSec = 88200;
    HWAVEOUT device = nullptr;
    ASSERT_EQ(waveOutOpen(&device, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL), (MMRESULT)MMSYSERR_NOERROR);
    const int kHeaders = 100, kFrames = 40;
    std::vector<int16_t> samples((size_t)kHeaders * kFrames);
    for (int h = 0; h < kHeaders; ++h)
        for (int i = 0; i < kFrames; ++i) samples[(size_t)h * kFrames + i] = (int16_t)(100 + h);
    std::vector<WAVEHDR> headers(kHeaders);
    for (int h = 0; h < kHeaders; ++h) {
        headers[h] = WAVEHDR();
        headers[h].lpData = (LPSTR)&samples[(size_t)h * kFrames];
        headers[h].dwBufferLength = kFrames * 2;
        ASSERT_EQ(waveOutPrepareHeader(device, &headers[h], sizeof(WAVEHDR)), (MMRESULT)MMSYSERR_NOERROR);
    }
    for (int batch = 0; batch < 2; ++batch) {
        for (int h = batch * 50; h < batch * 50 + 50; ++h)
            ASSERT_EQ(waveOutWrite(device, &headers[h], sizeof(WAVEHDR)), (MMRESULT)MMSYSERR_NOERROR) << h;
        for (int h = batch * 50; h < batch * 50 + 50; ++h) {
            bool done = false;
            for (int i = 0; i < 5000 && !done; ++i) {
                done = (((const volatile WAVEHDR&)headers[h]).dwFlags & WHDR_DONE) != 0;
                if (!done) SDL_Delay(1);
            }
            ASSERT_TRUE(done) << h;
        }
    }
    ASSERT_EQ(waveOutClose(device), (MMRESULT)MMSYSERR_NOERROR);
    unsetenv("SDL_AUDIODRIVER");
    // What was played, silence left out: each header's value, 40 times, in order.
    FILE* f = fopen("ring.raw", "rb");
    ASSERT_NE(f, nullptr);
    std::vector<int16_t> played;
    int16_t sample;
    while (fread(&sample, 2, 1, f) == 1)
        if (sample != 0) played.push_back(sample);
    fclose(f);
    EXPECT_TRUE(played == samples) << played.size() << " samples played of " << samples.size();
}

long long monotonicMicroseconds() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000000LL + t.tv_nsec / 1000;
}

DWORD WINAPI waitForGo(LPVOID parameter) {
    WaitForSingleObject((HANDLE)parameter, INFINITE);
    return 0;
}

TEST(LayerTimedWaits, AWaitThatTimesOutLastsAtLeastItsMilliseconds) {
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE go = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE thread = CreateThread(nullptr, 0, waitForGo, go, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    struct Case {
        HANDLE handle;
        DWORD milliseconds;
    } cases[] = {{event, 1}, {event, 3}, {event, 40}, {thread, 1}, {thread, 25}};
    for (const Case& c : cases) {
        const long long before = monotonicMicroseconds();
        EXPECT_EQ(WaitForSingleObject(c.handle, c.milliseconds), (DWORD)WAIT_TIMEOUT);
        EXPECT_GE(monotonicMicroseconds() - before, (long long)c.milliseconds * 1000) << c.milliseconds;
    }
    SetEvent(go);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), (DWORD)WAIT_OBJECT_0);
    CloseHandle(thread);
    CloseHandle(go);
    CloseHandle(event);
}

}  // namespace
