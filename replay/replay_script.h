// ReplayScript: a recorded-play file read into the steps that drive the game's
// message loop, frame by frame. The file is text, one command a line, '#' starts a
// comment, blank lines are ignored:
//   step MS        later frames advance the tick count by MS each (default 16)
//   wait N         run N frames with no key change
//   down KEY       key pressed before the next frame
//   up KEY         key released before the next frame
//   hold KEY N     down KEY, wait N, up KEY
//   tap KEY        down KEY, wait 1, up KEY, wait 1
//   tick MS        run exactly one frame that sees MS milliseconds
//   shot FILE      save the last drawn frame to FILE
//   start ROOMFILE X Z [THING...]   play starts there, carrying those things (as
//                  GAME_START says; wherever it stands, it acts at start-up)
// KEY is Up Down Left Right Space Escape Tab I F5 F9 M (any case) or a decimal
// virtual-key code 1 … 255. Depends on the C library only. Limits: a file of at
// most kMaxReplayFileBytes; a file name of at most kMaxReplayName characters, no
// blanks; counts and milliseconds up to 1,000,000.
#pragma once

#include <stddef.h>
#include <stdint.h>

const int kReplayDefaultStepMs = 16;
const int kMaxReplayName = 1024;
const long kMaxReplayFileBytes = 64L * 1024 * 1024;
const int32_t kMaxReplayCount = 1000000;

enum ReplayStepKind { kReplayKeyDown = 1, kReplayKeyUp, kReplayFrames, kReplayShot };

// One step: a key change, a run of frames of equal length, or a screenshot.
struct ReplayStep {
    int32_t kind;
    // The key's virtual-key code, or the number of frames.
    int32_t value;
    // Milliseconds each frame of a run sees.
    uint32_t ms;
    // Where a shot's file name starts in the script's text.
    int32_t name;
    // The line of the file the step comes from, from 1.
    int32_t line;
};

struct ReplayScript {
    // The file's text, each line's end turned into a NUL; shot names point into it.
    char* text;
    ReplayStep* steps;
    int32_t stepCount;
    // The line of the first error (0 when none) and what is wrong there.
    int32_t errorLine;
    char error[160];
    // Where the start line's words (after "start") begin in the text; -1 for none.
    int32_t startAt;

    // Reads the steps from size bytes of text (copied); false with errorLine and
    // error set when a line is not a command the format knows.
    bool parse(const char* source, size_t size);
    // Reads the file and parses it; false when it cannot be read or parsed.
    bool load(const char* fileName);
    // Frees the text and the steps.
    void release();
    // A shot's file name.
    const char* shotName(const ReplayStep& step) const { return text + step.name; }
    // The start line's words ("hall.txt 1 2 key"), or null when the file has none.
    const char* startPlace() const { return text && startAt >= 0 ? text + startAt : nullptr; }
};

// The virtual-key code a replay file names by KEY, or 0 when it names none.
int replayKeyCode(const char* name);
// The name a recording writes for a virtual-key code (a decimal number for keys
// without a name) into buffer, which holds at least 8 bytes.
const char* replayKeyName(int code, char* buffer);
