// Cutting a scene line into words and reading its items, with the messages every
// kind of line shares. Depends on the C library.
#include "scene_line.h"

#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "world/room.h"  // kMaxPlace: the game's bound of places

namespace {

// Reads a whole word as a finite number within the game's bound of places (a
// larger one the game would refuse in the room file).
bool readNumber(const char* word, float& value) {
    char* end = nullptr;
    const float v = strtof(word, &end);
    if (end == word || *end || !(v >= -kMaxPlace && v <= kMaxPlace)) return false;
    value = v;
    return true;
}

// The name of item `index` (from 1) of a usage, after a space: " RANGE".
std::string itemName(const char* usage, int index) {
    std::string field;
    const char* at = usage;
    for (int w = 1; w <= index && *at; ++w) {
        const size_t n = strcspn(at, " ");
        if (w == index) field = " " + std::string(at, n);
        at += n;
        while (*at == ' ') ++at;
    }
    // Empty when the usage names fewer items than index, so the message then shows just the key.
    return field.substr(0, 63);
}

}  // namespace

void SceneLine::split(const char* text, size_t length) {
    count = 0;
    if (length >= sizeof(buffer)) length = sizeof(buffer) - 1;
    memcpy(buffer, text, length);
    buffer[length] = 0;
    // The comment goes before the words are cut, so no word comes from it. The rest pointers still
    // see it in the original text, which is why copyText stops at '#' itself.
    char* hash = strchr(buffer, '#');
    if (hash) *hash = 0;
    char* p = buffer;
    while (count < kMaxLineWords) {
        while (*p == ' ' || *p == '\t' || *p == '\r') ++p;
        if (!*p) break;
        // The buffer is a byte for byte copy, so the same offset finds the word in the caller's
        // text. The pointer lasts only as long as that text does.
        rest[count] = text + (p - buffer);
        words[count++] = p;
        while (*p && *p != ' ' && *p != '\t' && *p != '\r') ++p;
        if (*p) *p++ = 0;
    }
}

bool SceneLine::fail(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vsnprintf(error->text, sizeof error->text, format, args);
    va_end(args);
    error->line = number;
    return false;
}

bool SceneLine::shape(int least, int most, int first, int numbers) {
    return shapeAs(usage, least, most, first, numbers);
}

bool SceneLine::shapeAs(const char* itemUsage, int least, int most, int first, int numbers) {
    if (args < least || args > most)
        return fail("%s needs %s; the line has %d item%s after '%s'", key, itemUsage, args, args == 1 ? "" : "s", key);
    for (int i = 0; i < numbers; ++i) {
        // Word 0 is the key, while v fills from 0: with first 2, word 2 lands in v[0]. The
        // caller's least must cover first + numbers - 1 items, or this would read words that split
        // never set.
        const char* word = words[first + i];
        if (readNumber(word, v[i])) continue;
        std::string hint;
        if (strchr(word, ',')) {
            std::string fixed = word;
            for (char& c : fixed)
                if (c == ',') c = '.';
            hint = "; decimals take a point, as in " + fixed;
        }
        return fail("%s%s: \"%s\" is not a number%s", key, itemName(itemUsage, first + i).c_str(), word, hint.c_str());
    }
    return true;
}

void SceneLine::boxInto(SceneBox& box) const {
    for (int k = 0; k < 3; ++k) {
        // Corners may come in either order: x values 3 and 1 give min 1 and max 3.
        box.min[k] = fminf(v[k], v[k + 3]);
        box.max[k] = fmaxf(v[k], v[k + 3]);
    }
    box.line = number;
}

void SceneLine::areaInto(SceneArea& area) const {
    area.x0 = fminf(v[0], v[2]);
    area.x1 = fmaxf(v[0], v[2]);
    area.z0 = fminf(v[1], v[3]);
    area.z1 = fmaxf(v[1], v[3]);
    area.line = number;
}

bool copyName(char* to, const char* from) {
    const size_t n = strlen(from);
    if (n == 0 || n > (size_t)kMaxNameLength) return false;
    memcpy(to, from, n + 1);
    return true;
}

bool copyText(char* to, const char* from) {
    size_t n = strcspn(from, "#\r\n");
    while (n > 0 && (from[n - 1] == ' ' || from[n - 1] == '\t')) --n;
    // Refused rather than cut short, and the destination is not touched.
    if (n == 0 || n > (size_t)kMaxNameLength) return false;
    memcpy(to, from, n);
    to[n] = 0;
    return true;
}
