// worldmap's canvas. Depends on map_draw.h and tools/common's PNG writer.
#include "map_draw.h"

#include <math.h>
#include <stdlib.h>

#include "image_write.h"

// The cast comes first so the byte count is worked out in size_t, not int. The buffer must exist
// before fill runs, as put writes straight into it.
MapCanvas::MapCanvas(int w, int h) : width(w), height(h), rgb((size_t)w * h * 3) {
    fill(0, 0, w - 1, h - 1, kMapBackground);
}

// Every shape ends up here, so this one clip lets callers draw partly or wholly off the canvas.
void MapCanvas::put(int x, int y, MapColour c) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    uint8_t* p = &rgb[((size_t)y * width + x) * 3];
    p[0] = c.r, p[1] = c.g, p[2] = c.b;
}

void MapCanvas::fill(int x0, int y0, int x1, int y1, MapColour c) {
    if (x0 > x1) { const int t = x0; x0 = x1; x1 = t; }
    if (y0 > y1) { const int t = y0; y0 = y1; y1 = t; }
    // Both ends are included: x from 2 to 4 paints three pixels.
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) put(x, y, c);
}

void MapCanvas::outline(int x0, int y0, int x1, int y1, MapColour c, int thickness) {
    if (x0 > x1) { const int t = x0; x0 = x1; x1 = t; }
    if (y0 > y1) { const int t = y0; y0 = y1; y1 = t; }
    // Each pass draws a ring one pixel further in, which relies on the corners being sorted above.
    for (int k = 0; k < thickness; ++k) {
        fill(x0 + k, y0 + k, x1 - k, y0 + k, c);
        fill(x0 + k, y1 - k, x1 - k, y1 - k, c);
        fill(x0 + k, y0 + k, x0 + k, y1 - k, c);
        fill(x1 - k, y0 + k, x1 - k, y1 - k, c);
    }
}

void MapCanvas::line(int x0, int y0, int x1, int y1, MapColour c, int w) {
    // Stepping along the longer axis leaves no gaps: (0,0) to (4,2) takes 4 steps, with y going 0,
    // 0, 1, 1, 2.
    const int steps = abs(x1 - x0) > abs(y1 - y0) ? abs(x1 - x0) : abs(y1 - y0);
    for (int i = 0; i <= steps; ++i) {
        // A line of no length has 0 steps; the test avoids dividing by zero and draws one dot.
        const int x = steps ? x0 + (x1 - x0) * i / steps : x0, y = steps ? y0 + (y1 - y0) * i / steps : y0;
        fill(x - w / 2, y - w / 2, x + w / 2, y + w / 2, c);
    }
}

void MapCanvas::arrow(int x0, int y0, int x1, int y1, MapColour c) {
    line(x0, y0, x1, y1, c, 3);
    const double angle = atan2((double)(y1 - y0), (double)(x1 - x0));
    for (int side = -1; side <= 1; side += 2) {
        // Adding pi turns back along the shaft, 0.45 radians to either side: an arrow ending at
        // (100,0) from the left gets strokes to (89,5) and (89,-5).
        const double a = angle + M_PI + side * 0.45;
        line(x1, y1, x1 + (int)lround(cos(a) * 12), y1 + (int)lround(sin(a) * 12), c, 3);
    }
}

bool MapCanvas::writePng(const char* fileName) const {
    // The writer takes rows bottom first.
    std::vector<uint8_t> bottomUp(rgb.size());
    const size_t row = (size_t)width * 3;
    for (int y = 0; y < height; ++y)
        for (size_t i = 0; i < row; ++i) bottomUp[(size_t)(height - 1 - y) * row + i] = rgb[(size_t)y * row + i];
    // The :: is needed, since the method's own name hides the global writer.
    return ::writePng(fileName, width, height, bottomUp.data());
}
