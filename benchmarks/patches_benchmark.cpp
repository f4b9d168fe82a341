// The cost of a room's patches in a frame, side by side in one run, on real GL (Mesa
// through SDL's offscreen driver): the game's frame for the sample hall's east view
// with three patches drawn (the lantern, and the chest and the study door standing
// open) and the player before the chest, so its depth goes down over the chest's
// patch too, against the same frame with the room's patch file left out (the
// lantern then drawn as its sprite, as a world without patch files draws it). Each
// iteration ends with glFinish, so the renderer's work is counted. The goal: the
// frame with the patches at most 1.05 times the frame without. The sample world is
// read from GAME_SAMPLE_WORLD, by default ../sample-world beside this program's folder.
#include <benchmark/benchmark.h>
#include <chrono>
#include <string>

#include "sample_hall.h"  // the hall, the character and the offscreen context

namespace {

const int kEastView = 1;
// The chest's and the study door's states (the hall's story file numbers them 0, 1, 2).
const uint32_t kThreeOpen = 1u | 4u;

// The GL context and the hall with the character, made once; false when either is missing.
bool setUp() {
    static int state = 0;
    if (state) return state > 0;
    state = -1;
    if (!loadSampleHall()) return false;
    Room& room = game.rooms[0];
    if (room.viewCount < 2 || !room.views[kEastView].depth.prepare() ||
        !room.patches.present())
        return false;
    room.currentView = kEastView;
    room.player.position.set(6.7f, 0, -4.3f);
    room.player.heading = -1.5708f;
    room.player.box.size.set(1, 5, 1);
    room.keys[VK_UP] = 1;
    game.story.progress[0].states = kThreeOpen;
    state = 1;
    return true;
}

// The game's frame without its swap, 16 ms on, the walk key held (the player has no
// speed, so the character walks on the spot).
void drawFrame() { drawSampleFrame(); }

// How many patches the frame draws.
int patchesDrawn() {
    const Room& room = game.rooms[0];
    int n = 0;
    for (int i = 0; i < room.patches.count; ++i) {
        const RoomPatch& p = room.patches.patches[i];
        const uint32_t bits = p.kind == kPatchObject ? room.presentObjects() : game.story.progress[0].states;
        n += (int)p.view == kEastView && ((bits >> p.index) & 1u);
    }
    return n;
}

void BM_FrameWithoutPatchFile(benchmark::State& state) {
    if (!setUp()) return state.SkipWithError("no GL context or no sample world with patch files");
    RoomPatches& patches = game.rooms[0].patches;
    const int32_t kept = patches.count;
    patches.count = 0;
    for (auto _ : state) drawFrame();
    patches.count = kept;
}

void BM_FrameWithThreePatches(benchmark::State& state) {
    if (!setUp()) return state.SkipWithError("no GL context or no sample world with patch files");
    for (auto _ : state) drawFrame();
    state.counters["patches"] = patchesDrawn();
}

// Both frames in turn within every iteration, so both see the same load on the
// machine; the counters give each frame's mean and their ratio.
void BM_FramesInTurnRatio(benchmark::State& state) {
    if (!setUp()) return state.SkipWithError("no GL context or no sample world with patch files");
    RoomPatches& patches = game.rooms[0].patches;
    const int32_t kept = patches.count;
    framesInTurn(state, [&] { patches.count = 0; }, [&] { patches.count = kept; });
    state.counters["patches"] = patchesDrawn();
}

BENCHMARK(BM_FramesInTurnRatio)->Unit(benchmark::kMicrosecond)->Repetitions(3);
BENCHMARK(BM_FrameWithoutPatchFile)->Unit(benchmark::kMicrosecond)->Repetitions(3);
BENCHMARK(BM_FrameWithThreePatches)->Unit(benchmark::kMicrosecond)->Repetitions(3);

}  // namespace
