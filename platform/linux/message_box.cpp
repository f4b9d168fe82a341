// Modal message boxes: every box's text goes to standard error as one line
// ("adventure: " and the text, its line breaks made spaces), and then shows in a
// window of the layer's own, made with SDL in this process, so that the box goes
// with the game whichever way the game ends. The box takes the keyboard focus when
// it opens (no window manager is needed for Return to reach it), draws its whole
// window each time it is drawn, is never smaller than an earlier box (so it hides
// every pixel of one), closes on Return, Space, Escape, its OK button or
// its close button, and closes at once when the program is signalled to end; once
// it has been, later boxes are not shown at all. Keys pressed for other windows
// while a box is up are dropped, as a modal box's owner takes none; their releases
// and close requests go to the message queue. Tests record boxes instead of showing
// them (testing.h); with GAME_MESSAGE_BOXES=stderr a run only writes the lines.
// Where the video driver shows no window (SDL's offscreen driver), or has not
// started, there is only the line. Depends on SDL2, the layer's fonts (font.cpp) and
// its message queue (window.cpp). Limits: at most kMaxBoxLines lines are shown
// (long lines are broken to fit kMaxTextWidth pixels); the line on standard error
// has the whole text.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "platform/linux/layer.h"
#include "platform/linux/testing.h"

namespace {

// Layout of the box, in pixels.
const int kMaxBoxLines = 40;
const int kMaxTextWidth = 760;
const int kMinBoxWidth = 280;
const int kPadding = 18;
const int kButtonWidth = 88;
const int kButtonHeight = 28;
const int kFontEm = 14;
// Colours, 0xRRGGBB.
const uint32_t kBackground = 0xEEEEEE;
const uint32_t kInk = 0x111111;
const uint32_t kButtonFace = 0xD8D8D8;
const uint32_t kButtonEdge = 0x707070;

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

namespace {

// Where the lines of a box's text begin and how long they are, and the box's size.
struct BoxLayout {
    const char* text;
    int lineStart[kMaxBoxLines];
    int lineLength[kMaxBoxLines];
    int lineCount;
    int lineHeight;
    int ascent;
    int width;
    int height;
    SDL_Rect button;

