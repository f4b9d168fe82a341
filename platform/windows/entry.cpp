// The Windows executable's own source. The system starts the program at WinMain,
// which the game library provides (app/winmain.cpp); this file only makes sure the
// linker takes it from that library. Depends on the system's <windows.h> through
// platform/platform.h. Limits: nothing else of the game lives here.
#include "platform/platform.h"

// The C runtime's start code asks for WinMain only after the game library has been
// searched, so this object names it first and the library's WinMain is linked in.
__attribute__((used)) static int(WINAPI* const kEntryPoint)(HINSTANCE, HINSTANCE, LPSTR, int) =
    WinMain;
