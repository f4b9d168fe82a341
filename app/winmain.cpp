// The program's entry point and its contact with the window system: the window
// class and popup window, the message loop that runs a frame whenever no message
// is pending, and the window procedure that fills the current room's key table
// (a key pressed since the last frame stays held for the next one, even when it is
// released before that frame runs).
// An optional first argument of the command line names the world folder, which
// becomes the working folder before anything is read. Recorded play (GAME_RECORD,
// GAME_REPLAY) is read from the environment first and runs the loop's frames when
// on. Depends on the game record, recorded play and the platform's USER32/KERNEL32
// calls. Limits: the folder name is at most
// kMaxFolderName characters; a quoted argument may hold spaces, no quotes.
#include "app/game.h"
#include "app/recorded_play.h"

#include <stdio.h>
#include <string.h>

static const char kClassName[] = "Class of the game";
static const char kWindowTitle[] = "Title of the game";

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_DESTROY:
    case WM_QUIT:
        PostQuitMessage(0);
        return 0;
    case WM_KEYDOWN:
        game.pressKey((int)(wParam & 0xFF));
        return 0;
    case WM_KEYUP:
        game.releaseKey((int)(wParam & 0xFF));
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

void openGameWindow() {
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof(WNDCLASSEXA);
    windowClass.lpfnWndProc = windowProc;
    windowClass.lpszClassName = kClassName;
    RegisterClassExA(&windowClass);

    game.window = CreateWindowExA(0, kClassName, kWindowTitle, WS_POPUP, 0, 0, kViewportWidth,
                                  kViewportHeight, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(game.window, SW_SHOW);
    ShowCursor(FALSE);
}

bool worldFolderArgument(const char* commandLine, char* folder, size_t size) {
    if (size == 0) return false;
    folder[0] = 0;
    if (!commandLine) return false;
    const char* at = commandLine;
    while (*at == ' ' || *at == '\t') ++at;
    const char* end = nullptr;
    if (*at == '"') {
        ++at;
        end = strchr(at, '"');
        if (!end) end = at + strlen(at);
    } else {
        end = at;
        while (*end && *end != ' ' && *end != '\t') ++end;
    }
    const size_t length = (size_t)(end - at);
    if (length == 0 || length >= size) return false;
    memcpy(folder, at, length);
    folder[length] = 0;
    return true;
}

void runLoopIteration(MSG& message) {
    if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (!recordedPlay.passMessage(message)) return;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    } else {
        recordedPlay.runFrame();
    }
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
    // Recorded play names its files from the folder the game was started in.
    if (!recordedPlay.start()) return 1;
    char folder[kMaxFolderName + 1];
    if (worldFolderArgument(commandLine, folder, sizeof folder) && !SetCurrentDirectoryA(folder)) {
        char text[kMaxFolderName + 64];
        snprintf(text, sizeof text, "Cannot open the world folder %s.", folder);
        MessageBoxA(nullptr, text, "Error", MB_OK);
        return 1;
    }
    openGameWindow();
    if (!game.window) {
        // Nothing could be shown: say so rather than run frames nobody sees.
        MessageBoxA(nullptr, "Cannot create the game's window.", "Error", MB_OK);
        return 1;
    }
    game.startClock(recordedPlay.clockStart());
    MSG message = {};
    while (message.message != WM_QUIT) runLoopIteration(message);
    // The device may still be opening on its thread: that ends before the platform's
    // audio does.
    gameSound.stop();
    const bool recorded = recordedPlay.finish();
    // 0 unless the game ended for a world it cannot play or a recording it could not write.
    return recorded ? (int)message.wParam : 1;
}
