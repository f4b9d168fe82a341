// Test support: a real OpenGL context through the platform layer (SDL's offscreen
// driver over Mesa, so no display is needed), pixel read-back, and a way to put the
// global game record back into its start state between tests.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "app/game.h"

// Makes (once per process) a hidden 1024 × 768 window with a current GL context and
// the game's projection; returns its device context.
HDC testGLContext();

// The game's own window (class "Class of the game"), opened once per test program.
HWND testGameWindow();

// RGB of the pixel at (x, y), counted from the bottom left of the back buffer.
struct Rgb {
    int r, g, b;
};
Rgb readPixel(int x, int y);
// The whole 1024 × 768 back buffer as RGB rows, bottom row first.
std::vector<uint8_t> readFrame();

// Destroys and rebuilds the global game record as a fresh, zero-filled one.
void resetGame();

// Enters the world folder, noting in left the folder it was in, turns message boxes
// into records, and runs the game's start-up there on the game's own window from a
// fresh game record; false, with nothing done, when the folder cannot be entered.
bool startGameIn(const char* folder, std::string& left);

// Writes bytes to a file in the working directory (replacing it).
void writeFile(const char* name, const void* data, size_t size);
void writeTextFile(const char* name, const char* text);
// The whole of a file, or "" when it cannot be read.
std::string readWholeFile(const std::string& name);
