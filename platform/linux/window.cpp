// Window classes, windows, the thread's message queue and the tick counter, over
// SDL2. SDL's events become Windows messages: key presses and releases become
// WM_KEYDOWN and WM_KEYUP with Windows virtual-key codes (WM_SYSKEYDOWN and
// WM_SYSKEYUP while Alt is held, and for F10), and a close request from the window
// manager becomes WM_SYSCOMMAND with SC_CLOSE. SIGINT and SIGTERM (noted by
// signals.cpp) and SDL's quit event become WM_CLOSE for every open window (the
// session ending closes them on Windows too), or the quit request when none is open. DefWindowProcA
// handles Alt+F4 and closing as Windows does: close request, then destruction, then
// WM_DESTROY.
// Limits: a handful of classes, eight windows open at once; one thread.
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "platform/linux/layer.h"

namespace {

const int kMaxClasses = 8;
const int kMaxWindows = 8;
const int kQueueCapacity = 1024;

struct WindowClass {
    char name[256];
    WNDPROC procedure;
};

WindowClass classes[kMaxClasses];
int classCount = 0;
PlatformWindow windows[kMaxWindows];
int windowCount = 0;

MSG queue[kQueueCapacity];
int queueHead = 0;
int queueLength = 0;
bool quitPosted = false;
int quitCode = 0;
int cursorCount = 0;

void post(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (queueLength == kQueueCapacity) return;
    MSG& m = queue[(queueHead + queueLength) % kQueueCapacity];
    m = MSG();
    m.hwnd = window;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = GetTickCount();
    ++queueLength;
}

// Windows virtual-key code of an SDL key, or 0 for keys the layer does not map.
WPARAM virtualKey(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9) return '0' + (key - SDLK_0);
    if (key >= SDLK_F1 && key <= SDLK_F12) return VK_F1 + (key - SDLK_F1);
    switch (key) {
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_RETURN: return VK_RETURN;
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_TAB: return VK_TAB;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_UP: return VK_UP;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_LSHIFT: case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL: case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT: case SDLK_RALT: return VK_MENU;
    default: return 0;
    }
}

void translateKey(const SDL_KeyboardEvent& key) {
    PlatformWindow* window = platformWindowFromId(key.windowID);
    if (!window && windowCount > 0) window = &windows[0];
    const WPARAM vk = virtualKey(key.keysym.sym);
    if (!window || window->destroyed || vk == 0) return;
    const bool down = key.type == SDL_KEYDOWN;
    const bool alt = (key.keysym.mod & KMOD_ALT) != 0 || vk == VK_MENU;
    const bool system = alt || vk == VK_F10;
    uint32_t bits = 1u | ((uint32_t)(key.keysym.scancode & 0xFF) << 16);
    if (alt) bits |= 1u << 29;
    if (!down || key.repeat) bits |= 1u << 30;
    if (!down) bits |= 1u << 31;
    const UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN)
                              : (system ? WM_SYSKEYUP : WM_KEYUP);
    post(window, message, vk, (LPARAM)(int32_t)bits);
}

// Asks every open window to close, as a signal to end the program does; with no
// window open the thread is asked to quit directly.
void closeEveryWindow() {
    bool posted = false;
    for (int i = 0; i < windowCount; ++i)
        if (windows[i].sdl && !windows[i].destroyed) {
            post(&windows[i], WM_CLOSE, 0, 0);
            posted = true;
        }
    if (!posted) PostQuitMessage(0);
}

// Moves SDL's pending events, and a signal the layer has noted, into the message queue.
void pumpEvents() {
    if (platformTakeSignal()) closeEveryWindow();
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) platformQueueEvent(event);
}

}  // namespace

void platformQueueEvent(const SDL_Event& event) {
    if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) {
        translateKey(event.key);
    } else if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) {
        PlatformWindow* window = platformWindowFromId(event.window.windowID);
        if (window && !window->destroyed) post(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    } else if (event.type == SDL_QUIT) {
        closeEveryWindow();
    }
}

PlatformWindow* platformFirstShownWindow() {
    for (int i = 0; i < windowCount; ++i)
        if (windows[i].sdl && !windows[i].destroyed && windows[i].visible) return &windows[i];
    return nullptr;
}

