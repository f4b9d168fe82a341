// MessageOverlay: the one line of white text near the bottom left of the screen,
// with the timer that decides when a message may go up and when the action key
// may take it down. Beyond that: a notice (the game's own word, such as "Game
// saved.") goes by itself after kNoticeMs and gives way to any message, and a
// message may carry a note drawn on the line above it ("You use the small key.").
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
// How long a notice stays up by itself.
const float kNoticeMs = 3000.0f;
// Where the note is printed: one line above the message.
const float kNoteY = -0.705f;
// Longest note, with its NUL.
const int kNoteSize = 64;

struct MessageOverlay {
    char text[256];
    float sinceShownMs;
    uint8_t visible;
    BitmapFont font;
    // The message up is a notice: it holds nobody still and goes by itself.
    uint8_t notice;
    // The line above the message; empty for none.
    char note[kNoteSize];

    // Hidden, with the timer at 500 so the first message can go up at once.
    MessageOverlay() : sinceShownMs(kMessageHoldMs), visible(0), notice(0), note() {}

    // Puts a notice up at once, over whatever is shown.
    void notify(const char* message);
    // Sets the note over the message up now (cut to fit).
    void setNote(const char* words);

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
