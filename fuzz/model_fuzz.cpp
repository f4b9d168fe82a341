// Fuzz target of the model reader: the input is "terror.txt". A model that is kept
// must satisfy every invariant posing and drawing rely on (checked here again,
// independently of the reader); it is then given a fixed animation and drawn a few
// frames walking, so posing and skinning run over it (the drawing's OpenGL calls do
// nothing without a context). Checks also the counts' maxima and one picture read,
// with its one message on failure, per texture group. Depends on the game library.
#include <stddef.h>
#include <stdint.h>

#include "character/count_limit.h"
#include "fuzz/fuzz_support.h"

namespace {

// Whether the kept model can be posed and drawn without leaving its arrays.
void checkModel(const SkinnedModel& model) {
    fuzzCheck(model.triangleCount >= 0 && model.triangleCount <= kMaxModelTriangles, "triangle count");
    fuzzCheck(model.groupCount >= 0 && model.groupCount <= kMaxTextureGroups, "group count");
    fuzzCheck(model.modelBoneCount >= 0 && model.modelBoneCount <= kMaxModelBones, "bone count");
    fuzzCheck((model.triangleCount > 0) == (model.vertices != nullptr), "vertices without triangles");
    for (int32_t i = 0; i < 3 * model.triangleCount; ++i)
        fuzzCheck(model.vertices[i].bone >= 0 && model.vertices[i].bone < model.modelBoneCount, "corner bone");
    for (int32_t g = 0; g < model.groupCount; ++g) {
        const TextureGroup& group = model.groups[g];
        fuzzCheck(group.triangleCount >= 0 && group.triangleCount <= kMaxGroupTriangles, "group triangle count");
        for (int32_t i = 0; i < group.triangleCount; ++i)
            fuzzCheck(group.triangles[i] >= 0 && group.triangles[i] < model.triangleCount, "group triangle");
    }
    for (int32_t b = 0; b < model.modelBoneCount; ++b)
        fuzzCheck(model.bones[b].parent >= -1 && model.bones[b].parent < b, "parent");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = false;
    if (!ready) {
        enterFuzzFolder();
        writeFuzzText("run.txt", "3 2  0 0 0 0 0 0  1 0 0 0.5 0 0  0 1 0 0 0.5 0  "
                                 "0 0 0 0 0 0  0 0 1 0 0 0.5  2 0 0 0.25 0 0\n");
        ready = true;
    }
    clearFuzzRecords();
    writeFuzzFile("terror.txt", data, size);
    SkinnedModel model;
    model.loadModel("terror.txt");
    checkModel(model);
    fuzzCheck(fuzzBitmapReads() <= kMaxTextureGroups, "more picture reads than groups can make");
    model.loadAnimation("run.txt");
    fuzzCheck(model.boneCount <= model.modelBoneCount, "posed bones beyond the model's");
    model.setKeyframe(0, 22);
    model.moving = true;
    for (int frame = 0; frame < 3; ++frame) model.draw(50);
    return 0;
}
