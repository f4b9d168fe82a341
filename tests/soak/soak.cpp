// Soak run: the real game loop (openGameWindow and runLoopIteration, as WinMain
// runs them) in a world folder for a number of frames, with the player walking,
// turning and pressing Space on a fixed schedule of the game's own clock, played as
// recorded play of 16 ms frames (so every run walks the same way), while the
// process's resident memory is read every 500 frames. It fails when memory after
// frame 500 rises more than the allowance above what it was at frame 500; each
// reading also says how many depth pictures the worker has read and how many
// pictures still wait for their textures, the start-up work that comes later on a
// busy machine. Every
// view of every room is drawn once before the run (the game reads a view's depth
// picture when it is first shown), so that what a first visit costs counts in the
// first reading; and the first reading waits until the depth reader's worker has
// read ahead all it is to read (on a busy machine the worker may still be reading
// at frame 500, and what it reads later would count as growth).
// Mesa's llvmpipe draws on the game's own thread here (LP_NUM_THREADS=0 unless the
// caller sets it): its rasterizer threads take some 20 to 70 MB more when a busy
// machine has them fall behind the frames, once, at whatever frame that happens,
// which is Mesa's timing and no leak of ours.
// Depends on the game library and its platform layer; on Linux only (/proc).
// Usage: soak WORLD_FOLDER FRAMES [ALLOWANCE_KB]. Any SDL driver: the tests run it
// on the offscreen driver and under Xvfb.
#include <malloc.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "app/game.h"
#include "app/recorded_play.h"
#include "world/depth_reader.h"  // waitForDepthReaderIdle, before the first reading
#include "world/texture.h"       // texturePendingUploads, in each reading

