// Records behind the stand-in layer's handles, shared by its source files only.
#pragma once

#include <SDL.h>

#include <stdint.h>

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

// How a window's buffer swaps are paced: the vertical sync the driver granted, and
// the layer's own frame pacing where the driver gives none.
struct PlatformPacing {
    bool decided;             // vsync asked for and the pacing chosen
    int swapInterval;         // what the driver granted: -1 adaptive, 1 plain, 0 none
    bool probing;             // vsync granted: swaps are being timed to see it works
    int probeSwaps;           // swaps timed so far
    uint64_t probeStartNs;    // when the timed swaps began
    bool paced;               // SwapBuffers waits for the next frame time itself
    uint64_t periodNs;        // one refresh of the window's display
    uint64_t nextNs;          // the earliest time of the next paced swap; 0 before the first
    int refreshHz;            // the display's refresh rate, 60 when unknown
};

struct PlatformWindow {
    SDL_Window* sdl;
    uint32_t sdlId;
    WNDPROC procedure;
    bool destroyed;
    bool visible;
    PlatformDeviceContext deviceContext;
    PlatformPacing pacing;
};

struct PlatformGLContext {
    SDL_GLContext sdl;
    PlatformWindow* window;
    // The fence after the latest swap, where the driver presents nothing (wgl.cpp).
    void* frameFence;
};

// Starts SDL's video subsystem once; false when it cannot start, or when SDL fell
// back on its own to a driver that shows no window (one asked for by SDL_VIDEODRIVER
// is taken as it is).
bool platformStartVideo();
// Reports a failure of SDL's video, window or GL context to start: one line on
// standard error naming what failed with SDL's error; the program then ends with
// status 1 when the entry point asked for that (platformExitOnVideoFailure).
void platformVideoFailed(const char* what);
// Makes every later video failure end the program with status 1 (the program's
// entry point asks for this; tests keep the null results instead).
void platformExitOnVideoFailure(bool exit);
// Starts fontconfig's set-up on a thread of its own, so that the first font asked
// for finds it done (the program's entry calls this first of all; without it the
// first font sets fontconfig up itself).
void platformPrepareFonts();
// The monotonic clock in nanoseconds.
uint64_t platformNowNs();
// The layer's window for an SDL window id, or null.
PlatformWindow* platformWindowFromId(uint32_t sdlId);

// The layer's own handling of SIGINT and SIGTERM (signals.cpp), installed when the
// video starts in place of SDL's handlers.
// A signal the pump has not taken within this many milliseconds ends the process
// with status 0.
const int kSignalGraceMs = 250;
// Installs the handlers once; a signal that is ignored stays ignored.
void platformInstallSignalHandlers();
// True once for each signal noted since the last call: the pump then asks every
// window to close.
bool platformTakeSignal();
// Whether a signal has been noted and not yet taken by the pump.
bool platformSignalPending();
// Whether any signal has arrived since the program started: the program is ending.
bool platformSignalled();

// Hands one SDL event to the message queue as the pump does (a message box passes on
// what is not its own).
void platformQueueEvent(const SDL_Event& event);
// Whether the video driver in use shows windows on a screen (not SDL's offscreen
// or dummy driver); false when the video has not started.
bool platformVideoShowsWindows();
// The first window of the layer's that is open and shown, or null.
PlatformWindow* platformFirstShownWindow();

// Width in pixels of text (Windows-1252, length bytes) set in font; with a surface,
// also draws it there in colour (0xRRGGBB), its baseline at y, starting at x, over
// what the surface holds (anti-aliased). False when the font's face cannot be opened.
bool platformDrawText(HFONT font, const char* text, int length, SDL_Surface* surface, int x, int y,
                      uint32_t colour, int* width);
