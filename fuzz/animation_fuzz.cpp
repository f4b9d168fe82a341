// Fuzz target of the animation reader: the input is "run.txt", read into a fixed
// model of four bones (and once more into a model without bones). Checks: the
// keyframe count within its maximum, keyframes present exactly when counted, posed
// bones never beyond the model's, every kept bone readable; then a few frames are
// drawn walking, so the clock, posing and skinning run over what was read.
// Depends on the game library; no rendering context.
#include <stddef.h>
#include <stdint.h>

#include "character/count_limit.h"
#include "fuzz/fuzz_support.h"

namespace {

// Reads the animation into model and checks and draws what was kept.
void readAndDraw(SkinnedModel& model) {
    model.loadAnimation("run.txt");
    fuzzCheck(model.keyframeCount >= 0 && model.keyframeCount <= kMaxKeyframes, "keyframe count");
    fuzzCheck((model.keyframeCount > 0) == (model.keyframes != nullptr), "keyframes without a count");
    fuzzCheck(model.boneCount >= 0 && model.boneCount <= model.modelBoneCount, "posed bones beyond the model's");
    float sum = 0;
    for (int32_t k = 0; k < model.keyframeCount; ++k) {
        for (int32_t b = 0; b < model.boneCount; ++b) {
            sum += model.keyframes[k].bones[b].rotation.z;
            fuzzCheck(model.keyframes[k].bones[b].parent == model.bones[b].parent, "keyframe parent");
        }
    }
    volatile float kept = sum;
    (void)kept;
    model.setKeyframe(0, 22);
    model.moving = true;
    for (int frame = 0; frame < 3; ++frame) model.draw(50);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = false;
    static SkinnedModel model;
    if (!ready) {
        enterFuzzFolder();
        writeFuzzText("terror.txt", "2  0 0 0 0 0 0  1 1 0 0 1 0  2 0 1 0 0 1  3 0 0 0 0 0  1 1 1 0 1 1  2 1 0 1 0 0"
                                    "  0  4  -1 0 0 0 0 0 0  0 1 0 0 0 0 0  1 0 1 0 0 0 0  0 0 0 1 0 0 0\n");
        model.loadModel("terror.txt");
        fuzzCheck(model.modelBoneCount == 4, "the fixed model did not load");
        ready = true;
    }
    clearFuzzRecords();
    writeFuzzFile("run.txt", data, size);
    readAndDraw(model);
    SkinnedModel boneless;
    readAndDraw(boneless);
    return 0;
}
