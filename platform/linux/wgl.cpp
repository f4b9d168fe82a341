// Device contexts, pixel formats, rendering contexts and the buffer swap, over
// SDL2's OpenGL contexts. Every window is made with one visual (RGBA, double-
// buffered, 24-bit depth), so the only pixel format offered is that one, number 1.
//
// The swap behaves as on Windows: it flushes the context's drawing, and it comes at
// the display's refresh rate. The first time a context is made current on a window
// the layer asks for vertical sync, adaptive first, then plain. Where the driver
// grants none, or grants it and then swaps far faster than the display refreshes
// (Xvfb, SDL's offscreen driver), SwapBuffers paces the frames itself to the
// display's refresh rate (SDL's display mode; 60 Hz when unknown).
// GAME_UNCAPPED=1 asks for no vertical sync and no pacing (for benchmarks);
// GAME_DEBUG=1 prints what was granted and chosen as one line on standard error.
// Where the driver presents nothing (SDL's offscreen driver swaps a pbuffer that no
// display takes), nothing holds the game back from queueing frame after frame with
// the driver, which draws them on its own threads: there each swap first waits until
// the frame before it is drawn (a fence, ARB_sync, put after every swap; a finish
// where the driver has no fences), so at most one frame is ever queued.
// Limits: one pacing per window, decided once; a display mode change later is not
// followed.
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "platform/linux/layer.h"
#include "platform/linux/testing.h"

// SwapBuffers calls that reached a live window, for the tests (testing.h).
static int swapCount = 0;

int platformSwapCount() { return swapCount; }

// What the latest swap slept for its pacing, for the benchmarks (testing.h).
static uint64_t lastPaceSleepNs = 0;

uint64_t platformLastPaceSleepNs() { return lastPaceSleepNs; }

namespace {

// Swaps timed, after a granted vertical sync, before the layer trusts it.
const int kProbeSwaps = 30;
// Swaps left out of the timing at first: start-up and the first pictures.
const int kProbeSkip = 5;

// Whether an environment variable is set to something other than "" or "0".
bool environmentFlag(const char* name) {
    const char* value = getenv(name);
    return value && value[0] && strcmp(value, "0") != 0;
}

// The display's refresh rate for a window, 60 when SDL does not know it.
int refreshRate(SDL_Window* window) {
    int display = SDL_GetWindowDisplayIndex(window);
    SDL_DisplayMode mode = {};
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
        return mode.refresh_rate;
    return 60;
}

// The GAME_DEBUG line saying what the swaps got.
void reportPacing(const PlatformPacing& pacing, const char* why) {
    if (!environmentFlag("GAME_DEBUG")) return;
    const char* vsync = pacing.swapInterval < 0 ? "adaptive" : pacing.swapInterval > 0 ? "on" : "none";
    if (pacing.paced)
        fprintf(stderr, "adventure: vsync %s%s; the layer paces swaps to %d Hz\n", vsync, why,
                pacing.refreshHz);
    else
        fprintf(stderr, "adventure: vsync %s%s; no pacing by the layer\n", vsync, why);
}

bool driverPresents();

// Asks for vertical sync on the current context and chooses the pacing.
void decidePacing(PlatformWindow& window) {
    PlatformPacing& pacing = window.pacing;
    pacing = PlatformPacing();
    pacing.decided = true;
    pacing.refreshHz = refreshRate(window.sdl);
    pacing.periodNs = 1000000000ull / (uint64_t)pacing.refreshHz;
    if (environmentFlag("GAME_UNCAPPED")) {
        SDL_GL_SetSwapInterval(0);
        reportPacing(pacing, " (GAME_UNCAPPED)");
        return;
    }
    // A driver that presents nothing has no display to wait for: its swaps are
    // paced without timing them (a swap there waits for the frame before it, which
    // on a loaded machine can take as long as a refresh and pass for vertical sync).
    if (!driverPresents()) {
        SDL_GL_SetSwapInterval(0);
        pacing.paced = true;
        reportPacing(pacing, " (the driver presents nothing)");
        return;
    }
    if (SDL_GL_SetSwapInterval(-1) == 0)
        pacing.swapInterval = -1;
    else if (SDL_GL_SetSwapInterval(1) == 0)
        pacing.swapInterval = 1;
    if (pacing.swapInterval == 0) {
        pacing.paced = true;
        reportPacing(pacing, "");
    } else {
        pacing.probing = true;
    }
}

// Times the swaps after a granted vertical sync; paces when they come too fast.
void probeSwap(PlatformPacing& pacing, uint64_t now) {
    ++pacing.probeSwaps;
    if (pacing.probeSwaps == kProbeSkip) pacing.probeStartNs = now;
    if (pacing.probeSwaps < kProbeSkip + kProbeSwaps) return;
    pacing.probing = false;
    const uint64_t averageNs = (now - pacing.probeStartNs) / kProbeSwaps;
    // Real vertical sync holds each swap to about one refresh; well under that,
    // the driver granted it without waiting for anything.
    pacing.paced = averageNs * 4 < pacing.periodNs * 3;
    reportPacing(pacing, pacing.paced ? " granted, but swaps do not wait for the display" : "");
}

// Waits until the next frame time of a paced window and schedules the one after.
void paceSwap(PlatformPacing& pacing) {
    uint64_t now = platformNowNs();
    lastPaceSleepNs = 0;
    if (pacing.nextNs > now) {
        timespec until = {};
        until.tv_sec = (time_t)(pacing.nextNs / 1000000000ull);
        until.tv_nsec = (long)(pacing.nextNs % 1000000000ull);
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
        }
        lastPaceSleepNs = platformNowNs() - now;
    } else if (pacing.nextNs == 0 || now - pacing.nextNs > pacing.periodNs) {
        // First swap, or a long frame: the schedule starts again from now rather
        // than letting the following frames run unpaced to catch up.
        pacing.nextNs = now;
    }
    pacing.nextNs += pacing.periodNs;
}

