// Test support: the loaded character in one flat colour, magenta, so that its
// visible pixels in a frame are exactly the magenta ones, read back from a frame.
// Depends on gl_context.h (the game record, the frame read-back) and OpenGL 1.1.
#pragma once

#include <stdint.h>

#include <vector>

// Makes a 2 × 2 magenta texture and puts it on every texture group of the game's
// character; returns the texture's name.
unsigned int dressCharacterInMagenta();
// One flag per pixel of the back buffer: whether it is magenta.
std::vector<uint8_t> magentaPixels();
// The magenta pixels of the game's own frame of room 0 in view `view`, over the
// view's depth picture or, with withDepth false, without it. The walk key is held
// and no time passes, so the player and the pose stay.
std::vector<uint8_t> magentaInGameFrame(int view, bool withDepth);
