// The whole game against its floor, side by side in one run: frame time standing
// and walking (with and without the world's depth pictures), start-up to the first
// frame, the world's files read, and heap allocations made by our own code once the
// game runs.
//
// Every figure comes from child processes of this program. A game child runs the
// game's real WinMain (the same code the adventure executable runs, over the same
// platform layer) in a world folder. Its frames are timed at the buffer swap, which
// the link wraps (--wrap, see CMakeLists.txt), so nothing in the game or the layer
// changes. In turns of kBlockFrames, the wrapped swap also draws that many frames of
// the floor in the game's own window and context: only what every frame must draw,
// the first view's background as one full-screen textured quad with the game's
// texture, and the character's triangles (its bind-pose corners, placed as the game
// places it at the start) as textured, depth-tested, culled immediate-mode
// triangles. So game and floor frames share one window, one context and the same
// moment's load on the machine. Walking is the up and left arrows held in the key
// table before WinMain starts: the character walks a small circle, never into a wall.
// For start-up, a floor child is a bare program of its own: the same window and
// context, the floor's two pictures, one frame.
//
// The contact shadow, where the world's settings ask for it, is timed on and off in
// turns of kBlockFrames within one game child (its texture name put aside and back).
//
// Allocations: malloc, calloc and realloc are interposed in this program. Between
// two swaps of the running game, on the main thread, each allocation is put down to
// the first caller on its stack outside the C and C++ runtime libraries: inside this
// executable (the game and our platform layer) or inside a system library (Mesa,
// SDL, X). A run that plants one allocation of its own checks the count.
// Depends on Linux, glibc (backtrace, dladdr, __libc_malloc) and GNU ld.
// Limits: figures are wall-clock medians on a shared machine; run it a few times.
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/game.h"
#include "walk_route.h"
#include "character/placement.h"
#include "platform/linux/layer.h"  // platformPrepareFonts, as the game's entry calls it
#include "platform/linux/testing.h"  // platformLastPaceSleepNs, the pacing's share of a paced frame

extern char** environ;

namespace {

// Descriptor on which a child writes its report.
const int kReportFd = 3;
// Frames a running child draws before its frames are timed, at the least: the
// frames that fill the pictures' textures after start-up come on top (warmupFrames).
const int kWarmupFrames = 30;
// Frames of the game, then of the floor, in turn.
const int kBlockFrames = 25;
// A frame's time at 60 Hz: a walk's frame longer than this misses its refresh.
const double kFrameBudgetMs = 1000.0 / 60.0;

// Monotonic time in nanoseconds; the same clock in every process.
int64_t nowNs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (int64_t)t.tv_sec * 1000000000 + t.tv_nsec;
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

// ---------------------------------------------------------------------------
// Allocation counting (children only; off until a running game turns it on).

bool countingOn = false;
pthread_t mainThread;
__thread int insideHook = 0;
const void* executableBase = nullptr;
const void* libcBase = nullptr;
const void* libstdcxxBase = nullptr;
long ownAllocations = 0;
long systemAllocations = 0;
// A few places in our own code that allocated, for the report.
const int kMaxSites = 8;
void* ownSites[kMaxSites];
int ownSiteCount = 0;

const void* baseOf(const void* address) {
    Dl_info info;
    if (!address || !dladdr(address, &info)) return nullptr;
    return info.dli_fbase;
}

void findLibraryBases() {
    executableBase = baseOf((const void*)&findLibraryBases);
    void* libc = dlopen("libc.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (libc) libcBase = baseOf(dlsym(libc, "__libc_malloc"));
    void* cxx = dlopen("libstdc++.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (cxx) libstdcxxBase = baseOf(dlsym(cxx, "_ZSt9terminatev"));
    // backtrace loads its unwinder on first use, allocating; do that now.
    void* frames[4];
    backtrace(frames, 4);
}

// Puts one allocation down to its first caller outside the runtime libraries.
// Frame 0 is this function, frame 1 the allocator entry point.
__attribute__((noinline)) void noteAllocation() {
    if (!countingOn || insideHook || !pthread_equal(pthread_self(), mainThread)) return;
    insideHook = 1;
    void* frames[48];
    const int n = backtrace(frames, 48);
    bool own = false;
    void* site = nullptr;
    for (int i = 2; i < n; ++i) {
        const void* base = baseOf(frames[i]);
        if (base && (base == libcBase || base == libstdcxxBase)) continue;
        own = base == executableBase;
        site = frames[i];
        break;
    }
    if (own) {
        ++ownAllocations;
        if (ownSiteCount < kMaxSites) ownSites[ownSiteCount++] = site;
    } else {
        ++systemAllocations;
    }
    insideHook = 0;
}

}  // namespace

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);

__attribute__((noinline)) void* malloc(size_t size) {
    noteAllocation();
    return __libc_malloc(size);
}
__attribute__((noinline)) void* calloc(size_t count, size_t size) {
    noteAllocation();
    return __libc_calloc(count, size);
}
__attribute__((noinline)) void* realloc(void* block, size_t size) {
    noteAllocation();
    return __libc_realloc(block, size);
}
}

