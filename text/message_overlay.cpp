// The message overlay: one line of white text near the bottom left of the screen,
// with the timer that decides when a message may go up (timer at least 500 ms, none
// up, or forced) and when the action key may take it down (timer past 500 ms).
// Depends on the bitmap font and OpenGL. The text is copied unchanged and cut to
// 255 characters; an empty message still counts as up.
#include "text/message_overlay.h"

#include <string.h>

void MessageOverlay::show(const char* message, bool force) {
    // A notice gives way to any message.
    if (force || (visible && notice)) {
        visible = 0;
        sinceShownMs = kMessageHoldMs;
    }
    if (sinceShownMs >= kMessageHoldMs && !visible) {
        memset(text, 0, sizeof(text));
        if (message) strncpy(text, message, sizeof(text) - 1);
        visible = 1;
        sinceShownMs = 0;
        notice = 0;
        note[0] = 0;
    }
}

void MessageOverlay::notify(const char* message) {
    show(message, true);
    notice = 1;
}

void MessageOverlay::setNote(const char* words) {
    note[0] = 0;
    if (words) strncat(note, words, sizeof note - 1);
}

void MessageOverlay::dismiss() {
    // Deliberately blind to visible: with no message up it still resets a timer
    // that has passed 500 ms.
    if (sinceShownMs > kMessageHoldMs) {
        visible = 0;
        sinceShownMs = 0;
    }
}

bool MessageOverlay::draw(float frameMs, bool actionHeld) {
    if (actionHeld) dismiss();
    sinceShownMs = sinceShownMs + frameMs;
    if (visible && notice && sinceShownMs > kNoticeMs) {
        // Gone by itself; the next message may come at once.
        visible = 0;
        notice = 0;
        sinceShownMs = kMessageHoldMs;
    }
    if (!visible) return false;
    glLoadIdentity();
    glColor4f(1, 1, 1, 1);
    if (note[0]) font.print(kMessageX, kNoteY, kMessageZ, "%s", note);
    font.print(kMessageX, kMessageY, kMessageZ, "%s", text);
    return true;
}

void MessageOverlay::prepare() {
    glLoadIdentity();
    glColor4f(1, 1, 1, 1);
    font.prepare(kMessageX, kMessageY, kMessageZ);
}
