// Records behind the stand-in layer's handles, shared by its source files only.
#pragma once

#include <SDL.h>

#include "platform/platform.h"

// A logical font: the face that fontconfig matched for the request and the pixel
// sizes that make it as tall and as wide as asked. It holds no FreeType objects;
// the face file is opened again whenever glyphs are made from it.
struct PlatformFont {
    char file[4096];       // the matched face's file
    int faceIndex;         // the face's index inside that file
    char family[256];      // the matched face's family name
    int weight;            // its weight, 100 (thin) to 1000, 400 regular, 700 bold
    bool monospaced;       // every glyph has the same advance
    bool embolden;         // a regular face drawn bolder because a bold one was asked for
    double emWidth;        // horizontal em size in pixels
    double emHeight;       // vertical em size in pixels
    int ascent;            // pixels above the baseline of the cell
    int descent;           // pixels below it
    int averageWidth;      // average character width in pixels
};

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
