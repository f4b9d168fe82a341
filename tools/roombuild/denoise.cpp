// The edge-avoiding a-trous filter of the path tracer's irradiance: five passes,
// each reading the previous pass's result and writing a new one, rows shared out to
// threads (each pixel depends on the previous pass alone, so the thread count does
// not change the result).
#include "denoise.h"

#include <math.h>

#include <thread>

namespace {

// The B3-spline kernel's five weights.
const float kKernel[5] = {1.0f / 16, 1.0f / 4, 3.0f / 8, 1.0f / 4, 1.0f / 16};
const int kPasses = 5;
// How sharply the normals' difference stops the filter (a power of their cosine).
const float kNormalPower = 64.0f;
// How far off the pixel's plane a neighbour may be, in pixel footprints times the
// pass's step, before its weight has fallen to 1/e.
const float kPlaneFootprints = 1.5f;
// Deviations of the noise at which the irradiance's difference stops the filter.
const float kLuminanceDeviations = 4.0f;

float luminance(const float* c) { return 0.2126f * c[0] + 0.7152f * c[1] + 0.0722f * c[2]; }

// One pass at this step over rows y0..y1-1: src into dst, variance likewise.
void filterRows(const DenoiseGuides& g, int step, const float* src, const float* srcVar, float* dst, float* dstVar,
                int y0, int y1) {
    const int w = g.width, h = g.height;
    // A pixel's footprint at distance 1: the frustum spans 2 units over the height.
    const float footprint = 2.0f / h;
    for (int y = y0; y < y1; ++y) {
        for (int x = 0; x < w; ++x) {
            const size_t p = (size_t)y * w + x;
            if (!g.hit[p]) {
                for (int k = 0; k < 3; ++k) dst[p * 3 + k] = src[p * 3 + k];
                dstVar[p] = srcVar[p];
                continue;
            }
            const float* np = &g.normal[p * 3];
            const float* pp = &g.position[p * 3];
            const float lp = luminance(&src[p * 3]);
            // The deviation, from the variance blurred over the 3 × 3 neighbourhood.
            float blurred = 0, blurWeight = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int u = x + dx, v = y + dy;
                    if (u < 0 || v < 0 || u >= w || v >= h) continue;
                    const float kw = (dx == 0 ? 0.5f : 0.25f) * (dy == 0 ? 0.5f : 0.25f);
                    blurred += kw * srcVar[(size_t)v * w + u];
                    blurWeight += kw;
                }
            const float deviation = sqrtf(fmaxf(blurred / blurWeight, 0.0f));
            const float lumScale = 1.0f / (kLuminanceDeviations * deviation + 1e-4f);
            const float planeScale = 1.0f / (kPlaneFootprints * footprint * g.depth[p] * step + 1e-4f);
            float sum[3] = {0, 0, 0}, sumVar = 0, weights = 0;
            for (int j = 0; j < 5; ++j) {
                const int v = y + (j - 2) * step;
                if (v < 0 || v >= h) continue;
                for (int i = 0; i < 5; ++i) {
                    const int u = x + (i - 2) * step;
                    if (u < 0 || u >= w) continue;
                    const size_t q = (size_t)v * w + u;
                    if (!g.hit[q]) continue;
                    const float* nq = &g.normal[q * 3];
                    const float cosine = np[0] * nq[0] + np[1] * nq[1] + np[2] * nq[2];
                    if (cosine <= 0) continue;
                    const float* pq = &g.position[q * 3];
                    const float plane =
                        fabsf(np[0] * (pq[0] - pp[0]) + np[1] * (pq[1] - pp[1]) + np[2] * (pq[2] - pp[2]));
                    const float lq = luminance(&src[q * 3]);
                    float weight = kKernel[i] * kKernel[j] * powf(cosine, kNormalPower);
                    weight *= expf(-plane * planeScale - fabsf(lp - lq) * lumScale);
                    for (int k = 0; k < 3; ++k) sum[k] += weight * src[q * 3 + k];
                    sumVar += weight * weight * srcVar[q];
                    weights += weight;
                }
            }
            // The pixel itself always counts, so weights is above 0.
            for (int k = 0; k < 3; ++k) dst[p * 3 + k] = sum[k] / weights;
            dstVar[p] = sumVar / (weights * weights);
        }
    }
}

}  // namespace

void denoiseIrradiance(const DenoiseGuides& g, std::vector<float>& irradiance, std::vector<float>& variance,
                       int threads) {
    if (threads < 1) threads = 1;
    std::vector<float> other(irradiance.size()), otherVar(variance.size());
    for (int pass = 0; pass < kPasses; ++pass) {
        const int step = 1 << pass;
        std::vector<std::thread> pool;
        const int rowsEach = (g.height + threads - 1) / threads;
        for (int t = 0; t < threads; ++t) {
            const int y0 = t * rowsEach, y1 = y0 + rowsEach < g.height ? y0 + rowsEach : g.height;
            if (y0 >= y1) break;
            pool.emplace_back(filterRows, std::cref(g), step, irradiance.data(), variance.data(), other.data(),
                              otherVar.data(), y0, y1);
        }
        for (std::thread& t : pool) t.join();
        irradiance.swap(other);
        variance.swap(otherVar);
    }
}
