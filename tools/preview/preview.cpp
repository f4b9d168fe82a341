// preview: draws one camera view of a room file as the game shows it, with every
// trigger box as a wireframe in the colour of its kind (solid red, camera blue,
// message yellow, object zone green, other kinds grey) and the player's start box
// in magenta, into a PNG. Run it in the world folder, where the pictures are.
// With --depth it draws the view's depth picture as grey instead (near white).
// Usage: preview [--depth] ROOM_FILE VIEW OUT.png
// Depends on the game library (Room::load, Room::draw) and tools/common.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "image_write.h"
#include "preview_depth.h"
#include "preview_draw.h"
#include "tool_gl.h"

int main(int argc, char** argv) {
    const bool depth = argc > 1 && !strcmp(argv[1], "--depth");
    if (depth) {
        --argc;
        ++argv;
    }
    if (argc != 4) {
        fprintf(stderr, "usage: preview [--depth] ROOM_FILE VIEW OUT.png\n");
        return 2;
    }
    char* end = nullptr;
    const long view = strtol(argv[2], &end, 10);
    if (*end || view < 0 || view >= kMaxViews) {
        fprintf(stderr, "preview: the view is a number from 0 to %d\n", kMaxViews - 1);
        return 2;
    }
    FILE* probe = fopen(argv[1], "r");
    if (!probe) {
        fprintf(stderr, "preview: cannot open %s\n", argv[1]);
        return 1;
    }
    fclose(probe);
    if (!toolGLContext()) {
        fprintf(stderr, "preview: no OpenGL context\n");
        return 1;
    }
    static Room room;
    room.load(argv[1]);
    if (view >= room.viewCount)
        fprintf(stderr, "preview: %s has %d views; view %ld is empty\n", argv[1], room.viewCount, view);
    if (depth && !room.views[view].depth.loaded()) {
        fprintf(stderr, "preview: view %ld of %s has no usable depth picture\n", view, argv[1]);
        return 1;
    }
    const std::vector<uint8_t> frame = depth ? depthAsGrey(room.views[view].depth) : renderPreview(room, (int)view);
    if (!writePng(argv[3], 1024, 768, frame.data())) {
        fprintf(stderr, "preview: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
