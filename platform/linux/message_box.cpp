// Modal message boxes over SDL's message box, with one OK button that Return and
// Escape also press. Tests record boxes instead of showing them (testing.h); with
// GAME_MESSAGE_BOXES=stderr a run prints them instead.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "platform/linux/layer.h"
#include "platform/linux/testing.h"

namespace {

struct CapturedBox {
    std::string text;
    std::string caption;
    HWND owner;
};

bool capturing = false;
std::vector<CapturedBox> captured;

}  // namespace

void platformCaptureMessageBoxes(bool capture) { capturing = capture; }
void platformClearCapturedMessageBoxes() { captured.clear(); }
int platformCapturedMessageBoxCount() { return (int)captured.size(); }

const char* platformCapturedMessageBoxText(int index) {
    if (index < 0 || index >= (int)captured.size()) return "";
    return captured[index].text.c_str();
}

const char* platformCapturedMessageBoxCaption(int index) {
    if (index < 0 || index >= (int)captured.size()) return "";
    return captured[index].caption.c_str();
}

HWND platformCapturedMessageBoxOwner(int index) {
    if (index < 0 || index >= (int)captured.size()) return nullptr;
    return captured[index].owner;
}

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT) {
    if (!text) text = "";
    if (!caption) caption = "Error";
    if (capturing) {
        captured.push_back(CapturedBox{text, caption, owner});
        return IDOK;
    }
    const char* mode = getenv("GAME_MESSAGE_BOXES");
    if (mode && strcmp(mode, "stderr") == 0) {
        fprintf(stderr, "%s: %s%s", caption, text,
                text[0] && text[strlen(text) - 1] == '\n' ? "" : "\n");
        return IDOK;
    }

    SDL_MessageBoxButtonData button = {};
    button.flags = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    button.buttonid = IDOK;
    button.text = "OK";
    SDL_MessageBoxData box = {};
    box.flags = SDL_MESSAGEBOX_ERROR;
    box.window = owner && !owner->destroyed ? owner->sdl : nullptr;
    box.title = caption;
    box.message = text;
    box.numbuttons = 1;
    box.buttons = &button;
    int pressed = 0;
    if (SDL_ShowMessageBox(&box, &pressed) != 0)
        fprintf(stderr, "%s: %s%s", caption, text,
                text[0] && text[strlen(text) - 1] == '\n' ? "" : "\n");
    return IDOK;
}
