// Threads, events and interlocked values of the stand-in layer: CreateThread over
// POSIX threads, events as a mutex, a condition variable and a flag, and the
// interlocked calls over the compiler's sequentially consistent atomics. Depends on
// pthreads and the C library. Limits: a thread handle can be waited on by one
// caller at a time (the first wait that sees it end joins it); timeouts are
// counted on the monotonic clock.
#include <errno.h>
#include <pthread.h>
#include <stdlib.h>
#include <time.h>

#include "platform/platform.h"

struct PlatformHandle {
    bool isThread;
    pthread_mutex_t lock;
    pthread_cond_t changed;
    // An event: whether it is set and whether a wait leaves it set.
    bool signaled;
    bool manualReset;
    // A thread: its start, whether it has ended, whether it was joined, and whether
    // the handle was closed (the last of the thread and the handle frees the record).
    pthread_t thread;
    LPTHREAD_START_ROUTINE start;
    LPVOID parameter;
    bool ended;
    bool joined;
    bool closed;
};

namespace {

PlatformHandle* newHandle(bool isThread) {
    PlatformHandle* h = (PlatformHandle*)calloc(1, sizeof(PlatformHandle));
    if (!h) return nullptr;
    h->isThread = isThread;
    pthread_mutex_init(&h->lock, nullptr);
    pthread_condattr_t attributes;
    pthread_condattr_init(&attributes);
    pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
    pthread_cond_init(&h->changed, &attributes);
    pthread_condattr_destroy(&attributes);
    return h;
}

void freeHandle(PlatformHandle* h) {
    pthread_cond_destroy(&h->changed);
    pthread_mutex_destroy(&h->lock);
    free(h);
}

void* runThread(void* argument) {
    PlatformHandle* h = (PlatformHandle*)argument;
    h->start(h->parameter);
    pthread_mutex_lock(&h->lock);
    h->ended = true;
    pthread_cond_broadcast(&h->changed);
    pthread_mutex_unlock(&h->lock);
    return nullptr;
}

// The moment milliseconds from now on the monotonic clock.
timespec deadlineAfter(DWORD milliseconds) {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    t.tv_sec += milliseconds / 1000;
    t.tv_nsec += (long)(milliseconds % 1000) * 1000000L;
    if (t.tv_nsec >= 1000000000L) {
        t.tv_sec += 1;
        t.tv_nsec -= 1000000000L;
    }
    return t;
}

}  // namespace

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE start, LPVOID parameter, DWORD flags,
                    DWORD* threadId) {
    if (!start || flags != 0) return nullptr;
    PlatformHandle* h = newHandle(true);
    if (!h) return nullptr;
    h->start = start;
    h->parameter = parameter;
    if (pthread_create(&h->thread, nullptr, runThread, h) != 0) {
        freeHandle(h);
        return nullptr;
    }
    static volatile LONG lastId = 0;
    if (threadId) *threadId = (DWORD)__atomic_add_fetch(&lastId, 1, __ATOMIC_SEQ_CST);
    return h;
}

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCSTR) {
    PlatformHandle* h = newHandle(false);
    if (!h) return nullptr;
    h->manualReset = manualReset != FALSE;
    h->signaled = initialState != FALSE;
    return h;
}

BOOL SetEvent(HANDLE event) {
    if (!event || event->isThread) return FALSE;
    pthread_mutex_lock(&event->lock);
    event->signaled = true;
    pthread_cond_broadcast(&event->changed);
    pthread_mutex_unlock(&event->lock);
    return TRUE;
}

BOOL ResetEvent(HANDLE event) {
    if (!event || event->isThread) return FALSE;
    pthread_mutex_lock(&event->lock);
    event->signaled = false;
    pthread_mutex_unlock(&event->lock);
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE h, DWORD milliseconds) {
    if (!h) return WAIT_FAILED;
    const timespec deadline = deadlineAfter(milliseconds == INFINITE ? 0 : milliseconds);
    pthread_mutex_lock(&h->lock);
    bool timedOut = false;
    for (;;) {
        const bool done = h->isThread ? h->ended : h->signaled;
        if (done) break;
        if (milliseconds == 0) {
            timedOut = true;
            break;
        }
        const int status = milliseconds == INFINITE ? pthread_cond_wait(&h->changed, &h->lock)
                                                    : pthread_cond_timedwait(&h->changed, &h->lock, &deadline);
        if (status == ETIMEDOUT) {
            timedOut = !(h->isThread ? h->ended : h->signaled);
            break;
        }
    }
    if (!timedOut && !h->isThread && !h->manualReset) h->signaled = false;
    const bool join = !timedOut && h->isThread && !h->joined;
    if (join) h->joined = true;
    pthread_mutex_unlock(&h->lock);
    if (join) pthread_join(h->thread, nullptr);
    return timedOut ? WAIT_TIMEOUT : WAIT_OBJECT_0;
}

BOOL CloseHandle(HANDLE h) {
    if (!h) return FALSE;
    if (h->isThread) {
        pthread_mutex_lock(&h->lock);
        const bool joined = h->joined;
        h->joined = true;
        pthread_mutex_unlock(&h->lock);
        // A thread still running is let go; its record then lives until exit.
        if (!joined) {
            pthread_detach(h->thread);
            return TRUE;
        }
    }
    freeHandle(h);
    return TRUE;
}

LONG InterlockedExchange(volatile LONG* target, LONG value) {
    return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}

LONG InterlockedCompareExchange(volatile LONG* target, LONG exchange, LONG comparand) {
    __atomic_compare_exchange_n(target, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return comparand;
}
