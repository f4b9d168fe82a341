// World settings: reads "Settings.txt" through the line files' reader into the
// settings record. Depends on datafile/line_reader.h. Limits: see the header.
#include "world/world_settings.h"

#include <stdio.h>
#include <string.h>

#include "datafile/line_reader.h"

namespace {

// The words after the line's first word, blanks at either end left off, into title
// (at most kMaxWorldTitle characters): the line as written, '#' and all.
void keepTitle(const char* line, char* title) {
    const char* blanks = " \t\r\n";
    const char* at = line + strspn(line, blanks);
    at += strcspn(at, blanks);
    at += strspn(at, blanks);
    size_t n = strlen(at);
    while (n > 0 && strchr(blanks, at[n - 1])) --n;
    if (n > (size_t)kMaxWorldTitle) n = kMaxWorldTitle;
    memcpy(title, at, n);
    title[n] = 0;
}

}  // namespace

void WorldSettings::load(const char* fileName, bool reportUnknown) {
    *this = WorldSettings();
    static char text[kMaxSettingsFileBytes + 1];
    size_t length = 0;
    const int got = readLineFile(fileName, text, (size_t)kMaxSettingsFileBytes, length);
    if (got == kLineFileTooLong) {
        fprintf(stderr, "adventure: %s: longer than %ld bytes; it is ignored\n", fileName, kMaxSettingsFileBytes);
        return;
    }
    if (got != kLineFileRead) return;
    static LineReader reader;
    reader.start(fileName, text, length);
    static FileLine line;
    // A line's first word names the setting, the word after it is its value.
    while (reader.next(line, false)) {
        char rest[kMaxWorldTitle + 1];
        keepTitle(line.text, rest);
        line.split();
        if (line.wordCount == 0) continue;
        const char* name = line.words[0];
        const char* value = line.word(1);
        char quoted[kReportedWordSize];
        if (!strcmp(name, "shadow")) {
            contactShadow = !strcmp(value, "on");
            if (!contactShadow && strcmp(value, "off") != 0)
                reader.report("adventure: ", line.number, "\"%s\" is not on or off; shadow stays off",
                              reportedWord(value, quoted));
        } else if (!strcmp(name, "heading_line")) {
            headingLine = strcmp(value, "off") != 0;
            if (headingLine && strcmp(value, "on") != 0)
                reader.report("adventure: ", line.number, "\"%s\" is not on or off; the heading line stays on",
                              reportedWord(value, quoted));
        } else if (!strcmp(name, "title")) {
            memcpy(title, rest, sizeof title);
        } else if (reportUnknown) {
            reader.report("adventure: ", line.number,
                          "unknown setting \"%s\" (the game knows shadow, heading_line and title); it is skipped",
                          reportedWord(name, quoted));
        }
    }
}
