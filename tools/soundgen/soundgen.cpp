// soundgen: makes the sample world's sounds by synthesis and writes them as WAV
// files (16-bit mono, 44,100 Hz) into a folder: footsteps on wood, stone and cloth
// from shaped noise, a chime, a pick-up, a door, a locked door's rattle, a fire's
// crackle and a room tone, the last two made to loop. Each sound is a recipe of
// the stages in synth.h, from fixed seeds, so every build writes the same bytes.
// Depends on synth.h and the tools' WAV writer and command line. Limits: the set of
// sounds is fixed by the table below.
#include <errno.h>
#include <math.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <string>

#include "command_line.h"
#include "synth.h"
#include "wave_write.h"

namespace {

// A footstep: a short burst of noise through a low-pass at body Hz, with a knock
// (a decaying sine) under it, and a smaller scuff a little later.
Signal footstep(uint32_t seed, float bodyHz, float decayMs, float knockHz, float knock, float brightHz,
                float bright) {
    const int frames = framesIn(220);
    Signal step = envelope(lowPass(lowPass(noise(frames, seed), bodyHz), bodyHz), 1.5f, decayMs);
    addInto(step, envelope(highPass(noise(frames, seed + 7), brightHz), 0.5f, decayMs * 0.4f), 0, bright);
    addInto(step, tone(frames, knockHz, decayMs * 0.8f), 0, knock);
    Signal scuff = envelope(lowPass(noise(framesIn(80), seed + 3), bodyHz * 1.5f), 4, decayMs * 0.5f);
    addInto(step, scuff, framesIn(45), 0.25f);
    return levelTo(step, 0.7f);
}

Signal stepWood() { return footstep(11, 900, 38, 140, 0.35f, 2500, 0.3f); }
Signal stepStone() { return footstep(23, 2400, 22, 420, 0.1f, 5000, 0.8f); }
Signal stepCloth() {
    Signal s = footstep(37, 420, 55, 90, 0.15f, 1500, 0.05f);
    return levelTo(s, 0.45f);
}

// A bell: inharmonic partials of 880 Hz, each decaying at its own pace.
Signal chime() {
    const int frames = framesIn(1400);
    Signal out;
    const float partials[4][3] = {{1.0f, 1.0f, 700}, {2.76f, 0.5f, 380}, {5.40f, 0.25f, 200}, {8.93f, 0.12f, 120}};
    for (const auto& p : partials) addInto(out, tone(frames, 880 * p[0], p[2]), 0, p[1]);
    return levelTo(envelope(out, 2, 100000), 0.5f);
}

// Two quick rising notes.
Signal pickUp() {
    Signal out;
    addInto(out, envelope(tone(framesIn(90), 660, 60), 2, 40), 0, 1);
    addInto(out, envelope(tone(framesIn(160), 990, 90), 2, 70), framesIn(70), 1);
    addInto(out, envelope(tone(framesIn(160), 1980, 60), 2, 40), framesIn(70), 0.2f);
    return levelTo(out, 0.5f);
}

// A creak (noise through a narrow low band that slides up) then a thud.
Signal door() {
    const int creak = framesIn(450);
    Signal out(noise(creak, 51));
    Signal shaped(out.size());
    float phase = 0;
    for (int i = 0; i < creak; ++i) {
        const float t = (float)i / creak;
        phase += 2 * 3.14159265f * (140 + 120 * t) / kSynthRate;
        // Rubbing wood: pulses at the creak's pitch, roughened by the noise.
        const float pulse = powf(fmaxf(0.0f, sinf(phase)), 8.0f);
        shaped[(size_t)i] = pulse * (0.6f + 0.4f * out[(size_t)i]) * sinf(3.14159265f * t);
    }
    Signal result = lowPass(shaped, 2000);
    Signal thud = envelope(lowPass(lowPass(noise(framesIn(250), 53), 300), 300), 2, 60);
    addInto(thud, tone(framesIn(250), 70, 80), 0, 0.5f);
    addInto(result, levelTo(thud, 1), creak - framesIn(20), 0.9f);
    return levelTo(result, 0.6f);
}

// A locked door's handle: three metallic clicks.
Signal locked() {
    Signal out;
    for (int i = 0; i < 3; ++i) {
        Signal click = envelope(highPass(noise(framesIn(60), 61 + (uint32_t)i), 1800), 0.3f, 8);
        addInto(click, tone(framesIn(60), 1250 + 90 * i, 15), 0, 0.4f);
        addInto(out, click, framesIn(70.0f * i), i == 1 ? 0.7f : 1.0f);
    }
    return levelTo(out, 0.5f);
}

// A fire: a rumbling bed of low noise with sparse pops and crackles, looped.
Signal fire() {
    const int fade = framesIn(200);
    const int frames = framesIn(4000) + fade;
    Signal out = levelTo(lowPass(lowPass(noise(frames, 71), 250), 250), 0.25f);
    uint32_t state = 77;
    for (int at = 0; at < frames - framesIn(40);) {
        state = state * 1664525u + 1013904223u;
        const float size = (float)((state >> 8) & 0xFF) / 255.0f;
        Signal pop = envelope(highPass(noise(framesIn(40), state), 1200), 0.2f, 2 + 6 * size);
        addInto(out, pop, at, 0.15f + 0.5f * size * size);
        at += framesIn(25 + (float)((state >> 16) & 0xFF));
    }
    return levelTo(loopSeam(out, fade), 0.5f);
}

// The air of a room: soft low noise, looped.
Signal roomTone() {
    const int fade = framesIn(300);
    const int frames = framesIn(3000) + fade;
    Signal out = lowPass(lowPass(noise(frames, 81), 180), 180);
    addInto(out, lowPass(highPass(noise(frames, 83), 300), 900), 0, 0.05f);
    return levelTo(loopSeam(out, fade), 0.12f);
}

struct Recipe {
    const char* file;
    Signal (*make)();
};

const Recipe kRecipes[] = {
    {"step-wood.wav", stepWood}, {"step-stone.wav", stepStone}, {"step-cloth.wav", stepCloth},
    {"chime.wav", chime},        {"pick-up.wav", pickUp},       {"door.wav", door},
    {"locked.wav", locked},      {"fire.wav", fire},            {"room-tone.wav", roomTone},
};

const ToolOption kOptions[] = {
    {"-q", nullptr, "print nothing when all is well"},
};

const ToolUsage kUsage = {
    "soundgen", "OUT_FOLDER",
    "Makes the sample world's sounds by synthesis and writes them as WAV files into\n"
    "OUT_FOLDER: step-wood, step-stone, step-cloth, chime, pick-up, door, locked,\n"
    "fire and room-tone (.wav).\n",
    kOptions, 1, 1, 1};

}  // namespace

int main(int argc, char** argv) {
    CommandLine line;
    int status = 0;
    if (!readCommandLine(argc, argv, kUsage, line, status)) return status;
    const std::string folder = line.operands[0];
    if (mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
        fprintf(stderr, "soundgen: cannot make folder %s: %s\n", folder.c_str(), strerror(errno));
        return 1;
    }
    for (const Recipe& r : kRecipes) {
        const std::vector<int16_t> pcm = toPcm16(r.make());
        const std::string name = folder + "/" + r.file;
        if (!writeWave16(name.c_str(), kSynthRate, 1, pcm.data(), pcm.size())) {
            fprintf(stderr, "soundgen: cannot write %s\n", name.c_str());
            return 1;
        }
    }
    if (!line.has("-q")) printf("soundgen: %d sounds written into %s\n", (int)(sizeof kRecipes / sizeof kRecipes[0]),
                                folder.c_str());
    return 0;
}
