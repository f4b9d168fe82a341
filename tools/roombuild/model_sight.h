// The mesh lines' models as the sight checks meet them: every placed model's
// triangles in one Embree scene, one geometry a mesh line, read once for a run of
// checks, so a model standing between a camera and the player hides the player as
// a drawn box does (and as the depth picture, traced through the same triangles,
// will). Depends on Embree 3, mesh_model.h and scene.h.
// Limits: only meshes placed from files (Scene::load, or parse then placeMeshes);
// a model that no longer reads is left out (the scene's reading refused it first).
#pragma once

#include <embree3/rtcore.h>  // the ray-tracing kernel

#include "scene.h"

struct ModelSight {
    RTCDevice device = nullptr;
    RTCScene scene = nullptr;
    // The mesh line of each geometry, by its Embree id.
    int lines[kMaxSceneMeshes];
    int count = 0;

    ModelSight() = default;
    ModelSight(const ModelSight&) = delete;
    ModelSight& operator=(const ModelSight&) = delete;
    ~ModelSight() { release(); }

    // Reads and places every mesh of the scene into the Embree scene; false when
    // Embree cannot start (then no model hides anything).
    bool build(const Scene& from);
    // Frees the Embree scene and device.
    void release();
    // Whether there is any model triangle to meet.
    bool empty() const { return count == 0; }
    // The distance along the ray from `from` through `to` (0 at from, 1 at to) at
    // which it first meets a model's triangle lying at least `nearest` on the same
    // scale, setting *line to its mesh line; over 1 (and *line -1) when none does
    // before `to`.
    float firstSurface(const float from[3], const float to[3], float nearest, int* line) const;
};
