// The layer's windows: a WS_POPUP window is borderless and hidden until ShowWindow,
// and the default handling of Alt+F4 and of a close request destroys the window, so
// that WM_DESTROY reaches its procedure; SDL's key events come to the window as the
// system's key messages, with the flags winmm's callers read in lParam.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stdint.h>

#include "platform/platform.h"
#include "platform/linux/layer.h"

namespace {

int destroyed = 0;
int closes = 0;

LRESULT CALLBACK recordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) ++destroyed;
    if (message == WM_CLOSE) ++closes;
    return DefWindowProcA(window, message, wParam, lParam);
}

HWND makeWindow() {
    static bool registered = false;
    if (!registered) {
        WNDCLASSEXA c = {};
        c.cbSize = sizeof(c);
        c.lpfnWndProc = recordingProc;
        c.lpszClassName = "Recording";
        EXPECT_NE(RegisterClassExA(&c), 0);
        registered = true;
    }
    return CreateWindowExA(0, "Recording", "Recording window", WS_POPUP, 0, 0, 1024, 768, nullptr,
                           nullptr, nullptr, nullptr);
}

TEST(LayerWindow, PopupIsBorderlessAndHiddenUntilShown) {
    HWND window = makeWindow();
    ASSERT_NE(window, nullptr);
    Uint32 flags = SDL_GetWindowFlags(window->sdl);
    EXPECT_TRUE(flags & SDL_WINDOW_BORDERLESS);
    EXPECT_TRUE(flags & SDL_WINDOW_HIDDEN);
    int w = 0, h = 0;
    SDL_GetWindowSize(window->sdl, &w, &h);
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 768);
    EXPECT_FALSE(ShowWindow(window, SW_SHOW));
    EXPECT_FALSE(SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_HIDDEN);
    DestroyWindow(window);
}

TEST(LayerWindow, AltF4AndCloseRequestsDestroyTheWindow) {
    const struct { UINT message; WPARAM wParam; LPARAM lParam; int destroys; } cases[] = {
        {WM_SYSKEYDOWN, VK_F4, 1 << 29, 1},  // Alt+F4
        {WM_SYSKEYDOWN, VK_F4, 0, 0},        // F4 without Alt (as a system key)
        {WM_SYSCOMMAND, SC_CLOSE, 0, 1},     // the window manager's close request
        {WM_CLOSE, 0, 0, 1},
        {WM_SYSKEYDOWN, 'A', 1 << 29, 0},    // Alt+A does nothing
    };
    for (const auto& c : cases) {
        HWND window = makeWindow();
        destroyed = 0;
        SendMessageA(window, c.message, c.wParam, c.lParam);
        EXPECT_EQ(destroyed, c.destroys) << c.message << " " << c.wParam;
        EXPECT_EQ(window->destroyed, c.destroys == 1);
        if (!window->destroyed) DestroyWindow(window);
    }
}

// Each SDL key event becomes one message with Win32's lParam: a repeat count of 1,
// the scan code in bits 16-23, bit 29 while Alt is held, bit 30 when the key was
// already down (a repeat, or any release), bit 31 on a release.
TEST(LayerWindow, SdlKeyEventsBecomeKeyMessagesWithWin32sFlags) {
    const struct {
        Uint32 type;
        SDL_Keycode key;
        Uint16 mod;
        Uint8 repeat;
        UINT message;
        WPARAM wParam;
        uint32_t flags;  // bits 29-31 of lParam
    } cases[] = {
        {SDL_KEYDOWN, SDLK_UP, 0, 0, WM_KEYDOWN, VK_UP, 0},
        {SDL_KEYDOWN, SDLK_UP, 0, 1, WM_KEYDOWN, VK_UP, 1u << 30},
        {SDL_KEYUP, SDLK_UP, 0, 0, WM_KEYUP, VK_UP, 1u << 30 | 1u << 31},
        {SDL_KEYDOWN, SDLK_LEFT, KMOD_LALT, 0, WM_SYSKEYDOWN, VK_LEFT, 1u << 29},
        {SDL_KEYUP, SDLK_LEFT, KMOD_RALT, 0, WM_SYSKEYUP, VK_LEFT, 1u << 29 | 1u << 30 | 1u << 31},
        {SDL_KEYDOWN, SDLK_F10, 0, 0, WM_SYSKEYDOWN, VK_F10, 0},
        {SDL_KEYDOWN, SDLK_SPACE, 0, 0, WM_KEYDOWN, VK_SPACE, 0},
    };
    HWND window = makeWindow();
    ASSERT_NE(window, nullptr);
    MSG message = {};
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.key << " mod " << c.mod << " repeat " << (int)c.repeat);
        SDL_Event event = {};
        event.type = c.type;
        event.key.type = c.type;
        event.key.windowID = window->sdlId;
        event.key.repeat = c.repeat;
        event.key.keysym.sym = c.key;
        event.key.keysym.scancode = SDL_SCANCODE_KP_5;  // 93
        event.key.keysym.mod = c.mod;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
        ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
        EXPECT_EQ(message.message, c.message);
        EXPECT_EQ(message.wParam, c.wParam);
        EXPECT_EQ((uint32_t)message.lParam, 1u | 93u << 16 | c.flags);
        EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) << "one message for one event";
    }
    DestroyWindow(window);
}

}  // namespace
