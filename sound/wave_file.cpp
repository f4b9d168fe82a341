// WAV reader. Walks the RIFF chunks by their headers, never past the file's real
// end, keeps the format chunk (the first 40 bytes of it, in a fixed buffer) and the
// place of the data chunk, then reads exactly the frames the data chunk holds, a
// block at a time, into 16-bit stereo at the file's rate, and resamples that once,
// linearly, to the mixer's rate. Nothing is allocated before the headers and the
// file's size prove the file holds the sound it describes; memory follows the
// sound (at most kMaxSoundSeconds of it), never the file. Depends on the C library,
// platform/file_size.h and platform/regular_file.h. Limits: PCM only (plain, or the
// extensible header naming PCM); 8/16-bit, 1-2 channels, 11,025-48,000 Hz; at most
// kMaxChunks chunks are looked at; the RIFF header's own size is not trusted.
#include "sound/wave_file.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "platform/file_size.h"
#include "platform/regular_file.h"

namespace {

const int kMinRate = 11025;
const int kMaxRate = 48000;
const uint16_t kFormatPcm = 1;
const uint16_t kFormatExtensible = 0xFFFE;
// Bytes of the format chunk that are read: the extensible header is 40.
const uint32_t kFormatBytes = 40;
// Chunks looked at before the reader gives up finding the format and the data.
const int kMaxChunks = 1024;
// Bytes of sound data read at a time.
const size_t kBlockBytes = 16384;

uint16_t u16(const uint8_t* p) { return (uint16_t)(p[0] | (p[1] << 8)); }

uint32_t u32(const uint8_t* p) {
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

// Moves an open file to a 64-bit offset; false when it cannot.
bool seekTo(FILE* file, int64_t offset) {
#ifdef _WIN32
    return _fseeki64(file, offset, SEEK_SET) == 0;
#else
    return fseeko(file, (off_t)offset, SEEK_SET) == 0;
#endif
}

// What the format chunk says, once checked.
struct WaveFormat {
    int channels;
    int bits;
    int rate;
    int blockAlign;
};

// Checks a format chunk of size bytes (the first kFormatBytes in bytes); false with
// the reason when the reader cannot take the sound it describes.
bool checkFormat(const uint8_t* bytes, uint32_t size, WaveFormat& format, char* reason, size_t reasonSize) {
    if (size < 16) {
        snprintf(reason, reasonSize, "its format chunk is %u bytes, fewer than 16", (unsigned)size);
        return false;
    }
    uint16_t tag = u16(bytes);
    if (tag == kFormatExtensible) {
        // The extensible header names the real format in the first two bytes of its
        // sub-format, at byte 24.
        if (size < 40 || u16(bytes + 16) < 22) {
            snprintf(reason, reasonSize, "its extensible format chunk is too short (%u bytes)", (unsigned)size);
            return false;
        }
        tag = u16(bytes + 24);
    }
    format.channels = u16(bytes + 2);
    format.rate = (int)(u32(bytes + 4) > 0x7FFFFFFF ? 0x7FFFFFFF : u32(bytes + 4));
    format.blockAlign = u16(bytes + 12);
    format.bits = u16(bytes + 14);
    if (tag != kFormatPcm) {
        snprintf(reason, reasonSize, "it is not PCM (format %u)", (unsigned)tag);
        return false;
    }
    if (format.bits != 8 && format.bits != 16) {
        snprintf(reason, reasonSize, "it has %d bits a sample; 8 and 16 are read", format.bits);
        return false;
    }
    if (format.channels != 1 && format.channels != 2) {
        snprintf(reason, reasonSize, "it has %d channels; 1 and 2 are read", format.channels);
        return false;
    }
    if (format.rate < kMinRate || format.rate > kMaxRate) {
        snprintf(reason, reasonSize, "its rate is %d Hz, outside %d-%d", format.rate, kMinRate, kMaxRate);
        return false;
    }
    if (format.blockAlign != format.channels * format.bits / 8) {
        snprintf(reason, reasonSize, "its block size is %d bytes, not %d for %d channels of %d bits",
                 format.blockAlign, format.channels * format.bits / 8, format.channels, format.bits);
        return false;
    }
    return true;
}

// Finds the format and the data chunk. On success format is checked and dataStart
// and dataBytes give where the frames are.
bool findChunks(FILE* file, int64_t fileSize, WaveFormat& format, int64_t& dataStart, int64_t& dataBytes,
                char* reason, size_t reasonSize) {
    uint8_t header[12];
    if (fileSize < 12 || fread(header, 1, 12, file) != 12) {
        snprintf(reason, reasonSize, "it is too short for a WAV file (%lld bytes)", (long long)fileSize);
        return false;
    }
    if (memcmp(header, "RIFF", 4) != 0 || memcmp(header + 8, "WAVE", 4) != 0) {
        snprintf(reason, reasonSize, "it is not a RIFF WAVE file");
        return false;
    }
    bool haveFormat = false;
    dataStart = -1;
    int64_t at = 12;
    for (int chunk = 0; chunk < kMaxChunks && (!haveFormat || dataStart < 0); ++chunk) {
        uint8_t chunkHeader[8];
        if (at + 8 > fileSize || !seekTo(file, at) || fread(chunkHeader, 1, 8, file) != 8) break;
        const int64_t size = u32(chunkHeader + 4);
        const int64_t body = at + 8;
        if (memcmp(chunkHeader, "fmt ", 4) == 0 && !haveFormat) {
            if (size > fileSize - body) {
                snprintf(reason, reasonSize, "its format chunk runs past the end of the file");
                return false;
            }
            uint8_t bytes[kFormatBytes] = {};
            const size_t want = size < kFormatBytes ? (size_t)size : kFormatBytes;
            if (fread(bytes, 1, want, file) != want) break;
            if (!checkFormat(bytes, (uint32_t)size, format, reason, reasonSize)) return false;
            haveFormat = true;
        } else if (memcmp(chunkHeader, "data", 4) == 0 && dataStart < 0) {
            if (size > fileSize - body) {
                snprintf(reason, reasonSize, "its data chunk claims %lld bytes, the file holds %lld after it",
                         (long long)size, (long long)(fileSize - body));
                return false;
            }
            dataStart = body;
            dataBytes = size;
        }
        at = body + size + (size & 1);
    }
    if (!haveFormat) {
        snprintf(reason, reasonSize, "it has no format chunk");
        return false;
    }
    if (dataStart < 0) {
        snprintf(reason, reasonSize, "it has no data chunk");
        return false;
    }
    return true;
}

// Reads frames frames of the data chunk into 16-bit stereo at the file's rate.
bool readFrames(FILE* file, const WaveFormat& format, int64_t frames, int16_t* out) {
    uint8_t block[kBlockBytes];
    const size_t framesPerBlock = kBlockBytes / (size_t)format.blockAlign;
    int64_t done = 0;
    while (done < frames) {
        size_t count = (size_t)(frames - done);
        if (count > framesPerBlock) count = framesPerBlock;
        if (fread(block, (size_t)format.blockAlign, count, file) != count) return false;
        for (size_t i = 0; i < count; ++i) {
            const uint8_t* frame = block + i * (size_t)format.blockAlign;
            int16_t channel[2] = {0, 0};
            for (int c = 0; c < format.channels; ++c)
                channel[c] = format.bits == 8 ? (int16_t)((frame[c] - 128) * 256)
                                              : (int16_t)u16(frame + 2 * c);
            int16_t* o = out + 2 * (done + (int64_t)i);
            o[0] = channel[0];
            o[1] = format.channels == 2 ? channel[1] : channel[0];
        }
        done += (int64_t)count;
    }
    return true;
}

// Resamples stereo frames at rate linearly to the mixer's rate: output frame i sits
// at input position i * rate / kMixRate, between two input frames (the last one
// held past the end).
void resample(const int16_t* in, int64_t frames, int rate, int16_t* out, int64_t outFrames) {
    for (int64_t i = 0; i < outFrames; ++i) {
        const int64_t position = i * rate;
        const int64_t index = position / kMixRate;
        const int64_t fraction = position % kMixRate;
        const int64_t next = index + 1 < frames ? index + 1 : index;
        for (int c = 0; c < 2; ++c) {
            const int64_t a = in[2 * index + c], b = in[2 * next + c];
            out[2 * i + c] = (int16_t)(a + (b - a) * fraction / kMixRate);
        }
    }
}

// Reads the file behind an open handle into clip.
bool readOpenFile(FILE* file, SoundClip& clip, char* reason, size_t reasonSize) {
    const int64_t fileSize = openFileSize(file);
    if (fileSize < 0) {
        snprintf(reason, reasonSize, "its size cannot be found");
        return false;
    }
    WaveFormat format = {};
    int64_t dataStart = 0, dataBytes = 0;
    if (!findChunks(file, fileSize, format, dataStart, dataBytes, reason, reasonSize)) return false;
    const int64_t frames = dataBytes / format.blockAlign;
    if (frames == 0) {
        snprintf(reason, reasonSize, "it holds no sound");
        return false;
    }
    if (frames > (int64_t)kMaxSoundSeconds * format.rate) {
        snprintf(reason, reasonSize, "it is %lld seconds long, more than %d",
                 (long long)(frames / format.rate), kMaxSoundSeconds);
        return false;
    }
    const int64_t outFrames = (frames * kMixRate + format.rate - 1) / format.rate;
    int16_t* decoded = (int16_t*)malloc((size_t)frames * 2 * sizeof(int16_t));
    int16_t* converted = format.rate == kMixRate ? decoded
                                                 : (int16_t*)malloc((size_t)outFrames * 2 * sizeof(int16_t));
    if (!decoded || !converted) {
        free(decoded);
        if (converted != decoded) free(converted);
        snprintf(reason, reasonSize, "there is not enough memory for it");
        return false;
    }
    if (!seekTo(file, dataStart) || !readFrames(file, format, frames, decoded)) {
        free(decoded);
        if (converted != decoded) free(converted);
        snprintf(reason, reasonSize, "it could not be read to the end of its sound");
        return false;
    }
    if (converted != decoded) {
        resample(decoded, frames, format.rate, converted, outFrames);
        free(decoded);
    }
    clip.samples = converted;
    clip.frameCount = (int32_t)outFrames;
    return true;
}

}  // namespace

bool readWaveFile(const char* fileName, SoundClip& clip, char* reason, size_t reasonSize) {
    clip = SoundClip();
    if (reasonSize > 0) reason[0] = 0;
    if (!isRegularFile(fileName)) {
        snprintf(reason, reasonSize, "it is missing or not a regular file");
        return false;
    }
    FILE* file = fopen(fileName, "rb");
    if (!file) {
        snprintf(reason, reasonSize, "it cannot be opened");
        return false;
    }
    const bool ok = readOpenFile(file, clip, reason, reasonSize);
    fclose(file);
    return ok;
}

void releaseSoundClip(SoundClip& clip) {
    free(clip.samples);
    clip = SoundClip();
}
