// The sample world's hall loaded into the game for the frame benchmarks: an offscreen
// GL context from the tools, the build's sample world (GAME_SAMPLE_WORLD, or
// ../sample-world beside the program), the hall as room 0 and the sample character
// on its walk's first keyframe. The benchmark then picks the view and the player.
#pragma once

#include <benchmark/benchmark.h>  // the state the side-by-side frames count into

#include <chrono>

#include "app/game.h"  // the game record the benchmarks drive

// Makes the context, enters the sample world's folder and loads the hall and the
// character into `game`; false when any of them is missing.
bool loadSampleHall();

// The game's frame without its swap, 16 ms on, ended with glFinish so the renderer's
// work is counted.
void drawSampleFrame();

// Draws the frame without a thing (after leaveOut) and with it (after putBack) in
// turn within every iteration, so both see the same load on the machine, and sets
// the without_us, with_us and ratio counters; the thing is put back at the end.
template <typename LeaveOut, typename PutBack>
void framesInTurn(benchmark::State& state, LeaveOut leaveOut, PutBack putBack) {
    double without = 0, with = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        leaveOut();
        drawSampleFrame();
        const auto t1 = std::chrono::steady_clock::now();
        putBack();
        drawSampleFrame();
        const auto t2 = std::chrono::steady_clock::now();
        without += std::chrono::duration<double, std::micro>(t1 - t0).count();
        with += std::chrono::duration<double, std::micro>(t2 - t1).count();
    }
    putBack();
    const double n = (double)state.iterations();
    state.counters["without_us"] = without / n;
    state.counters["with_us"] = with / n;
    state.counters["ratio"] = without > 0 ? with / without : 0;
}
