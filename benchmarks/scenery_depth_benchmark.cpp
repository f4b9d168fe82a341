// The cost of the depth pictures in a frame, side by side in one run, on real GL
// (Mesa through SDL's offscreen driver): the game's frame for the sample
// hall's west view with the player behind the table, once without the view's depth
// picture and once with it, and the depth upload alone. Each iteration ends with
// glFinish, so the renderer's work is counted. The frame with depth should cost at
// most 1.1 times the frame without. The sample world is read from GAME_SAMPLE_WORLD,
// by default ../sample-world beside this program's folder (the build's own).
#include <benchmark/benchmark.h>
#include <chrono>
#include <string>

#include "sample_hall.h"  // the hall, the character and the offscreen context

namespace {

// The GL context and the hall with the character, made once; false when either is missing.
bool setUp() {
    static int state = 0;
    if (state) return state > 0;
    state = -1;
    if (!loadSampleHall()) return false;
    Room& room = game.rooms[0];
    if (room.viewCount < 3 || !room.views[2].depth.prepare()) return false;
    room.currentView = 2;
    room.player.position.set(-4.5f, 0, -2.6f);
    room.player.heading = -3.14159f;
    room.player.box.size.set(kPlayerBoxSize[0], kPlayerBoxSize[1], kPlayerBoxSize[2]);
    room.keys[VK_UP] = 1;
    state = 1;
    return true;
}

// The game's frame without its swap, 16 ms on, the walk key held (the player has no
// speed, so the character walks on the spot).
void drawFrame() { drawSampleFrame(); }

void BM_FrameWithoutDepthPicture(benchmark::State& state) {
    if (!setUp()) return state.SkipWithError("no GL context or no sample world with depth pictures");
    DepthPicture& depth = game.rooms[0].views[2].depth;
    uint32_t* kept = depth.windowDepth;
    depth.windowDepth = nullptr;
    for (auto _ : state) drawFrame();
    depth.windowDepth = kept;
}

void BM_FrameWithDepthPicture(benchmark::State& state) {
    if (!setUp()) return state.SkipWithError("no GL context or no sample world with depth pictures");
    for (auto _ : state) drawFrame();
    state.counters["rect_pixels"] =
        (double)(game.depthCover.rect[2] - game.depthCover.rect[0]) * (game.depthCover.rect[3] - game.depthCover.rect[1]);
}

void BM_DepthUploadAlone(benchmark::State& state) {
    if (!setUp()) return state.SkipWithError("no GL context or no sample world with depth pictures");
    for (auto _ : state) {
        glLoadIdentity();
        game.putViewDepth();
        glFinish();
    }
}

// Both frames in turn within every iteration, so both see the same load on the
// machine; the counters give each frame's mean and their ratio.
void BM_FramesInTurnRatio(benchmark::State& state) {
    if (!setUp()) return state.SkipWithError("no GL context or no sample world with depth pictures");
    DepthPicture& depth = game.rooms[0].views[2].depth;
    uint32_t* kept = depth.windowDepth;
    framesInTurn(state, [&] { depth.windowDepth = nullptr; }, [&] { depth.windowDepth = kept; });
}

BENCHMARK(BM_FramesInTurnRatio)->Unit(benchmark::kMicrosecond)->Repetitions(3);

BENCHMARK(BM_FrameWithoutDepthPicture)->Unit(benchmark::kMicrosecond)->Repetitions(3);
BENCHMARK(BM_FrameWithDepthPicture)->Unit(benchmark::kMicrosecond)->Repetitions(3);
BENCHMARK(BM_DepthUploadAlone)->Unit(benchmark::kMicrosecond)->Repetitions(3);

}  // namespace
