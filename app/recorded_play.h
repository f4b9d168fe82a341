// Recorded play: a run's input written down as it reaches the window procedure
// (GAME_RECORD=FILE: each key message before the frame it arrived before, and the
// milliseconds each frame saw) and played back (GAME_REPLAY=FILE: the same messages
// before the same frames, the tick count stepped exactly as the file says), so a
// replay lands on the same pixels every time, at any speed. With a replay,
// GAME_SCREENSHOT=FILE (.ppm or .bmp) saves the last frame when the file ends, and
// the end of the file ends the run (status 0). File names are taken relative to the
// folder the game was started in. The start-up call (which reads the world and
// draws nothing) comes before the file's first frame. Both builds read the
// environment in WinMain (on Linux, main starts it before it enters the world
// folder). Depends on the game record, ReplayScript, the screenshot writer and the
// platform's USER32/KERNEL32 calls. Limits: keys only (WM_KEYDOWN, WM_KEYUP); while
// a replay runs, the real keyboard is ignored; at most kMaxShotsAFrame shots after
// one frame (a file asking more is refused at its line); a recording that cannot be
// written on (a full disk) is said once in a box and ends the run with status 1.
#pragma once

#include <stdint.h>
#include <stdio.h>

#include "replay/replay_script.h"
#include "platform/platform.h"

// Longest file name the environment may give, start folder included.
const int kMaxPlayFileName = 4096 + kMaxReplayName + 2;
// Most shots one frame can be asked for.
const int kMaxShotsAFrame = 16;

struct RecordedPlay {
    bool started;
    bool replaying;
    // The replay has run its last frame (or had none) and asked the loop to end.
    bool finished;
    ReplayScript script;
    // The next step, and the frames left of it when it is a run of frames.
    int32_t stepIndex;
    int32_t framesLeft;
    // The tick count the replay gives the frame clock.
    uint32_t tick;
    // Keys down as the replay has pressed them, for each message's previous state.
    uint8_t keyDown[256];
    FILE* record;
    // GAME_RECORD's name as given, and whether writing it has failed (said once).
    char recordName[kMaxPlayFileName];
    bool recordBroken;
    // The folder the game was started in, with its separator.
    char startFolder[4096 + 2];
    char screenshot[kMaxPlayFileName];
    // What the frame about to swap must save: shot steps, and the final screenshot.
    int32_t shotSteps[kMaxShotsAFrame];
    int32_t shotCount;
    bool finalShot;
    // Set by a test: the next frame's picture is read back before its swap.
    bool keepNextFrame;
    // The picture read back last (RGB rows, bottom row first), or null.
    const uint8_t* keptFrame;

    // Reads GAME_RECORD, GAME_REPLAY and GAME_SCREENSHOT once; false, after a message
    // box saying why, when a file cannot be read or written or a name is wrong.
    bool start();
    // The clock's first tick: 0 in a replay, else the tick counter's.
    uint32_t clockStart() const;
    // Whether a message taken from the queue goes on to the window procedure: a
    // replay keeps the real keyboard out; a recording writes key messages down.
    bool passMessage(const MSG& message);
    // One turn of the loop with no message pending: one frame, timed by the file
    // in a replay, by the tick counter otherwise.
    void runFrame();
    // Called just before the frame's swap: saves what this frame was asked for.
    void beforeSwap() {
        if (shotCount || finalShot || keepNextFrame) saveFrame();
    }
    // Reads the frame back and writes the shots asked for.
    void saveFrame();
    // Closes the recording and frees the replay; false when the recording could not
    // be written whole (already said in a box), so the run ends with status 1.
    bool finish();

    // Delivers one replayed key message to the game's window, recording it too.
    void sendKey(UINT message, int code);
    // Runs the replay's next frame, or ends the run when the file has none.
    void replayFrame();
    // Writes a key message down when recording.
    void recordKey(UINT message, int code);
    // Writes a line of the recording.
    void recordLine(const char* line);
    // Flushes the recording to its file.
    void flushRecording();
    // Says once, in a box, that the recording cannot be written on, and stops it.
    void recordingFailed();
    // A file name from the environment or a shot, from the start folder.
    bool resolve(const char* name, char* out, size_t size) const;
};

// The game's one recorded-play record.
extern RecordedPlay recordedPlay;
