// The layer as a Linux program sees it: SIGINT and SIGTERM reach the window
// procedure as a close, the way closing the window does, and end the message loop
// with WM_QUIT; buffer swaps flush the drawing and are paced to the display's
// refresh where the driver's vertical sync does nothing (SDL's offscreen driver),
// unless GAME_UNCAPPED=1; where the driver presents nothing (the offscreen driver), a
// swap returns only once the frame before it is drawn, so frames never queue. The
// swap's flush is shown by the soak test (memory). Runs on the offscreen driver over Mesa.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>

#include <vector>

#include "app/game.h"
#include "platform/linux/layer.h"

namespace {

std::vector<UINT> seen;

LRESULT CALLBACK recordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE || message == WM_DESTROY) seen.push_back(message);
    if (message == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcA(window, message, wParam, lParam);
}

HWND makeWindow() {
    static bool registered = false;
    if (!registered) {
        WNDCLASSEXA c = {};
        c.cbSize = sizeof(c);
        c.lpfnWndProc = recordingProc;
        c.lpszClassName = "Signal test";
        EXPECT_NE(RegisterClassExA(&c), 0);
        registered = true;
    }
    return CreateWindowExA(0, "Signal test", "Signal test", WS_POPUP, 0, 0, 1024, 768, nullptr,
                           nullptr, nullptr, nullptr);
}

// Runs the message loop as WinMain does (without frames) until WM_QUIT or a limit
// of turns; returns the quit code, or -1 when no WM_QUIT came.
int runUntilQuit(int turns) {
    MSG message = {};
    for (int i = 0; i < turns; ++i) {
        if (!PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            SDL_Delay(1);
            continue;
        }
        if (message.message == WM_QUIT) return (int)message.wParam;
        DispatchMessageA(&message);
    }
    return -1;
}

TEST(LayerSignals, TermAndIntCloseTheWindowThroughItsProcedure) {
    for (int sig : {SIGTERM, SIGINT}) {
        HWND window = makeWindow();
        ASSERT_NE(window, nullptr);
        ShowWindow(window, SW_SHOW);
        seen.clear();
        // A real signal to this process; the layer's handler notes it for the pump.
        raise(sig);
        EXPECT_EQ(runUntilQuit(2000), 0) << "signal " << sig;
        ASSERT_EQ(seen.size(), 2u) << "signal " << sig;
        EXPECT_EQ(seen[0], (UINT)WM_CLOSE);
        EXPECT_EQ(seen[1], (UINT)WM_DESTROY);
        EXPECT_TRUE(window->destroyed);
    }
}

TEST(LayerSignals, WithNoWindowOpenASignalStillEndsTheLoop) {
    // As the game is once its window has gone: video started, no window open.
    ASSERT_TRUE(platformStartVideo());
    seen.clear();
    raise(SIGTERM);
    EXPECT_EQ(runUntilQuit(2000), 0);
    EXPECT_TRUE(seen.empty());
}

TEST(LayerSignals, ClosingTheLastWindowIsOnlyItsCloseRequest) {
    // SDL would add its quit event after the last window's close; the layer has it
    // leave that out, so one close request gives one close and nothing for others.
    HWND window = makeWindow();
    HWND other = makeWindow();
    ASSERT_NE(other, nullptr);
    DestroyWindow(other);
    seen.clear();
    SDL_Event close = {};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    close.window.windowID = window->sdlId;
    SDL_PushEvent(&close);
    EXPECT_EQ(runUntilQuit(2000), 0);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], (UINT)WM_CLOSE);
    SDL_Event event;
    SDL_PumpEvents();
    EXPECT_EQ(SDL_PeepEvents(&event, 1, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT), 0);
}

// A window with a current GL context, made while GAME_UNCAPPED has the given value
// (null: unset), as the game makes its own.
HDC contextWindow(const char* uncapped) {
    if (uncapped)
        setenv("GAME_UNCAPPED", uncapped, 1);
    else
        unsetenv("GAME_UNCAPPED");
    HWND window = makeWindow();
    HDC dc = GetDC(window);
    setGamePixelFormat(dc);
    HGLRC context = wglCreateContext(dc);
    EXPECT_TRUE(wglMakeCurrent(dc, context));
    return dc;
}

// Milliseconds that `count` swaps of the device context take.
double swapMs(HDC dc, int count) {
    const uint64_t start = platformNowNs();
    for (int i = 0; i < count; ++i) {
        glClear(GL_COLOR_BUFFER_BIT);
        SwapBuffers(dc);
    }
    return (platformNowNs() - start) / 1e6;
}

