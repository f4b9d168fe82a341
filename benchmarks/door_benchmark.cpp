// The frame in which the player crosses a door against a normal frame, in one run:
// the real game (Game::frame on the game's window over SDL's offscreen driver, or
// an X server) in a whole copy of the sample world (its sounds included), with story files written here that
// put a door at the start place of the hall into the closet and one back. Each
// round times ten frames of standing beside the door, then the frame that crosses
// it and the first frame drawn in the room entered (the first time a view is drawn
// it reads its depth picture). Frames end with glFinish, so the drawing is done
// when the clock stops. Prints medians and maxima and fails (status 1) when a door's
// frame, or the frame after it, takes 16 ms or more: a frame dropped at 60 Hz.
// Arguments: [world folder] [rounds]. Depends on Linux and the sample world that
// the tools build.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/game.h"
#include "bench_timing.h"

namespace {

uint32_t tick = 1000;

// One frame 16 ms after the last; its time in milliseconds.
double timedFrame() {
    tick += 16;
    game.advanceClock(tick);
    const int64_t start = nowNs();
    game.frame();
    glFinish();
    return (nowNs() - start) / 1e6;
}

void writeText(const std::string& name, const char* text) {
    FILE* f = fopen(name.c_str(), "w");
    if (!f) return;
    fputs(text, f);
    fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    const std::string world = argc > 1 ? argv[1] : GAME_SAMPLE_WORLD_DIR;
    const int rounds = argc > 2 ? atoi(argv[2]) : 50;
    if (!fs::exists(fs::path(world) / "Room.txt")) {
        fprintf(stderr, "door_benchmark: no world at %s (build the sample world first)\n", world.c_str());
        return 2;
    }
    char folder[] = "/tmp/door-benchmark-XXXXXX";
    if (!mkdtemp(folder)) return 2;
    // The whole world, its sounds/ folder too: a door's frame starts the next room's
    // sounds as in play.
    std::error_code copied;
    fs::copy(world, folder, fs::copy_options::recursive | fs::copy_options::skip_symlinks, copied);
    if (copied) {
        fprintf(stderr, "door_benchmark: cannot copy %s: %s\n", world.c_str(), copied.message().c_str());
        return 2;
    }
    // The hall is room 0 and the closet room 1; both have the floor free around the
    // origin, and a player at x = 1 stands clear of the door.
    writeText(std::string(folder) + "/hall.story", "story 1\ndoor -0.25 -0.25 0.25 0.25 1 0 0 0 walk\n");
    writeText(std::string(folder) + "/closet.story", "story 1\ndoor -0.25 -0.25 0.25 0.25 0 0 0 0 walk\n");
    if (chdir(folder) != 0) return 2;
    setenv("SDL_VIDEODRIVER", getenv("DISPLAY") ? "x11" : "offscreen", 0);
    setenv("XDG_DATA_HOME", folder, 1);
    // Frames as fast as they can be drawn: the pacing to the display would hide the cost.
    setenv("GAME_UNCAPPED", "1", 1);

    openGameWindow();
    if (!game.window) return 2;
    game.startClock(tick);
    game.frame();  // start-up
    if (!game.story.present) {
        fprintf(stderr, "door_benchmark: the story files were not read\n");
        return 2;
    }
    for (int i = 0; i < 30; ++i) timedFrame();

    std::vector<double> normal, crossing, after, firstAfter;
    int crossed = 0;
    for (int round = 0; round < rounds; ++round) {
        const int from = game.currentRoom;
        game.room().player.position.set(1.0f, 0, 0);
        for (int i = 0; i < 10; ++i) normal.push_back(timedFrame());
        game.room().player.position.set(0, 0, 0);
        crossing.push_back(timedFrame());
        const double next = timedFrame();
        (round < 2 ? firstAfter : after).push_back(next);
        if (game.currentRoom != from) ++crossed;
    }
    fs::remove_all(folder);

    const double worstCrossing = *std::max_element(crossing.begin(), crossing.end());
    const double worstAfter = std::max(*std::max_element(firstAfter.begin(), firstAfter.end()),
                                       after.empty() ? 0.0 : *std::max_element(after.begin(), after.end()));
    printf("doors crossed: %d of %d rounds\n", crossed, rounds);
    printf("normal frame:        median %.2f ms, max %.2f ms\n", median(normal),
           *std::max_element(normal.begin(), normal.end()));
    printf("door frame:          median %.2f ms, max %.2f ms (ratio to normal %.2f)\n", median(crossing),
           worstCrossing, median(crossing) / median(normal));
    printf("first frame in room: first visits %.2f ms max (depth pictures read), later median %.2f ms\n",
           *std::max_element(firstAfter.begin(), firstAfter.end()), median(after));
    const bool fast = worstCrossing < 16.0 && worstAfter < 16.0 && crossed == rounds;
    printf("%s: a door's frames %s 16 ms\n", fast ? "ok" : "FAIL", fast ? "stay under" : "reach");
    return fast ? 0 : 1;
}
