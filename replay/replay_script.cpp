// The recorded-play file's reader: the whole file into memory, then one pass over
// its lines (through the line files' reader) that turns each command into steps
// (hold and tap into the key changes and waits they stand for), stopping at the
// first line it cannot read.
#include "replay/replay_script.h"

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "datafile/line_reader.h"

namespace {

// Turns the text of a recorded play into a flat array of steps. load gathers a file's bytes and
// hands them to parse, which works on its own copy and appends steps line by line until the end or
// the first line it refuses. Shot names and the start line are kept as offsets into that copy, so
// they hold until release, which parse and load also call first. One key table serves both
// directions, from name to code and from code to name.
struct KeyName {
    const char* name;
    int code;
};
const KeyName kKeyNames[] = {
    {"Up", 0x26}, {"Down", 0x28}, {"Left", 0x25}, {"Right", 0x27}, {"Space", 0x20}, {"Escape", 0x1B},
    {"Tab", 0x09}, {"I", 0x49},   {"F5", 0x74},   {"F9", 0x78},    {"M", 0x4D},
};

// The loop ends at the shorter word's end, and the last comparison is true only when both ended
// there: "dow" against "down" compares NUL with 'n' and fails.
bool sameWord(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (tolower((unsigned char)*a) != tolower((unsigned char)*b)) return false;
    return *a == *b;
}

// A decimal count 0 … kMaxReplayCount, the whole word; false otherwise.
bool readCount(const char* word, int32_t& value) {
    if (!word || !*word) return false;
    int32_t n = 0;
    for (const char* c = word; *c; ++c) {
        if (*c < '0' || *c > '9') return false;
        // Cannot overflow: n is at most 1000000 before this line, so at most 10000009 after it,
        // and the limit is tested after every digit.
        n = n * 10 + (*c - '0');
        if (n > kMaxReplayCount) return false;
    }
    value = n;
    return true;
}

}  // namespace

// Names are tried before numbers, so "up" and "38" both give 0x26. "0", "256" and unknown words
// give 0, which parse takes as no key.
int replayKeyCode(const char* name) {
    for (const KeyName& key : kKeyNames)
        if (sameWord(name, key.name)) return key.code;
    int32_t code = 0;
    if (readCount(name, code) && code >= 1 && code <= 255) return code;
    return 0;
}

// Returns either a table name or buffer, so use the result and not buffer, which stays untouched
// for a named key. The mask keeps the number to three digits.
const char* replayKeyName(int code, char* buffer) {
    for (const KeyName& key : kKeyNames)
        if (key.code == code) return key.name;
    snprintf(buffer, 8, "%d", code & 0xFF);
    return buffer;
}

