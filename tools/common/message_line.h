// How many characters of a message fit on the game's one message line: the line
// starts where the overlay prints it and every character of the monospaced message
// font moves on by the font's width; characters past the window's right edge are
// not seen. Depends on the overlay's and the window's constants (header only).
#pragma once

// The number of characters that fit between the message's start and the right edge
// of the 1024-pixel-wide window (48 with the game's font).
int messageLineCharacters();
// The pixel column, from the left edge, at which the message's first character starts.
double messageLineStartPixel();