namespace {

// ---------------------------------------------------------------------------
// What a child records at the wrapped platform calls.

bool startupOnly = false;
// Set in the one run of a scene that counts allocations (its times are not used:
// the stack walks would slow its frames).
bool countAllocations = false;
// Set in a check of the counting itself: one allocation of our own made on purpose
// in the counted frames, which the count must show.
bool planted = false;
int framesWanted = 0;
int swapCount = 0;
int warmupFrames = kWarmupFrames;
// Frames that filled a slice of a picture left by start-up (swap to swap), and
// whether a picture was waiting at the latest swap.
std::vector<double> fillMs;
bool filling = false;
int64_t lastFillSwapNs = 0;
int64_t mainNs = 0, contextNs = 0, fontBeginNs = 0, fontEndNs = 0, firstFrameNs = 0, secondFrameNs = 0;
int64_t lastSwapNs = 0;
// Frame times (swap to swap) of the game and of the floor drawn between its frames.
std::vector<double> gameMs, floorMs;
// Set in a run that turns the world's contact shadow off and on in turns of
// kBlockFrames (no floor frames then): the frame times with it on and with it off.
bool shadowTurns = false;
// Set in a run that walks routes (walk_route.h) through every view and door of the
// world instead of holding keys: each frame's time and the room and view it drew.
bool walkRoute = false;
// Set in a run paced as the game is paced for a player (no GAME_UNCAPPED): the CPU
// time of the whole process, every thread, against the wall-clock time of its frames.
bool pacedStanding = false;
double pacedCpuStart = 0, pacedCpuEnd = 0;
int64_t pacedWallStart = 0, pacedWallEnd = 0;
WalkRoute route;
std::vector<double> walkMs;
double warmupLongestMs = 0;
std::vector<int> walkRoom, walkView;
// What each frame of the walk did beside the walking, as kDid... bits.
std::vector<int> walkDid;
// Each frame's time but the layer's pacing sleep: over 16.7 ms, the frame could not
// have made its refresh at 60 Hz (unpaced, the same as the frame time).
std::vector<double> walkBusyMs;
// Each frame's time inside the swap but the pacing sleep: where the driver draws
// what the frame asked for (and, offscreen, waits for the frame before); the rest
// of a frame is the game's own work on its thread, GL calls included.
std::vector<double> walkSwapMs;
int64_t swapBeganNs = 0;
const int kDidFirstShow = 1, kDidCrossDoor = 2, kDidArrive = 4, kDidFade = 8, kDidMessage = 16, kDidFill = 32;
// The fade left after the frame before, and resident memory at the walk's start.
float fadeBeforeMs = 0;
double walkStartRssMb = 0;
int shownRoom = -1, shownView = -1;
bool routeWalked = false;
int plannedRoom = -1;
// Doors set out for already, by room; views shown so far, by room.
bool doorUsed[kMaxRooms][kMaxDoors];
bool viewShown[kMaxRooms][kMaxViews];
// The door of the room in play the route now leads into, or -1; and whether Space
// has been pressed in it (a door that opens with Space).
int doorAhead = -1;
bool doorPressed = false;

// Before the walk: the player carries every thing of the world's story (as many as
// fit), put among the things carried as taking them puts them, so that no door of
// the walk stays shut for want of one.
void carryEverything() {
    Story& story = game.story;
    for (int t = 0; t < story.thingCount; ++t)
        if (!story.carries(t)) story.addCarried(t);
}

// One moment of the walk: every view of the room in play not shown yet, then each
// door of it that leads to a room (once each): walked into, and for one that opens
// with Space, Space pressed inside it as a player does. In the room a door leads to,
// its views and doors in turn. A message that comes up (a door's words, a locked
// door) is taken down with Space. False once there is nowhere left to go and the
// picture has faded in from the last door.
bool walkOn() {
    Room& room = game.room();
    if (game.timeScale == 0) {
        room.keys[VK_UP] = room.keys[VK_LEFT] = room.keys[VK_RIGHT] = 0;
        room.keys[VK_SPACE] = 1;
        return true;
    }
    room.keys[VK_SPACE] = 0;
    const int r = game.currentRoom;
    if (r != plannedRoom) {
        plannedRoom = r;
        doorAhead = -1;
        route.plan(room, viewShown[r]);
    }
    if (route.steer(room)) return true;
    if (!game.story.present || r < 0 || r >= kMaxRooms) return false;
    const RoomStory& story = game.story.rooms[r];
    if (doorAhead >= 0 && !doorPressed && story.doors[doorAhead].mode == kDoorSpace &&
        story.doors[doorAhead].holds(room.player.position.x, room.player.position.z)) {
        room.keys[VK_SPACE] = 1;  // a press: the frame before saw it up
        doorPressed = true;
        return true;
    }
    for (int d = 0; d < story.doorCount && d < kMaxDoors; ++d) {
        const StoryDoor& door = story.doors[d];
        if (doorUsed[r][d] || door.room < 0) continue;
        doorUsed[r][d] = true;
        doorAhead = d;
        doorPressed = false;
        if (route.planTo(room, door.x0, door.z0, door.x1, door.z1)) return route.steer(room);
    }
    // Nowhere left to go: the walk ends once the fade of a door just crossed is over.
    return game.fadeMs > 0;
}
std::vector<double> shadowOnMs, shadowOffMs;
uint32_t shadowId = 0;
// While the floor's frames run inside the game's swap.
bool insideFloorBlock = false;

void report(const char* key, double value) {
    char line[128];
    const int n = snprintf(line, sizeof line, "%s %.6f\n", key, value);
    if (write(kReportFd, line, (size_t)n) < 0) _exit(3);
}

// The process's peak resident memory so far, in megabytes.
double peakMegabytes() {
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return (double)usage.ru_maxrss / 1024.0;
}

// The process's resident memory now, in megabytes. Read with no allocation: it is
// called while allocations are counted.
double residentMegabytes() {
    char text[128] = "";
    const int fd = open("/proc/self/statm", O_RDONLY);
    const ssize_t got = fd >= 0 ? read(fd, text, sizeof text - 1) : -1;
    if (fd >= 0) close(fd);
    long pages = 0, resident = 0;
    if (got <= 0 || sscanf(text, "%ld %ld", &pages, &resident) != 2) return 0;
    return (double)resident * (double)sysconf(_SC_PAGESIZE) / (1024.0 * 1024.0);
}

void reportStartup() {
    report("peak_mb", peakMegabytes());
    report("main_ns", (double)mainNs);
    report("context_ns", (double)contextNs);
    report("font_begin_ns", (double)fontBeginNs);
    report("font_end_ns", (double)fontEndNs);
    report("first_frame_ns", (double)firstFrameNs);
    report("second_frame_ns", (double)secondFrameNs);
}

void runFloorBlock(HDC dc);

// Called after every buffer swap of the game, and of a floor child.
void afterSwap(HDC dc) {
    if (insideFloorBlock) return;  // the floor's block times its own frames
    const int64_t now = nowNs();
    ++swapCount;
    // The slice after the latest swap fell in this frame.
    if (filling && lastFillSwapNs) fillMs.push_back((double)(now - lastFillSwapNs) / 1e6);
    lastFillSwapNs = now;
    filling = texturePendingUploads() > 0;
    if (swapCount == warmupFrames && filling) ++warmupFrames;
    // A start-up child ends at its second swap: the first frame is start-up's end,
    // and the second shows what the moments after it (the sound device's opening
    // among them) held up.
    if (swapCount == 1) firstFrameNs = now;
    if (swapCount == 2) {
        secondFrameNs = now;
        if (startupOnly) {
            reportStartup();
            _exit(0);
        }
    }
    if (pacedStanding) {
        rusage usage;
        getrusage(RUSAGE_SELF, &usage);
        const double cpu = (double)usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 +
                           (double)usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
        if (swapCount == warmupFrames) {
            pacedCpuStart = cpu;
            pacedWallStart = now;
        } else if (swapCount == warmupFrames + framesWanted) {
            pacedCpuEnd = cpu;
            pacedWallEnd = now;
            game.room().keys[VK_ESCAPE] = 1;
        }
        return;
    }
    if (walkRoute) {
        // The room and view this frame drew are those the frame before it left.
        const int drewRoom = shownRoom, drewView = shownView;
        shownRoom = game.currentRoom;
        shownView = game.room().currentView;
        // The frames before the walk, after the first: the game readies there what
        // later moments draw, and their longest is reported beside the walk's.
        if (swapCount >= 2 && swapCount <= warmupFrames)
            warmupLongestMs = std::max(warmupLongestMs, (double)(now - lastSwapNs) / 1e6);
        if (swapCount == warmupFrames) {
            countingOn = countAllocations;
            carryEverything();
            plannedRoom = game.currentRoom;
            if (shownRoom < 0 || shownRoom >= kMaxRooms || !route.plan(game.room(), viewShown[shownRoom]))
                game.room().keys[VK_ESCAPE] = 1;
        }
        if (swapCount == warmupFrames) walkStartRssMb = residentMegabytes();
        if (swapCount > warmupFrames) {
            walkMs.push_back((double)(now - lastSwapNs) / 1e6);
            walkBusyMs.push_back(walkMs.back() - (double)platformLastPaceSleepNs() / 1e6);
            walkSwapMs.push_back((double)(now - swapBeganNs - (int64_t)platformLastPaceSleepNs()) / 1e6);
            const bool inRange = drewRoom >= 0 && drewRoom < kMaxRooms && drewView >= 0 && drewView < kMaxViews;
            int did = 0;
            if (inRange && !viewShown[drewRoom][drewView]) did |= kDidFirstShow;
            if (game.currentRoom != drewRoom) did |= kDidCrossDoor;
            if (!walkRoom.empty() && walkRoom.back() != drewRoom) did |= kDidArrive;
            if (fadeBeforeMs > 0 || (did & kDidCrossDoor)) did |= kDidFade;
            if (game.overlay.visible) did |= kDidMessage;
            if (texturePendingUploads() > 0) did |= kDidFill;
            walkRoom.push_back(drewRoom);
            walkView.push_back(drewView);
            walkDid.push_back(did);
            if (inRange) viewShown[drewRoom][drewView] = true;
            if (!walkOn() || (int)walkMs.size() >= framesWanted) {
                routeWalked = route.next >= route.count;
                countingOn = false;
                game.room().keys[VK_ESCAPE] = 1;
            }
        }
        fadeBeforeMs = game.fadeMs;
        // The walk's own work (planning a route on entering a room or setting out for
        // a door: milliseconds in a large room) is no frame's time.
        lastSwapNs = nowNs();
        return;
    }
    if (shadowTurns) {
        // Frames drawn with the shadow on and off in turns; the frame after a switch
        // is the first of its turn.
        if (swapCount == 1) shadowId = game.shadowTexture.id;
        if (swapCount > warmupFrames && lastSwapNs)
            (game.shadowTexture.id ? shadowOnMs : shadowOffMs).push_back((double)(now - lastSwapNs) / 1e6);
        lastSwapNs = now;
        if (swapCount >= warmupFrames && (swapCount - warmupFrames) % kBlockFrames == 0)
            game.shadowTexture.id = game.shadowTexture.id ? 0 : shadowId;
        // A world without the shadow has nothing to turn: it ends at once.
        if ((int)std::min(shadowOnMs.size(), shadowOffMs.size()) >= framesWanted ||
            (swapCount >= warmupFrames && !shadowId))
            game.room().keys[VK_ESCAPE] = 1;
        return;
    }
    // The first frame after a floor block is not timed: it began inside the block.
    if (swapCount > warmupFrames && lastSwapNs) gameMs.push_back((double)(now - lastSwapNs) / 1e6);
    lastSwapNs = now;
    if (swapCount == warmupFrames) countingOn = countAllocations;
    if (planted && swapCount == warmupFrames + 1) {
        char* volatile block = new char[16];
        delete[] block;
    }
    if (swapCount >= warmupFrames && (swapCount - warmupFrames) % kBlockFrames == 0 &&
        (int)floorMs.size() < framesWanted && !countAllocations) {
        runFloorBlock(dc);
        lastSwapNs = 0;
    }
    if ((int)gameMs.size() >= framesWanted) {
        countingOn = false;
        game.room().keys[VK_ESCAPE] = 1;  // the game's frame posts the quit
    }
}

}  // namespace

