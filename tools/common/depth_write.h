// Writing depth pictures, the side files of camera views that hide the character
// behind the scenery: the 8 bytes "DEPTH v1", width and height as 32-bit
// little-endian unsigned integers, then one little-endian 32-bit float per pixel,
// bottom row first, the eye-space distance along the camera's axis (the layout the
// game's world/depth_picture.h reads). Depends on the C library only.
#pragma once

#include <stdint.h>

// Writes a depth picture of width × height distances, bottom row first; false on
// failure (the file may then be incomplete).
bool writeDepthPicture(const char* fileName, int width, int height, const float* distances);