    // Breaks text into lines no wider than kMaxTextWidth (at a space where there is
    // one) and sizes the box around them and its button.
    void lay(HFONT font, const char* boxText);
};

int textWidth(HFONT font, const char* text, int length) {
    int width = 0;
    platformDrawText(font, text, length, nullptr, 0, 0, 0, &width);
    return width;
}

void BoxLayout::lay(HFONT font, const char* boxText) {
    text = boxText;
    lineCount = 0;
    ascent = font ? font->ascent : kFontEm;
    lineHeight = (font ? font->ascent + font->descent : kFontEm + 4) + 3;
    int widest = 0;
    int at = 0;
    const int end = (int)strlen(text);
    while (at < end && lineCount < kMaxBoxLines) {
        int stop = at;
        while (stop < end && text[stop] != '\n') ++stop;
        // The longest start of [at, stop) that fits, broken after a space if it can be.
        int length = stop - at;
        while (length > 1 && textWidth(font, text + at, length) > kMaxTextWidth) {
            int cut = length - 1;
            while (cut > 0 && text[at + cut] != ' ') --cut;
            length = cut > 0 ? cut : length - 1;
        }
        lineStart[lineCount] = at;
        lineLength[lineCount] = length;
        const int width = textWidth(font, text + at, length);
        if (width > widest) widest = width;
        ++lineCount;
        at += length;
        while (at < end && text[at] == ' ') ++at;
        if (at < end && text[at] == '\n') ++at;
    }
    if (lineCount == 0) lineCount = 1, lineStart[0] = 0, lineLength[0] = 0;
    width = widest + 2 * kPadding;
    if (width < kMinBoxWidth) width = kMinBoxWidth;
    height = kPadding + lineCount * lineHeight + kPadding + kButtonHeight + kPadding;
    // A box is never smaller than an earlier one, and both sides are even, so that
    // centred on the screen it covers every place an earlier box took: the game's
    // window under it is not drawn again while the game is still starting.
    static int largestWidth = 0, largestHeight = 0;
    width = (width + 1) / 2 * 2;
    height = (height + 1) / 2 * 2;
    if (width < largestWidth) width = largestWidth;
    if (height < largestHeight) height = largestHeight;
    largestWidth = width;
    largestHeight = height;
    button = SDL_Rect{(width - kButtonWidth) / 2, height - kPadding - kButtonHeight, kButtonWidth, kButtonHeight};
}

void fill(SDL_Surface* surface, const SDL_Rect& rect, uint32_t colour) {
    SDL_FillRect(surface, &rect, SDL_MapRGB(surface->format, colour >> 16, (colour >> 8) & 0xFF, colour & 0xFF));
}

// Draws the whole box into its window: background, text lines, the OK button.
void drawBox(SDL_Window* window, HFONT font, const BoxLayout& layout) {
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface) return;
    fill(surface, SDL_Rect{0, 0, surface->w, surface->h}, kBackground);
    for (int i = 0; i < layout.lineCount; ++i)
        platformDrawText(font, layout.text + layout.lineStart[i], layout.lineLength[i], surface, kPadding,
                         kPadding + i * layout.lineHeight + layout.ascent, kInk, nullptr);
    const SDL_Rect& b = layout.button;
    fill(surface, b, kButtonEdge);
    fill(surface, SDL_Rect{b.x + 1, b.y + 1, b.w - 2, b.h - 2}, kButtonFace);
    const int okWidth = textWidth(font, "OK", 2);
    platformDrawText(font, "OK", 2, surface, b.x + (b.w - okWidth) / 2,
                     b.y + (b.h - layout.lineHeight + 3) / 2 + layout.ascent, kInk, nullptr);
    SDL_UpdateWindowSurface(window);
}

// The SDL window an event is for, or 0.
uint32_t eventWindow(const SDL_Event& event) {
    switch (event.type) {
    case SDL_WINDOWEVENT: return event.window.windowID;
    case SDL_KEYDOWN: case SDL_KEYUP: return event.key.windowID;
    case SDL_MOUSEBUTTONDOWN: case SDL_MOUSEBUTTONUP: return event.button.windowID;
    default: return 0;
    }
}

bool insideRect(const SDL_Rect& rect, int x, int y) {
    return x >= rect.x && y >= rect.y && x < rect.x + rect.w && y < rect.y + rect.h;
}

// Shows the box until it is dismissed or the program is signalled to end.
void showBox(HWND owner, const char* text, const char* caption) {
    static HFONT font = CreateFontA(-kFontEm, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Sans");
    BoxLayout layout;
    layout.lay(font, text);
    SDL_Window* previousFocus = SDL_GetKeyboardFocus();
    // The box is drawn in plain memory, never through a renderer of SDL's that would
    // make a GL context of its own current; the game's is made current again after.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Window* glWindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext glContext = SDL_GL_GetCurrentContext();
    SDL_Window* box = SDL_CreateWindow(caption, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, layout.width,
                                       layout.height, SDL_WINDOW_HIDDEN);
    if (!box) return;
    const uint32_t boxId = SDL_GetWindowID(box);
    if (owner && !owner->destroyed && owner->sdl) SDL_SetWindowModalFor(box, owner->sdl);
    SDL_ShowWindow(box);
    SDL_RaiseWindow(box);
    SDL_SetWindowInputFocus(box);
    drawBox(box, font, layout);

    bool done = false;
    bool pressed = false;
    while (!done && !platformSignalPending()) {
        // Polled, not waited for: SDL's wait would have another X connection wake it
        // up through the box's window, which may be gone by the time the wake-up is sent.
        SDL_Event event;
        if (!SDL_PollEvent(&event)) {
            SDL_Delay(10);
            continue;
        }
        const bool mine = eventWindow(event) == boxId;
        switch (event.type) {
        case SDL_KEYDOWN: {
            const SDL_Keycode key = event.key.keysym.sym;
            if (!event.key.repeat && (key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_SPACE ||
                                      key == SDLK_ESCAPE))
                done = true;
            break;
        }
        case SDL_KEYUP:
            if (!mine) platformQueueEvent(event);
            break;
        case SDL_MOUSEBUTTONDOWN:
            pressed = mine && event.button.button == SDL_BUTTON_LEFT &&
                      insideRect(layout.button, event.button.x, event.button.y);
            break;
        case SDL_MOUSEBUTTONUP:
            done = pressed && mine && insideRect(layout.button, event.button.x, event.button.y);
            pressed = false;
            break;
        case SDL_WINDOWEVENT:
            if (!mine) {
                platformQueueEvent(event);
            } else if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                done = true;
            } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                       event.window.event == SDL_WINDOWEVENT_SHOWN ||
                       event.window.event == SDL_WINDOWEVENT_RESTORED ||
                       event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                drawBox(box, font, layout);
            }
            break;
        case SDL_QUIT:
            platformQueueEvent(event);
            done = true;
            break;
        default:
            break;
        }
    }
    SDL_DestroyWindow(box);
    if (glContext && SDL_GL_GetCurrentContext() != glContext) SDL_GL_MakeCurrent(glWindow, glContext);
    // The keyboard goes back to where it was, or to the game's window.
    SDL_Window* back = owner && !owner->destroyed && owner->sdl ? owner->sdl : previousFocus;
    if (!back) {
        PlatformWindow* shown = platformFirstShownWindow();
        back = shown ? shown->sdl : nullptr;
    }
    if (back) SDL_SetWindowInputFocus(back);
}

// Writes the box's text on standard error as one line.
void writeLine(const char* text) {
    size_t length = strlen(text);
    while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r' || text[length - 1] == ' ')) --length;
    fputs("adventure: ", stderr);
    for (size_t i = 0; i < length; ++i) fputc(text[i] == '\n' || text[i] == '\r' ? ' ' : text[i], stderr);
    fputc('\n', stderr);
    fflush(stderr);
}

}  // namespace

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT) {
    if (!text) text = "";
    if (!caption) caption = "Error";
    if (capturing) {
        captured.push_back(CapturedBox{text, caption, owner});
        return IDOK;
    }
    writeLine(text);
    const char* mode = getenv("GAME_MESSAGE_BOXES");
    if (mode && strcmp(mode, "stderr") == 0) return IDOK;
    if (platformSignalled() || !platformVideoShowsWindows()) return IDOK;
    showBox(owner, text, caption);
    return IDOK;
}
