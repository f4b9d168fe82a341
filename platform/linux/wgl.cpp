// Device contexts, pixel formats, rendering contexts and the buffer swap, over
// SDL2's OpenGL contexts. Every window is made with one visual (RGBA, double-
// buffered, 24-bit depth), so the only pixel format offered is that one, number 1.
#include "platform/linux/layer.h"
#include "platform/linux/testing.h"

// SwapBuffers calls that reached a live window, for the tests (testing.h).
static int swapCount = 0;

int platformSwapCount() { return swapCount; }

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
    SDL_GL_MakeCurrent(previousWindow, previous);
    if (!context) return nullptr;
    PlatformGLContext* result = new PlatformGLContext();
    result->sdl = context;
    result->window = window;
    return result;
}

BOOL wglMakeCurrent(HDC deviceContext, HGLRC renderContext) {
    if (!renderContext) {
        SDL_GL_MakeCurrent(SDL_GL_GetCurrentWindow(), nullptr);
        return TRUE;
    }
    if (!deviceContext || !deviceContext->window || deviceContext->window->destroyed) return FALSE;
    return SDL_GL_MakeCurrent(deviceContext->window->sdl, renderContext->sdl) == 0;
}

BOOL wglDeleteContext(HGLRC renderContext) {
    if (!renderContext) return FALSE;
    if (SDL_GL_GetCurrentContext() == renderContext->sdl)
        SDL_GL_MakeCurrent(SDL_GL_GetCurrentWindow(), nullptr);
    SDL_GL_DeleteContext(renderContext->sdl);
    delete renderContext;
    return TRUE;
}

BOOL SwapBuffers(HDC deviceContext) {
    if (!deviceContext || !deviceContext->window || deviceContext->window->destroyed) return FALSE;
    ++swapCount;
    SDL_GL_SwapWindow(deviceContext->window->sdl);
    return TRUE;
}
