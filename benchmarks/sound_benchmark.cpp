// Mixing eight voices against the frame, side by side in one run: the real game
// (Game::frame on the game's window over SDL's offscreen driver, or an X server) in
// the sample world with its sounds, walking, frames uncapped and ended with
// glFinish; in turns with each block of frames, the mixing of one frame's worth of
// sound (1/60 s at the mixer's rate) from eight voices of the world's own sounds,
// all playing at once, looped, each at its own volume. Prints both medians and
// their ratio, and fails (status 1) when the mixing takes 1% of a frame or more.
// Arguments: [world folder] [rounds]. Depends on Linux and the sample world that
// the tools build.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/game.h"
#include "bench_timing.h"
#include "sound/game_sound.h"

namespace {

uint32_t tick = 1000;
const int kBlock = 10;
const int kFrameSound = kMixRate / 60;

// A block of frames 16 ms apart; the median frame in milliseconds.
double frames() {
    std::vector<double> times;
    for (int i = 0; i < kBlock; ++i) {
        tick += 16;
        game.advanceClock(tick);
        const int64_t start = nowNs();
        game.frame();
        glFinish();
        times.push_back((nowNs() - start) / 1e6);
    }
    return median(times);
}

// A block of mixes of one frame's sound; the median mix in milliseconds.
double mixes(SoundMixer& mixer) {
    static int16_t out[kFrameSound * kMixChannels];
    std::vector<double> times;
    for (int i = 0; i < kBlock; ++i) {
        const int64_t start = nowNs();
        mixer.mix(out, kFrameSound);
        times.push_back((nowNs() - start) / 1e6);
    }
    return median(times);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string world = argc > 1 ? argv[1] : GAME_SAMPLE_WORLD_DIR;
    const int rounds = argc > 2 ? atoi(argv[2]) : 40;
    if (chdir(world.c_str()) != 0 || access("hall.sound", F_OK) != 0) {
        fprintf(stderr, "sound_benchmark: no world with sounds at %s (build the sample world first)\n",
                world.c_str());
        return 2;
    }
    setenv("SDL_VIDEODRIVER", getenv("DISPLAY") ? "x11" : "offscreen", 0);
    // A device that takes sound at the real rate, so the game mixes as it plays.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("GAME_UNCAPPED", "1", 1);
    openGameWindow();
    if (!game.window) return 2;
    game.startClock(tick);
    game.frame();  // start-up
    game.room().keys[VK_UP] = game.room().keys[VK_LEFT] = 1;
    if (!gameSound.active || gameSound.bank.count == 0) {
        fprintf(stderr, "sound_benchmark: the world's sounds were not read\n");
        return 2;
    }

    // Eight voices of the world's sounds, looped so all eight play throughout.
    SoundMixer mixer = {};
    for (int v = 0; v < 8; ++v) {
        const SoundClip* clip = nullptr;
        for (int i = 0; !clip; ++i) clip = gameSound.bank.clip((v + i) % gameSound.bank.count);
        mixer.play(clip, 0.3f + 0.08f * v, true);
    }
    for (int i = 0; i < 3; ++i) {
        frames();
        mixes(mixer);
    }
    std::vector<double> frameTimes, mixTimes;
    for (int round = 0; round < rounds; ++round) {
        frameTimes.push_back(frames());
        mixTimes.push_back(mixes(mixer));
    }
    const double frame = median(frameTimes), mix = median(mixTimes);
    const double share = 100.0 * mix / frame;
    printf("frame (walking, sound on):  median %.3f ms\n", frame);
    printf("mixing 8 voices for 1/60 s: median %.4f ms (%d frames of sound)\n", mix, kFrameSound);
    printf("%s: mixing takes %.3f%% of a frame (goal: under 1%%)\n", share < 1.0 ? "ok" : "FAIL", share);
    return share < 1.0 ? 0 : 1;
}
