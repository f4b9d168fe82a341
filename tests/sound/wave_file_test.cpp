// The WAV reader on files the tests write byte by byte: a table of good files in
// every accepted form with the mixer-format samples they must give (8-bit made
// signed, mono doubled to both sides, other rates resampled linearly, unknown and
// odd-sized chunks skipped), a table of bad files each with the words its reason
// must hold, odd names (/dev/zero, a FIFO, a folder, a missing file) refused
// without blocking, and every cut-short copy of a good file refused or read whole.
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "sound/wave_file.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Low byte first, as RIFF files store numbers. Bits above the lowest 16 are dropped.
void put16(Bytes& b, uint32_t v) {
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
}

void put32(Bytes& b, uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

// A claimed size of 0 or more is written in place of the true one, which lets a test make a chunk
// that lies about its length. An odd-sized body gets a pad byte that its size does not count: 3
// bytes are written as size 3 and 4 bytes.
void chunk(Bytes& b, const char* id, const Bytes& body, int64_t claimed = -1) {
    b.insert(b.end(), id, id + 4);
    put32(b, (uint32_t)(claimed >= 0 ? claimed : (int64_t)body.size()));
    b.insert(b.end(), body.begin(), body.end());
    if (body.size() & 1) b.push_back(0);
}

Bytes formatBody(int tag, int channels, int rate, int bits, int blockAlign = -1) {
    Bytes f;
    put16(f, tag);
    put16(f, channels);
    put32(f, rate);
    // Bytes in one frame, for example 2 channels * 16 bits / 8 = 4. Passing a blockAlign overrides
    // it, and the byte rate below follows the override.
    const int align = blockAlign >= 0 ? blockAlign : channels * bits / 8;
    put32(f, rate * align);
    put16(f, align);
    put16(f, bits);
    return f;
}

Bytes riff(const Bytes& chunks) {
    Bytes b = {'R', 'I', 'F', 'F'};
    // The RIFF size counts all that follows it: the 4 bytes of WAVE and the chunks.
    put32(b, (uint32_t)(4 + chunks.size()));
    b.insert(b.end(), {'W', 'A', 'V', 'E'});
    b.insert(b.end(), chunks.begin(), chunks.end());
    return b;
}

// A plain file: format chunk then data chunk.
Bytes wave(int channels, int rate, int bits, const Bytes& data) {
    Bytes chunks;
    chunk(chunks, "fmt ", formatBody(1, channels, rate, bits));
    chunk(chunks, "data", data);
    return riff(chunks);
}

Bytes samples16(std::initializer_list<int> values) {
    Bytes b;
    // The mask keeps the two's complement bits of a negative value: -1 is written as 0xFFFF.
    for (int v : values) put16(b, (uint32_t)(v & 0xFFFF));
    return b;
}

void writeFile(const char* name, const Bytes& bytes) {
    FILE* f = fopen(name, "wb");
    ASSERT_NE(f, nullptr);
    // An empty vector may have a null data pointer, so nothing is written then. The file has been
    // created or emptied by fopen all the same.
    if (!bytes.empty()) fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

std::vector<int16_t> read(const char* name, bool& ok, std::string& reason) {
    // Zeroed because the clip is released at the end whether or not the read succeeded.
    SoundClip clip = {};
    char text[256];
    ok = readWaveFile(name, clip, text, sizeof text);
    reason = text;
    std::vector<int16_t> out;
    // Copies the samples out before the clip is released, two for each frame because clips are
    // stereo whatever the file held.
    if (ok) out.assign(clip.samples, clip.samples + 2 * clip.frameCount);
    releaseSoundClip(clip);
    return out;
}

struct GoodCase {
    const char* name;
    Bytes file;
    // Left and right in turn at the mixer's rate, so mono input shows each value twice.
    std::vector<int16_t> expected;
};

TEST(WaveFile, ReadsEveryAcceptedFormIntoMixerSamples) {
    // The extensible form is the plain 16 bytes and a 22-byte extension: valid bits (2), channel
    // mask (4) and a sub-format (16). The tag 0xFFFE does not say how samples are stored, so the
    // reader has to look at the first two bytes of the sub-format.
    Bytes extensible = formatBody(0xFFFE, 1, 44100, 16);
    put16(extensible, 22);
    put16(extensible, 16);
    put32(extensible, 4);
    put16(extensible, 1);  // the sub-format: PCM
    extensible.insert(extensible.end(), 14, 0);
    Bytes extensibleFile, oddChunkFile, dataFirstFile;
    chunk(extensibleFile, "fmt ", extensible);
    chunk(extensibleFile, "data", samples16({-5, 5}));
    // Three bytes make an odd chunk. A reader that did not step over the pad byte would look for
    // the next chunk one byte too early.
    chunk(oddChunkFile, "LIST", Bytes{1, 2, 3});
    chunk(oddChunkFile, "fmt ", formatBody(1, 1, 44100, 16));
    chunk(oddChunkFile, "data", samples16({42}));
    chunk(dataFirstFile, "data", samples16({9, -9}));
    chunk(dataFirstFile, "fmt ", formatBody(1, 2, 44100, 16));

    // An 8-bit sample is (value - 128) * 256, so 255 gives 32512. In the 48,000 Hz case the step
    // from 16000 is 32000 * 3900 / 44100 = 2829.93, cut to 2829. Three input frames make 2.76
    // output frames, and three are expected; the last would lie at input 2.18, past the end, so it
    // holds -16000.
    const std::vector<GoodCase> cases = {
        {"16-bit stereo at the mixer's rate is kept as it is",
         wave(2, 44100, 16, samples16({1, -1, 32767, -32768})), {1, -1, 32767, -32768}},
        {"8-bit mono is made signed and doubled", wave(1, 44100, 8, Bytes{0, 128, 255}),
         {-32768, -32768, 0, 0, 32512, 32512}},
        {"8-bit stereo", wave(2, 44100, 8, Bytes{129, 127}), {256, -256}},
        {"22,050 Hz gains a frame halfway between each two, the last held",
         wave(1, 22050, 16, samples16({0, 1000, 2000})), {0, 0, 500, 500, 1000, 1000, 1500, 1500, 2000, 2000, 2000, 2000}},
        {"11,025 Hz: four frames for each", wave(1, 11025, 16, samples16({0, 400})),
         {0, 0, 100, 100, 200, 200, 300, 300, 400, 400, 400, 400, 400, 400, 400, 400}},
        {"48,000 Hz: each frame 48000/44100 input frames on, between two",
         wave(1, 48000, 16, samples16({0, 16000, -16000})),
         // frame 1 sits 3900/44100 of the way from 16000 to -16000: 16000 - 2829
         {0, 0, 13171, 13171, -16000, -16000}},
        {"a trailing part of a frame is dropped", wave(2, 44100, 16, Bytes{1, 0, 2, 0, 3}), {1, 2}},
        {"the extensible header naming PCM", riff(extensibleFile), {-5, -5, 5, 5}},
        {"an odd-sized chunk before the format and its pad byte", riff(oddChunkFile), {42, 42}},
        {"the data before the format", riff(dataFirstFile), {9, -9}},
    };
    for (const GoodCase& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile("good.wav", c.file);
        // Starts as the opposite of what is expected, so it is the read that has to set it.
        bool ok = false;
        std::string reason;
        const std::vector<int16_t> got = read("good.wav", ok, reason);
        EXPECT_TRUE(ok) << reason;
        EXPECT_EQ(got, c.expected);
    }
}

struct BadCase {
    const char* name;
    Bytes file;
    // Only a part of the message, so its wording may change around these words.
    const char* reason;
};

TEST(WaveFile, RefusesBadFilesSayingWhy) {
    Bytes shortFormat, floatFormat, noFormat, noData, pastEnd, formatPastEnd, empty;
    chunk(shortFormat, "fmt ", Bytes(14, 0));
    chunk(floatFormat, "fmt ", formatBody(3, 1, 44100, 32));
    chunk(noFormat, "data", samples16({1}));
    chunk(noData, "fmt ", formatBody(1, 1, 44100, 16));
    chunk(noData, "LIST", Bytes{1, 2});
    chunk(pastEnd, "fmt ", formatBody(1, 1, 44100, 16));
    // The body holds 4 bytes but claims 1000000, and the message must name the claimed number.
    chunk(pastEnd, "data", samples16({1, 2}), 1000000);
    // Built by hand to end early: the chunk says 16 bytes, but 6 follow.
    formatPastEnd.insert(formatPastEnd.end(), {'f', 'm', 't', ' '});
    put32(formatPastEnd, 16);
    formatPastEnd.insert(formatPastEnd.end(), 6, 0);
    chunk(empty, "fmt ", formatBody(1, 1, 44100, 16));
    chunk(empty, "data", Bytes{});
    Bytes tooLong;
    chunk(tooLong, "fmt ", formatBody(1, 1, 11025, 8));
    // At 11025 Hz, 8-bit mono takes 11025 bytes a second, so this is 61 seconds, one over the
    // limit. 128 is silence in 8-bit samples.
    chunk(tooLong, "data", Bytes(11025 * 61, 128));
    Bytes wrongAlign;
    // Two 16-bit channels need 4 bytes for a frame, and the header says 2.
    chunk(wrongAlign, "fmt ", formatBody(1, 2, 44100, 16, 2));
    chunk(wrongAlign, "data", samples16({1, 2}));

    // Each file is meant to be wrong in one way, so that the reason is clear: the 6 bytes of the
    // 24-bit case are two whole frames, and those of the three-channel case are one.
    const std::vector<BadCase> cases = {
        {"an empty file", Bytes{}, "too short"},
        {"not RIFF", Bytes{'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, "not a RIFF WAVE"},
        {"RIFF but not WAVE", Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'V', 'I', ' '}, "not a RIFF WAVE"},
        {"a format chunk of 14 bytes", riff(shortFormat), "fewer than 16"},
        {"floating-point samples", riff(floatFormat), "not PCM"},
        {"24-bit samples", wave(1, 44100, 24, Bytes(6, 0)), "24 bits"},
        {"three channels", wave(3, 44100, 16, Bytes(6, 0)), "3 channels"},
        {"8,000 Hz", wave(1, 8000, 16, samples16({1})), "8000 Hz"},
        {"96,000 Hz", wave(1, 96000, 16, samples16({1})), "96000 Hz"},
        {"a block size that does not fit the format", riff(wrongAlign), "block size"},
        {"no format chunk", riff(noFormat), "no format chunk"},
        {"no data chunk", riff(noData), "no data chunk"},
        {"a data chunk claiming more than the file holds", riff(pastEnd), "claims 1000000 bytes"},
        {"a format chunk cut off by the end of the file", riff(formatPastEnd), "past the end"},
        {"a data chunk with no frame", riff(empty), "no sound"},
        {"61 seconds", riff(tooLong), "more than 60"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile("bad.wav", c.file);
        bool ok = true;
        std::string reason;
        read("bad.wav", ok, reason);
        EXPECT_FALSE(ok);
        // Checks the reason too, since a file refused for some other fault would otherwise pass.
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    }
}

TEST(WaveFile, RefusesNamesThatAreNoRegularFile) {
    mkdir("folder.wav", 0755);
    // A FIFO left over from an earlier run would make mkfifo fail.
    unlink("fifo.wav");
    ASSERT_EQ(mkfifo("fifo.wav", 0644), 0);
    // A plain open of a FIFO for reading waits until something opens it for writing, and nothing
    // here does. A reader that opened it that way would hang the test instead of failing it.
    for (const char* name : {"/dev/zero", "fifo.wav", "folder.wav", "missing.wav"}) {
        SCOPED_TRACE(name);
        bool ok = true;
        std::string reason;
        read(name, ok, reason);
        EXPECT_FALSE(ok);
        EXPECT_NE(reason.find("not a regular file"), std::string::npos) << reason;
    }
    unlink("fifo.wav");
    // rmdir removes only an empty folder, and nothing is put into this one.
    rmdir("folder.wav");
}

TEST(WaveFile, EveryCutShortCopyIsRefusedOrReadWhole) {
    Bytes data;
    // 64 values make 32 stereo frames. From i = 33 on, i * 1000 exceeds 32767 and reads back as a
    // negative sample.
    for (int i = 0; i < 64; ++i) put16(data, (uint32_t)(i * 1000));
    Bytes chunks;
    chunk(chunks, "LIST", Bytes{7, 7, 7});
    chunk(chunks, "fmt ", formatBody(1, 2, 22050, 16));
    chunk(chunks, "data", data);
    const Bytes whole = riff(chunks);
    // The file is 184 bytes long: 12 of RIFF header, 12 of LIST with its pad byte, 24 of format
    // and 136 of data chunk. The cuts run from 0 to 183 bytes and so fall in each of these parts,
    // while the full file is not tried.
    for (size_t size = 0; size < whole.size(); ++size) {
        SCOPED_TRACE(size);
        writeFile("cut.wav", Bytes(whole.begin(), whole.begin() + (long)size));
        bool ok = true;
        std::string reason;
        read("cut.wav", ok, reason);
        // Holds even for 183 bytes, where 31 whole frames remain: the data chunk still claims 128
        // bytes and only 127 are there.
        EXPECT_FALSE(ok) << "a file cut inside its data is refused, never read in part";
        EXPECT_FALSE(reason.empty());
    }
}

}  // namespace
