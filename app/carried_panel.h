// The carried panel: what the player carries, over the view while Tab or I holds it
// open, one row a thing (up to 16), each with the thing's picture NAME.thing.bmp
// from the world folder when it has one (64 x 64, magenta transparent) beside its
// words. Also the screen drawing the panel and the ending card share: rectangles and
// text placed in window pixels. Depends on the story records, the texture code, the
// bitmap font and OpenGL. Limits: pictures are read once, at start-up; a thing name
// holding '/', '\' or ".." is refused, as is a link or anything but a regular file;
// words longer than a row are cut.
#pragma once

#include <stdint.h>

#include "text/bitmap_font.h"
#include "story/story.h"
#include "world/texture.h"

// A thing's picture: its name and this ending, 64 x 64 pixels.
const char kThingPictureEnding[] = ".thing.bmp";
const int kThingPictureSize = 64;

struct CarriedPanel {
    // The panel is on the screen.
    uint8_t open;
    // Each thing's picture; id 0 where the world has none.
    Texture pictures[kMaxStoryThings];

    // Reads the picture of every thing the story declares that has one.
    void loadPictures(const Story& story);
    // Draws the panel over the frame with the things carried; leaves the identity
    // modelview and the states off.
    void draw(const Story& story, BitmapFont& font) const;
};

// Writes the picture file's name of thing name into fileName; false for a name that
// could leave the world folder or does not fit.
bool thingPictureName(const char* name, char* fileName, int size);

// Draws a flat rectangle from window pixel (x0, y0) to (x1, y1) (0, 0 the bottom
// left) in the colour given, blended by its alpha, under the identity modelview.
void drawScreenRect(float x0, float y0, float x1, float y1, float r, float g, float b, float a);
// Prints text with its first glyph's origin at window pixel (x, y) in the current colour.
void printOnScreen(BitmapFont& font, float x, float y, const char* text);
