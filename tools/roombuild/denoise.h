// The path tracer's denoiser: an edge-avoiding a-trous wavelet filter (five passes
// of a 5 × 5 B3-spline kernel at steps 1, 2, 4, 8 and 16 pixels) over a picture's
// irradiance (its light before the surface colour is multiplied in, so textures stay
// sharp). Each neighbour's weight falls with the difference of the surface normals,
// with its distance from the pixel's own surface plane, and with the difference of
// the irradiance measured against the noise's own deviation (the pixel's variance,
// filtered along with it), so object edges, corners and shadow edges keep their
// place while flat noise is smoothed. Depends on the C library and std::thread.
// Limits: the guides are those of each pixel's centre ray; pixels without a hit
// there are left alone.
#pragma once

#include <stdint.h>

#include <vector>

// What guides the filter at each pixel: whether the centre ray hit, its surface
// normal (3 floats), its world position (3 floats) and its distance along the
// camera's axis.
struct DenoiseGuides {
    int width;
    int height;
    const uint8_t* hit;
    const float* normal;
    const float* position;
    const float* depth;
};

// Filters irradiance (3 floats a pixel, bottom row first) in place, with variance
// (1 float a pixel: the variance of the irradiance's luminance in the pixel's mean),
// using up to threads threads (at least 1). The result depends on nothing but the
// inputs.
void denoiseIrradiance(const DenoiseGuides& guides, std::vector<float>& irradiance, std::vector<float>& variance,
                       int threads);