namespace {

// Frames between two readings of resident memory; the first counted one is this one.
const int kReadingEvery = 500;
// Default allowance above the reading at frame 500, in kB.
const long kDefaultAllowanceKb = 4096;

// The process's resident memory in kB.
long residentKb() {
    FILE* f = fopen("/proc/self/statm", "r");
    if (!f) return -1;
    long pages = 0, resident = 0;
    if (fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = -1;
    fclose(f);
    return resident < 0 ? -1 : resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// One step of the walk: the keys held from `fromMs` into each 6-second cycle.
struct Step {
    int fromMs;
    bool up, down, left, right, space;
};

// Walk on, read whatever is in front (Space), turn while walking both ways, back
// off, and take any message down again; the walls keep the player in the room.
const Step kSchedule[] = {
    {0, true, false, false, false, false},
    {2000, false, false, false, false, true},
    {2300, true, false, true, false, false},
    {3100, false, false, false, false, false},
    {3300, false, false, false, false, true},
    {3700, false, true, false, true, false},
    {4500, true, false, false, true, false},
    {5300, false, false, false, false, true},
};
const int kCycleMs = 6000;

// The frames' length in the replay the soak runs, in milliseconds.
const int kFrameMs = 16;

// Appends to a replay the key changes that bring the held keys to the schedule's
// step for the game's time since the start.
void holdKeys(uint32_t elapsedMs, bool held[5], std::string& replay) {
    const int inCycle = (int)(elapsedMs % kCycleMs);
    const Step* step = &kSchedule[0];
    for (const Step& s : kSchedule)
        if (inCycle >= s.fromMs) step = &s;
    const bool want[5] = {step->up, step->down, step->left, step->right, step->space};
    static const char* const names[5] = {"Up", "Down", "Left", "Right", "Space"};
    for (int k = 0; k < 5; ++k) {
        if (held[k] == want[k]) continue;
        replay += want[k] ? "down " : "up ";
        replay += names[k];
        replay += '\n';
        held[k] = want[k];
    }
}

// The schedule for a number of frames as recorded play: every frame 16 ms of the
// game's clock, whatever the machine's speed, so every run walks the same way.
std::string scheduleReplay(long frames) {
    std::string replay;
    bool held[5] = {};
    for (long f = 0; f < frames; ++f) {
        holdKeys((uint32_t)(f * kFrameMs), held, replay);
        replay += "tick 16\n";
    }
    return replay;
}

// A view's depth picture is read, and its pictures reach the GL driver, the first
// time the view is drawn: draws every view of every room once, so that a view or a
// room first entered through a door later is not taken for growth.
void showEveryView() {
    for (int r = 0; r < game.roomCount && r < kMaxRooms; ++r) {
        Room& room = game.rooms[r];
        const int shown = room.currentView;
        for (int v = 0; v < room.viewCount && v < kMaxViews; ++v) {
            room.views[v].depth.prepare();
            room.currentView = v;
            room.draw();
        }
        room.currentView = shown;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: soak WORLD_FOLDER FRAMES [ALLOWANCE_KB]\n");
        return 2;
    }
    if (chdir(argv[1]) != 0) {
        perror(argv[1]);
        return 2;
    }
    const long frames = atol(argv[2]);
    const long allowanceKb = argc > 3 ? atol(argv[3]) : kDefaultAllowanceKb;
    if (frames < kReadingEvery) {
        fprintf(stderr, "soak: at least %d frames\n", kReadingEvery);
        return 2;
    }

    setenv("LP_NUM_THREADS", "0", 0);
    const std::string replay = scheduleReplay(frames);
    if (!recordedPlay.script.parse(replay.data(), replay.size())) {
        fprintf(stderr, "soak: the schedule's replay: line %d: %s\n", (int)recordedPlay.script.errorLine,
                recordedPlay.script.error);
        return 2;
    }
    recordedPlay.started = recordedPlay.replaying = true;
    openGameWindow();
    if (!game.window) return 2;
    const uint32_t startTick = GetTickCount();
    game.startClock(recordedPlay.clockStart());
    MSG message = {};
    long drawn = 0;  // frames drawn, start-up not counted
    bool started = false;
    long baseKb = -1, highestKb = -1;
    while (message.message != WM_QUIT && drawn < frames) {
        // The next turn runs a frame when no message is waiting.
        MSG waiting;
        const bool frameNext = !PeekMessageA(&waiting, nullptr, 0, 0, PM_NOREMOVE);
        runLoopIteration(message);
        if (!frameNext) continue;
        if (!started) {
            started = true;  // that was start-up, which read the world
            showEveryView();
            continue;
        }
        ++drawn;
        if (drawn % kReadingEvery != 0) continue;
        if (drawn == kReadingEvery) waitForDepthReaderIdle();
        const long kb = residentKb();
        if (drawn == kReadingEvery) baseKb = kb;
        if (kb > highestKb) highestKb = kb;
        const struct mallinfo2 heap = mallinfo2();
        printf("frame %ld: room %d, %ld kB resident (%+ld kB since frame %d), heap %zu kB in use, %.1f s, "
               "%d depth pictures read, %d pictures waiting\n",
               drawn, game.currentRoom, kb, kb - baseKb, kReadingEvery, (heap.uordblks + heap.hblkhd) / 1024,
               (GetTickCount() - startTick) / 1000.0, (int)depthReaderReadCount(), texturePendingUploads());
        fflush(stdout);
    }
    if (drawn < frames) {
        fprintf(stderr, "soak: the game ended after %ld frames\n", drawn);
        return 1;
    }
    const PlayerState& player = game.room().player;
    printf("player at (%.2f, %.2f) heading %.2f after %ld frames\n", player.position.x,
           player.position.z, player.heading, drawn);
    const long growthKb = highestKb - baseKb;
    if (growthKb > allowanceKb) {
        printf("FAIL: resident memory rose %ld kB after frame %d (allowed %ld kB)\n", growthKb,
               kReadingEvery, allowanceKb);
        return 1;
    }
    printf("ok: resident memory within %ld kB of frame %d's (allowed %ld kB)\n", growthKb,
           kReadingEvery, allowanceKb);
    return 0;
}
