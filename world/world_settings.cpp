// World settings: reads "Settings.txt" line by line into the settings record.
// Depends on the C library and platform/regular_file.h. Limits: see the header.
#include "world/world_settings.h"

#include <stdio.h>
#include <string.h>

#include "platform/regular_file.h"

namespace {

// The line's first word and the word after it, each cut to kMaxSettingLine
// characters (name and value hold one more); false for a blank line or a comment.
bool nameAndValue(const char* line, char* name, char* value) {
    name[0] = value[0] = 0;
    const char* blanks = " \t\r\n";
    const char* at = line + strspn(line, blanks);
    if (*at == 0 || *at == '#') return false;
    size_t n = strcspn(at, blanks);
    if (n > (size_t)kMaxSettingLine) n = kMaxSettingLine;
    memcpy(name, at, n);
    name[n] = 0;
    at += n;
    at += strspn(at, blanks);
    n = strcspn(at, blanks);
    if (n > (size_t)kMaxSettingLine) n = kMaxSettingLine;
    memcpy(value, at, n);
    value[n] = 0;
    return true;
}

// The words after the line's first word, blanks at either end left off, into title
// (at most kMaxWorldTitle characters).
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
    if (!isRegularFile(fileName)) return;
    FILE* file = fopen(fileName, "rb");
    if (!file) return;
    char line[kMaxSettingLine + 2];
    char name[kMaxSettingLine + 1], value[kMaxSettingLine + 1];
    bool lineStart = true;
    int number = 0;
    while (fgets(line, sizeof line, file)) {
        const size_t length = strlen(line);
        if (lineStart) ++number;
        const bool whole = length > 0 && line[length - 1] == '\n';
        // The tail of a line too long for the buffer is no line of its own.
        const bool read = lineStart;
        lineStart = whole;
        if (!read || !nameAndValue(line, name, value)) continue;
        if (!strcmp(name, "shadow")) {
            contactShadow = !strcmp(value, "on");
            if (!contactShadow && strcmp(value, "off") != 0)
                fprintf(stderr, "adventure: %s:%d: \"%s\" is not on or off; shadow stays off\n", fileName, number, value);
        } else if (!strcmp(name, "heading_line")) {
            headingLine = strcmp(value, "off") != 0;
            if (headingLine && strcmp(value, "on") != 0)
                fprintf(stderr, "adventure: %s:%d: \"%s\" is not on or off; the heading line stays on\n", fileName,
                        number, value);
        } else if (!strcmp(name, "title")) {
            keepTitle(line, title);
        } else if (reportUnknown) {
            fprintf(stderr,
                    "adventure: %s:%d: unknown setting \"%s\" (the game knows shadow, heading_line and title); it is "
                    "skipped\n",
                    fileName, number, name);
        }
    }
    fclose(file);
}
