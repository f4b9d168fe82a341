// SceneRenderer: draws a scene's camera views into background pictures and its
// objects into sprite pictures, with real OpenGL on the tools' offscreen context.
// A view is drawn through the game's own projection and the game's own camera
// transform (Room::draw of a room holding just that view), so a box in a picture
// covers exactly the pixels the game would give it. Shading is per vertex: an
// ambient share, one directional light and up to four point lamps, each with hard
// shadows cast by the scene's drawn boxes, over faces cut into cells of at most a
// quarter unit; surfaces carry procedural textures.
// Depends on OpenGL 1.1, the game library and tools/common/tool_gl.h.
// Limits: one renderer at a time (it owns the current context's textures).
#pragma once

#include <stdint.h>

#include <vector>

#include "scene.h"

// Colour of everything outside the room's boxes in a background picture.
const float kVoidColour[3] = {0.03f, 0.03f, 0.05f};
// Sprite pixels per world unit, and the largest sprite side.
const int kSpritePixelsPerUnit = 128;
const int kMaxSpriteSide = 512;

struct SceneRenderer {
    const Scene* scene;
    unsigned int textures[kMaxMaterials];

    // Makes the GL context if needed and the scene's textures; false without GL.
    bool begin(const Scene& scene);
    // Deletes the scene's textures.
    void end();
    // The picture of view i: 1024 × 768 RGB rows, bottom row first.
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
