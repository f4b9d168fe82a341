// The depth picture of a view as grey, for authors to see what hides the character:
// the nearest scenery white, the farthest dark grey, linear in distance between,
// and pixels where nothing stands (the far distance or beyond) black.
// Depends on the game's depth picture (world/depth_picture.h) only.
#pragma once

#include <stdint.h>

#include <vector>

#include "world/depth_picture.h"

// Grey level of the farthest scenery, so it stays apart from nothing at all.
const int kDepthGreyFarthest = 40;

// The picture as 1024 × 768 RGB rows, bottom row first; all black when it is empty.
std::vector<uint8_t> depthAsGrey(const DepthPicture& picture);
