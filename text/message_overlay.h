// MessageOverlay: the one line of white text near the bottom left of the screen,
// with the timer that decides when a message may go up and when the action key
// may take it down.
#pragma once

#include <stdint.h>

#include "text/bitmap_font.h"

// Milliseconds a message must have been up before the action key takes it down;
// also the timer's start value and the value a forced message sets.
const float kMessageHoldMs = 500.0f;
// Where the message's first character is printed, under an identity modelview matrix.
const float kMessageX = -0.9f;
const float kMessageY = -0.8f;
const float kMessageZ = -1.01f;
// Character width and height of the message font, in pixels; it is monospaced.
const int kMessageFontWidth = 20;
const int kMessageFontHeight = 30;

struct MessageOverlay {
    char text[256];
    float sinceShownMs;
    uint8_t visible;
    BitmapFont font;

    // Hidden, with the timer at 500 so the first message can go up at once.
    MessageOverlay() : sinceShownMs(kMessageHoldMs), visible(0) {}

    // Puts a message up if none is up and the timer has reached 500 ms; force puts
    // it up whatever is shown.
    void show(const char* message, bool force);
    // Takes the message down once the timer has passed 500 ms.
    void dismiss();
    // Lets the action key take the message down, advances the timer and draws a
    // visible message; true when it drew one.
    bool draw(float frameMs, bool actionHeld);
    // Prints nothing visible, in the state draw() prints with, so that the first
    // message shown costs no more than any other; leaves the identity modelview.
    void prepare();
};
