// The depth of a drawn view: what the depth buffer holds after SceneRenderer::
// renderView, read back and turned into eye-space distances along the camera's axis,
// the values of the view's depth picture. Depends on OpenGL 1.1 and the game's
// depth conversion (world/depth_picture.h). Limits: the whole 1024 × 768 frame.
#pragma once

#include <vector>

// The distances of every pixel of the frame just drawn, bottom row first; pixels
// where nothing was drawn get the far distance.
std::vector<float> readViewDistances();
