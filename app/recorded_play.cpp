// Recorded play in the message loop: the recording's lines, the replay's walk over
// its steps frame by frame (key changes before a frame, shots after it), and the
// screenshots read back just before the swap of the frame they belong to.
#include "app/recorded_play.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include "app/game.h"
#include "replay/screenshot.h"

// Drives the game's frames either live or from a script, and can write both kinds of run down as
// text. start() settles from the environment what the run does; after it, runFrame() steps the
// clock and calls game.frame(), with time taken from GetTickCount or added up from the script's
// milliseconds. replayFrame() leaves the shots due in shotSteps, shotCount and finalShot before it
// draws, and saveFrame() writes them and clears the list. A failed write to the recording ends the
// recording but not the run, and finish() reports it.
RecordedPlay recordedPlay;

namespace {

// Shows an error about a file named by the environment and says the run cannot go on.
bool refuse(const char* variable, const char* name, const char* what) {
    char text[kMaxPlayFileName + 256];
    snprintf(text, sizeof text, "%s %s %s.", variable, name, what);
    MessageBoxA(nullptr, text, "Error", MB_OK);
    // The fixed false lets start() show the error and give up in one return statement.
    return false;
}

bool isKeyMessage(UINT message) {
    return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN || message == WM_SYSKEYUP ||
           message == WM_CHAR;
}

}  // namespace

// Relative names are tied to the folder the game was started in, so a later change of the current
// directory does not move them: with startFolder "/home/u/", "a.ppm" becomes "/home/u/a.ppm". A
// leading slash or a colon in second place marks a name to be left as it is. False when the result
// would be cut.
bool RecordedPlay::resolve(const char* name, char* out, size_t size) const {
    const bool absolute = name[0] == '/' || name[0] == '\\' || (name[0] && name[1] == ':');
    const int n = snprintf(out, size, "%s%s", absolute ? "" : startFolder, name);
    return n > 0 && (size_t)n < size;
}

bool RecordedPlay::start() {
    if (started) return true;
    started = true;
    // One byte is held back from the call so that the separator still fits: the longest accepted
    // path has sizeof startFolder - 2 characters, the separator takes the next byte and the
    // terminator the last. On failure the folder stays empty, and relative names then follow the
    // current directory.
    DWORD length = GetCurrentDirectoryA(sizeof startFolder - 1, startFolder);
    if (length == 0 || length >= sizeof startFolder - 1) {
        startFolder[0] = 0;
    } else if (startFolder[length - 1] != '/' && startFolder[length - 1] != '\\') {
#ifdef _WIN32
        startFolder[length] = '\\';
#else
        startFolder[length] = '/';
#endif
        startFolder[length + 1] = 0;
    }
    char name[kMaxPlayFileName];
    if (const char* replay = getenv("GAME_REPLAY")) {
        if (!resolve(replay, name, sizeof name)) return refuse("GAME_REPLAY", replay, "is too long a name");
        if (!script.load(name)) {
            if (script.errorLine == 0) return refuse("GAME_REPLAY", replay, script.error);
            char what[256];
            snprintf(what, sizeof what, "line %d: %s", (int)script.errorLine, script.error);
            return refuse("GAME_REPLAY", replay, what);
        }
        // Counts the shots between two runs of frames, since replayFrame() gathers them all for
        // one frame and shotSteps has room for kMaxShotsAFrame. Key steps in between do not reset
        // the count: shot, key down, shot makes 2.
        int32_t shotsInARow = 0;
        for (int32_t i = 0; i < script.stepCount; ++i) {
            const ReplayStep& step = script.steps[i];
            if (step.kind == kReplayFrames) shotsInARow = 0;
            if (step.kind != kReplayShot) continue;
            if (++shotsInARow > kMaxShotsAFrame) {
                char what[96];
                snprintf(what, sizeof what, "line %d: more than %d shots after one frame", (int)step.line,
                         kMaxShotsAFrame);
                return refuse("GAME_REPLAY", replay, what);
            }
            char what[64];
            snprintf(what, sizeof what, "line %d: a shot must end in .ppm or .bmp", (int)step.line);
            if (!screenshotNameKnown(script.shotName(step))) return refuse("GAME_REPLAY", replay, what);
        }
        replaying = true;
    }
    if (const char* shot = getenv("GAME_SCREENSHOT")) {
        if (!screenshotNameKnown(shot)) return refuse("GAME_SCREENSHOT", shot, "must end in .ppm or .bmp");
        if (!resolve(shot, screenshot, sizeof screenshot)) return refuse("GAME_SCREENSHOT", shot, "is too long a name");
    }
    if (const char* file = getenv("GAME_RECORD")) {
        if (!resolve(file, name, sizeof name)) return refuse("GAME_RECORD", file, "is too long a name");
        // Opening with "w" empties an existing file, so this comes last, after the other variables
        // have been accepted.
        record = fopen(name, "w");
        if (!record) return refuse("GAME_RECORD", file, "cannot be written");
        snprintf(recordName, sizeof recordName, "%s", file);
        recordLine("# Recorded play: key messages before the frame they reached, and each frame's milliseconds.");
    }
    return true;
}

