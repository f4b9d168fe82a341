// One frame of the character's processor work as the drawing does it (both pose
// evaluations, one combined matrix per bone, one pass over the corners), and the
// same done step by step (bind pose, bone space, keyframe pose, posed space), for a
// model of 1000 triangles on 16 bones. The model and its
// keyframes are written to temporary files and read by the real readers; no GL is
// needed because the model has no texture groups.
#include <benchmark/benchmark.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "character/skinned_model.h"

namespace {

const int kTriangles = 1000;
const int kBones = 16;
const int kKeyframes = 8;

// A temporary file holding text; returns its name, or "" when it cannot be written.
std::string writeTemporary(const char* stem, const std::string& text) {
    const char* dir = getenv("TMPDIR");
    std::string name = std::string(dir ? dir : "/tmp") + "/" + stem + "_" +
                       std::to_string((long)getpid()) + ".txt";
    FILE* f = fopen(name.c_str(), "w");
    if (!f) return "";
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
    return name;
}

// A skeleton of two limbs of eight bones hanging from the root, corners spread over
// every bone, and keyframes that turn every joint.
void buildModel(SkinnedModel& model) {
    std::string text = std::to_string(kTriangles) + "\n";
    char line[160];
    for (int corner = 0; corner < 3 * kTriangles; ++corner) {
        snprintf(line, sizeof(line), "%d %f %f %f %f %f\n", corner % kBones,
                 sinf(corner * 0.37f) * 10, cosf(corner * 0.11f) * 10, corner * 0.01f,
                 (corner % 7) / 7.0f, (corner % 5) / 5.0f);
        text += line;
    }
    text += "0\n" + std::to_string(kBones) + "\n";
    for (int b = 0; b < kBones; ++b) {
        const int parent = b == 0 ? -1 : (b == 1 || b == 9 ? 0 : b - 1);
        snprintf(line, sizeof(line), "%d %f %f %f %f %f %f\n", parent, 0.0f, 1.5f, 0.2f,
                 0.1f * b, -0.05f * b, 0.02f * b);
        text += line;
    }
    std::string animation = std::to_string(kBones) + " " + std::to_string(kKeyframes) + "\n";
    for (int k = 0; k < kKeyframes; ++k) {
        for (int b = 0; b < kBones; ++b) {
            snprintf(line, sizeof(line), "%f %f %f %f %f %f\n", 0.0f, 1.5f, 0.2f,
                     sinf(0.7f * k + b) * 0.5f, cosf(0.3f * k - b) * 0.4f, 0.1f * k);
            animation += line;
        }
    }
    const std::string modelFile = writeTemporary("character_pose_benchmark_model", text);
    const std::string animationFile = writeTemporary("character_pose_benchmark_run", animation);
    model.loadModel(modelFile.c_str());
    model.loadAnimation(animationFile.c_str());
    remove(modelFile.c_str());
    remove(animationFile.c_str());
}

void BM_PoseAndSkinOneFrame(benchmark::State& state) {
    SkinnedModel model;
    buildModel(model);
    if (model.triangleCount != kTriangles || model.keyframeCount != kKeyframes) {
        state.SkipWithError("the benchmark model did not load");
        return;
    }
    int keyframe = 0;
    for (auto _ : state) {
        model.skin(model.keyframes[keyframe].bones);
        benchmark::DoNotOptimize(model.skinnedPositions);
        benchmark::ClobberMemory();
        keyframe = (keyframe + 1) % kKeyframes;
    }
    state.SetItemsProcessed(state.iterations() * 3 * kTriangles);
}
BENCHMARK(BM_PoseAndSkinOneFrame);

void BM_PoseAndSkinStepByStep(benchmark::State& state) {
    SkinnedModel model;
    buildModel(model);
    if (model.triangleCount != kTriangles || model.keyframeCount != kKeyframes) {
        state.SkipWithError("the benchmark model did not load");
        return;
    }
    int keyframe = 0;
    for (auto _ : state) {
        model.computePose(model.bones);
        model.toBoneSpace();
        model.computePose(model.keyframes[keyframe].bones);
        model.toPosedSpace();
        benchmark::DoNotOptimize(model.skinnedPositions);
        benchmark::ClobberMemory();
        keyframe = (keyframe + 1) % kKeyframes;
    }
    state.SetItemsProcessed(state.iterations() * 3 * kTriangles);
}
BENCHMARK(BM_PoseAndSkinStepByStep);

}  // namespace
