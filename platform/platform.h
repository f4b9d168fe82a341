// The one header through which the game reaches its platform: windowing and
// messages (USER32), the tick counter (KERNEL32), pixel formats, buffer swap and
// fonts (GDI32), rendering contexts and font display lists (WGL), wave output
// (WINMM's waveOut calls), and OpenGL 1.1.
//
// On Windows these come from the system's own headers. Everywhere else they come
// from our small stand-in layer in platform/linux/, which implements just the calls
// the game makes, with the platform's names and signatures, over SDL2, FreeType
// with fontconfig, SDL2's audio, and the system's OpenGL.
#pragma once

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <mmsystem.h>
#include <GL/gl.h>
#else
#include "platform/linux/win32.h"
#include <GL/gl.h>
#endif
