// Records behind the stand-in layer's handles, shared by its source files only.
#pragma once

#include <SDL.h>

#include "platform/platform.h"

struct PlatformFont;

struct PlatformDeviceContext {
    PlatformWindow* window;
    int pixelFormat;
    PlatformFont* font;
};

struct PlatformWindow {
    SDL_Window* sdl;
    uint32_t sdlId;
    WNDPROC procedure;
    bool destroyed;
    bool visible;
    PlatformDeviceContext deviceContext;
};

struct PlatformGLContext {
    SDL_GLContext sdl;
    PlatformWindow* window;
};

// Starts SDL's video subsystem once; false when it cannot start.
bool platformStartVideo();
// The layer's window for an SDL window id, or null.
PlatformWindow* platformWindowFromId(uint32_t sdlId);