// Frees through release first, so text and steps must be null or come from an earlier parse. After
// a failure the text and the steps read so far stay allocated until the next release.
bool ReplayScript::parse(const char* source, size_t size) {
    release();
    errorLine = 0;
    error[0] = 0;
    text = (char*)malloc(size + 1);
    if (!text) {
        snprintf(error, sizeof error, "not enough memory");
        return false;
    }
    memcpy(text, source, size);
    text[size] = 0;
    // Looks at size bytes, leaving out the terminator just added. A NUL inside would end the
    // string functions below early; the error line is 1 plus the newlines before it.
    if (const char* nul = (const char*)memchr(text, 0, size)) {
        errorLine = 1;
        for (const char* c = text; c < nul; ++c) errorLine += *c == '\n';
        snprintf(error, sizeof error, "not text (a NUL byte)");
        return false;
    }
    // Every line gives at most four steps (tap: down, wait, up, wait).
    size_t lines = 1;
    // Counting newlines plus one also covers a last line without a newline. This bound is what
    // lets add append without a check, so a command giving more than four steps needs a larger
    // factor.
    for (size_t i = 0; i < size; ++i) lines += text[i] == '\n';
    steps = (ReplayStep*)calloc(lines * 4, sizeof(ReplayStep));
    if (!steps) {
        snprintf(error, sizeof error, "not enough memory");
        return false;
    }

    uint32_t stepMs = kReplayDefaultStepMs;
    bool framesBefore = false;
    int32_t lineNumber = 0;
    // Static, so all calls of parse share this reader and line; two calls must not overlap.
    static LineReader reader;
    reader.start("", text, size);
    static FileLine line;
    while (reader.next(line, false)) {
        lineNumber = line.number;
        // Cut before anything else looks at the line, so a comment may follow any command, and a
        // shot's file name cannot contain '#'.
        if (char* comment = strchr(line.text, '#')) *comment = 0;
        // start ROOMFILE X Z [THING...]: its words are kept whole for the start-up.
        char* first = line.text + strspn(line.text, " \t\r");
        if (strncmp(first, "start", 5) == 0 && (first[5] == ' ' || first[5] == '\t')) {
            // release set startAt to -1, so a value from 0 up means a start line was already seen.
            if (startAt >= 0) {
                errorLine = lineNumber;
                snprintf(error, sizeof error, "a second start line");
                return false;
            }
            char* place = first + 5 + strspn(first + 5, " \t");
            // Trims blanks and a carriage return from the end, never going back past place.
            for (char* c = place + strlen(place); c > place && (c[-1] == '\r' || c[-1] == ' ' || c[-1] == '\t');) *--c = 0;
            startAt = (int32_t)(place - text);
            continue;
        }
        line.split();
        char* const* words = line.words;
        const int count = line.wordCount;
        const char* command = line.word(0);
        // what, naming the word at index when the line has one there.
        auto fail = [&](const char* what, int index = -1) {
            errorLine = lineNumber;
            char word[kReportedWordSize];
            // The word is quoted only if the line has it: "wait x" reports x, while a bare "wait"
            // gives the message alone.
            if (index >= 0 && index < count)
                snprintf(error, sizeof error, "%s (\"%s\")", what, reportedWord(words[index], word));
            else
                snprintf(error, sizeof error, "%s", what);
            return false;
        };
        auto add = [&](int32_t kind, int32_t value, uint32_t ms) {
            ReplayStep& s = steps[stepCount++];
            s.kind = kind;
            s.value = value;
            s.ms = ms;
            s.line = lineNumber;
            return &s;
        };
        int32_t number = 0;
        // Blank and comment-only lines end here and add nothing.
        if (count == 0) {
        } else if (count > 3) {
            return fail("too many words", 3);
        } else if (sameWord(command, "step") || sameWord(command, "wait") || sameWord(command, "tick")) {
            if (count != 2 || !readCount(words[1], number)) return fail("expected one number of 0 to 1000000", 1);
            if (sameWord(command, "step")) {
                stepMs = (uint32_t)number;
            } else if (sameWord(command, "wait")) {
                // Both actions hang on the if: "wait 0" adds no step and does not count as a frame
                // for a later shot.
                if (number > 0) add(kReplayFrames, number, stepMs), framesBefore = true;
            } else {
                // Carries its own milliseconds and leaves stepMs alone: "tick 100" then "wait 2"
                // gives one frame of 100 ms, then two of 16 by default.
                add(kReplayFrames, 1, (uint32_t)number);
                framesBefore = true;
            }
        } else if (sameWord(command, "down") || sameWord(command, "up") || sameWord(command, "tap") ||
                   sameWord(command, "hold")) {
            const bool hold = sameWord(command, "hold");
            if (count != (hold ? 3 : 2)) return fail(hold ? "expected a key and a number of frames" : "expected one key");
            const int key = replayKeyCode(words[1]);
            if (!key) return fail("unknown key", 1);
            if (hold && !readCount(words[2], number)) return fail("expected a number of frames of 0 to 1000000", 2);
            if (sameWord(command, "down")) {
                add(kReplayKeyDown, key, 0);
            } else if (sameWord(command, "up")) {
                add(kReplayKeyUp, key, 0);
            } else if (hold) {
                add(kReplayKeyDown, key, 0);
                // "hold KEY 0" still gives the press and the release, with no frame between them.
                if (number > 0) add(kReplayFrames, number, stepMs), framesBefore = true;
                add(kReplayKeyUp, key, 0);
            } else {
                add(kReplayKeyDown, key, 0);
                add(kReplayFrames, 1, stepMs);
                add(kReplayKeyUp, key, 0);
                // The frame after the release keeps two taps of the same key apart, so the key is
                // seen up between them.
                add(kReplayFrames, 1, stepMs);
                framesBefore = true;
            }
        } else if (sameWord(command, "shot")) {
            if (count != 2) return fail("expected one file name");
            if (strlen(words[1]) > (size_t)kMaxReplayName) return fail("file name too long");
            if (!framesBefore) return fail("shot before any frame");
            // Stored as an offset into text; the other steps keep the 0 that calloc gave name.
            add(kReplayShot, 0, 0)->name = (int32_t)(words[1] - text);
        } else {
            return fail("unknown command", 0);
        }
    }
    return true;
}

bool ReplayScript::load(const char* fileName) {
    release();
    errorLine = 0;
    error[0] = 0;
    FILE* file = fopen(fileName, "rb");
    if (!file) {
        snprintf(error, sizeof error, "cannot be opened");
        return false;
    }
    // Read in growing pieces: the file may be a pipe, whose size is not known.
    char* buffer = nullptr;
    size_t size = 0, capacity = 0;
    bool failed = false;
    // Runs on until one read passes the limit, so a file of exactly 64 MiB is accepted: the next
    // read returns 0 and ends the loop.
    while (!failed && size <= (size_t)kMaxReplayFileBytes) {
        if (size == capacity) {
            capacity = capacity ? capacity * 2 : 65536;
            char* grown = (char*)realloc(buffer, capacity);
            if (!grown) {
                failed = true;
                break;
            }
            buffer = grown;
        }
        const size_t got = fread(buffer + size, 1, capacity - size, file);
        size += got;
        if (got == 0) {
            failed = ferror(file) != 0;
            break;
        }
    }
    fclose(file);
    bool ok = false;
    if (failed) {
        snprintf(error, sizeof error, "cannot be read");
    } else if (size > (size_t)kMaxReplayFileBytes) {
        snprintf(error, sizeof error, "is longer than %ld bytes", kMaxReplayFileBytes);
    } else {
        // An empty file leaves no bytes to read and parses as a script without steps. parse copies
        // its input, so buffer is freed either way.
        ok = parse(buffer ? buffer : "", size);
    }
    free(buffer);
    return ok;
}

void ReplayScript::release() {
    free(text);
    free(steps);
    text = nullptr;
    steps = nullptr;
    stepCount = 0;
    startAt = -1;
}
