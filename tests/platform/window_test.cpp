// The layer's windows: a WS_POPUP window is borderless and hidden until ShowWindow,
// and the default handling of Alt+F4 and of a close request destroys the window, so
// that WM_DESTROY reaches its procedure.
#include <SDL.h>
#include <gtest/gtest.h>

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

}  // namespace
