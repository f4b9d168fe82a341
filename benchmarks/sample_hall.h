// The sample world's hall loaded into the game for the frame benchmarks: an offscreen
// GL context from the tools, the build's sample world (GAME_SAMPLE_WORLD, or
// ../sample-world beside the program), the hall as room 0 and the sample character
// on its walk's first keyframe. The benchmark then picks the view and the player.
#pragma once

#include "app/game.h"  // the game record the benchmarks drive

// Makes the context, enters the sample world's folder and loads the hall and the
// character into `game`; false when any of them is missing.
bool loadSampleHall();

// The game's frame without its swap, 16 ms on, ended with glFinish so the renderer's
// work is counted.
void drawSampleFrame();
