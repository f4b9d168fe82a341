// The pictures' path tracer: one camera view of a scene in, its colour picture and
// its depth picture out. Rays are traced with Embree (3.13) through the scene's
// drawn boxes; light is gathered by path tracing with diffuse bounces (so a red wall
// tints the floor beside it and corners darken), with next-event estimation towards
// the sun (a disc of the light line's angular size) and the lamps (balls of their
// radius), so shadows have penumbrae; glowing materials light what they face, and
// a sky material (what a window looks out on) gives off its colour and lets the
// sunlight and lamplight through. The
// depth picture is the first hit of the ray through each pixel's centre, along the
// camera's axis, the same primary rays the colour uses, through the game's own
// frustum (near 1, far 100, 90 degrees) and camera transform. Each pixel's paths are
// seeded from the seed and the pixel alone, so a picture is byte-identical for one
// seed whatever the thread count. Noise is then taken out by an edge-avoiding
// a-trous wavelet filter of the pixels' irradiance (denoise.h), guided by normals,
// positions and the noise's own variance, the albedo multiplied back afterwards.
// Depends on Embree 3, std::thread, scene.h and material_pattern.h; needs no
// display. Limits: diffuse surfaces only (no gloss or glass); lamps and the sun are
// not seen directly, only their light.
#pragma once

#include <stdint.h>

#include <vector>

#include "scene.h"

// Colour of what no ray meets in a picture (outside an open room).
const float kVoidColour[3] = {0.03f, 0.03f, 0.05f};

// How a view is rendered: picture size, paths per pixel, diffuse bounces after the
// first hit, the noise's seed, threads (0: every core), whether the denoiser runs,
// and the name the progress line gives the view (null: no progress line).
struct RenderSettings {
    int width;
    int height;
    int samples;
    int bounces;
    uint32_t seed;
    int threads;
    bool denoise;
    const char* label;
};

// The quality roombuild renders at by default, and its --draft quality.
RenderSettings finalRenderSettings();
RenderSettings draftRenderSettings();

// A rendered view: RGB rows and eye-space distances (kDepthFar where nothing is
// hit), both bottom row first, and how many rays were traced.
struct ViewPictures {
    int width;
    int height;
    std::vector<uint8_t> colour;
    std::vector<float> depth;
    uint64_t rays;
};

// Renders view viewIndex of the scene into out. Boxes whose leaveOut flag is set
// (leaveOut may be null, else one flag per scene box) are not in the scene at all.
// False when Embree cannot start.
bool renderSceneView(const Scene& scene, int viewIndex, const RenderSettings& settings, const bool* leaveOut,
                     ViewPictures& out);

// The world-space direction (not unit length: its component along the camera's axis
// is 1) of the ray through the point (sx, sy) of a width × height picture of view i,
// sx and sy in pixels from its left and bottom edges; and the camera's eye.
void viewRay(const Scene& scene, int viewIndex, int width, int height, double sx, double sy, float eye[3],
             float direction[3]);

// The benchmark's floor: a plain loop of Embree's rtcIntersect1 over the centre rays
// of view i (width × height of them), passes times, on the path tracer's own scene,
// shared out to threads (0: every core). Returns the rays traced (0 when Embree
// cannot start).
uint64_t traceFloorRays(const Scene& scene, int viewIndex, int width, int height, int passes, int threads);
