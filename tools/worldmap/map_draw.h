// worldmap's drawing: a plain RGB canvas with filled and outlined rectangles, lines
// and arrows, in pixels from the top left, written as a PNG. Depends on
// tools/common's PNG writer. Limits: lines are one pixel wide (arrows three).
#pragma once

#include <stdint.h>

#include <vector>

// One colour, RGB 0..255.
struct MapColour {
    uint8_t r, g, b;
};

// The colours of the drawing, each for one kind of thing.
const MapColour kMapBackground = {24, 24, 28};
const MapColour kMapFloor = {92, 96, 104};
const MapColour kMapSolid = {40, 40, 44};
const MapColour kMapMessage = {255, 230, 0};
const MapColour kMapObject = {0, 220, 60};
const MapColour kMapDoor = {0, 230, 230};
const MapColour kMapArrival = {255, 0, 255};
const MapColour kMapNeed = {255, 140, 0};
const MapColour kMapUnreachable = {230, 30, 30};
const MapColour kMapFrame = {200, 200, 200};

struct MapCanvas {
    int width, height;
    std::vector<uint8_t> rgb;  // rows from the top

    // A canvas of the background colour.
    MapCanvas(int w, int h);
    // Sets one pixel; those off the canvas are left out.
    void put(int x, int y, MapColour c);
    // Fills the rectangle x0..x1 by y0..y1 (either order).
    void fill(int x0, int y0, int x1, int y1, MapColour c);
    // Outlines the rectangle, thickness pixels in.
    void outline(int x0, int y0, int x1, int y1, MapColour c, int thickness = 1);
    // A line from (x0, y0) to (x1, y1), width pixels across.
    void line(int x0, int y0, int x1, int y1, MapColour c, int width = 1);
    // A line with a head at its end.
    void arrow(int x0, int y0, int x1, int y1, MapColour c);
    // Writes the canvas as a PNG; false on failure.
    bool writePng(const char* fileName) const;
};