TEST(LayerPacing, SwapsWithoutWorkingVsyncArePacedToTheRefreshRate) {
    HDC dc = contextWindow(nullptr);
    const PlatformPacing& pacing = dc->window->pacing;
    ASSERT_TRUE(pacing.decided);
    EXPECT_EQ(pacing.refreshHz, 60);  // the offscreen driver knows no refresh rate
    swapMs(dc, 40);                   // the layer times the first swaps to judge the vsync
    EXPECT_FALSE(pacing.probing);
    ASSERT_TRUE(pacing.paced);
    // 30 paced swaps cannot take less than 29 refresh periods, however fast the
    // machine; the upper bound is only there to catch a wait that never ends.
    const double ms = swapMs(dc, 30);
    EXPECT_GE(ms, 29 * 1000.0 / 60);
    EXPECT_LT(ms, 30 * 1000.0 / 60 * 10);
    DestroyWindow(dc->window);
}

// A frame far longer than a refresh restarts the schedule: the swaps after it are
// paced from then on instead of running unpaced until the schedule catches up. The
// long frame is put in the schedule itself (its next frame time half a second in
// the past), so the test waits for nothing but the swaps.
TEST(LayerPacing, ALongFrameRestartsTheScheduleInsteadOfCatchingUp) {
    HDC dc = contextWindow(nullptr);
    PlatformPacing& pacing = dc->window->pacing;
    swapMs(dc, 40);
    ASSERT_TRUE(pacing.paced);
    pacing.nextNs = platformNowNs() - 500000000ull;
    // Caught up, none of these would wait at all; restarted, ten swaps
    // cannot take less than nine refresh periods.
    const double ms = swapMs(dc, 10);
    EXPECT_GE(ms, 9 * 1000.0 / 60);
    DestroyWindow(dc->window);
}

// The fence calls of ARB_sync, as the test looks them up itself.
typedef struct TestFence* TestFenceHandle;
typedef TestFenceHandle (*TestFenceSync)(GLenum, GLbitfield);
typedef GLenum (*TestClientWaitSync)(TestFenceHandle, GLbitfield, uint64_t);
typedef void (*TestDeleteSync)(TestFenceHandle);

TEST(LayerPacing, OnADriverThatPresentsNothingASwapWaitsForTheFrameBefore) {
    HDC dc = contextWindow("1");
    ASSERT_TRUE(SDL_GL_ExtensionSupported("GL_ARB_sync"));
    const auto fenceSync = (TestFenceSync)SDL_GL_GetProcAddress("glFenceSync");
    const auto clientWaitSync = (TestClientWaitSync)SDL_GL_GetProcAddress("glClientWaitSync");
    const auto deleteSync = (TestDeleteSync)SDL_GL_GetProcAddress("glDeleteSync");
    ASSERT_TRUE(fenceSync && clientWaitSync && deleteSync);
    const GLenum kGpuCommandsComplete = 0x9117, kAlreadySignaled = 0x911A, kConditionSatisfied = 0x911C;
    // Frames of many full-screen blended quads, each with a fence of the test's own at
    // its end: once the swap of the frame after has returned, the fence of the frame
    // before is passed, asked without waiting at all.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    TestFenceHandle before = nullptr;
    for (int frame = 0; frame < 8; ++frame) {
        glClear(GL_COLOR_BUFFER_BIT);
        for (int quad = 0; quad < 200; ++quad) {
            glColor4f(0.5f, 0.2f, 0.1f, 0.3f);
            glRectf(-1, -1, 1, 1);
        }
        TestFenceHandle end = fenceSync(kGpuCommandsComplete, 0);
        SwapBuffers(dc);
        if (before) {
            const GLenum status = clientWaitSync(before, 0, 0);
            EXPECT_TRUE(status == kAlreadySignaled || status == kConditionSatisfied)
                << "frame " << frame - 1 << " was still queued after the next swap (status 0x" << std::hex << status << ")";
            deleteSync(before);
        }
        before = end;
    }
    deleteSync(before);
    glDisable(GL_BLEND);
    DestroyWindow(dc->window);
    unsetenv("GAME_UNCAPPED");
}

TEST(LayerPacing, UncappedSwapsAreNotPaced) {
    for (const char* value : {"1", "yes"}) {
        HDC dc = contextWindow(value);
        const PlatformPacing& pacing = dc->window->pacing;
        EXPECT_TRUE(pacing.decided);
        EXPECT_FALSE(pacing.probing);
        EXPECT_FALSE(pacing.paced) << value;
        EXPECT_EQ(pacing.swapInterval, 0);
        swapMs(dc, 40);
        EXPECT_FALSE(pacing.paced) << value;
        DestroyWindow(dc->window);
    }
    // "0" and "" leave pacing on, as if the variable were not set.
    for (const char* value : {"0", ""}) {
        HDC dc = contextWindow(value);
        swapMs(dc, 40);
        EXPECT_TRUE(dc->window->pacing.paced) << "'" << value << "'";
        DestroyWindow(dc->window);
    }
    unsetenv("GAME_UNCAPPED");
}

}  // namespace
