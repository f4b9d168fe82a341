// Writing the room file the game reads from a scene: the views with the camera
// transforms the pictures were drawn with, the solid boxes and the floor areas as
// trigger boxes, and the objects with their sprites and zones. Depends on the C
// library and world/room.h (the trigger kinds).
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "scene.h"
#include "world/room.h"

void putFloat(FILE* f, float value, char after) {
    char text[32];
    snprintf(text, sizeof text, "%g", value);
    if (strtof(text, nullptr) != value) snprintf(text, sizeof text, "%.9g", value);
    if (!strcmp(text, "-0")) strcpy(text, "0");
    fprintf(f, "%s%c", text, after);
}

namespace {

// Prints six floats, each followed by a space.
void putFloats(FILE* f, float a, float b, float c, float d, float e, float g) {
    const float values[6] = {a, b, c, d, e, g};
    for (float v : values) putFloat(f, v, ' ');
}

}  // namespace

void writeMessageWord(FILE* f, const char* text) {
    for (const char* c = text; *c; ++c) fputc(*c == ' ' ? '_' : *c, f);
}

bool Scene::writeRoomFile(const char* fileName) const {
    FILE* f = fopen(fileName, "w");
    if (!f) return false;
    fprintf(f, "%d\n", viewCount);
    for (int i = 0; i < viewCount; ++i) {
        float rotation[3], position[3];
        viewTransform(i, rotation, position);
        // Printed so that they read back as exactly the floats the pictures were drawn with.
        fprintf(f, "%s ", views[i].picture);
        putFloats(f, rotation[0], rotation[1], rotation[2], position[0], position[1], position[2]);
        fputc('\n', f);
    }
    int solidCount = 0;
    for (int i = 0; i < boxCount; ++i) solidCount += boxes[i].solid ? 1 : 0;
    fprintf(f, "%d\n", solidCount + areaCount);
    for (int i = 0; i < boxCount; ++i) {
        const SceneBox& box = boxes[i];
        if (!box.solid) continue;
        putFloats(f, (box.min[0] + box.max[0]) * 0.5f, (box.min[1] + box.max[1]) * 0.5f, (box.min[2] + box.max[2]) * 0.5f,
                  box.max[0] - box.min[0], box.max[1] - box.min[1], box.max[2] - box.min[2]);
        fprintf(f, "%d\n", kTriggerSolid);
    }
    for (int i = 0; i < areaCount; ++i) {
        const SceneArea& area = areas[i];
        putFloats(f, (area.x0 + area.x1) * 0.5f, (kAreaBottom + kAreaTop) * 0.5f, (area.z0 + area.z1) * 0.5f,
                  area.x1 - area.x0, kAreaTop - kAreaBottom, area.z1 - area.z0);
        fprintf(f, "%d ", area.kind);
        if (area.kind == kTriggerCamera) fprintf(f, "%d\n", area.targetView);
        else {
            writeMessageWord(f, area.text);
            fputc('\n', f);
        }
    }
    fprintf(f, "%d\n", objectCount);
    for (int i = 0; i < objectCount; ++i) {
        const SceneObject& object = objects[i];
        const SpriteQuad q = spriteQuad(i);
        const SceneArea& zone = object.zone;
        // White, opaque, blended and textured: the sprite's dark surround is keyed out.
        putFloats(f, q.x0, q.y0, q.z, q.x1, q.y1, q.z);
        fprintf(f, "%s 1 1 1 1 1 1\n", object.sprite);
        putFloats(f, (zone.x0 + zone.x1) * 0.5f, (kAreaBottom + kAreaTop) * 0.5f, (zone.z0 + zone.z1) * 0.5f,
                  zone.x1 - zone.x0, kAreaTop - kAreaBottom, zone.z1 - zone.z0);
        writeMessageWord(f, object.text);
        fputc('\n', f);
    }
    return fclose(f) == 0;
}
