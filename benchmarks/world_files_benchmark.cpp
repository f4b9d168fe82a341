// Start-up's file work: reading and decoding the sample world's files as the game
// does at start-up (the room list, every room file with its pictures, the model
// with its texture, the animation), whole and piece by piece. No rendering context
// is made, so the readers' OpenGL calls reach the GL library's no-context stubs and
// do nothing, and the texture loader neither pads nor uploads: what is measured is
// the reading and decoding, without the upload. The game benchmark measures the same
// once, in a fresh process, where first-touch page faults and cold caches count too.
// Depends on the game library and the sample world built into
// GAME_SAMPLE_WORLD_DIR (or the folder named by the environment variable
// GAME_WORLD). Limits: the files come from the page cache after the first run.
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <new>
#include <string>
#include <vector>

#include "app/game.h"
#include "platform/bitmap.h"
#include "platform/linux/testing.h"

namespace {

// Enters the world folder once; false when it cannot be entered.
bool enterWorld() {
    static int entered = -1;
    if (entered < 0) {
        const char* folder = getenv("GAME_WORLD");
        entered = chdir(folder ? folder : GAME_SAMPLE_WORLD_DIR) == 0;
        platformCaptureMessageBoxes(true);
    }
    return entered == 1;
}

// Every .bmp file of the world folder.
std::vector<std::string> worldPictures() {
    std::vector<std::string> names;
    DIR* dir = opendir(".");
    if (!dir) return names;
    while (dirent* entry = readdir(dir)) {
        const size_t n = strlen(entry->d_name);
        if (n > 4 && strcmp(entry->d_name + n - 4, ".bmp") == 0) names.push_back(entry->d_name);
    }
    closedir(dir);
    return names;
}

// A fresh game record on the heap, as zero-filled as the static one starts.
Game* newGame() {
    void* storage = calloc(1, sizeof(Game));
    return storage ? new (storage) Game() : nullptr;
}

void deleteGame(Game* g) {
    if (!g) return;
    g->~Game();
    free(g);
}

// Everything start-up reads: room list, rooms, pictures, model, animation.
void BM_WorldFiles(benchmark::State& state) {
    if (!enterWorld()) return state.SkipWithError("no world folder");
    for (auto _ : state) {
        Game* g = newGame();
        g->loadRoomList();
        g->character.loadModel("terror.txt");
        g->character.loadAnimation("run.txt");
        benchmark::DoNotOptimize(g->character.keyframeCount);
        if (g->roomCount == 0 || g->character.keyframeCount == 0) state.SkipWithError("world not read");
        deleteGame(g);
    }
    if (platformCapturedMessageBoxCount() != 0) state.SkipWithError(platformCapturedMessageBoxText(0));
}
BENCHMARK(BM_WorldFiles)->Unit(benchmark::kMillisecond);

// The room list and room files, pictures included.
void BM_Rooms(benchmark::State& state) {
    if (!enterWorld()) return state.SkipWithError("no world folder");
    for (auto _ : state) {
        Game* g = newGame();
        g->loadRoomList();
        benchmark::DoNotOptimize(g->roomCount);
        deleteGame(g);
    }
}
BENCHMARK(BM_Rooms)->Unit(benchmark::kMillisecond);

// Every picture of the world decoded by the bitmap reader.
void BM_Pictures(benchmark::State& state) {
    if (!enterWorld()) return state.SkipWithError("no world folder");
    const std::vector<std::string> pictures = worldPictures();
    int64_t bytes = 0;
    for (auto _ : state) {
        for (const std::string& name : pictures) {
            BitmapImage* image = readBitmapFile(name.c_str());
            if (!image) return state.SkipWithError(name.c_str());
            bytes += int64_t(image->width) * image->height * 3;
            releaseBitmapImage(image);
        }
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_Pictures)->Unit(benchmark::kMillisecond);

// The model file with its texture.
void BM_Model(benchmark::State& state) {
    if (!enterWorld()) return state.SkipWithError("no world folder");
    for (auto _ : state) {
        SkinnedModel model;
        model.loadModel("terror.txt");
        benchmark::DoNotOptimize(model.triangleCount);
    }
}
BENCHMARK(BM_Model)->Unit(benchmark::kMillisecond);

// The animation file, read into a model read once.
void BM_Animation(benchmark::State& state) {
    if (!enterWorld()) return state.SkipWithError("no world folder");
    SkinnedModel model;
    model.loadModel("terror.txt");
    for (auto _ : state) {
        model.loadAnimation("run.txt");
        benchmark::DoNotOptimize(model.keyframeCount);
    }
}
BENCHMARK(BM_Animation)->Unit(benchmark::kMillisecond);

}  // namespace
