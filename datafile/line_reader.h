// LineReader: the one reader of the game's line files (story files, the sound side
// files, the footstep keyframes, the world settings, saved games and recorded play):
// a file's text held in memory is taken a line at a time, each line cut in place
// into blank-separated words, '#' to the end of the line a comment; and the one
// format of their reports, "FILE:LINE: what" on standard error. Each format's own
// reader says what its lines mean, and names in its reports the word it refuses.
// Depends on the C library and platform/regular_file.h. Limits: a line holds at
// most kMaxFileLineWords words (the reader counts one more when there are more); a
// NUL byte ends a line's words; files are read whole, up to a bound their reader
// gives, from regular files only.
#pragma once

#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>

// Words of a line the reader cuts out; of a line with more it cuts one more.
const int kMaxFileLineWords = 16;
// Characters of a word a report quotes; a longer word is quoted cut, with "...".
const int kMaxReportedWord = 40;

// One line of a line file.
struct FileLine {
    // Counted from 1.
    int32_t number;
    // The line without its line break, NUL-terminated in place; split() cuts it.
    char* text;
    // Bytes in the line, NUL bytes in it included.
    int32_t length;
    // Whether a NUL byte stands in the line before any '#'.
    bool nul;
    // The words split() cut; when there are more than kMaxFileLineWords, wordCount
    // is kMaxFileLineWords + 1 and the last word is the first one over.
    int32_t wordCount;
    char* words[kMaxFileLineWords + 1];

    // Cuts text in place into words at blanks (space, tab, carriage return), up to a
    // '#' or a NUL byte.
    void split();
    // The word at index, or "" past the last.
    const char* word(int index) const;
};

struct LineReader {
    // The file's name, for reports.
    const char* name;
    char* text;
    size_t length;
    size_t at;
    int32_t lineNumber;

    // Reads lines from text (length bytes, NUL bytes allowed), which the reader cuts
    // in place; name is the file the reports name.
    void start(const char* fileName, char* source, size_t size);
    // The next line, split into words when split is true; false at the end. Blank
    // lines come too: a caller skips those with no words.
    bool next(FileLine& line, bool split = true);
    // The next line that holds a word; false at the end.
    bool nextWithWords(FileLine& line);
    // One line on standard error: prefix, then "FILE:LINE: " and the formatted text.
    void report(const char* prefix, int32_t line, const char* format, ...) const
#if defined(__GNUC__)
        __attribute__((format(printf, 4, 5)))
#endif
        ;
};

// The one format of the line files' reports, on standard error: prefix, then
// "FILE:LINE: " and the formatted text, one line.
void reportFileLine(const char* prefix, const char* file, int32_t line, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 4, 5)))
#endif
    ;
// reportFileLine with its arguments as a va_list.
void reportFileLineV(const char* prefix, const char* file, int32_t line, const char* format, va_list args);

// What readLineFile found.
const int kLineFileRead = 0;
const int kLineFileAbsent = 1;       // no such file: nothing to say
const int kLineFileNotRegular = 2;   // a folder, FIFO, device, or cannot be opened
const int kLineFileTooLong = 3;      // more than capacity bytes
const int kLineFileUnreadable = 4;   // a read failed

// Reads the whole regular file into buffer (capacity bytes and one more for a NUL
// after them) and its size into length; one of the kLineFile results.
int readLineFile(const char* fileName, char* buffer, size_t capacity, size_t& length);

// A word for a report: the word, or its first kMaxReportedWord characters and "...",
// written into out (at least kMaxReportedWord + 4 bytes).
const char* reportedWord(const char* word, char* out);
// Bytes a reportedWord buffer needs.
const int kReportedWordSize = kMaxReportedWord + 4;
