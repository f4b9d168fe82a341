// World settings: reads "Settings.txt" through the line files' reader into the
// settings record. Depends on datafile/line_reader.h. Limits: see the header.
#include "world/world_settings.h"

#include <stdio.h>
#include <string.h>

#include "datafile/line_reader.h"

void WorldSettings::load(const char* fileName) {
    *this = WorldSettings();
    static char text[kMaxSettingsFileBytes + 1];
    size_t length = 0;
    const int got = readLineFile(fileName, text, (size_t)kMaxSettingsFileBytes, length);
    if (got == kLineFileTooLong) {
        fprintf(stderr, "adventure: %s: longer than %d bytes; it is ignored\n", fileName, kMaxSettingsFileBytes);
        return;
    }
    if (got != kLineFileRead) return;
    static LineReader reader;
    reader.start(fileName, text, length);
    static FileLine line;
    // A line's first word names the setting, the word after it is its value.
    while (reader.nextWithWords(line))
        if (!strcmp(line.words[0], "shadow")) contactShadow = !strcmp(line.word(1), "on");
}
