// The sound side files (a room's .sound file, the animation's .steps file) through
// the line files' reader: words split by blanks, '#' to the end of a line a comment,
// blank lines skipped, with number words checked whole. Reports problems as one line
// on standard error naming file and line. Depends on datafile/line_reader.h.
// Limits: files of at most kMaxSideFileBytes, lines of at most kMaxSideWords words
// of kMaxSideWordLength characters; anything longer is a problem of its line.
#pragma once

#include <stddef.h>

#include "datafile/line_reader.h"

const int kMaxSideFileBytes = 65536;
const int kMaxSideWords = 12;
const int kMaxSideWordLength = 255;

static_assert(kMaxSideWords < kMaxFileLineWords, "the line reader cuts one word more than a side line may hold");

// One line of a side file, split into words.
typedef FileLine SideFileLine;

struct SideFile {
    LineReader reader;
    char text[kMaxSideFileBytes + 1];

    // Reads the whole file; false when it is absent (quietly), or unusable (said
    // on standard error).
    bool open(const char* fileName);
    // The next line that holds a word; false at the end. A line with too many or too
    // long words is reported and false is returned, as for a line of the wrong kind.
    bool next(SideFileLine& line, bool& bad);
    // Reports a problem of a line: "adventure: FILE:LINE: reason".
    void refuse(const SideFileLine& line, const char* reason) const;
};

// Reads a whole number word; false when the word is anything else.
bool sideInteger(const char* word, int& value);
// Reads a finite real number word; false when the word is anything else.
bool sideNumber(const char* word, float& value);
// Writes into out (size bytes) the name of the side file beside a file: the part
// after its last '.' (in its last path part) becomes ending, or ending is added;
// false when it does not fit.
bool sideFileName(const char* file, const char* ending, char* out, size_t size);