// The platform calls the link wraps for this program (C++ names, as the layer
// declares them).
extern "C" {
BOOL __real__Z11SwapBuffersP21PlatformDeviceContext(HDC deviceContext);
BOOL __wrap__Z11SwapBuffersP21PlatformDeviceContext(HDC deviceContext) {
    swapBeganNs = nowNs();
    const BOOL result = __real__Z11SwapBuffersP21PlatformDeviceContext(deviceContext);
    afterSwap(deviceContext);
    return result;
}
BOOL __real__Z14wglMakeCurrentP21PlatformDeviceContextP17PlatformGLContext(HDC, HGLRC);
BOOL __wrap__Z14wglMakeCurrentP21PlatformDeviceContextP17PlatformGLContext(HDC dc, HGLRC rc) {
    const BOOL result = __real__Z14wglMakeCurrentP21PlatformDeviceContextP17PlatformGLContext(dc, rc);
    if (!contextNs) contextNs = nowNs();
    return result;
}
HFONT __real__Z11CreateFontAiiiiijjjjjjjjPKc(int, int, int, int, int, DWORD, DWORD, DWORD,
                                              DWORD, DWORD, DWORD, DWORD, DWORD, LPCSTR);
HFONT __wrap__Z11CreateFontAiiiiijjjjjjjjPKc(int height, int width, int escapement,
                                              int orientation, int weight, DWORD italic,
                                              DWORD underline, DWORD strikeOut, DWORD charSet,
                                              DWORD precision, DWORD clipPrecision,
                                              DWORD quality, DWORD pitch, LPCSTR face) {
    if (!fontBeginNs) fontBeginNs = nowNs();
    return __real__Z11CreateFontAiiiiijjjjjjjjPKc(height, width, escapement, orientation,
                                                  weight, italic, underline, strikeOut,
                                                  charSet, precision, clipPrecision, quality,
                                                  pitch, face);
}
BOOL __real__Z18wglUseFontBitmapsAP21PlatformDeviceContextjjj(HDC, DWORD, DWORD, DWORD);
BOOL __wrap__Z18wglUseFontBitmapsAP21PlatformDeviceContextjjj(HDC dc, DWORD first, DWORD count,
                                                              DWORD listBase) {
    const BOOL result =
        __real__Z18wglUseFontBitmapsAP21PlatformDeviceContextjjj(dc, first, count, listBase);
    if (!fontEndNs) fontEndNs = nowNs();
    return result;
}
}