// The fence calls of ARB_sync (OpenGL 3.2), looked up when a context is first made
// current on a window that presents nothing; null where the driver has none.
typedef struct PlatformFence* FenceHandle;
typedef FenceHandle (*FenceSyncCall)(GLenum condition, GLbitfield flags);
typedef GLenum (*ClientWaitSyncCall)(FenceHandle fence, GLbitfield flags, uint64_t timeout);
typedef void (*DeleteSyncCall)(FenceHandle fence);
const GLenum kSyncGpuCommandsComplete = 0x9117;
const GLbitfield kSyncFlushCommandsBit = 0x00000001;
const uint64_t kTimeoutIgnored = 0xFFFFFFFFFFFFFFFFull;
struct FenceCalls {
    bool looked;
    FenceSyncCall fenceSync;
    ClientWaitSyncCall clientWaitSync;
    DeleteSyncCall deleteSync;
};
FenceCalls fences;

// The context made current last through wglMakeCurrent, whose frame fence the swap keeps.
PlatformGLContext* currentContext = nullptr;

// Whether the video driver presents what is swapped: SDL's offscreen driver does not.
bool driverPresents() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return !(driver && strcmp(driver, "offscreen") == 0);
}

// Looks the fence calls up once, with a context current.
void lookUpFences() {
    if (fences.looked) return;
    fences.looked = true;
    if (!SDL_GL_ExtensionSupported("GL_ARB_sync")) return;
    fences.fenceSync = (FenceSyncCall)SDL_GL_GetProcAddress("glFenceSync");
    fences.clientWaitSync = (ClientWaitSyncCall)SDL_GL_GetProcAddress("glClientWaitSync");
    fences.deleteSync = (DeleteSyncCall)SDL_GL_GetProcAddress("glDeleteSync");
    if (!fences.fenceSync || !fences.clientWaitSync || !fences.deleteSync) fences = FenceCalls{true, nullptr, nullptr, nullptr};
}

// Waits until the frame before this one is drawn and fences this one, on a window
// that presents nothing; the current context's drawing is flushed already.
void waitForFrameBefore(PlatformGLContext& context) {
    if (!fences.fenceSync) {
        glFinish();
        return;
    }
    if (context.frameFence) {
        fences.clientWaitSync((FenceHandle)context.frameFence, kSyncFlushCommandsBit, kTimeoutIgnored);
        fences.deleteSync((FenceHandle)context.frameFence);
    }
    context.frameFence = fences.fenceSync(kSyncGpuCommandsComplete, 0);
}

}  // namespace

