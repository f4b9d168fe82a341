// SceneRenderer: renders a scene's camera views into background pictures and depth
// pictures with the path tracer (path_trace.h: the game's own frustum and camera
// transform, so a box in a picture covers exactly the pixels the game would give
// it), and draws its objects into sprite pictures with real OpenGL on the tools'
// offscreen context: shading per vertex (an ambient share, one directional light and
// up to four point lamps, each with hard shadows cast by the scene's drawn boxes,
// over faces cut into cells of at most a quarter unit) over procedural textures.
// Depends on the path tracer, OpenGL 1.1, the game library and tools/common/tool_gl.h.
// Limits: one renderer at a time (it owns the current context's textures); sprites
// need the GL context, views do not.
#pragma once

#include <stdint.h>

#include <vector>

#include "path_trace.h"  // renderSceneView, RenderSettings, kVoidColour
#include "scene.h"
// Sprite pixels per world unit, and the largest sprite side.
const int kSpritePixelsPerUnit = 128;
const int kMaxSpriteSide = 512;

struct SceneRenderer {
    const Scene* scene;
    unsigned int textures[kMaxMaterials];
    bool haveGL;     // the textures are made
    bool triedGL;    // readyGL has been asked
    // The quality views are rendered at (the final quality unless changed after begin).
    RenderSettings settings;
    // The latest view rendered (-1: none) and its pictures.
    int lastView;
    ViewPictures last;

    // Takes the scene; views render without GL, so this is always true.
    bool begin(const Scene& scene);
    // Makes the GL context and the scene's textures the first time a sprite needs
    // them; false without GL.
    bool readyGL();
    // Deletes the scene's textures.
    void end();
    // The picture of view i: 1024 × 768 RGB rows, bottom row first; its depth stays
    // in last.depth.
    std::vector<uint8_t> renderView(int viewIndex);
    // The sprite picture of object i, bright object on black (every object pixel has
    // red + green + blue of at least 160, every other pixel is 0), bottom row first.
    std::vector<uint8_t> renderSprite(int objectIndex, int& width, int& height);

    // Draws one box with its material and the scene's lighting.
    void drawBox(const SceneBox& box);
};

// Whether a drawn box of the scene lies on the ray from `from` along the unit vector
// `towards`, closer than reach.
bool shadowed(const Scene& scene, const float from[3], const float towards[3], float reach);
// The light that reaches a point of a face with this outward normal, 0..1: ambient,
// plus the light and each lamp where no drawn box stands in their way.
float sceneLight(const Scene& scene, const float point[3], const float normal[3]);
