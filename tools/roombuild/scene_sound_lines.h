// The sound lines of a scene file, read by the line table (scene_lines.cpp):
//   sound EVENT FILE VOLUME            EVENT: steps (footsteps anywhere in the room),
//                                      message, take, door or locked
//   floorsound X0 Z0 X1 Z1 FILE VOLUME footsteps on that floor area
//   materialsound MATERIAL FILE VOLUME footsteps on every floor box of MATERIAL
//   ambience FILE VOLUME [X Z NEAR FAR] a looped sound, fading from NEAR to FAR of X Z
// Depends on scene_line.h; the room's sound file these become is written by
// scene_sound.cpp.
#pragma once

#include "scene.h"
#include "scene_line.h"

bool readSoundLine(Scene& scene, SceneLine& line);
bool readFloorSound(Scene& scene, SceneLine& line);
bool readMaterialSound(Scene& scene, SceneLine& line);
bool readAmbience(Scene& scene, SceneLine& line);
// Checks what the sound lines need of the whole scene: the game's capacities for
// floor areas and ambiences, and one sound per event; false with error set.
bool checkSceneSounds(const Scene& scene, SceneMessage& error);
