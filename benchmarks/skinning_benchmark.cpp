// Skinning as the frame does it (SkinnedModel::skin: both poses, one combined matrix
// per bone, each corner moved once) against its floor, a plain loop that multiplies
// each corner by its bone's one matrix, and against the step-by-step path the frame
// used before (bone space, then posed space: two passes, a matrix copied per corner).
// Rounds alternate the three side by side; the figures are medians over rounds.
// The sample character is read from the sample world through the game's readers
// (a hidden window gives its texture a context); a second model repeats its
// corners eight times to show a larger character. Depends on the game library and
// the platform layer. Limits: wall-clock time on a shared machine.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "app/game.h"
#include "tool_gl.h"

namespace {

double nowSeconds() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Keeps the compiler from dropping work whose result goes unread.
void touch(const void* p) { asm volatile("" : : "r"(p) : "memory"); }

// The floor: each corner times its bone's one matrix, nothing else.
__attribute__((noinline)) void plainLoop(const ModelVertex* corners, int count,
                                         const Matrix4* matrices, Vec3* out) {
    for (int i = 0; i < count; ++i) {
        const float* m = matrices[corners[i].bone].m;
        const Vec3& p = corners[i].position;
        out[i].x = m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3];
        out[i].y = m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7];
        out[i].z = m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11];
    }
}

void stepByStep(SkinnedModel& model, const Bone* pose) {
    model.computePose(model.bones);
    model.toBoneSpace();
    model.computePose(pose);
    model.toPosedSpace();
}

// Repeats the model's corners copies times (triangles and bones as they are).
void repeatCorners(SkinnedModel& model, int copies) {
    const int corners = 3 * model.triangleCount;
    ModelVertex* vertices = new ModelVertex[corners * copies];
    for (int c = 0; c < copies; ++c) memcpy(vertices + c * corners, model.vertices, sizeof(ModelVertex) * corners);
    delete[] model.vertices;
    delete[] model.skinnedPositions;
    model.vertices = vertices;
    model.skinnedPositions = new Vec3[corners * copies];
    model.triangleCount *= copies;
}

// Times the three side by side on model; prints one line.
void measure(const char* label, SkinnedModel& model, int rounds) {
    const int corners = 3 * model.triangleCount;
    std::vector<Matrix4> matrices(model.boneCount);
    std::vector<Vec3> out(corners);
    model.skin(model.keyframes[0].bones);
    for (int b = 0; b < model.boneCount; ++b) matrices[b] = model.boneMatrices[b].skin;
    // Enough repetitions for about a millisecond of plain loop per round.
    const int reps = std::max(20, 3000000 / std::max(1, corners));
    std::vector<double> plain, onePass, steps, ratio, oldRatio;
    int key = 0;
    for (int r = 0; r < rounds; ++r) {
        double t0 = nowSeconds();
        for (int i = 0; i < reps; ++i) {
            plainLoop(model.vertices, corners, matrices.data(), out.data());
            touch(out.data());
        }
        double t1 = nowSeconds();
        for (int i = 0; i < reps; ++i) {
            model.skin(model.keyframes[key].bones);
            touch(model.skinnedPositions);
            key = (key + 1) % model.keyframeCount;
        }
        double t2 = nowSeconds();
        for (int i = 0; i < reps; ++i) {
            stepByStep(model, model.keyframes[key].bones);
            touch(model.skinnedPositions);
            key = (key + 1) % model.keyframeCount;
        }
        double t3 = nowSeconds();
        const double n = (double)reps * corners;
        plain.push_back(n / (t1 - t0));
        onePass.push_back(n / (t2 - t1));
        steps.push_back(n / (t3 - t2));
        ratio.push_back((t1 - t0) / (t2 - t1));
        oldRatio.push_back((t1 - t0) / (t3 - t2));
    }
    printf("  %-28s %6d corners, %2d bones: plain %5.0f M/s, skin %5.0f M/s (%.2fx), "
           "step by step %5.0f M/s (%.2fx); skin %.1f us a frame\n",
           label, corners, model.boneCount, median(plain) / 1e6, median(onePass) / 1e6,
           median(ratio), median(steps) / 1e6, median(oldRatio),
           corners / median(onePass) * 1e6);
}

}  // namespace

int main(int argc, char** argv) {
    const char* world = argc > 1 ? argv[1] : GAME_SAMPLE_WORLD_DIR;
    const int rounds = argc > 2 ? atoi(argv[2]) : 31;
    // The character's texture wants a context; the tools' offscreen one serves.
    if (!toolGLContext()) {
        fprintf(stderr, "no OpenGL context\n");
        return 2;
    }
    if (chdir(world) != 0) {
        fprintf(stderr, "no world at %s\n", world);
        return 2;
    }
    SkinnedModel model;
    model.loadModel("terror.txt");
    model.loadAnimation("run.txt");
    if (model.triangleCount == 0 || model.keyframeCount == 0) {
        fprintf(stderr, "the character in %s did not load\n", world);
        return 2;
    }
    printf("Skinning, corners per second, median of %d rounds (goal: skin at least 0.8x the "
           "plain loop):\n", rounds);
    measure("the sample character", model, rounds);
    repeatCorners(model, 8);
    measure("its corners eight times over", model, rounds);
    return 0;
}