namespace {

// ---------------------------------------------------------------------------
// The children.

void reportFrames() {
    if (pacedStanding) {
        const double wall = (double)(pacedWallEnd - pacedWallStart) / 1e9;
        report("paced_frames", framesWanted);
        report("paced_fps", wall > 0 ? framesWanted / wall : 0);
        report("paced_cpu_percent", wall > 0 ? 100 * (pacedCpuEnd - pacedCpuStart) / wall : 0);
        return;
    }
    if (walkRoute) {
        report("peak_mb", peakMegabytes());
        report("walk_frames", (double)walkMs.size());
        report("walk_done", routeWalked ? 1 : 0);
        // Views of the world the walk showed and did not show; doors crossed and doors
        // that lead to a room.
        int reached = 0, leftOut = 0, doors = 0, crossed = 0;
        for (int r = 0; r < game.roomCount && r < kMaxRooms; ++r) {
            for (int v = 0; v < kMaxViews; ++v)
                if (game.rooms[r].hasView(v)) (viewShown[r][v] ? reached : leftOut) += 1;
            for (int d = 0; d < game.story.rooms[r].doorCount && d < kMaxDoors; ++d)
                doors += game.story.rooms[r].doors[d].room >= 0;
        }
        for (size_t i = 1; i < walkRoom.size(); ++i) crossed += walkRoom[i] != walkRoom[i - 1];
        report("views_reached", reached);
        report("views_left_out", leftOut);
        report("doors", doors);
        report("doors_crossed", crossed);
        report("median_ms", median(walkMs));
        report("median_swap_ms", median(walkSwapMs));
        report("warmup_frames", warmupFrames);
        report("warmup_longest_ms", warmupLongestMs);
        report("longest_ms", walkMs.empty() ? 0 : *std::max_element(walkMs.begin(), walkMs.end()));
        // At 60 Hz a frame has 16.7 ms: one that takes longer misses its refresh.
        report("paced_dropped",
               (double)std::count_if(walkBusyMs.begin(), walkBusyMs.end(), [](double ms) { return ms > kFrameBudgetMs; }));
        report("busy_longest_ms", walkBusyMs.empty() ? 0 : *std::max_element(walkBusyMs.begin(), walkBusyMs.end()));
        report("rss_start_mb", walkStartRssMb);
        report("rss_end_mb", residentMegabytes());
        // The five longest frames (but for the pacing sleep), with what each did.
        std::vector<size_t> order(walkBusyMs.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        const size_t worst = std::min<size_t>(5, order.size());
        std::partial_sort(order.begin(), order.begin() + (long)worst, order.end(),
                          [](size_t a, size_t b) { return walkBusyMs[a] > walkBusyMs[b]; });
        for (size_t k = 0; k < worst; ++k) {
            const size_t i = order[k];
            const int did = walkDid[i];
            char what[96] = "";
            if (did & kDidFirstShow) strcat(what, " first-show");
            if (did & kDidCrossDoor) strcat(what, " door");
            if (did & kDidArrive) strcat(what, " arrival");
            if (did & kDidFade) strcat(what, " fade");
            if (did & kDidMessage) strcat(what, " message");
            if (did & kDidFill) strcat(what, " picture-fill");
            if (!what[0]) strcat(what, " walking");
            char line[240];
            const int n = snprintf(line, sizeof line, "# worst %d %d %d %.6f%s (game's thread %.3f ms, swap %.3f ms)\n",
                                   walkRoom[i], walkView[i], (int)i, walkBusyMs[i], what,
                                   walkBusyMs[i] - walkSwapMs[i], walkSwapMs[i]);
            if (write(kReportFd, line, (size_t)n) < 0) _exit(3);
        }
        report("longest_at", walkMs.empty() ? 0 : (double)(std::max_element(walkMs.begin(), walkMs.end()) - walkMs.begin()));
        report("own_allocations", (double)ownAllocations);
        report("system_allocations", (double)systemAllocations);
        report("fill_frames", (double)fillMs.size());
        report("fill_median_ms", median(fillMs));
        report("fill_longest_ms", fillMs.empty() ? 0 : *std::max_element(fillMs.begin(), fillMs.end()));
        // Frames over twice the median, with the room and view they drew (for a look
        // with --child; the parent leaves them out).
        const double slow = 2 * median(walkMs);
        for (size_t i = 0; i < walkMs.size(); ++i) {
            if (walkMs[i] <= slow) continue;
            char line[160];
            const int n = snprintf(line, sizeof line, "# slow %d %d %d %.6f\n", walkRoom[i], walkView[i], (int)i, walkMs[i]);
            if (write(kReportFd, line, (size_t)n) < 0) _exit(3);
        }
        // Each first show of a view and each change of room, by the frame that drew it.
        bool seen[kMaxRooms][kMaxViews] = {};
        if (shownRoom >= 0 && walkRoom.empty()) seen[0][0] = true;
        for (size_t i = 0; i < walkMs.size(); ++i) {
            const int r = walkRoom[i], v = walkView[i];
            if (i == 0 || r < 0 || v < 0 || r >= kMaxRooms || v >= kMaxViews) {
                if (r >= 0 && v >= 0 && r < kMaxRooms && v < kMaxViews) seen[r][v] = true;
                continue;
            }
            char line[160];
            int n = 0;
            // A change of room: the frame that crossed the door (it ends black) and the
            // first frame drawn in the room entered.
            if (r != walkRoom[i - 1]) {
                n = snprintf(line, sizeof line, "# door %d %d %d %.6f %.6f\n", walkRoom[i - 1], r, (int)i - 1,
                             walkMs[i - 1], walkSwapMs[i - 1]);
                if (write(kReportFd, line, (size_t)n) < 0) _exit(3);
                n = snprintf(line, sizeof line, "# arrive %d %d %d %.6f %.6f\n", walkRoom[i - 1], r, (int)i, walkMs[i],
                             walkSwapMs[i]);
                if (write(kReportFd, line, (size_t)n) < 0) _exit(3);
            }
            if (!seen[r][v]) {
                seen[r][v] = true;
                n = snprintf(line, sizeof line, "# first %d %d %d %.6f %.6f\n", r, v, (int)i, walkMs[i], walkSwapMs[i]);
                if (write(kReportFd, line, (size_t)n) < 0) _exit(3);
            }
        }
        return;
    }
    if (shadowTurns) {
        report("shadow_id", (double)shadowId);
        report("shadow_on_ms", median(shadowOnMs));
        report("shadow_off_ms", median(shadowOffMs));
        return;
    }
    report("frames", (double)gameMs.size());
    report("median_ms", median(gameMs));
    report("floor_frames", (double)floorMs.size());
    report("floor_median_ms", median(floorMs));
    report("own_allocations", (double)ownAllocations);
    report("system_allocations", (double)systemAllocations);
    for (int i = 0; i < ownSiteCount; ++i) {
        Dl_info info;
        char line[512];
        const bool named = dladdr(ownSites[i], &info) && info.dli_sname;
        const int n = snprintf(line, sizeof line, "# own allocation from %s (%p)\n",
                               named ? info.dli_sname : "?", ownSites[i]);
        if (write(kReportFd, line, (size_t)n) < 0) _exit(3);
    }
}

// What the floor draws: the first view's background and camera, and the character's
// texture and bind-pose corners.
struct FloorScene {
    Texture background = {};
    Vec3 rotation, translation;
    Texture skin = {};
    std::vector<float> corners;  // per corner: s, t, x, y, z
};
FloorScene floorScene;

// One frame of the floor: clear, the full-screen background quad, the camera, the
// character's placement at the player's start (the origin, heading 0) and its
// triangles textured, depth-tested and culled; states left off as the game leaves them.
void drawFloorFrame(const FloorScene& scene) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, scene.background.id);
    glBegin(GL_QUADS);
    glColor4f(1, 1, 1, 1);
    glTexCoord2f(0, 0);
    glVertex3f(-1, -1, -1);
    glTexCoord2f(0, 1);
    glVertex3f(-1, 1, -1);
    glTexCoord2f(1, 1);
    glVertex3f(1, 1, -1);
    glTexCoord2f(1, 0);
    glVertex3f(1, -1, -1);
    glEnd();
    glRotatef(scene.rotation.x, 1, 0, 0);
    glRotatef(scene.rotation.y, 0, 1, 0);
    glRotatef(scene.rotation.z, 0, 0, 1);
    glTranslatef(scene.translation.x, scene.translation.y, scene.translation.z);
    multiplyCharacterPlacement(Vec3(0, 0, 0), 0);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glBindTexture(GL_TEXTURE_2D, scene.skin.id);
    glBegin(GL_TRIANGLES);
    const size_t cornerCount = scene.corners.size() / 5;
    for (size_t i = 0; i < cornerCount; ++i) {
        glTexCoord2fv(&scene.corners[5 * i]);
        glVertex3fv(&scene.corners[5 * i + 2]);
    }
    glEnd();
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
}

// The floor from what the game loaded: the same textures and corners.
void floorFromGame(FloorScene& scene) {
    const CameraView& view = game.rooms[0].views[0];
    scene.background = view.background.texture;
    scene.rotation = view.rotation;
    scene.translation = view.position;
    const SkinnedModel& model = game.character;
    if (model.groupCount > 0) scene.skin = model.groups[0].texture;
    for (int i = 0; i < 3 * model.triangleCount; ++i) {
        const ModelVertex& v = model.vertices[i];
        scene.corners.insert(scene.corners.end(),
                             {v.uv[0], v.uv[1], v.position.x, v.position.y, v.position.z});
    }
}

// A block of floor frames in the game's own window and context, between two of the
// game's frames; each is paced like a loop turn of a bare program (one look at the
// message queue, leaving any message for the game).
void runFloorBlock(HDC dc) {
    if (floorScene.corners.empty()) floorFromGame(floorScene);
    const bool counting = countingOn;
    countingOn = false;
    insideFloorBlock = true;
    int64_t last = 0;
    for (int i = 0; i < kBlockFrames && (int)floorMs.size() < framesWanted; ++i) {
        MSG message;
        PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
        drawFloorFrame(floorScene);
        SwapBuffers(dc);
        const int64_t now = nowNs();
        if (last) floorMs.push_back((double)(now - last) / 1e6);
        last = now;
    }
    insideFloorBlock = false;
    countingOn = counting;
}

int runGameChild(bool walk) {
    if (walk) {
        game.rooms[0].keys[VK_UP] = 1;
        game.rooms[0].keys[VK_LEFT] = 1;
    }
    // As the game's entry point starts.
    platformPrepareFonts();
    char commandLine[] = "";
    WinMain(nullptr, nullptr, commandLine, SW_SHOW);
    reportFrames();
    return 0;
}

