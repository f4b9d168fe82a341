// The sound side files' line reader: the whole file is read once into the record's
// own buffer, then split a line at a time. Depends on the C library and
// platform/regular_file.h.
#include "sound/side_file.h"

#include <errno.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "platform/regular_file.h"

// Keeps the fileName pointer itself, not a copy, so the string must outlive later next and refuse
// calls. Resetting the cursor and line count lets one record be reused for file after file.
bool SideFile::open(const char* fileName) {
    name = fileName;
    length = at = lineNumber = 0;
    FILE* file = isRegularFile(fileName) ? fopen(fileName, "rb") : nullptr;
    if (!file) {
        // A null file alone can't tell absent from unusable; only a path that stat finds is
        // reported.
        struct stat status;
        if (fileName && stat(fileName, &status) == 0)
            fprintf(stderr, "adventure: %s: not a regular file that can be read; it is ignored\n", fileName);
        return false;
    }
    // Asks for one byte over the limit, so a longer file shows itself by filling the buffer; at
    // exactly the limit, the last byte is left for the terminator.
    const size_t got = fread(text, 1, (size_t)kMaxSideFileBytes + 1, file);
    fclose(file);
    if (got > (size_t)kMaxSideFileBytes) {
        fprintf(stderr, "adventure: %s: longer than %d bytes; it is ignored\n", fileName, kMaxSideFileBytes);
        return false;
    }
    length = (int)got;
    text[length] = 0;
    return true;
}

// At the end of the text bad stays false, while a refused line sets it, so callers check bad after
// their loop.
bool SideFile::next(SideFileLine& line, bool& bad) {
    bad = false;
    while (at < length) {
        ++lineNumber;
        int end = at;
        while (end < length && text[end] != '\n') ++end;
        line.number = lineNumber;
        line.wordCount = 0;
        int i = at;
        // Moved on before splitting, so the next call starts after this line whichever way this
        // one returns.
        at = end + 1;
        while (i < end) {
            while (i < end && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r')) ++i;
            if (i >= end || text[i] == '#') break;
            int stop = i;
            while (stop < end && text[stop] != ' ' && text[stop] != '\t' && text[stop] != '\r' && text[stop] != '#')
                ++stop;
            // A zero byte inside a word would cut it short for the string functions that later
            // read it.
            if (line.wordCount == kMaxSideWords || stop - i > kMaxSideWordLength || memchr(text + i, 0, stop - i)) {
                refuse(line, line.wordCount == kMaxSideWords ? "too many words" : "a word is too long or not text");
                bad = true;
                return false;
            }
            memcpy(line.words[line.wordCount], text + i, (size_t)(stop - i));
            line.words[line.wordCount][stop - i] = 0;
            ++line.wordCount;
            i = stop;
        }
        if (line.wordCount > 0) return true;
    }
    return false;
}

void SideFile::refuse(const SideFileLine& line, const char* reason) const {
    fprintf(stderr, "adventure: %s:%d: %s; the file is ignored\n", name, line.number, reason);
}

bool sideInteger(const char* word, int& value) {
    char* end = nullptr;
    errno = 0;
    const long v = strtol(word, &end, 10);
    // Where long is 64 bits, strtol accepts values an int can't hold, hence the explicit range;
    // -2147483648 is refused too.
    if (end == word || *end || errno || v < -2147483647L || v > 2147483647L) return false;
    value = (int)v;
    return true;
}

bool sideNumber(const char* word, float& value) {
    char* end = nullptr;
    const float v = strtof(word, &end);
    // strtof accepts "inf" and "nan", and overflows to infinity; isfinite refuses them all.
    if (end == word || *end || !isfinite(v)) return false;
    value = v;
    return true;
}

bool sideFileName(const char* file, const char* ending, char* out, size_t size) {
    const char* slash = strrchr(file, '/');
    const char* backslash = strrchr(file, '\\');
    if (backslash > slash) slash = backslash;
    // Searching after the last separator keeps a folder's dot out of it: "a.b/hall" with ".sound"
    // gives "a.b/hall.sound".
    const char* dot = strrchr(slash ? slash + 1 : file, '.');
    const size_t base = dot ? (size_t)(dot - file) : strlen(file);
    const size_t need = base + strlen(ending) + 1;
    if (base == 0 || need > size) return false;
    memcpy(out, file, base);
    strcpy(out + base, ending);
    return true;
}
