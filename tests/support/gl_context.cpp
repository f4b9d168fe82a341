#include "support/gl_context.h"

#include <dlfcn.h>
#include <link.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <new>

#include "platform/linux/testing.h"

namespace {

LRESULT CALLBACK testWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

// Keeps one loaded library in memory until the process ends if it is one of
// Mesa's (its drivers, EGL and GLX parts, shared dispatch, and the LLVM it compiles
// shaders with), so that the leak check at exit can still name it in a stack and
// tests/lsan-mesa.supp can suppress exactly what Mesa allocated.
int pinIfMesa(struct dl_phdr_info* info, size_t, void*) {
    const char* path = info->dlpi_name;
    if (!path || !*path) return 0;
    static const char* const mesa[] = {"/dri/", "libEGL_mesa", "libGLX_mesa", "libglapi", "libgallium", "libLLVM",
                                       "libgbm"};
    for (const char* part : mesa) {
        if (strstr(path, part)) {
            dlopen(path, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            break;
        }
    }
    return 0;
}

// Pins Mesa's libraries loaded so far (see pinIfMesa).
void pinMesaLibraries() { dl_iterate_phdr(pinIfMesa, nullptr); }

}  // namespace

// The tests' own context, for the whole run.
HGLRC testGLContextKept = nullptr;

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
    setGamePixelFormat(dc);
    // Kept for the whole run, as the game keeps its own: the context lives until exit,
    // held where the leak check sees it (a local static only written is optimised away).
    testGLContextKept = wglCreateContext(dc);
    wglMakeCurrent(dc, testGLContextKept);
    game.setProjection();
    pinMesaLibraries();
    deviceContext = dc;
    return dc;
}

HWND testGameWindow() {
    static HWND window = nullptr;
    if (!window) {
        openGameWindow();
        pinMesaLibraries();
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

std::string readWholeFile(const std::string& name) {
    std::string text;
    if (FILE* f = fopen(name.c_str(), "rb")) {
        char buffer[65536];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
        fclose(f);
    }
    return text;
}

bool startGameIn(const char* folder, std::string& left) {
    HWND window = testGameWindow();
    char here[4096];
    if (!getcwd(here, sizeof here) || chdir(folder) != 0) return false;
    left = here;
    platformCaptureMessageBoxes(true);
    resetGame();
    game.window = window;
    game.frame();
    return true;
}
