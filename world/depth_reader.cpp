// The depth reader's worker thread and its hand-over with the frame: the frame says
// which room and view are in play, the worker claims one picture at a time in that
// order and reads it, and a frame that meets a picture being read waits on the
// worker's progress event. Depends on the platform's threads, events and
// interlocked calls, the room record and DepthPicture. Limits: see the header.
#include "world/depth_reader.h"

#include "platform/platform.h"
#include "world/room.h"

namespace {

// Everything the worker and the frame share; the handles are set before the worker
// starts and cleared after it ends.
struct Reader {
    HANDLE thread;
    HANDLE wake;      // auto-reset: the room or view in play changed, or stop
    HANDLE progress;  // auto-reset: a picture was read
    HANDLE idle;      // auto-reset: the worker found nothing to read for a generation
    Room* rooms;
    int32_t roomCount;
    volatile LONG room;
    volatile LONG view;
    volatile LONG quit;
    volatile LONG read;
    int32_t readAhead;
    // Counts the changes of room or view; the worker says for which one it went idle.
    volatile LONG generation;
    volatile LONG idleGeneration;
};
Reader reader;

LONG atomicRead(volatile LONG& value) { return InterlockedCompareExchange(&value, 0, 0); }

// The k-th room read ahead of the room in play: the rooms nearest it in the room
// list first, after it before before it (r + 1, r - 1, r + 2, ...), the room in play
// left out; -1 past the last. With no room in play, the rooms in their order.
int32_t roomAhead(int32_t k, int32_t inPlay, int32_t count) {
    if (inPlay < 0 || inPlay >= count) return k < count ? k : -1;
    for (int32_t step = 1, found = 0; step < count; ++step) {
        const int32_t after = inPlay + step, before = inPlay - step;
        if (after < count && found++ == k) return after;
        if (before >= 0 && found++ == k) return before;
    }
    return -1;
}

// Claims the next picture to read, or null when none is wanted now.
DepthPicture* nextPicture() {
    const int32_t inPlay = (int32_t)atomicRead(reader.room);
    if (inPlay >= 0 && inPlay < reader.roomCount) {
        Room& room = reader.rooms[inPlay];
        const int32_t shown = (int32_t)atomicRead(reader.view);
        if (shown >= 0 && shown < kMaxViews && room.views[shown].depth.claim()) return &room.views[shown].depth;
        for (int v = 0; v < kMaxViews; ++v)
            if (room.views[v].depth.claim()) return &room.views[v].depth;
    }
    // Pictures of the other rooms read or being read, against the read-ahead bound.
    int ahead = 0;
    for (int32_t r = 0; r < reader.roomCount; ++r) {
        for (int v = 0; v < kMaxViews && r != inPlay; ++v) {
            const LONG state = reader.rooms[r].views[v].depth.readState();
            ahead += state == kDepthReading || state == kDepthDone;
        }
    }
    for (int32_t k = 0, r; ahead < reader.readAhead && (r = roomAhead(k, inPlay, reader.roomCount)) >= 0; ++k) {
        for (int v = 0; v < kMaxViews; ++v)
            if (reader.rooms[r].views[v].depth.claim()) return &reader.rooms[r].views[v].depth;
    }
    return nullptr;
}

// On the frame's thread, the only one that uses the pictures: gives back every
// picture read of a room not in play that lies beyond the first readAhead pictures
// of the rooms in the worker's order, so that it reads them again when wanted. A
// picture the worker is reading is left to the next change of room.
void giveBackBeyondReadAhead(int32_t inPlay) {
    int32_t kept = 0;
    for (int32_t k = 0, r; (r = roomAhead(k, inPlay, reader.roomCount)) >= 0; ++k) {
        for (int v = 0; v < kMaxViews; ++v) {
            DepthPicture& picture = reader.rooms[r].views[v].depth;
            const LONG state = picture.readState();
            if (state == kDepthNothing) continue;
            if (kept < reader.readAhead) {
                ++kept;
                continue;
            }
            if (state == kDepthDone) picture.giveBack();
        }
    }
}

DWORD WINAPI readAheadOfNeed(LPVOID) {
    while (!atomicRead(reader.quit)) {
        const LONG generation = atomicRead(reader.generation);
        if (DepthPicture* picture = nextPicture()) {
            picture->readClaimed();
            InterlockedExchange(&reader.read, atomicRead(reader.read) + 1);
            SetEvent(reader.progress);
        } else {
            InterlockedExchange(&reader.idleGeneration, generation);
            SetEvent(reader.idle);
            WaitForSingleObject(reader.wake, INFINITE);
        }
    }
    return 0;
}

}  // namespace

bool startDepthReader(Room* rooms, int32_t count, int32_t readAhead) {
    if (reader.thread) return true;
    reader.rooms = rooms;
    reader.roomCount = count;
    reader.readAhead = readAhead;
    InterlockedExchange(&reader.generation, 1);
    InterlockedExchange(&reader.idleGeneration, 0);
    // The game starts in room 0's view 0 until it says otherwise.
    InterlockedExchange(&reader.room, 0);
    InterlockedExchange(&reader.view, 0);
    InterlockedExchange(&reader.quit, 0);
    InterlockedExchange(&reader.read, 0);
    reader.wake = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    reader.progress = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    reader.idle = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    if (reader.wake && reader.progress && reader.idle)
        reader.thread = CreateThread(nullptr, 0, readAheadOfNeed, nullptr, 0, nullptr);
    if (reader.thread) return true;
    HANDLE* handles[] = {&reader.wake, &reader.progress, &reader.idle};
    for (HANDLE* h : handles) {
        if (*h) CloseHandle(*h);
        *h = nullptr;
    }
    return false;
}

void followDepthReader(int32_t room, int32_t view) {
    if (!reader.thread) return;
    // What the room left holds beyond the bound goes before the worker looks again.
    if (atomicRead(reader.room) != room) giveBackBeyondReadAhead(room);
    const bool moved = InterlockedExchange(&reader.room, room) != room;
    const bool turned = InterlockedExchange(&reader.view, view) != view;
    if (!moved && !turned) return;
    InterlockedExchange(&reader.generation, atomicRead(reader.generation) + 1);
    SetEvent(reader.wake);
}

void stopDepthReader() {
    if (!reader.thread) return;
    InterlockedExchange(&reader.quit, 1);
    SetEvent(reader.wake);
    WaitForSingleObject(reader.thread, INFINITE);
    CloseHandle(reader.thread);
    CloseHandle(reader.wake);
    CloseHandle(reader.progress);
    CloseHandle(reader.idle);
    reader.thread = reader.wake = reader.progress = reader.idle = nullptr;
}

void waitForDepthReader(DepthPicture& picture) {
    while (picture.readState() == kDepthReading) {
        if (!reader.progress) return;  // no worker: nothing reads it but the caller
        WaitForSingleObject(reader.progress, INFINITE);
    }
}

int32_t depthReaderReadCount() { return (int32_t)atomicRead(reader.read); }

void waitForDepthReaderIdle() {
    if (!reader.thread) return;
    while (atomicRead(reader.idleGeneration) != atomicRead(reader.generation)) WaitForSingleObject(reader.idle, INFINITE);
}
