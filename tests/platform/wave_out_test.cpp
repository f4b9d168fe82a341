// The layer's wave output on SDL's disk audio driver, which writes what a device
// would play into a file: buffers written come back done in order and land in the
// file one after the other, byte for byte, with silence while nothing is queued;
// the position counts what was played; each call refuses what winmm refuses (bad
// formats, headers not prepared or still queued, a second device, bad handles);
// an open that finds no device leaves the next one working and the close after it
// stops SDL's audio; and with no audio driver to be had the open fails with an error, not a crash.
#include <gtest/gtest.h>
#include <SDL.h>
#include <stdio.h>
#include <stdlib.h>

#include <vector>

#include "platform/platform.h"

namespace {

WAVEFORMATEX pcm(int channels, int rate, int bits) {
    WAVEFORMATEX f = {};
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = (WORD)channels;
    f.nSamplesPerSec = (DWORD)rate;
    f.wBitsPerSample = (WORD)bits;
    f.nBlockAlign = (WORD)(channels * bits / 8);
    f.nAvgBytesPerSec = f.nBlockAlign * (DWORD)rate;
    return f;
}

// Waits for the device to hand a header back; false if it never does.
bool waitDone(const WAVEHDR& header) {
    for (int i = 0; i < 5000; ++i) {
        if (((const volatile WAVEHDR&)header).dwFlags & WHDR_DONE) return true;
        SDL_Delay(1);
    }
    return false;
}

std::vector<uint8_t> readAll(const char* name) {
    std::vector<uint8_t> bytes;
    FILE* f = fopen(name, "rb");
    if (!f) return bytes;
    int c;
    while ((c = fgetc(f)) != EOF) bytes.push_back((uint8_t)c);
    fclose(f);
    return bytes;
}

TEST(LayerWaveOut, PlaysBuffersInOrderIntoTheDiskDriversFile) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "played.raw", 1);
    const WAVEFORMATEX format = pcm(2, 44100, 16);
    HWAVEOUT device = nullptr;
    ASSERT_EQ(waveOutOpen(&device, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL), (MMRESULT)MMSYSERR_NOERROR);
    ASSERT_NE(device, nullptr);
    HWAVEOUT second = nullptr;
    EXPECT_EQ(waveOutOpen(&second, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL), (MMRESULT)MMSYSERR_ALLOCATED);

    // Three buffers of different lengths, each sample telling buffer and place.
    const int lengths[3] = {300, 256, 1000};
    std::vector<int16_t> data[3];
    WAVEHDR headers[3] = {};
    for (int b = 0; b < 3; ++b) {
        for (int i = 0; i < lengths[b] * 2; ++i) data[b].push_back((int16_t)(1000 * (b + 1) + i % 997));
        headers[b].lpData = (LPSTR)data[b].data();
        headers[b].dwBufferLength = (DWORD)(data[b].size() * 2);
        EXPECT_EQ(waveOutWrite(device, &headers[b], sizeof(WAVEHDR)), (MMRESULT)WAVERR_UNPREPARED);
        ASSERT_EQ(waveOutPrepareHeader(device, &headers[b], sizeof(WAVEHDR)), (MMRESULT)MMSYSERR_NOERROR);
    }
    for (int b = 0; b < 3; ++b) ASSERT_EQ(waveOutWrite(device, &headers[b], sizeof(WAVEHDR)), (MMRESULT)MMSYSERR_NOERROR);
    EXPECT_EQ(waveOutWrite(device, &headers[2], sizeof(WAVEHDR)), (MMRESULT)WAVERR_STILLPLAYING);
    EXPECT_EQ(waveOutUnprepareHeader(device, &headers[2], sizeof(WAVEHDR)), (MMRESULT)WAVERR_STILLPLAYING);
    for (int b = 0; b < 3; ++b) EXPECT_TRUE(waitDone(headers[b])) << b;
    EXPECT_FALSE(headers[2].dwFlags & WHDR_INQUEUE);

    MMTIME time = {};
    time.wType = TIME_SAMPLES;
    ASSERT_EQ(waveOutGetPosition(device, &time, sizeof time), (MMRESULT)MMSYSERR_NOERROR);
    EXPECT_EQ(time.wType, (UINT)TIME_SAMPLES);
    EXPECT_GE(time.u.sample, (DWORD)(300 + 256 + 1000));
    const DWORD samplesBefore = time.u.sample;
    time.wType = TIME_MS;
    ASSERT_EQ(waveOutGetPosition(device, &time, sizeof time), (MMRESULT)MMSYSERR_NOERROR);
    EXPECT_EQ(time.wType, (UINT)TIME_BYTES) << "asked for a kind it does not keep, it answers in bytes";
    // Samples are frames of 4 bytes here: the bytes read between two sample counts lie
    // between four times each (the device plays on meanwhile).
    const DWORD bytes = time.u.cb;
    time.wType = TIME_SAMPLES;
    ASSERT_EQ(waveOutGetPosition(device, &time, sizeof time), (MMRESULT)MMSYSERR_NOERROR);
    EXPECT_LE((uint64_t)samplesBefore * 4, (uint64_t)bytes);
    EXPECT_LE((uint64_t)bytes, (uint64_t)time.u.sample * 4);

    EXPECT_EQ(waveOutReset(device), (MMRESULT)MMSYSERR_NOERROR);
    for (int b = 0; b < 3; ++b) EXPECT_EQ(waveOutUnprepareHeader(device, &headers[b], sizeof(WAVEHDR)), (MMRESULT)MMSYSERR_NOERROR);
    ASSERT_EQ(waveOutClose(device), (MMRESULT)MMSYSERR_NOERROR);
    EXPECT_EQ(waveOutClose(device), (MMRESULT)MMSYSERR_INVALHANDLE);

    // The file holds the three buffers back to back, then silence; before them only
    // the silence the device played while nothing was queued yet (every sample of
    // the buffers is far from zero, so the first byte that is not zero starts them).
    const std::vector<uint8_t> played = readAll("played.raw");
    size_t at = 0;
    while (at < played.size() && played[at] == 0) ++at;
    at -= at % 4;
    EXPECT_EQ(at % 1024, 0u) << "the silence before the buffers is whole device buffers of 256 frames";
    for (int b = 0; b < 3; ++b) {
        ASSERT_GE(played.size(), at + headers[b].dwBufferLength);
        EXPECT_EQ(memcmp(played.data() + at, data[b].data(), headers[b].dwBufferLength), 0) << b;
        at += headers[b].dwBufferLength;
    }
    for (; at < played.size(); ++at) ASSERT_EQ(played[at], 0) << at;
}

