#include "support/gl_context.h"

#include <stdio.h>
#include <string.h>

#include <new>

#include "platform/linux/testing.h"

namespace {

LRESULT CALLBACK testWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

HDC testGLContext() {
    static HDC deviceContext = nullptr;
    if (deviceContext) return deviceContext;
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof(WNDCLASSEXA);
    windowClass.lpfnWndProc = testWindowProc;
    windowClass.lpszClassName = "Test window";
    RegisterClassExA(&windowClass);
    HWND window = CreateWindowExA(0, "Test window", "Test", WS_POPUP, 0, 0, 1024, 768, nullptr,
                                  nullptr, nullptr, nullptr);
    HDC dc = GetDC(window);
    PIXELFORMATDESCRIPTOR request = {};
    request.nSize = sizeof(request);
    request.nVersion = 1;
    request.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    request.cDepthBits = 24;
    SetPixelFormat(dc, ChoosePixelFormat(dc, &request), &request);
    HGLRC context = wglCreateContext(dc);
    wglMakeCurrent(dc, context);
    game.setProjection();
    deviceContext = dc;
    return dc;
}

HWND testGameWindow() {
    static HWND window = nullptr;
    if (!window) {
        openGameWindow();
        window = game.window;
    }
    return window;
}

Rgb readPixel(int x, int y) {
    uint8_t p[4] = {};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, p);
    return Rgb{p[0], p[1], p[2]};
}

std::vector<uint8_t> readFrame() {
    std::vector<uint8_t> pixels(1024 * 768 * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 1024, 768, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

void resetGame() {
    game.~Game();
    memset(static_cast<void*>(&game), 0, sizeof(Game));
    new (&game) Game();
}

void writeFile(const char* name, const void* data, size_t size) {
    FILE* f = fopen(name, "wb");
    if (!f) return;
    fwrite(data, 1, size, f);
    fclose(f);
}

void writeTextFile(const char* name, const char* text) { writeFile(name, text, strlen(text)); }
