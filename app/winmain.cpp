// The program's entry point and its contact with the window system: the window
// class and popup window, the message loop that runs a frame whenever no message
// is pending, and the window procedure that fills the current room's key table.
#include "app/game.h"

static const char kClassName[] = "Class of the game";
static const char kWindowTitle[] = "Title of the game";

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_DESTROY:
    case WM_QUIT:
        PostQuitMessage(0);
        return 0;
    case WM_KEYDOWN:
        game.room().keys[wParam & 0xFF] = 1;
        return 0;
    case WM_KEYUP:
        game.room().keys[wParam & 0xFF] = 0;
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

void runLoopIteration(MSG& message) {
    if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    } else {
        game.advanceClock(GetTickCount());
        game.frame();
    }
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    openGameWindow();
    game.startClock(GetTickCount());
    MSG message = {};
    while (message.message != WM_QUIT) runLoopIteration(message);
    return 0;
}
