// Offscreen GL context for the tools, through the game's platform layer.
#include "tool_gl.h"

#include <stdlib.h>

#include "world/projection.h"  // the game's projection, pixel format and viewport
#include "platform/platform.h"

namespace {

LRESULT CALLBACK toolWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

bool toolGLContext() {
    static int state = 0;  // 0 not tried, 1 made, -1 failed
    if (state != 0) return state > 0;
    // A context made by the caller (a test's, say) is used as it is.
    if (glGetString(GL_VERSION)) {
        setGameProjection();
        state = 1;
        return true;
    }
    state = -1;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("GAME_MESSAGE_BOXES", "stderr", 0);
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof(WNDCLASSEXA);
    windowClass.lpfnWndProc = toolWindowProc;
    windowClass.lpszClassName = "Tool window";
    RegisterClassExA(&windowClass);
    HWND window = CreateWindowExA(0, "Tool window", "Tool", WS_POPUP, 0, 0, kViewportWidth,
                                  kViewportHeight, nullptr, nullptr, nullptr, nullptr);
    if (!window) return false;
    HDC dc = GetDC(window);
    setGamePixelFormat(dc);
    HGLRC context = wglCreateContext(dc);
    if (!context || !wglMakeCurrent(dc, context)) return false;
    setGameProjection();
    state = 1;
    return true;
}

std::vector<uint8_t> toolReadFrame() {
    std::vector<uint8_t> pixels((size_t)kViewportWidth * kViewportHeight * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kViewportWidth, kViewportHeight, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}
