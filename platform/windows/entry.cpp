// The Windows executable's own source. The system starts the program at WinMain,
// which the game library provides (app/winmain.cpp); this file only makes sure the
// linker takes it from that library. Depends on the system's <windows.h> through
// platform/platform.h. Limits: nothing else of the game lives here.
#include "platform/platform.h"

// The GNU linker reaches the C runtime's request for WinMain only after it has
// searched the game library, so this object names WinMain first and the library's
// WinMain is linked in. A variable with external linkage keeps the reference alive
// under any optimisation, with any compiler.
extern int(WINAPI* const gameEntryPoint)(HINSTANCE, HINSTANCE, LPSTR, int);
int(WINAPI* const gameEntryPoint)(HINSTANCE, HINSTANCE, LPSTR, int) = WinMain;
