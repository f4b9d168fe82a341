// Reader of the animation file (bones per keyframe, keyframe count, then per
// keyframe and bone a translation and a rotation) and the keyframe clock that steps
// through the keyframes while the player moves. Depends on the shared token reader,
// the count guard and the model's bones, whose parents every keyframe takes.
// Limits: only the model's bones are kept and posed; further bones in the file are
// read past so the file stays in step. A negative count, one above its maximum
// (character/count_limit.h), one the rest of the file cannot hold, or keyframes with
// no bones leave the model without keyframes, as does a value that is not finite
// or lies beyond kMaxPlace (said on stderr at its file and line). Values a file cut short does not give
// read as zero, whatever blanks follow its last item.
#include <new>
#include <stdio.h>

#include "character/count_limit.h"
#include "character/skinned_model.h"
#include "datafile/token_reader.h"

namespace {

// Tokens of one bone in a keyframe: translation x, y, z, rotation x, y, z.
const int64_t kTokensPerKeyframeBone = 6;

}  // namespace

void SkinnedModel::loadAnimation(const char* fileName) {
    TokenReader reader;
    if (!reader.open(fileName)) return;
    clearKeyframes();
    int fileBones = 0;
    int count = 0;
    reader.readInt(fileBones);
    reader.readInt(count);
    const bool fits = fileBones >= 0 && count >= 0 &&
                      (count == 0 || (countFitsFile(reader, fileBones, kTokensPerKeyframeBone, kMaxKeyframeBones) &&
                                      countFitsFile(reader, count, kTokensPerKeyframeBone * fileBones,
                                                    kMaxKeyframes)));
    if (!fits || count == 0 || fileBones == 0) {
        reader.close();
        return;
    }
    const int32_t kept = fileBones < modelBoneCount ? fileBones : modelBoneCount;
    keyframes = new (std::nothrow) Keyframe[count]();
    if (!keyframes) {
        reader.close();
        return;
    }
    keyframeCount = count;
    for (int32_t k = 0; k < count; ++k) {
        if (kept == 0) continue;
        keyframes[k].bones = new (std::nothrow) Bone[kept]();
        if (!keyframes[k].bones) {
            reader.close();
            clearKeyframes();
            return;
        }
        for (int32_t b = 0; b < kept; ++b) keyframes[k].bones[b].parent = bones[b].parent;
    }
    for (int32_t k = 0; k < count; ++k) {
        for (int32_t b = 0; b < fileBones; ++b) {
            Bone unused;
            Bone& bone = b < kept ? keyframes[k].bones[b] : unused;
            reader.readVec3(bone.translation);
            reader.readVec3(bone.rotation);
            const float numbers[6] = {bone.translation.x, bone.translation.y, bone.translation.z,
                                      bone.rotation.x,    bone.rotation.y,    bone.rotation.z};
            for (float v : numbers) {
                if (withinPlaceBound(v)) continue;
                fprintf(stderr, "%s:%d: a number that is not finite or lies beyond 100000 of 0; the animation is not "
                        "used\n", fileName, reader.lineAt(reader.position()));
                reader.close();
                clearKeyframes();
                return;
            }
        }
        // The root stays where the character is placed, whatever the file says.
        if (kept > 0) keyframes[k].bones[0].translation.set(0, 0, 0);
    }
    boneCount = kept;
    reader.close();
}

void SkinnedModel::stepClock(float frameMs) {
    if (moving) elapsedMs += frameMs;
    if (elapsedMs > keyframeMs) {
        // One keyframe at most, wrapping to 0; a keyframe set out of range restarts at 0.
        if (currentKeyframe >= 0 && currentKeyframe < keyframeCount - 1) {
            ++currentKeyframe;
        } else {
            currentKeyframe = 0;
        }
        elapsedMs = 0;
    }
}
