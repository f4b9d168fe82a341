// The layer's threads, events and interlocked values as the game relies on them: a
// thread runs its start with its parameter and a wait on it returns once it ended;
// a manual-reset event stays set for every wait, an auto-reset one lets one wait
// through; a wait times out on an unset event; two threads adding by
// compare-exchange lose no addition.
#include <gtest/gtest.h>

#include "platform/platform.h"

namespace {

struct Shared {
    volatile LONG value;
    HANDLE started;
    HANDLE go;
};

DWORD WINAPI setValue(LPVOID parameter) {
    Shared& shared = *(Shared*)parameter;
    SetEvent(shared.started);
    WaitForSingleObject(shared.go, INFINITE);
    InterlockedExchange(&shared.value, 42);
    return 0;
}

TEST(Threads, AThreadRunsAndAWaitOnItReturnsOnceItEnded) {
    Shared shared = {0, CreateEventA(nullptr, TRUE, FALSE, nullptr), CreateEventA(nullptr, TRUE, FALSE, nullptr)};
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 0, setValue, &shared, 0, &id);
    ASSERT_NE(thread, nullptr);
    EXPECT_NE(id, 0u);
    EXPECT_EQ(WaitForSingleObject(shared.started, INFINITE), WAIT_OBJECT_0);
    // It waits for go, so it cannot have ended.
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(thread, 20), WAIT_TIMEOUT);
    SetEvent(shared.go);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(InterlockedCompareExchange(&shared.value, 0, 0), 42);
    // An ended thread stays signalled.
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(CloseHandle(thread));
    CloseHandle(shared.started);
    CloseHandle(shared.go);
    EXPECT_EQ(CreateThread(nullptr, 0, nullptr, nullptr, 0, nullptr), nullptr);
    EXPECT_EQ(WaitForSingleObject(nullptr, 0), WAIT_FAILED);
}

TEST(Threads, EventsResetAsTheyWereMade) {
    struct Case {
        BOOL manual, initial;
        DWORD first, second;  // two waits of 0 ms in a row
    } cases[] = {
        {TRUE, TRUE, WAIT_OBJECT_0, WAIT_OBJECT_0},
        {FALSE, TRUE, WAIT_OBJECT_0, WAIT_TIMEOUT},
        {TRUE, FALSE, WAIT_TIMEOUT, WAIT_TIMEOUT},
        {FALSE, FALSE, WAIT_TIMEOUT, WAIT_TIMEOUT},
    };
    for (const Case& c : cases) {
        HANDLE event = CreateEventA(nullptr, c.manual, c.initial, nullptr);
        ASSERT_NE(event, nullptr);
        EXPECT_EQ(WaitForSingleObject(event, 0), c.first) << c.manual << c.initial;
        EXPECT_EQ(WaitForSingleObject(event, 0), c.second) << c.manual << c.initial;
        SetEvent(event);
        EXPECT_EQ(WaitForSingleObject(event, 10), WAIT_OBJECT_0);
        EXPECT_EQ(WaitForSingleObject(event, 0), c.manual ? WAIT_OBJECT_0 : WAIT_TIMEOUT);
        ResetEvent(event);
        EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
        CloseHandle(event);
    }
}

struct Counter {
    volatile LONG count;
};

DWORD WINAPI addMany(LPVOID parameter) {
    Counter& counter = *(Counter*)parameter;
    for (int i = 0; i < 100000; ++i) {
        LONG seen;
        do seen = InterlockedCompareExchange(&counter.count, 0, 0);
        while (InterlockedCompareExchange(&counter.count, seen + 1, seen) != seen);
    }
    return 0;
}

TEST(Threads, CompareExchangeLosesNoAddition) {
    Counter counter = {0};
    HANDLE a = CreateThread(nullptr, 0, addMany, &counter, 0, nullptr);
    HANDLE b = CreateThread(nullptr, 0, addMany, &counter, 0, nullptr);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    WaitForSingleObject(a, INFINITE);
    WaitForSingleObject(b, INFINITE);
    CloseHandle(a);
    CloseHandle(b);
    EXPECT_EQ(counter.count, 200000);
    EXPECT_EQ(InterlockedExchange(&counter.count, 7), 200000);
    EXPECT_EQ(InterlockedCompareExchange(&counter.count, 9, 8), 7) << "no exchange when the comparand differs";
    EXPECT_EQ(counter.count, 7);
}

}  // namespace
