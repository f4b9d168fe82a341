// The footstep keyframes file. The first line is "steps 1"; then one line
// "land KEYFRAME" for each keyframe (0-based, as in the animation file) at which a
// foot lands. Depends on the side-file reader; documented in docs/making-rooms.md.
#include "sound/steps_file.h"

#include <stdio.h>
#include <string.h>

#include "sound/side_file.h"

bool StepKeyframes::read(const char* fileName) {
    *this = StepKeyframes();
    static SideFile file;
    if (!file.open(fileName)) return false;
    SideFileLine line;
    bool bad = false;
    int version = 0;
    if (!file.next(line, bad)) {
        if (!bad) fprintf(stderr, "adventure: %s: empty; it is ignored\n", fileName);
        return false;
    }
    if (line.wordCount != 2 || strcmp(line.words[0], "steps") != 0 || !sideInteger(line.words[1], version) ||
        version != 1) {
        file.refuse(line, "the first line must be \"steps 1\"");
        return false;
    }
    StepKeyframes marks = StepKeyframes();
    while (file.next(line, bad)) {
        int keyframe = -1;
        char reason[kMaxSideWordLength + 80];
        if (line.wordCount != 2 || strcmp(line.words[0], "land") != 0) {
            snprintf(reason, sizeof reason, "a line must be \"land KEYFRAME\", not \"%s ...\"", line.words[0]);
            file.refuse(line, reason);
            return false;
        }
        if (!sideInteger(line.words[1], keyframe) || keyframe < 0 || keyframe >= kMaxStepKeyframes) {
            snprintf(reason, sizeof reason, "the keyframe \"%s\" is not a whole number from 0 to 255", line.words[1]);
            file.refuse(line, reason);
            return false;
        }
        if (!marks.lands(keyframe)) ++marks.count;
        marks.landing[keyframe / 32] |= 1u << (keyframe % 32);
    }
    if (bad) return false;
    *this = marks;
    return true;
}

bool StepKeyframes::lands(int keyframe) const {
    if (keyframe < 0 || keyframe >= kMaxStepKeyframes) return false;
    return (landing[keyframe / 32] >> (keyframe % 32)) & 1u;
}
