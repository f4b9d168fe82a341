// What a scene's records say about the room: a material by name, an object's sprite
// rectangle, and where each view's camera stands and what it puts on screen. The
// reading, checking and writing of a scene live in scene_read.cpp, scene_check.cpp
// and scene_write.cpp. Depends on the C library.
#include "scene.h"

#include <math.h>
#include <string.h>

void lookAtTransform(const float eye[3], const float look[3], float rotation[3], float position[3]) {
    const double dx = look[0] - eye[0], dy = look[1] - eye[1], dz = look[2] - eye[2];
    const double across = sqrt(dx * dx + dz * dz);
    // The yaw turns the view's direction into the x = 0 plane facing -z; the pitch
    // then lowers it onto -z.
    rotation[0] = (float)(atan2(-dy, across) * 180.0 / M_PI);
    rotation[1] = (float)(atan2(dx, -dz) * 180.0 / M_PI);
    rotation[2] = 0;
    for (int k = 0; k < 3; ++k) position[k] = -eye[k];
}

int Scene::findMaterial(const char* name) const {
    for (int i = 0; i < materialCount; ++i)
        if (!strcmp(materials[i].name, name)) return i;
    return -1;
}

SpriteQuad Scene::spriteQuad(int objectIndex) const {
    const SceneObject& object = objects[objectIndex];
    float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
    for (int p = 0; p < object.partCount; ++p) {
        for (int k = 0; k < 3; ++k) {
            lo[k] = fminf(lo[k], object.parts[p].min[k]);
            hi[k] = fmaxf(hi[k], object.parts[p].max[k]);
        }
    }
    // A small margin keeps the object's edges off the picture's border.
    const float margin = 0.05f;
    return SpriteQuad{lo[0] - margin, lo[1] - margin, hi[0] + margin, hi[1] + margin, (lo[2] + hi[2]) * 0.5f};
}

void Scene::viewTransform(int viewIndex, float rotation[3], float position[3]) const {
    lookAtTransform(views[viewIndex].eye, views[viewIndex].look, rotation, position);
}

bool Scene::viewShows(int viewIndex, const float point[3]) const { return !viewMisses(viewIndex, point); }

const char* Scene::viewMisses(int viewIndex, const float point[3]) const {
    float rotation[3], position[3];
    viewTransform(viewIndex, rotation, position);
    double p[3] = {point[0] + (double)position[0], point[1] + (double)position[1], point[2] + (double)position[2]};
    // Rz is the identity; then Ry, then Rx, as glRotatef builds them.
    const double y = rotation[1] * M_PI / 180.0, x = rotation[0] * M_PI / 180.0;
    const double ax = cos(y) * p[0] + sin(y) * p[2], az = -sin(y) * p[0] + cos(y) * p[2];
    const double by = cos(x) * p[1] - sin(x) * az, bz = sin(x) * p[1] + cos(x) * az;
    const double depth = -bz;
    if (depth <= 0) return "behind the camera";
    if (depth < 1) return "nearer the camera than 1 unit, where the picture begins";
    if (depth > 100) return "further from the camera than 100 units, where the picture ends";
    if (ax / depth < -1) return "past the left edge of the picture";
    if (ax / depth > 1) return "past the right edge of the picture";
    if (by / depth > 1) return "past the top edge of the picture";
    if (by / depth < -1) return "past the bottom edge of the picture";
    return nullptr;
}