namespace {

// Drivers with which SDL shows nothing on any screen.
bool showsNoWindow(const char* driver) {
    return driver && (strcmp(driver, "offscreen") == 0 || strcmp(driver, "dummy") == 0 ||
                      strcmp(driver, "evdev") == 0);
}

// Whether a video failure ends the program (the entry point's choice).
bool exitOnVideoFailure = false;

}  // namespace

void platformExitOnVideoFailure(bool exit) { exitOnVideoFailure = exit; }

void platformVideoFailed(const char* what) {
    const char* error = SDL_GetError();
    fprintf(stderr, "adventure: %s: %s\n", what, error && error[0] ? error : "no reason given");
    if (exitOnVideoFailure) {
        exit(1);
    }
}

bool platformVideoShowsWindows() {
    return SDL_WasInit(SDL_INIT_VIDEO) && !showsNoWindow(SDL_GetCurrentVideoDriver());
}

namespace {

// Whether SDL's Wayland driver could reach a compositor: without XDG_RUNTIME_DIR
// only a WAYLAND_DISPLAY given as a full path can be found, and trying anyway makes
// the Wayland library print a line of its own.
bool waylandReachable() {
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    const char* display = getenv("WAYLAND_DISPLAY");
    return (runtime && runtime[0]) || (display && display[0] == '/');
}

// Starts SDL's video with the driver asked for, or else with the first of SDL's
// drivers, in SDL's own order, that starts, leaving out Wayland where it cannot be
// reached. False, with SDL's error set, when none starts.
bool startSomeVideoDriver(const char* asked) {
    if ((asked && asked[0]) || waylandReachable()) return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    char error[512] = "no video driver";
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const char* driver = SDL_GetVideoDriver(i);
        if (!driver || strcmp(driver, "wayland") == 0) continue;
        SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
        const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        if (started) break;
        if (i == 0) snprintf(error, sizeof error, "%s", SDL_GetError());
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, nullptr);
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
    SDL_SetError("%s", error);
    return false;
}

}  // namespace