// Reads and decodes the world's files with the game's own loaders and no rendering
// context, so the texture uploads do nothing and only reading is timed.
int runFilesChild() {
    const int64_t start = nowNs();
    game.loadRoomList();
    const int64_t rooms = nowNs();
    game.character.loadModel("terror.txt");
    const int64_t model = nowNs();
    game.character.loadAnimation("run.txt");
    const int64_t end = nowNs();
    report("files_ms", (double)(end - start) / 1e6);
    report("files_rooms_ms", (double)(rooms - start) / 1e6);
    report("files_model_ms", (double)(model - rooms) / 1e6);
    report("files_animation_ms", (double)(end - model) / 1e6);
    report("triangles", (double)game.character.triangleCount);
    return 0;
}

LRESULT CALLBACK floorWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcA(window, message, wParam, lParam);
}

// The whole of a small file, or "" when it cannot be read.
std::string readWholeFile(const char* name) {
    std::string text;
    FILE* f = fopen(name, "rb");
    if (!f) return text;
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    fclose(f);
    return text;
}

// The floor program's scene read from the world's files as plainly as possible: the
// first room's first view, the character's corners and its first group's picture.
bool readFloorScene(FloorScene& scene) {
    char name[256];
    FILE* list = fopen("Room.txt", "rb");
    if (!list) return false;
    int count = 0;
    const bool listed = fscanf(list, "%d %255s", &count, name) == 2;
    fclose(list);
    if (!listed) return false;
    FILE* room = fopen(name, "rb");
    if (!room) return false;
    int views = 0;
    const bool read = fscanf(room, "%d %255s %f %f %f %f %f %f", &views, name,
                             &scene.rotation.x, &scene.rotation.y, &scene.rotation.z,
                             &scene.translation.x, &scene.translation.y,
                             &scene.translation.z) == 8;
    fclose(room);
    if (!read) return false;
    scene.background.loadOpaqueTexture(name);

    const std::string model = readWholeFile("terror.txt");
    const char* p = model.c_str();
    char* end = nullptr;
    const long triangles = strtol(p, &end, 10);
    p = end;
    for (long i = 0; i < 3 * triangles; ++i) {
        strtol(p, &end, 10);  // the bone
        p = end;
        float v[5];
        for (float& x : v) {
            x = strtof(p, &end);
            p = end;
        }
        scene.corners.insert(scene.corners.end(), {v[3], v[4], v[0], v[1], v[2]});
    }
    strtol(p, &end, 10);  // the group count
    p = end;
    while (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t') ++p;
    const char* word = p;
    while (*p && *p != ' ' && *p != '\n' && *p != '\r' && *p != '\t') ++p;
    scene.skin.loadOpaqueTexture(std::string(word, p).c_str());
    return triangles > 0;
}

// The bare program, for start-up: the game's window and context, the floor's two
// pictures, and its first frame.
int runFloorChild() {
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof(WNDCLASSEXA);
    windowClass.lpfnWndProc = floorWindowProc;
    windowClass.lpszClassName = "Class of the game";
    RegisterClassExA(&windowClass);
    HWND window = CreateWindowExA(0, "Class of the game", "Title of the game", WS_POPUP, 0, 0,
                                  1024, 768, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(window, SW_SHOW);
    ShowCursor(FALSE);
    HDC dc = GetDC(window);
    setGamePixelFormat(dc);
    HGLRC context = wglCreateContext(dc);
    wglMakeCurrent(dc, context);
    glViewport(0, 0, 1024, 768);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-1, 1, -1, 1, 1, 100);
    glMatrixMode(GL_MODELVIEW);
    if (!readFloorScene(floorScene)) {
        fprintf(stderr, "floor: cannot read the world's first view and character\n");
        return 2;
    }
    MSG message = {};
    while (message.message != WM_QUIT) {
        if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageA(&message);
            continue;
        }
        drawFloorFrame(floorScene);
        SwapBuffers(dc);  // the first swap ends the child
    }
    return 0;
}

int childMain(int argc, char** argv) {
    mainNs = nowNs();
    mainThread = pthread_self();
    std::string kind, world;
    bool walk = false;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i], value = argv[i + 1];
        if (option == "--child") kind = value;
        else if (option == "--world") world = value;
        else if (option == "--frames") framesWanted = atoi(value.c_str());
        else if (option == "--walk") walk = value == "1";
        else if (option == "--startup") startupOnly = value == "1";
        else if (option == "--count") countAllocations = value != "0" && kind == "game";
        else if (option == "--shadow-turns") shadowTurns = value == "1";
        else if (option == "--route") walkRoute = value == "1";
        else if (option == "--paced") pacedStanding = value == "1";
        if (option == "--count") planted = value == "planted";
    }
    gameMs.reserve((size_t)framesWanted + 1);  // no allocation of ours while counting
    shadowOnMs.reserve((size_t)framesWanted + kBlockFrames);
    walkMs.reserve((size_t)framesWanted + 1);
    fillMs.reserve(8192);
    walkRoom.reserve((size_t)framesWanted + 1);
    walkView.reserve((size_t)framesWanted + 1);
    walkDid.reserve((size_t)framesWanted + 1);
    walkBusyMs.reserve((size_t)framesWanted + 1);
    walkSwapMs.reserve((size_t)framesWanted + 1);
    shadowOffMs.reserve((size_t)framesWanted + kBlockFrames);
    floorMs.reserve((size_t)framesWanted + 1);
    if (chdir(world.c_str()) != 0) {
        fprintf(stderr, "cannot enter %s\n", world.c_str());
        return 2;
    }
    findLibraryBases();
    if (kind == "game") return runGameChild(walk);
    if (kind == "files") return runFilesChild();
    return runFloorChild();
}

// ---------------------------------------------------------------------------
// The parent.

struct ChildResult {
    bool ok = false;
    double startNs = 0;
    std::vector<std::pair<std::string, double>> values;
    std::vector<std::string> notes;

    double get(const char* key) const {
        for (const auto& v : values)
            if (v.first == key) return v.second;
        return 0;
    }
};

std::string selfPath;

ChildResult runChild(const char* kind, const std::string& world, int frames, bool walk,
                     bool startup, const char* count = "0", bool shadowTurns = false,
                     bool walkRoute = false, bool paced = false) {
    ChildResult result;
    // Both ends above the report descriptor and closed on exec; the child gets the
    // write end as kReportFd only.
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return result;
    int fds[2];
    for (int i = 0; i < 2; ++i) {
        fds[i] = fcntl(pipeFds[i], F_DUPFD_CLOEXEC, 10);
        close(pipeFds[i]);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], kReportFd);
    const std::string framesText = std::to_string(frames);
    const char* args[] = {selfPath.c_str(), "--child", kind, "--world", world.c_str(),
                          "--frames", framesText.c_str(), "--walk", walk ? "1" : "0",
                          "--startup", startup ? "1" : "0", "--count", count,
                          "--shadow-turns", shadowTurns ? "1" : "0", "--route",
                          walkRoute ? "1" : "0", "--paced", paced ? "1" : "0", nullptr};
    pid_t pid = 0;
    // A paced child runs as a player's game does, with its frame pacing.
    if (paced) unsetenv("GAME_UNCAPPED");
    const int64_t start = nowNs();
    const int spawned = posix_spawn(&pid, selfPath.c_str(), &actions, nullptr,
                                    const_cast<char**>(args), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (paced) setenv("GAME_UNCAPPED", "1", 1);
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        return result;
    }
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0) text.append(buffer, (size_t)n);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    result.startNs = (double)start;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        if (line.empty()) continue;
        if (line[0] == '#') {
            result.notes.push_back(line);
            continue;
        }
        const size_t space = line.find(' ');
        if (space == std::string::npos) continue;
        result.values.push_back({line.substr(0, space), atof(line.c_str() + space + 1)});
    }
    result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && !result.values.empty();
    if (!result.ok) fprintf(stderr, "a %s child failed (status %d)\n", kind, status);
    return result;
}

