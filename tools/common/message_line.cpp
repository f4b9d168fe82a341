// The message line's start and the characters that fit on it, from the overlay's
// print position, the game's projection (frustum -1 to 1 at near distance 1, the
// window 1024 pixels wide) and the font's advance.
#include "message_line.h"

#include <math.h>

#include "world/projection.h"  // the viewport's width
#include "text/message_overlay.h"

double messageLineStartPixel() {
    // The frustum maps x / -z from -1 .. 1 onto the window's width.
    const double ndcX = kMessageX / -(double)kMessageZ;
    return (ndcX + 1) * 0.5 * kViewportWidth;
}

int messageLineCharacters() {
    return (int)floor((kViewportWidth - messageLineStartPixel()) / kMessageFontWidth);
}