bool platformStartVideo() {
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
    // The quit event then means a signal only: closing the last window is reported
    // as that window's close request and nothing else.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // Signals are the layer's own (signals.cpp): they must reach a message box too.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    platformInstallSignalHandlers();
    const char* asked = getenv("SDL_VIDEODRIVER");
    if (!startSomeVideoDriver(asked)) {
        platformVideoFailed("cannot start SDL's video");
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if ((!asked || !asked[0]) && showsNoWindow(driver)) {
        // SDL found no display and fell back to a driver that shows nothing: a game
        // nobody can see is a failure unless that driver was asked for.
        char fallback[64];
        snprintf(fallback, sizeof fallback, "%s", driver);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        const char* display = getenv("DISPLAY");
        if (display && display[0])
            SDL_SetError("no display server answers at DISPLAY=%s, and SDL fell back to its %s "
                         "driver, which shows no window", display, fallback);
        else
            SDL_SetError("DISPLAY is not set, and SDL fell back to its %s driver, which shows no "
                         "window", fallback);
        platformVideoFailed("cannot open a window");
        return false;
    }
    atexit(SDL_Quit);
    return true;
}

PlatformWindow* platformWindowFromId(uint32_t sdlId) {
    for (int i = 0; i < windowCount; ++i)
        if (windows[i].sdl && windows[i].sdlId == sdlId) return &windows[i];
    return nullptr;
}

ATOM RegisterClassExA(const WNDCLASSEXA* windowClass) {
    if (!windowClass || windowClass->cbSize != sizeof(WNDCLASSEXA) ||
        !windowClass->lpszClassName || classCount == kMaxClasses)
        return 0;
    if (strlen(windowClass->lpszClassName) >= sizeof(classes[0].name)) return 0;
    for (int i = 0; i < classCount; ++i)
        if (strcmp(classes[i].name, windowClass->lpszClassName) == 0) return 0;
    WindowClass& c = classes[classCount++];
    strcpy(c.name, windowClass->lpszClassName);
    c.procedure = windowClass->lpfnWndProc;
    return (ATOM)(0xC000 + classCount);
}

HWND CreateWindowExA(DWORD, LPCSTR className, LPCSTR title, DWORD style, int x, int y,
                     int width, int height, HWND, HMENU, HINSTANCE, void*) {
    const WindowClass* windowClass = nullptr;
    for (int i = 0; className && i < classCount; ++i)
        if (strcmp(classes[i].name, className) == 0) windowClass = &classes[i];
    // A destroyed window's slot is taken again, as Windows reuses handles.
    int slot = 0;
    while (slot < windowCount && !(windows[slot].destroyed && !windows[slot].sdl)) ++slot;
    if (!windowClass || slot == kMaxWindows || !platformStartVideo()) return nullptr;

    // The visual is fixed when an X window is made, so every window can take the
    // pixel format that ChoosePixelFormat offers: RGBA, double-buffered, with depth.
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    if (style & WS_POPUP) flags |= SDL_WINDOW_BORDERLESS;
    SDL_Window* sdl = SDL_CreateWindow(title ? title : "", x, y, width, height, flags);
    if (!sdl) {
        platformVideoFailed("cannot create the window");
        return nullptr;
    }

    if (slot == windowCount) ++windowCount;
    PlatformWindow* window = &windows[slot];
    *window = PlatformWindow();
    window->sdl = sdl;
    window->sdlId = SDL_GetWindowID(sdl);
    window->procedure = windowClass->procedure;
    window->deviceContext.window = window;
    SendMessageA(window, WM_CREATE, 0, 0);
    return window;
}

BOOL ShowWindow(HWND window, int showCommand) {
    if (!window || window->destroyed) return FALSE;
    const BOOL wasVisible = window->visible;
    if (showCommand == SW_HIDE) {
        SDL_HideWindow(window->sdl);
        window->visible = false;
    } else {
        SDL_ShowWindow(window->sdl);
        SDL_RaiseWindow(window->sdl);
        window->visible = true;
    }
    return wasVisible;
}

BOOL DestroyWindow(HWND window) {
    if (!window || window->destroyed) return FALSE;
    window->destroyed = true;
    if (window->procedure) window->procedure(window, WM_DESTROY, 0, 0);
    if (SDL_GL_GetCurrentWindow() == window->sdl) SDL_GL_MakeCurrent(window->sdl, nullptr);
    SDL_DestroyWindow(window->sdl);
    window->sdl = nullptr;
    return TRUE;
}

int ShowCursor(BOOL show) {
    cursorCount += show ? 1 : -1;
    if (platformStartVideo()) SDL_ShowCursor(cursorCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return cursorCount;
}

BOOL PeekMessageA(MSG* message, HWND, UINT, UINT, UINT removeMessage) {
    pumpEvents();
    if (queueLength > 0) {
        *message = queue[queueHead];
        if (removeMessage & PM_REMOVE) {
            queueHead = (queueHead + 1) % kQueueCapacity;
            --queueLength;
        }
        return TRUE;
    }
    if (quitPosted) {
        *message = MSG();
        message->message = WM_QUIT;
        message->wParam = (WPARAM)quitCode;
        message->time = GetTickCount();
        if (removeMessage & PM_REMOVE) quitPosted = false;
        return TRUE;
    }
    return FALSE;
}

BOOL TranslateMessage(const MSG*) { return FALSE; }

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!window || window->destroyed || !window->procedure) return 0;
    return window->procedure(window, message, wParam, lParam);
}

LRESULT DispatchMessageA(const MSG* message) {
    if (!message) return 0;
    return SendMessageA(message->hwnd, message->message, message->wParam, message->lParam);
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SYSKEYDOWN:
        if (wParam == VK_F4 && (lParam & (1 << 29))) SendMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_CLOSE) SendMessageA(window, WM_CLOSE, 0, 0);
        return 0;
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    default:
        return 0;
    }
}

void PostQuitMessage(int exitCode) {
    quitPosted = true;
    quitCode = exitCode;
}

HWND GetFocus(void) {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return nullptr;
    SDL_Window* focus = SDL_GetKeyboardFocus();
    for (int i = 0; focus && i < windowCount; ++i)
        if (windows[i].sdl == focus && !windows[i].destroyed) return &windows[i];
    return nullptr;
}

BOOL SetCurrentDirectoryA(LPCSTR folder) { return folder && chdir(folder) == 0; }

DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer) {
    char folder[PATH_MAX];
    if (!getcwd(folder, sizeof folder)) return 0;
    const size_t length = strlen(folder);
    if (!buffer || length + 1 > size) return (DWORD)(length + 1);
    memcpy(buffer, folder, length + 1);
    return (DWORD)length;
}

DWORD GetTickCount(void) { return (DWORD)(SDL_GetTicks64() & 0xFFFFFFFFu); }
