// The line files' reader: lines taken from text in memory, cut into words in place,
// and the reports of their readers in one format. Depends on the C library and
// platform/regular_file.h.
#include "datafile/line_reader.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "platform/regular_file.h"

namespace {

// Carriage return counts as a blank, so a line ending in CR LF yields the same words as one ending
// in LF.
bool blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

}  // namespace

void FileLine::split() {
    wordCount = 0;
    nul = false;
    char* at = text;
    char* const end = text + length;
    while (at < end) {
        while (at < end && blank(*at)) ++at;
        // Leaves any '#' in place: a comment that starts here follows a blank already turned into
        // a NUL, or no word at all.
        if (at >= end || *at == '#') return;
        if (*at == 0) {
            nul = true;
            return;
        }
        words[wordCount++] = at;
        while (at < end && !blank(*at) && *at != '#' && *at != 0) ++at;
        // The 17th word fills the last slot of words, so cutting must stop here; wordCount 17
        // tells the caller the line has too many.
        if (wordCount > kMaxFileLineWords) {
            if (at < end && *at != 0) *at = 0;
            nul = false;
            return;
        }
        if (at < end && *at == 0) {
            nul = true;
            return;
        }
        // A '#' right after a word ends the line: the word ends before it.
        if (at < end && *at == '#') {
            *at = 0;
            return;
        }
        if (at < end) *at++ = 0;
    }
}

const char* FileLine::word(int index) const {
    return index >= 0 && index < wordCount ? words[index] : "";
}

// Nothing is copied: fileName and source must outlive the reader and the lines it hands out, and
// source[size] must be a NUL, since next() does not write one there.
void LineReader::start(const char* fileName, char* source, size_t size) {
    name = fileName;
    text = source;
    length = size;
    at = 0;
    lineNumber = 0;
}

bool LineReader::next(FileLine& line, bool split) {
    if (at >= length) return false;
    ++lineNumber;
    size_t end = at;
    while (end < length && text[end] != '\n') ++end;
    line.number = lineNumber;
    line.text = text + at;
    line.length = (int32_t)(end - at);
    line.wordCount = 0;
    // Covers the whole line, comment included; split() works it out again for the part before a
    // '#'.
    line.nul = memchr(line.text, 0, (size_t)line.length) != nullptr;
    // The line break, or the NUL after the text, ends the line's string.
    if (end < length) text[end] = 0;
    at = end + 1;
    // Must follow the NUL written at the line's end, which terminates a word that reaches it.
    if (split) line.split();
    return true;
}

bool LineReader::nextWithWords(FileLine& line) {
    while (next(line, true))
        if (line.wordCount > 0) return true;
    return false;
}

void LineReader::report(const char* prefix, int32_t line, const char* format, ...) const {
    va_list args;
    va_start(args, format);
    reportFileLineV(prefix, name, line, format, args);
    va_end(args);
}

void reportFileLineV(const char* prefix, const char* file, int32_t line, const char* format, va_list args) {
    char what[1024];
    // Text past 1023 characters is cut.
    vsnprintf(what, sizeof what, format, args);
    fprintf(stderr, "%s%s:%d: %s\n", prefix ? prefix : "", file ? file : "", (int)line, what);
}

void reportFileLine(const char* prefix, const char* file, int32_t line, const char* format, ...) {
    va_list args;
    va_start(args, format);
    reportFileLineV(prefix, file, line, format, args);
    va_end(args);
}

int readLineFile(const char* fileName, char* buffer, size_t capacity, size_t& length) {
    length = 0;
    buffer[0] = 0;
    struct stat status;
    if (!fileName || stat(fileName, &status) != 0) return kLineFileAbsent;
    // Checked before opening, because fopen on a FIFO can block until a writer appears.
    FILE* file = isRegularFile(fileName) ? fopen(fileName, "rb") : nullptr;
    if (!file) return kLineFileNotRegular;
    // The byte reserved for the NUL doubles as a probe: getting capacity + 1 bytes proves the file
    // too long.
    const size_t got = fread(buffer, 1, capacity + 1, file);
    const bool failed = ferror(file) != 0;
    fclose(file);
    if (failed) return kLineFileUnreadable;
    if (got > capacity) return kLineFileTooLong;
    length = got;
    buffer[length] = 0;
    return kLineFileRead;
}

const char* reportedWord(const char* word, char* out) {
    const size_t n = strlen(word);
    if (n <= (size_t)kMaxReportedWord) {
        memcpy(out, word, n + 1);
    } else {
        // A 41-character word becomes 40 characters, "..." and the NUL: 44 bytes, exactly
        // kReportedWordSize.
        memcpy(out, word, (size_t)kMaxReportedWord);
        strcpy(out + kMaxReportedWord, "...");
    }
    return out;
}
