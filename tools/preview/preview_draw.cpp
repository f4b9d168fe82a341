// Preview drawing of a room view with its trigger boxes and door areas as coloured
// wireframes. Depends on Room::draw and OpenGL 1.1 immediate mode.
#include "preview_draw.h"

#include <stddef.h>
#include <stdio.h>
#include <string.h>

#include "input_file.h"  // the story file read within its bound, never a FIFO
#include "platform/platform.h"

// Returns a pointer to one of the header's constant colours, not a copy, so the caller has nothing
// to free. A kind without a case of its own gets the grey of kPreviewOtherColour.
const uint8_t* previewKindColour(int kind) {
    switch (kind) {
        case kTriggerSolid: return kPreviewSolidColour;
        case kTriggerCamera: return kPreviewCameraColour;
        case kTriggerMessage: return kPreviewMessageColour;
        default: return kPreviewOtherColour;
    }
}

void drawBoxEdges(const TriggerBox& box, const uint8_t colour[3]) {
    // Half the size goes to each side of the centre: centre 1 with size 4 gives -1 to 3.
    const float lo[3] = {box.centre.x - box.size.x * 0.5f, box.centre.y - box.size.y * 0.5f,
                         box.centre.z - box.size.z * 0.5f};
    const float hi[3] = {box.centre.x + box.size.x * 0.5f, box.centre.y + box.size.y * 0.5f,
                         box.centre.z + box.size.z * 0.5f};
    glColor3ub(colour[0], colour[1], colour[2]);
    glBegin(GL_LINES);
    // Each edge runs along one axis between two corners that differ only there.
    for (int axis = 0; axis < 3; ++axis) {
        for (int corner = 0; corner < 4; ++corner) {
            float a[3], b[3];
            int bit = 0;
            for (int k = 0; k < 3; ++k) {
                if (k == axis) {
                    a[k] = lo[k];
                    b[k] = hi[k];
                } else {
                    // The two low bits of corner choose low or high for the two axes other than
                    // axis, and bit moves on only for those. With axis 1 and corner 2, x takes bit
                    // 0 (low) and z takes bit 1 (high), so the edge rises in y there.
                    a[k] = b[k] = ((corner >> bit) & 1) ? hi[k] : lo[k];
                    ++bit;
                }
            }
            glVertex3f(a[0], a[1], a[2]);
            glVertex3f(b[0], b[1], b[2]);
        }
    }
    glEnd();
}

std::vector<TriggerBox> readStoryDoors(const char* storyFile) {
    std::vector<TriggerBox> doors;
    std::string why;
    FILE* f = openInputFile(storyFile, kMaxToolTextFileBytes, why);
    if (!f) return doors;
    char line[1024];
    while (fgets(line, sizeof line, f)) {
        float x0, z0, x1, z1;
        // All four numbers must parse; text after the fourth is ignored.
        if (sscanf(line, " door %f %f %f %f", &x0, &z0, &x1, &z1) != 4) continue;
        // Door areas reach through the player, as the other floor areas do.
        TriggerBox door = {};
        // Centre 0.5 and height 3 span y -1 to 2. The line "door -1 4 1 5" gives centre (0, 0.5,
        // 4.5) and size (2, 3, 1); the corners may come in either order, as the size takes the
        // positive difference.
        door.centre.set((x0 + x1) * 0.5f, 0.5f, (z0 + z1) * 0.5f);
        door.size.set(x1 > x0 ? x1 - x0 : x0 - x1, 3.0f, z1 > z0 ? z1 - z0 : z0 - z1);
        doors.push_back(door);
    }
    fclose(f);
    return doors;
}

std::vector<uint8_t> renderPreview(Room& room, int view, const std::vector<TriggerBox>& doors,
                                   const std::vector<std::pair<float, float>>& starts) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const int saved = room.currentView;
    // The view is handed to draw() through the room itself, so the caller's value is put back
    // afterwards. An index outside 0..kMaxViews-1 becomes 0.
    room.currentView = (view >= 0 && view < kMaxViews) ? view : 0;
    room.draw();
    room.currentView = saved;
    glLineWidth(2);
    const int triggers = room.triggerCount < kMaxTriggers ? room.triggerCount : kMaxTriggers;
    // drawBoxEdges sets no matrix, so the boxes fall under the modelview matrix that room.draw()
    // leaves behind.
    for (int i = 0; i < triggers; ++i) drawBoxEdges(room.triggers[i], previewKindColour(room.triggers[i].kind));
    const int objects = room.objectCount < kMaxObjects ? room.objectCount : kMaxObjects;
    for (int i = 0; i < objects; ++i) drawBoxEdges(room.objects[i].zone, kPreviewZoneColour);
    for (const TriggerBox& door : doors) drawBoxEdges(door, kPreviewDoorColour);
    // The player's box at each place play starts in the room.
    for (const auto& place : starts) {
        TriggerBox start = {};
        start.centre.set(place.first, 0, place.second);
        start.size.set(kPlayerBoxSize[0], kPlayerBoxSize[1], kPlayerBoxSize[2]);
        drawBoxEdges(start, kPreviewStartColour);
    }
    glLineWidth(1);
    // Colour and line width outlive this call in the context, so both are set back after the last
    // box.
    glColor3f(1, 1, 1);
    glFinish();
    std::vector<uint8_t> pixels((size_t)1024 * 768 * 3);
    // Rows are packed without padding, 3072 bytes each, which is what the size of pixels counts
    // on.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 1024, 768, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}