uint32_t RecordedPlay::clockStart() const { return replaying ? 0 : GetTickCount(); }

void RecordedPlay::recordLine(const char* line) {
    if (!record) return;
    if (fputs(line, record) < 0 || fputc('\n', record) == EOF) recordingFailed();
}

// Buffered output may fail only when it is written out, so flushing after each tick line brings an
// error to light at that frame.
void RecordedPlay::flushRecording() {
    if (record && fflush(record) != 0) recordingFailed();
}

void RecordedPlay::recordingFailed() {
    // Copied first, because fclose may change errno.
    const int error = errno;
    if (record) fclose(record);
    record = nullptr;
    if (recordBroken) return;
    recordBroken = true;
    char text[kMaxPlayFileName + 256];
    snprintf(text, sizeof text, "GAME_RECORD %s cannot be written on (%s); the recording is cut short.", recordName,
             strerror(error ? error : EIO));
    MessageBoxA(nullptr, text, "Error", MB_OK);
}

void RecordedPlay::recordKey(UINT message, int code) {
    if (!record || (message != WM_KEYDOWN && message != WM_KEYUP)) return;
    char buffer[8], line[32];
    snprintf(line, sizeof line, "%s %s", message == WM_KEYDOWN ? "down" : "up", replayKeyName(code & 0xFF, buffer));
    recordLine(line);
}

// Holds back the real keyboard during a replay. The script's own keys do not come through here, as
// SendMessageA hands them to the window procedure without the queue; that is why sendKey() records
// them itself.
bool RecordedPlay::passMessage(const MSG& message) {
    if (replaying && isKeyMessage(message.message)) return false;
    recordKey(message.message, (int)(message.wParam & 0xFF));
    return true;
}

void RecordedPlay::sendKey(UINT message, int code) {
    // As the system fills it in: a repeat count of 1, bit 30 the key's state before
    // the message, bit 31 set on release.
    const LPARAM before = keyDown[code] ? (LPARAM)1 << 30 : 0;
    // A first press gives 1, a repeated press 0x40000001 and the release after it 0xC0000001.
    const LPARAM lParam = 1 | before | (message == WM_KEYUP ? (LPARAM)1 << 31 : 0);
    keyDown[code] = message == WM_KEYDOWN;
    recordKey(message, code);
    SendMessageA(game.window, message, (WPARAM)code, lParam);
}

void RecordedPlay::runFrame() {
    if (replaying) {
        replayFrame();
        return;
    }
    const bool startUp = game.phase == kPhaseStartup;
    game.advanceClock(GetTickCount());
    // The start-up turn gets no tick line because replayFrame() runs it without using up a step; a
    // line here would shift the replay by one frame.
    if (record && !startUp) {
        char line[32];
        snprintf(line, sizeof line, "tick %u", (unsigned)(uint32_t)game.frameMs);
        recordLine(line);
        flushRecording();
    }
    game.frame();
}