bool endsWith(const std::string& s, const char* tail) {
    const size_t n = strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// A copy of the world without its depth pictures; returns its folder, and how many
// depth pictures the world has.
std::string copyWithoutDepth(const std::string& world, int& depthFiles) {
    depthFiles = 0;
    char folder[] = "/tmp/game_benchmark_XXXXXX";
    if (!mkdtemp(folder)) return "";
    const std::string command = "cp -R '" + world + "/.' '" + folder + "/' && ls '" + world + "'";
    FILE* listing = popen(command.c_str(), "r");
    if (!listing) return "";
    char line[1024];
    while (fgets(line, sizeof line, listing)) {
        std::string name = line;
        while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
        if (endsWith(name, ".depth")) {
            ++depthFiles;
            remove((std::string(folder) + "/" + name).c_str());
        }
    }
    pclose(listing);
    return folder;
}

void removeFolder(const std::string& folder) {
    if (folder.empty() || folder.compare(0, 20, "/tmp/game_benchmark_") != 0) return;
    const std::string command = "rm -rf '" + folder + "'";
    if (system(command.c_str()) != 0) fprintf(stderr, "could not remove %s\n", folder.c_str());
}

// A start-up child's time from its start to the end of its first swap.
double startupMs(const ChildResult& child) { return (child.get("first_frame_ns") - child.startNs) / 1e6; }
// From the end of a start-up child's first swap to the end of its second.
double secondFrameMs(const ChildResult& child) {
    return (child.get("second_frame_ns") - child.get("first_frame_ns")) / 1e6;
}

// One child with Mesa's shader cache in a new empty folder, as on a machine (or for
// a user) that has never run a GL program: every GL state is compiled afresh.
ChildResult runColdChild(const char* kind, const std::string& world) {
    char folder[] = "/tmp/game_benchmark_cache_XXXXXX";
    ChildResult result;
    if (!mkdtemp(folder)) return result;
    const char* before = getenv("MESA_SHADER_CACHE_DIR");
    const std::string saved = before ? before : "";
    setenv("MESA_SHADER_CACHE_DIR", folder, 1);
    result = runChild(kind, world, 1, false, true);
    if (before) setenv("MESA_SHADER_CACHE_DIR", saved.c_str(), 1);
    else unsetenv("MESA_SHADER_CACHE_DIR");
    removeFolder(folder);
    return result;
}

// Start-up with a cold shader cache, game and floor each with an empty one.
void coldStartup(const std::string& world, int pairs) {
    std::vector<double> game, floor, difference, second;
    for (int r = 0; r < pairs; ++r) {
        const ChildResult g = runColdChild("game", world);
        const ChildResult f = runColdChild("floor", world);
        if (!g.ok || !f.ok) continue;
        game.push_back(startupMs(g));
        floor.push_back(startupMs(f));
        difference.push_back(startupMs(g) - startupMs(f));
        second.push_back(secondFrameMs(g));
    }
    printf("  with a cold shader cache (each child an empty one), median of %zu pairs: game %.1f ms, floor %.1f ms, "
           "difference %.1f ms (goal: at most 50); the game's second frame %.1f ms after its first\n",
           game.size(), median(game), median(floor), median(difference), median(second));
}

void startupSection(const std::string& world, int repeats) {
    std::vector<double> gameStart, floorStart, difference, toContext, rooms, font, rest, floorContext, gamePeak,
        floorPeak, second;
    for (int r = 0; r < repeats; ++r) {
        const ChildResult g = runChild("game", world, 1, false, true);
        const ChildResult f = runChild("floor", world, 1, false, true);
        if (!g.ok || !f.ok) continue;
        gameStart.push_back(startupMs(g));
        second.push_back(secondFrameMs(g));
        floorStart.push_back(startupMs(f));
        difference.push_back(startupMs(g) - startupMs(f));
        toContext.push_back((g.get("context_ns") - g.startNs) / 1e6);
        rooms.push_back((g.get("font_begin_ns") - g.get("context_ns")) / 1e6);
        font.push_back((g.get("font_end_ns") - g.get("font_begin_ns")) / 1e6);
        rest.push_back((g.get("first_frame_ns") - g.get("font_end_ns")) / 1e6);
        floorContext.push_back((f.get("context_ns") - f.startNs) / 1e6);
        gamePeak.push_back(g.get("peak_mb"));
        floorPeak.push_back(f.get("peak_mb"));
    }
    std::vector<double> files, fileRooms, fileModel, fileAnimation;
    double triangles = 0;
    for (int r = 0; r < repeats; ++r) {
        const ChildResult c = runChild("files", world, 1, false, true);
        if (c.ok) {
            files.push_back(c.get("files_ms"));
            fileRooms.push_back(c.get("files_rooms_ms"));
            fileModel.push_back(c.get("files_model_ms"));
            fileAnimation.push_back(c.get("files_animation_ms"));
        }
        triangles = c.get("triangles");
    }
    printf("Start-up to the first frame (process start to the end of the first swap), "
           "median of %zu pairs:\n", gameStart.size());
    printf("  game %.1f ms, floor %.1f ms, difference %.1f ms (goal: at most 50)\n",
           median(gameStart), median(floorStart), median(difference));
    printf("  game: window and context %.1f, rooms and their pictures %.1f, font %.1f, "
           "character and first frame %.1f ms\n",
           median(toContext), median(rooms), median(font), median(rest));
    printf("  floor: window and context %.1f, two pictures and first frame %.1f ms\n",
           median(floorContext), median(floorStart) - median(floorContext));
    printf("  peak memory at the first frame: game %.1f MB, floor %.1f MB\n", median(gamePeak), median(floorPeak));
    printf("  the game's second frame came %.1f ms after its first (what runs after the first swap: the sound "
           "device's opening, a slice of the pictures, a drawing readied)\n", median(second));
    printf("  world files read and decoded by the game's loaders, no GL: %.1f ms (goal: under "
           "15); character of %.0f triangles\n", median(files), triangles);
    printf("  of which rooms and their pictures %.1f, model and its texture %.1f, animation %.1f ms\n",
           median(fileRooms), median(fileModel), median(fileAnimation));
    coldStartup(world, repeats / 2 + 1);
}

// With repeats 0 only the allocations are counted; the times print as 0.
void frameSection(const std::string& world, int frames, int repeats, long& worstOwn) {
    int depthFiles = 0;
    const std::string withoutDepth = copyWithoutDepth(world, depthFiles);
    printf("Frames: %d of the game and %d of the floor in turns of %d in the game's window, "
           "after %d;\n  median frame time per run, median over %d runs\n",
           frames, frames, kBlockFrames, kWarmupFrames, repeats);
    printf("  depth pictures in the world: %d%s\n", depthFiles,
           depthFiles ? "" : " (so with and without are the same world)");
    const ChildResult check = runChild("game", world, 20, false, false, "planted");
    printf("  allocation count check: %ld of ours seen where one was planted\n",
           (long)check.get("own_allocations"));
    if (check.get("own_allocations") < 1) worstOwn = std::max(worstOwn, 1L);
    printf("  %-9s %-8s %9s %9s %7s %20s\n", "", "depth", "game ms", "floor ms", "ratio",
           "allocations/frame");
    for (int walk = 0; walk < 2; ++walk) {
        for (int depth = 1; depth >= 0; --depth) {
            const std::string& folder = depth ? world : withoutDepth;
            std::vector<double> gameTimes, floorTimes, ratio;
            for (int r = 0; r < repeats; ++r) {
                const ChildResult g = runChild("game", folder, frames, walk, false);
                if (!g.ok || g.get("floor_median_ms") <= 0) continue;
                gameTimes.push_back(g.get("median_ms"));
                floorTimes.push_back(g.get("floor_median_ms"));
                ratio.push_back(g.get("median_ms") / g.get("floor_median_ms"));
            }
            const ChildResult counted = runChild("game", folder, frames, walk, false, "1");
            const double timed = std::max(1.0, counted.get("frames"));
            const long own = (long)counted.get("own_allocations");
            worstOwn = std::max(worstOwn, counted.ok ? own : 1L);
            for (const std::string& note : counted.notes) printf("  %s\n", note.c_str());
            char allocations[64];
            if (counted.ok)
                snprintf(allocations, sizeof allocations, "ours %.2f, system %.1f",
                         own / timed, counted.get("system_allocations") / timed);
            else
                snprintf(allocations, sizeof allocations, "(not counted)");
            printf("  %-9s %-8s %9.3f %9.3f %6.2fx %20s\n", walk ? "walking" : "standing",
                   depth ? "with" : "without", median(gameTimes), median(floorTimes), median(ratio),
                   allocations);
        }
    }
    printf("  (goal: ratio at most 1.10. Allocations per frame, counted in one more game run per "
           "line:\n   ours = the game and our platform layer, goal 0; system = Mesa, SDL, X)\n");
    // The contact shadow, where the world asks for it: on and off in turns of one run.
    for (int walk = 0; walk < 2; ++walk) {
        std::vector<double> on, off, ratio;
        bool shadow = true;
        for (int r = 0; r < repeats && shadow; ++r) {
            const ChildResult g = runChild("game", world, frames, walk, false, "0", true);
            shadow = g.ok && g.get("shadow_id") > 0;
            if (!shadow || g.get("shadow_off_ms") <= 0) continue;
            on.push_back(g.get("shadow_on_ms"));
            off.push_back(g.get("shadow_off_ms"));
            ratio.push_back(g.get("shadow_on_ms") / g.get("shadow_off_ms"));
        }
        if (!shadow) {
            printf("  contact shadow: the world asks for none (no \"shadow on\" in its Settings.txt)\n");
            break;
        }
        printf("  %-9s contact shadow on %.3f ms, off %.3f ms, ratio %.3fx (goal: at most 1.05)\n",
               walk ? "walking" : "standing", median(on), median(off), median(ratio));
    }
    removeFolder(withoutDepth);
}

// Standing still at the game's own pacing (60 frames a second where the display
// gives no vertical sync): the CPU the whole process takes, llvmpipe's threads
// included, as a share of one core; median of the runs.
void pacedSection(const std::string& world, int repeats) {
    std::vector<double> cpu, fps;
    for (int r = 0; r < repeats; ++r) {
        const ChildResult g = runChild("game", world, 180, false, false, "0", false, false, true);
        if (!g.ok) continue;
        cpu.push_back(g.get("paced_cpu_percent"));
        fps.push_back(g.get("paced_fps"));
    }
    printf("Standing still, paced: %.1f frames a second, %.0f%% of one core (goal: at most 100%%), "
           "median of %zu runs of 180 frames\n",
           median(fps), median(cpu), cpu.size());
}

// A walk child's five longest frames ("# worst ROOM VIEW FRAME MS WHAT..."), as
// lines against the run's median frame.
std::vector<std::string> worstNotes(const ChildResult& g, double medianMs) {
    std::vector<std::string> lines;
    for (const std::string& note : g.notes) {
        int room = 0, view = 0, frame = 0, used = 0;
        double ms = 0;
        if (sscanf(note.c_str(), "# worst %d %d %d %lf%n", &room, &view, &frame, &ms, &used) != 4) continue;
        char line[256];
        snprintf(line, sizeof line, "frame %d, room %d view %d: %.3f ms, %.2fx the median;%s", frame, room, view, ms,
                 medianMs > 0 ? ms / medianMs : 0, note.c_str() + used);
        lines.push_back(line);
    }
    return lines;
}

// The walk through every view and every door of the world, the player carrying
// every thing of its story: the median and longest frame, and the frame that first
// shows each view, the frame that crosses each door and the first frame after it,
// against the median; then one more walk that counts
// allocations. Returns false when our own code allocated during the walk.
// The same walk paced as a player's game is (no GAME_UNCAPPED): at 60 Hz a frame that
// takes more than one and a half frame times to come is a frame the screen dropped.
void pacedWalk(const std::string& world, int runs, int frameLimit) {
    std::vector<double> longest, events, dropped, frames, busyLongest;
    std::vector<std::string> worstFrames;
    for (int r = 0; r < runs; ++r) {
        unsetenv("GAME_UNCAPPED");
        const ChildResult g = runChild("game", world, frameLimit, false, false, "0", false, true);
        setenv("GAME_UNCAPPED", "1", 1);
        if (!g.ok) continue;
        if (worstFrames.empty()) worstFrames = worstNotes(g, g.get("median_ms"));
        longest.push_back(g.get("longest_ms"));
        busyLongest.push_back(g.get("busy_longest_ms"));
        dropped.push_back(g.get("paced_dropped"));
        frames.push_back(g.get("walk_frames"));
        double worstEvent = 0;
        for (const std::string& note : g.notes) {
            char kind[16] = "";
            int a = 0, b = 0, frame = 0;
            double ms = 0;
            if (sscanf(note.c_str(), "# %15s %d %d %d %lf", kind, &a, &b, &frame, &ms) != 5) continue;
            if (strcmp(kind, "first") && strcmp(kind, "door") && strcmp(kind, "arrive")) continue;
            worstEvent = std::max(worstEvent, ms);
        }
        events.push_back(worstEvent);
    }
    printf("The walk paced at 60 Hz, %zu runs of about %.0f frames: longest frame %.1f ms (worst run %.1f), "
           "longest first show or door frame %.1f ms;\n  frames whose work (all but the layer's pacing sleep) took over "
           "16.7 ms (dropped at 60 Hz): %.0f (worst run %.0f; goal 0), the longest such work %.1f ms\n",
           longest.size(), median(frames), median(longest),
           longest.empty() ? 0 : *std::max_element(longest.begin(), longest.end()), median(events), median(dropped),
           dropped.empty() ? 0 : *std::max_element(dropped.begin(), dropped.end()), median(busyLongest));
    printf("  the five longest frames' work in the first run, and what they did:\n");
    for (const std::string& line : worstFrames) printf("    %s\n", line.c_str());
}

bool walkSection(const std::string& world, int repeats) {
    // Unpaced, a frame moves the player as far as its own time: a world of ten rooms
    // of ten views takes some 100,000 frames to walk through.
    const int frameLimit = 400000;
    std::vector<double> medians, longest, warmupLongest, warmupCount, medianSwaps;
    // Each event ("first ROOM VIEW", "door FROM TO" or "arrive FROM TO") and its frame
    // times over the runs.
    std::vector<std::pair<std::string, std::vector<double>>> events;
    std::vector<std::pair<std::string, std::vector<double>>> ratios;
    // The part of each event's frame spent in the swap, over the runs.
    std::vector<std::vector<double>> eventSwaps;
    double reached = 0, leftOut = 0, doors = 0, crossed = 0, frames = 0, done = 1, peak = 0;
    std::vector<double> fillFrames, fillMedians, fillLongest, rssStart, rssEnd;
    std::string longestAt;
    std::vector<std::string> worstFrames;
    for (int r = 0; r < repeats; ++r) {
        const ChildResult g = runChild("game", world, frameLimit, false, false, "0", false, true);
        if (!g.ok) continue;
        const double m = g.get("median_ms");
        rssStart.push_back(g.get("rss_start_mb"));
        rssEnd.push_back(g.get("rss_end_mb"));
        if (worstFrames.empty()) worstFrames = worstNotes(g, m);
        medians.push_back(m);
        medianSwaps.push_back(g.get("median_swap_ms"));
        longest.push_back(g.get("longest_ms"));
        warmupLongest.push_back(g.get("warmup_longest_ms"));
        warmupCount.push_back(g.get("warmup_frames"));
        longestAt += (longestAt.empty() ? "" : ", ") + std::to_string((int)g.get("longest_at"));
        reached = g.get("views_reached");
        leftOut = g.get("views_left_out");
        doors = g.get("doors");
        crossed = g.get("doors_crossed");
        frames = g.get("walk_frames");
        peak = std::max(peak, g.get("peak_mb"));
        done = std::min(done, g.get("walk_done"));
        fillFrames.push_back(g.get("fill_frames"));
        fillMedians.push_back(g.get("fill_median_ms"));
        fillLongest.push_back(g.get("fill_longest_ms"));
        for (const std::string& note : g.notes) {
            char kind[16] = "";
            int a = 0, b = 0, frame = 0;
            double ms = 0, swapMs = 0;
            if (sscanf(note.c_str(), "# %15s %d %d %d %lf %lf", kind, &a, &b, &frame, &ms, &swapMs) < 5) continue;
            if (strcmp(kind, "first") && strcmp(kind, "door") && strcmp(kind, "arrive")) continue;
            const std::string key = std::string(kind) + " " + std::to_string(a) + " " + std::to_string(b);
            size_t k = 0;
            while (k < events.size() && events[k].first != key) ++k;
            if (k == events.size()) {
                events.push_back({key, {}});
                ratios.push_back({key, {}});
                eventSwaps.push_back({});
            }
            events[k].second.push_back(ms);
            eventSwaps[k].push_back(swapMs);
            ratios[k].second.push_back(m > 0 ? ms / m : 0);
        }
    }
    const ChildResult counted = runChild("game", world, frameLimit, false, false, "1", false, true);
    printf("Walk through every view and door (%.0f views shown, %.0f left out; %.0f doors crossed of %.0f%s), "
           "%.0f frames, median of %zu runs:\n",
           reached, leftOut, crossed, doors, done > 0 ? "" : "; a run stopped short of the route's end", frames,
           medians.size());
    printf("  median frame %.3f ms (of which the swap %.3f ms), longest %.3f ms (%.2fx; worst run %.3f ms, at frames "
           "%s)\n", median(medians), median(medianSwaps), median(longest), median(medians) > 0 ? median(longest) / median(medians) : 0,
           longest.empty() ? 0 : *std::max_element(longest.begin(), longest.end()), longestAt.c_str());
    printf("  before the walk, %.0f frames filling the pictures start-up left: median %.3f ms (%.2fx the walk's), "
           "longest %.3f ms\n", median(fillFrames), median(fillMedians),
           median(medians) > 0 ? median(fillMedians) / median(medians) : 0, median(fillLongest));
    printf("  before the walk, frames 2 to %.0f after start-up (the drawing readied for later among them): "
           "longest %.3f ms (worst run %.3f ms)\n",
           median(warmupCount), median(warmupLongest),
           warmupLongest.empty() ? 0 : *std::max_element(warmupLongest.begin(), warmupLongest.end()));
    double worst = 0;
    for (size_t k = 0; k < events.size(); ++k) {
        int a = 0, b = 0;
        char kind[16] = "";
        sscanf(events[k].first.c_str(), "%15s %d %d", kind, &a, &b);
        const double worstRatio = *std::max_element(ratios[k].second.begin(), ratios[k].second.end());
        worst = std::max(worst, worstRatio);
        const double inSwap = median(eventSwaps[k]);
        if (!strcmp(kind, "first"))
            printf("  first show of room %d view %d: %.3f ms (swap %.3f), %.2fx the median (worst run %.2fx)\n", a, b,
                   median(events[k].second), inSwap, median(ratios[k].second), worstRatio);
        else if (!strcmp(kind, "door"))
            printf("  door from room %d to room %d, the frame that crosses it: %.3f ms (swap %.3f), %.2fx the median "
                   "(worst run %.2fx)\n",
                   a, b, median(events[k].second), inSwap, median(ratios[k].second), worstRatio);
        else
            printf("  door from room %d to room %d, the first frame in room %d: %.3f ms (swap %.3f), %.2fx the median "
                   "(worst run %.2fx)\n",
                   a, b, b, median(events[k].second), inSwap, median(ratios[k].second), worstRatio);
    }
    printf("  (goal: no first show or door crossing over 1.5x the median frame; worst %.2fx); peak memory %.1f MB\n",
           worst, peak);
    printf("  resident memory at the walk's start %.1f MB, at its end %.1f MB (median of the runs)\n", median(rssStart),
           median(rssEnd));
    printf("  the five longest frames of the first run, and what they did:\n");
    for (const std::string& line : worstFrames) printf("    %s\n", line.c_str());
    const long own = counted.ok ? (long)counted.get("own_allocations") : 1;
    for (const std::string& note : counted.notes)
        if (note.find("own allocation") != std::string::npos) printf("  %s\n", note.c_str());
    printf("  allocations in the walk's %.0f frames: ours %ld, system %.0f (goal: ours 0)\n",
           counted.get("walk_frames"), own, counted.get("system_allocations"));
    pacedWalk(world, repeats / 2 + 1, frameLimit);
    return own == 0;
}

int parentMain(int argc, char** argv) {
    std::string world = GAME_SAMPLE_WORLD_DIR;
    int frames = 500, repeats = 5;
    bool doStartup = true, doFrames = true, doWalk = true, doPaced = true, allocationsOnly = false;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : "";
        if (option == "--world") world = value, ++i;
        else if (option == "--frames") frames = atoi(value), ++i;
        else if (option == "--repeats") repeats = atoi(value), ++i;
        else if (option == "--only") {
            doStartup = strcmp(value, "startup") == 0;
            doFrames = strcmp(value, "frames") == 0 || strcmp(value, "allocations") == 0;
            doWalk = strcmp(value, "walk") == 0;
            doPaced = strcmp(value, "paced") == 0;
            // Allocations only: the counted runs, none timed (the test command's guard).
            if (strcmp(value, "allocations") == 0) allocationsOnly = true;
            ++i;
        } else {
            fprintf(stderr,
                    "usage: %s [--world DIR] [--frames N] [--repeats N] "
                    "[--only startup|frames|walk|paced|allocations]\n",
                    argv[0]);
            return 2;
        }
    }
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return 2;
    path[n] = 0;
    selfPath = path;
    char absolute[4096];
    if (!realpath(world.c_str(), absolute)) {
        fprintf(stderr, "no world at %s\n", world.c_str());
        return 2;
    }
    world = absolute;
    // The children: no frame pacing, message boxes to standard error, and a video
    // driver that needs no display unless one is given.
    setenv("GAME_UNCAPPED", "1", 1);
    setenv("GAME_MESSAGE_BOXES", "stderr", 1);
    if (!getenv("SDL_VIDEODRIVER") && !getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    printf("World %s; video driver %s\n", world.c_str(),
           getenv("SDL_VIDEODRIVER") ? getenv("SDL_VIDEODRIVER") : "x11 (DISPLAY)");
    long worstOwn = 0;
    if (doStartup) startupSection(world, 2 * repeats + 1);
    if (doFrames) frameSection(world, frames, allocationsOnly ? 0 : repeats, worstOwn);
    if (doWalk && !walkSection(world, repeats)) worstOwn = std::max(worstOwn, 1L);
    if (doPaced) pacedSection(world, repeats);
    return worstOwn == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && strcmp(argv[1], "--child") == 0) return childMain(argc, argv);
    return parentMain(argc, argv);
}
