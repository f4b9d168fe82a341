// An offscreen OpenGL context for the world-building tools, made through the game's
// platform layer exactly as the game makes its own (double-buffered, 24-bit depth,
// a 1024 × 768 window that is never shown), with the game's projection set.
// Depends on the game library (platform layer, world/projection.h). Uses SDL's
// offscreen video driver unless SDL_VIDEODRIVER is already set, so no display is
// needed; message boxes go to standard error unless GAME_MESSAGE_BOXES is set.
#pragma once

#include <stdint.h>

#include <vector>

// Makes the context once per process and leaves it current, or uses the context
// that is already current; false if there is none and none can be made.
bool toolGLContext();

// The whole 1024 × 768 back buffer as packed RGB rows, bottom row first.
std::vector<uint8_t> toolReadFrame();