TEST(LayerWaveOut, RefusesFormatsAndHandlesItCannotTake) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "refused.raw", 1);
    struct Case {
        WAVEFORMATEX format;
        MMRESULT result;
    };
    WAVEFORMATEX floats = pcm(1, 44100, 32);
    floats.wFormatTag = 3;
    WAVEFORMATEX misaligned = pcm(2, 44100, 16);
    misaligned.nBlockAlign = 2;
    const Case cases[] = {
        {floats, WAVERR_BADFORMAT},          {pcm(1, 44100, 24), WAVERR_BADFORMAT},
        {pcm(3, 44100, 16), WAVERR_BADFORMAT}, {pcm(0, 44100, 16), WAVERR_BADFORMAT},
        {misaligned, WAVERR_BADFORMAT},      {pcm(1, 100, 8), WAVERR_BADFORMAT},
    };
    for (const Case& c : cases) {
        HWAVEOUT device = (HWAVEOUT)1;
        EXPECT_EQ(waveOutOpen(&device, WAVE_MAPPER, &c.format, 0, 0, CALLBACK_NULL), c.result);
        EXPECT_EQ(device, nullptr);
    }
    HWAVEOUT device = nullptr;
    const WAVEFORMATEX format = pcm(1, 22050, 8);
    EXPECT_EQ(waveOutOpen(&device, 7, &format, 0, 0, CALLBACK_NULL), (MMRESULT)MMSYSERR_BADDEVICEID);
    EXPECT_EQ(waveOutOpen(nullptr, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL), (MMRESULT)MMSYSERR_INVALPARAM);
    WAVEHDR header = {};
    MMTIME time = {};
    EXPECT_EQ(waveOutPrepareHeader(nullptr, &header, sizeof header), (MMRESULT)MMSYSERR_INVALHANDLE);
    EXPECT_EQ(waveOutWrite(nullptr, &header, sizeof header), (MMRESULT)MMSYSERR_INVALHANDLE);
    EXPECT_EQ(waveOutGetPosition(nullptr, &time, sizeof time), (MMRESULT)MMSYSERR_INVALHANDLE);
    EXPECT_EQ(waveOutReset(nullptr), (MMRESULT)MMSYSERR_INVALHANDLE);
    EXPECT_EQ(waveOutClose(nullptr), (MMRESULT)MMSYSERR_INVALHANDLE);
}

