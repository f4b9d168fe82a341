// The guard the character's file readers put in front of every allocation: a count
// read from a file is believed only if it is within its documented maximum and the
// rest of the file, up to its last item, could hold that many items. Blanks after
// the last item do not count, so a file cut short is judged the same whatever
// follows it. Depends on the shared token reader. Every token takes at least one
// character and every token but the last a separator, so n tokens need 2n − 1 bytes.
#pragma once

#include <stdint.h>

#include "datafile/token_reader.h"

// Documented maxima of the character files, far above any real character (the
// sample has 5,920 triangles, one group, 14 bones and 16 keyframes) and far below a
// file that would bring up a storm of message boxes or fill memory. A count above
// its maximum refuses the file.
const int32_t kMaxModelTriangles = 65536;
// One texture (and so at most one message box) per group.
const int32_t kMaxTextureGroups = 32;
// Triangle indices of one group; a group may list a triangle more than once.
const int32_t kMaxGroupTriangles = kMaxModelTriangles;
const int32_t kMaxModelBones = 256;
// Bones per keyframe in the animation file; only the model's bones are posed.
const int32_t kMaxKeyframeBones = kMaxModelBones;
const int32_t kMaxKeyframes = 4096;

// True when count is zero or more, at most maximum, and count items of
// tokensPerItem tokens each could still be in the file after the reader's position.
inline bool countFitsFile(const TokenReader& reader, int64_t count, int64_t tokensPerItem, int64_t maximum) {
    if (count < 0 || count > maximum) return false;
    if (count == 0) return true;
    if (tokensPerItem <= 0) return false;
    const int64_t tokensLeft = ((int64_t)reader.itemBytesLeft() + 1) / 2;
    return count <= tokensLeft / tokensPerItem;
}