uint64_t platformNowNs() {
    timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (uint64_t)now.tv_sec * 1000000000ull + (uint64_t)now.tv_nsec;
}

HDC GetDC(HWND window) {
    if (!window || window->destroyed) return nullptr;
    return &window->deviceContext;
}

int ChoosePixelFormat(HDC deviceContext, const PIXELFORMATDESCRIPTOR* request) {
    if (!deviceContext || !request) return 0;
    if (request->iPixelType != PFD_TYPE_RGBA) return 0;
    if (request->cDepthBits > 24 || request->cStencilBits > 8) return 0;
    return 1;
}

BOOL SetPixelFormat(HDC deviceContext, int format, const PIXELFORMATDESCRIPTOR*) {
    if (!deviceContext || format != 1 || deviceContext->pixelFormat != 0) return FALSE;
    deviceContext->pixelFormat = format;
    return TRUE;
}

HGLRC wglCreateContext(HDC deviceContext) {
    if (!deviceContext || deviceContext->pixelFormat == 0) return nullptr;
    PlatformWindow* window = deviceContext->window;
    if (!window || window->destroyed) return nullptr;
    // SDL makes a new context current; creating one must not change what is current.
    SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext previous = SDL_GL_GetCurrentContext();
    SDL_GLContext context = SDL_GL_CreateContext(window->sdl);
    if (!context) {
        platformVideoFailed("cannot create the OpenGL context");
        return nullptr;
    }
    SDL_GL_MakeCurrent(previousWindow, previous);
    PlatformGLContext* result = new PlatformGLContext();
    result->sdl = context;
    result->window = window;
    result->frameFence = nullptr;
    return result;
}

BOOL wglMakeCurrent(HDC deviceContext, HGLRC renderContext) {
    if (!renderContext) {
        SDL_GL_MakeCurrent(SDL_GL_GetCurrentWindow(), nullptr);
        currentContext = nullptr;
        return TRUE;
    }
    if (!deviceContext || !deviceContext->window || deviceContext->window->destroyed) return FALSE;
    PlatformWindow& window = *deviceContext->window;
    if (SDL_GL_MakeCurrent(window.sdl, renderContext->sdl) != 0) return FALSE;
    currentContext = renderContext;
    if (!window.pacing.decided) decidePacing(window);
    if (!driverPresents()) lookUpFences();
    return TRUE;
}

BOOL wglDeleteContext(HGLRC renderContext) {
    if (!renderContext) return FALSE;
    if (SDL_GL_GetCurrentContext() == renderContext->sdl) {
        // The fence belongs to the context's objects: it goes while that is current.
        if (renderContext->frameFence && fences.deleteSync) fences.deleteSync((FenceHandle)renderContext->frameFence);
        SDL_GL_MakeCurrent(SDL_GL_GetCurrentWindow(), nullptr);
    }
    if (currentContext == renderContext) currentContext = nullptr;
    SDL_GL_DeleteContext(renderContext->sdl);
    delete renderContext;
    return TRUE;
}

BOOL SwapBuffers(HDC deviceContext) {
    if (!deviceContext || !deviceContext->window || deviceContext->window->destroyed) return FALSE;
    PlatformWindow& window = *deviceContext->window;
    ++swapCount;
    // A swap flushes the frame's drawing, as on Windows. SDL's offscreen driver
    // swaps a pbuffer, which EGL leaves untouched: without this flush Mesa keeps
    // queueing every frame's drawing and never hands it on, and memory grows.
    const bool drawing = SDL_GL_GetCurrentWindow() == window.sdl && SDL_GL_GetCurrentContext();
    if (drawing) glFlush();
    if (drawing && currentContext && currentContext->sdl == SDL_GL_GetCurrentContext() && !driverPresents())
        waitForFrameBefore(*currentContext);
    if (window.pacing.paced) paceSwap(window.pacing);
    else lastPaceSleepNs = 0;
    SDL_GL_SwapWindow(window.sdl);
    if (window.pacing.probing) probeSwap(window.pacing, platformNowNs());
    return TRUE;
}
