// roombuild's path tracer on the sample world: for every view, the draft and the
// final render's time with every core and with two, the rays a second the final
// render traces against the floor (a plain loop of Embree's rtcIntersect1 over the
// view's centre rays, on the same Embree scene, with the same threads), and how far
// two final renders with different seeds lie apart (RMS over the 8-bit channels).
// Usage: render_benchmark [--views N] [--no-two-cores] [--models FOLDER]; reads the
// scenes from the source tree and their mesh lines' models from FOLDER (the build's
// sample-props, which propgen writes, unless given). Depends on roombuild's library
// (scene reader, path tracer).
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <math.h>
#include <string>
#include <thread>
#include <vector>

#include "bench_timing.h"
#include "path_trace.h"
#include "scene.h"

namespace {

double rms(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) sum += ((double)a[i] - b[i]) * ((double)a[i] - b[i]);
    return sqrt(sum / a.size());
}

// Seconds one render of the view takes; the pictures go to out.
double timed(const Scene& scene, int view, const RenderSettings& settings, ViewPictures& out) {
    const int64_t start = nowNs();
    renderSceneView(scene, view, settings, nullptr, out);
    return (nowNs() - start) * 1e-9;
}

}  // namespace

int main(int argc, char** argv) {
    int most = 1000;
    bool twoCores = true;
    const char* models = GAME_SAMPLE_PROPS_DIR;
    for (int i = 1; i < argc; ++i) {
        if (!strcmp(argv[i], "--views") && i + 1 < argc) most = atoi(argv[++i]);
        else if (!strcmp(argv[i], "--no-two-cores")) twoCores = false;
        else if (!strcmp(argv[i], "--models") && i + 1 < argc) models = argv[++i];
    }
    const char* scenes[] = {GAME_SOURCE_DIR "/sample-world/hall.scene", GAME_SOURCE_DIR "/sample-world/closet.scene",
                            GAME_SOURCE_DIR "/sample-world/study.scene"};
    printf("%u cores; final: %d paths a pixel, %d bounces; draft: %d and %d\n", std::thread::hardware_concurrency(),
           finalRenderSettings().samples, finalRenderSettings().bounces, draftRenderSettings().samples,
           draftRenderSettings().bounces);
    printf("%-18s %8s %8s %8s %8s %10s %10s %6s %8s\n", "view", "draft s", "final s", "draft2 s", "final2 s",
           "Mrays/s", "floor", "ratio", "seeds RMS");
    int done = 0;
    for (const char* file : scenes) {
        static Scene scene;
        SceneMessage error;
        if (!scene.load(file, error, models)) {
            fprintf(stderr, "%s:%d: %s\n", file, error.line, error.text);
            return 1;
        }
        for (int v = 0; v < scene.viewCount && done < most; ++v, ++done) {
            ViewPictures draft, final1, final2, spare;
            const double draftAll = timed(scene, v, draftRenderSettings(), draft);
            const double finalAll = timed(scene, v, finalRenderSettings(), final1);
            RenderSettings seeded = finalRenderSettings();
            seeded.seed = 2;
            timed(scene, v, seeded, final2);
            double draftTwo = 0, finalTwo = 0;
            if (twoCores) {
                RenderSettings two = draftRenderSettings();
                two.threads = 2;
                draftTwo = timed(scene, v, two, spare);
                two = finalRenderSettings();
                two.threads = 2;
                finalTwo = timed(scene, v, two, spare);
            }
            const double traced = final1.rays / finalAll;
            const int64_t start = nowNs();
            const uint64_t floorRays = traceFloorRays(scene, v, 1024, 768, 8, 0);
            const double floor = floorRays / ((nowNs() - start) * 1e-9);
            printf("%-18s %8.2f %8.2f %8.2f %8.2f %10.1f %10.1f %6.2f %8.2f\n", scene.views[v].picture, draftAll,
                   finalAll, draftTwo, finalTwo, traced * 1e-6, floor * 1e-6, traced / floor, rms(final1.colour, final2.colour));
            fflush(stdout);
        }
    }
    return 0;
}
