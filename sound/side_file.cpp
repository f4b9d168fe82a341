// The sound side files: the whole file is read once into the record's own buffer,
// then taken a line at a time by the line files' reader. Depends on the C library
// and datafile/line_reader.h.
#include "sound/side_file.h"

#include <errno.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>


// Loads a side file, hands its lines out only after checking their words, and turns number words
// and file names into usable values. A successful open comes first, since next and refuse both
// work through the reader that open starts. When next returns false, bad tells a refused line,
// already reported, from the plain end of the file.
bool SideFile::open(const char* fileName) {
    size_t length = 0;
    const int got = readLineFile(fileName, text, (size_t)kMaxSideFileBytes, length);
    reader.start(fileName, text, length);
    if (got == kLineFileAbsent) return false;
    if (got == kLineFileTooLong) {
        fprintf(stderr, "adventure: %s: longer than %d bytes; it is ignored\n", fileName, kMaxSideFileBytes);
        return false;
    }
    if (got != kLineFileRead) {
        fprintf(stderr, "adventure: %s: not a regular file that can be read; it is ignored\n", fileName);
        return false;
    }
    return true;
}

bool SideFile::next(SideFileLine& line, bool& bad) {
    bad = false;
    while (reader.next(line)) {
        // A line holding only a NUL byte also has no words, but it must be refused below, not
        // skipped as blank.
        if (line.wordCount == 0 && !line.nul) continue;
        char word[kReportedWordSize];
        char reason[128];
        // Length is checked on at most the first 12 words, and before the count, so an overlong
        // word is the problem reported when a line has both.
        const int kept = line.wordCount < kMaxSideWords ? line.wordCount : kMaxSideWords;
        for (int i = 0; i < kept; ++i) {
            if (strlen(line.words[i]) > (size_t)kMaxSideWordLength) {
                snprintf(reason, sizeof reason, "a word is too long or not text (\"%s\")",
                         reportedWord(line.words[i], word));
                refuse(line, reason);
                bad = true;
                return false;
            }
        }
        if (line.wordCount > kMaxSideWords) {
            // Index 12 is a real word here: the header's static_assert keeps room for one more
            // than the limit.
            snprintf(reason, sizeof reason, "too many words (\"%s\" is word %d of at most %d)",
                     reportedWord(line.words[kMaxSideWords], word), kMaxSideWords + 1, kMaxSideWords);
        } else if (line.nul) {
            if (line.wordCount > 0)
                snprintf(reason, sizeof reason, "a word is too long or not text (a NUL byte after \"%s\")",
                         reportedWord(line.words[line.wordCount - 1], word));
            else
                snprintf(reason, sizeof reason, "a word is too long or not text (a NUL byte)");
        } else {
            return true;
        }
        refuse(line, reason);
        bad = true;
        return false;
    }
    return false;
}

void SideFile::refuse(const SideFileLine& line, const char* reason) const {
    reader.report("adventure: ", line.number, "%s; the file is ignored", reason);
}

bool sideInteger(const char* word, int& value) {
    char* end = nullptr;
    errno = 0;
    const long v = strtol(word, &end, 10);
    // "12x" fails on *end, an empty word on end == word. The explicit range matters where long is
    // 64 bits and errno stays 0; it also refuses -2147483648.
    if (end == word || *end || errno || v < -2147483647L || v > 2147483647L) return false;
    value = (int)v;
    return true;
}

bool sideNumber(const char* word, float& value) {
    char* end = nullptr;
    const float v = strtof(word, &end);
    // isfinite turns away "inf" and "nan", and also "1e50", which overflows to infinity.
    if (end == word || *end || !isfinite(v)) return false;
    value = v;
    return true;
}

bool sideFileName(const char* file, const char* ending, char* out, size_t size) {
    const char* slash = strrchr(file, '/');
    const char* backslash = strrchr(file, '\\');
    if (backslash > slash) slash = backslash;
    // Searching after the last separator keeps a folder's dot out of it: "a.b/hall" gains the
    // ending whole.
    const char* dot = strrchr(slash ? slash + 1 : file, '.');
    const size_t base = dot ? (size_t)(dot - file) : strlen(file);
    // "hall.txt" with ".sound" needs 4 + 6 + 1 = 11 bytes.
    const size_t need = base + strlen(ending) + 1;
    if (base == 0 || need > size) return false;
    memcpy(out, file, base);
    strcpy(out + base, ending);
    return true;
}