TEST(LayerWaveOut, AnOpenWithNoDeviceLeavesTheNextOpenWorkingAndACloseStopsSdlsAudio) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "no-such-folder/played.raw", 1);
    const WAVEFORMATEX format = pcm(1, 22050, 16);
    HWAVEOUT device = (HWAVEOUT)1;
    EXPECT_EQ(waveOutOpen(&device, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL), (MMRESULT)MMSYSERR_BADDEVICEID);
    EXPECT_EQ(device, nullptr);
    setenv("SDL_DISKAUDIOFILE", "after-failure.raw", 1);
    ASSERT_EQ(waveOutOpen(&device, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL), (MMRESULT)MMSYSERR_NOERROR);
    std::vector<int16_t> samples(512, 1234);
    WAVEHDR header = {};
    header.lpData = (LPSTR)samples.data();
    header.dwBufferLength = (DWORD)(samples.size() * 2);
    ASSERT_EQ(waveOutPrepareHeader(device, &header, sizeof header), (MMRESULT)MMSYSERR_NOERROR);
    ASSERT_EQ(waveOutWrite(device, &header, sizeof header), (MMRESULT)MMSYSERR_NOERROR);
    ASSERT_TRUE(waitDone(header));
    EXPECT_EQ(waveOutUnprepareHeader(device, &header, sizeof header), (MMRESULT)MMSYSERR_NOERROR);
    EXPECT_EQ(waveOutClose(device), (MMRESULT)MMSYSERR_NOERROR);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "one close stops what the failed open and this one started";
    // The disk driver may play a device buffer of silence before the header is
    // queued: the samples start after whole buffers of it (256 frames of 2 bytes),
    // every one of them, and only silence follows.
    const std::vector<uint8_t> played = readAll("after-failure.raw");
    size_t at = 0;
    while (at < played.size() && played[at] == 0) ++at;
    EXPECT_EQ(at % 512, 0u);
    ASSERT_GE(played.size(), at + header.dwBufferLength);
    for (size_t i = 0; i < samples.size(); ++i)
        ASSERT_EQ(played[at + 2 * i] | played[at + 2 * i + 1] << 8, 1234) << i;
    for (at += header.dwBufferLength; at < played.size(); ++at) ASSERT_EQ(played[at], 0) << at;
    unsetenv("SDL_AUDIODRIVER");
}

TEST(LayerWaveOut, NoAudioDriverIsAnErrorNotACrash) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    const WAVEFORMATEX format = pcm(2, 44100, 16);
    HWAVEOUT device = (HWAVEOUT)1;
    const MMRESULT result = waveOutOpen(&device, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL);
    EXPECT_TRUE(result == MMSYSERR_NODRIVER || result == MMSYSERR_BADDEVICEID) << result;
    EXPECT_EQ(device, nullptr);
    unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