void RecordedPlay::replayFrame() {
    if (finished) return;
    if (game.phase == kPhaseStartup) {
        game.advanceClock(tick);
        game.frame();
        return;
    }
    // The key changes up to the next run of frames.
    while (stepIndex < script.stepCount && script.steps[stepIndex].kind != kReplayFrames) {
        // Shots are passed over here: the frame before them has already taken them.
        const ReplayStep& step = script.steps[stepIndex++];
        if (step.kind == kReplayKeyDown) sendKey(WM_KEYDOWN, step.value);
        if (step.kind == kReplayKeyUp) sendKey(WM_KEYUP, step.value);
    }
    if (stepIndex >= script.stepCount) {
        // No frame left to run: the run ends.
        finished = true;
        PostQuitMessage(0);
        return;
    }
    const ReplayStep& frames = script.steps[stepIndex];
    // A run of 3 frames sets 3 and counts 2, 1, 0 over three calls; stepIndex stays on the run
    // until the count reaches 0.
    if (framesLeft <= 0) framesLeft = frames.value;
    // Kept because stepIndex may move on below while this run's milliseconds are still needed.
    const int32_t index = stepIndex;
    --framesLeft;
    shotCount = 0;
    finalShot = false;
    bool last = false;
    if (framesLeft == 0) {
        // The run's last frame: the shots that follow it are its own, and when no
        // run of frames follows, it is the file's last frame.
        ++stepIndex;
        // Looks ahead without moving stepIndex, so keys standing among the shots are still sent
        // before the next frame. Keys after the file's last run of frames are not sent, as the
        // replay ends with that frame.
        int32_t next = stepIndex;
        while (next < script.stepCount && script.steps[next].kind != kReplayFrames) {
            if (script.steps[next].kind == kReplayShot && shotCount < kMaxShotsAFrame) shotSteps[shotCount++] = next;
            ++next;
        }
        last = next >= script.stepCount;
        finalShot = last && screenshot[0];
    }
    tick += script.steps[index].ms;
    game.advanceClock(tick);
    if (record) {
        char line[32];
        snprintf(line, sizeof line, "tick %u", (unsigned)script.steps[index].ms);
        recordLine(line);
        flushRecording();
    }
    game.frame();
    shotCount = 0;
    finalShot = false;
    if (last) {
        finished = true;
        PostQuitMessage(0);
    }
}

void RecordedPlay::saveFrame() {
    // One read serves all the shots of this frame, and a shot that cannot be written does not stop
    // the others.
    keptFrame = readBackBuffer();
    keepNextFrame = false;
    char name[kMaxPlayFileName];
    for (int32_t i = 0; i < shotCount; ++i) {
        const ReplayStep& step = script.steps[shotSteps[i]];
        if (!resolve(script.shotName(step), name, sizeof name) || !writeScreenshot(name, keptFrame)) {
            char text[kMaxPlayFileName + 64];
            snprintf(text, sizeof text, "Cannot write the screenshot %s.", script.shotName(step));
            MessageBoxA(nullptr, text, "Error", MB_OK);
        }
    }
    if (finalShot && !writeScreenshot(screenshot, keptFrame)) {
        char text[kMaxPlayFileName + 64];
        snprintf(text, sizeof text, "Cannot write the screenshot %s.", screenshot);
        MessageBoxA(nullptr, text, "Error", MB_OK);
    }
    shotCount = 0;
    finalShot = false;
}

bool RecordedPlay::finish() {
    if (record) {
        FILE* file = record;
        // Cleared before the close so that recordingFailed() does not close the same file again.
        record = nullptr;
        const bool flushed = fflush(file) == 0;
        const int error = errno;
        if (fclose(file) != 0 || !flushed) {
            errno = error;
            recordingFailed();
        }
    }
    script.release();
    return !recordBroken;
}
