// The game's projection and rendering context format, shared by the game, its tests
// and the tools that draw as the game does (roombuild's pictures, preview, the depth
// checks): the 1024 x 768 viewport, the frustum -1 ... 1 at near 1 and far 100, and
// the pixel format every GL context of the game is made with. Depends on the
// platform header (GDI's pixel formats, OpenGL 1.1).
#pragma once

#include "platform/platform.h"

// Projection of every frame: viewport and frustum.
const int kViewportWidth = 1024;
const int kViewportHeight = 768;

// Viewport 1024 × 768 and the frustum −1 … 1 at near 1, far 100; leaves the
// modelview matrix current and the identity.
void setGameProjection();

// Gives the device context the game's pixel format: RGBA, double-buffered, with a
// 24-bit depth buffer. Every GL context of the game, its tests and tools is made so.
void setGamePixelFormat(HDC deviceContext);
