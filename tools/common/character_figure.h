// The world's own character as the sight checks' outline: its files, "terror.txt"
// and "run.txt", read by the game's own readers and posed in the standing pose
// (keyframe 0, or the bind pose without one), measured in world units as the game
// places it: its height, and for each row up from its feet the farthest any of it
// reaches from the upright through its feet, the way a camera on any side may see.
// Depends on the game's character code and texture reading (no GL context needed)
// and player_sight.h. Limits: the standing pose alone.
#pragma once

#include <string>

#include "player_sight.h"

// The outline of the character in the world folder, or false (figure untouched)
// when the folder holds no character the game would draw.
bool worldSightFigure(const std::string& folder, SightFigure& figure);

// The sight checks' outline for a world: its own character's, else the sample's.
SightFigure sightFigureFor(const std::string& folder);
