// The walk's footstep keyframes, from the optional side file beside the animation
// file (run.txt -> run.steps): the keyframes at which a foot lands, where a
// footstep is heard. chargen writes it for its walk; charimport finds the
// keyframes of an imported one. Depends on the side-file reader. A file with a bad
// line is ignored whole (one line on standard error), leaving no footsteps.
// Limits: keyframes 0 to kMaxStepKeyframes - 1.
#pragma once

#include <stdint.h>

const int kMaxStepKeyframes = 256;

struct StepKeyframes {
    // Bit k of landing[k / 32] is set when a foot lands at keyframe k.
    uint32_t landing[kMaxStepKeyframes / 32];
    int32_t count;

    // Reads the side file; false when it is absent or refused (then it marks none).
    bool read(const char* fileName);
    // Whether a foot lands at keyframe.
    bool lands(int keyframe) const;
};
