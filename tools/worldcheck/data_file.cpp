// Reading a world file item by item, as the game reads it, and reporting what is
// found. Depends on the game's token reader, character/count_limit.h and
// tools/common's reports.
#include "data_file.h"

#include <ctype.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>

#include "input_file.h"  // the text read within the reader's bound
#include "character/count_limit.h"
#include "diagnostics.h"

namespace {

// Prints and counts one report.
void pass(const std::string& file, int line, Severity severity, const char* format, va_list args) {
    // The text is formatted here first and handed on through "%s", so a percent sign inside a
    // quoted item is never taken for a format. Anything past 1023 characters is cut.
    char message[1024];
    vsnprintf(message, sizeof message, format, args);
    report(file.c_str(), line, severity, "%s", message);
}

}  // namespace

void reportError(const std::string& file, int line, const char* format, ...) {
    va_list args;
    va_start(args, format);
    pass(file, line, kSeverityError, format, args);
    va_end(args);
}

void reportWarning(const std::string& file, int line, const char* format, ...) {
    va_list args;
    va_start(args, format);
    pass(file, line, kSeverityWarning, format, args);
    va_end(args);
}

bool DataFile::open(const std::string& fileName, long maxBytes) {
    name = fileName;
    reader = TokenReader();
    stopped = false;
    line = 1;
    // Each open puts this back to the default, so a caller whose file is refused when short has to
    // set earlyEnd after open, not before.
    earlyEnd = kReadsZero;
    // Looked at as the game's reader looks (a FIFO is never opened), then the text
    // for the lines, within the same bound: never more than the file the reader took.
    refusal.clear();
    missing = false;
    if (!readInputFile(fileName, maxBytes, text, refusal)) {
        // The refusal text is already set; this only tells a path with nothing there from one that
        // exists but was turned down.
        missing = access(fileName.c_str(), F_OK) != 0;
        return false;
    }
    // The reader's positions are used as offsets into text, so both must hold the same bytes.
    if (!reader.open(fileName.c_str(), maxBytes)) {
        refusal = "it cannot be opened";
        return false;
    }
    lineStarts.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') lineStarts.push_back(i + 1);
    }
    return true;
}

void DataFile::close() {
    reader.close();
}

int DataFile::lineAt(size_t offset) const {
    return 1 + (int)(std::upper_bound(lineStarts.begin(), lineStarts.end(), offset) - lineStarts.begin());
}

int DataFile::lastLine() const {
    size_t end = text.size();
    while (end > 0 && isspace((unsigned char)text[end - 1])) --end;
    return lineAt(end == 0 ? 0 : end - 1);
}

// Looks ahead in text without moving the reader, so the read that follows starts from the same
// place. When it returns false, end is left unset.
bool DataFile::nextItem(size_t& start, size_t& end) {
    start = (size_t)reader.position();
    while (start < text.size() && isspace((unsigned char)text[start])) ++start;
    if (start >= text.size()) return false;
    end = start;
    while (end < text.size() && !isspace((unsigned char)text[end])) ++end;
    return true;
}

// Setting stopped makes every later read return false in silence, so one early end gives one
// report.
bool DataFile::endedBefore(const char* what) {
    reportError(name, lastLine(), "the file ends before %s; %s", what, earlyEnd);
    stopped = true;
    return false;
}

bool DataFile::badItem(size_t start, size_t end, const char* expected, const char* what) {
    // Quotes at most 40 characters of the item.
    const std::string item = text.substr(start, end - start > 40 ? 40 : end - start);
    reportError(name, lineAt(start), "%s: \"%s\" is not %s", what, item.c_str(), expected);
    stopped = true;
    return false;
}

bool DataFile::readInt(int& value, const char* what) {
    size_t start, end;
    if (stopped) return false;
    if (!nextItem(start, end)) return endedBefore(what);
    int read = 0;
    // Converting is not enough: the reader must also stop at the item's end. "12abc" yields 12 but
    // stops after two characters, so it is reported, and value keeps what it had.
    if (!reader.readInt(read) || (size_t)reader.position() != end)
        return badItem(start, end, "an integer", what);
    value = read;
    line = lineAt(start);
    size_t digits = start;
    if (text[digits] == '+' || text[digits] == '-') ++digits;
    // A lone "0" has one digit and "0x1F" is hexadecimal, so neither warns; "010" does, being read
    // as 8. "08" never gets here, since its conversion stops before the 8.
    if (end - digits > 1 && text[digits] == '0' && tolower((unsigned char)text[digits + 1]) != 'x')
        reportWarning(name, line, "%s \"%s\" has a leading 0, so it is read as octal (%d)", what,
                       text.substr(start, end - start).c_str(), value);
    return true;
}

bool DataFile::readFloat(float& value, const char* what) {
    size_t start, end;
    if (stopped) return false;
    if (!nextItem(start, end)) return endedBefore(what);
    float read = 0;
    if (!reader.readFloat(read) || (size_t)reader.position() != end)
        return badItem(start, end, "a number", what);
    value = read;
    line = lineAt(start);
    return true;
}

bool DataFile::readFloats(float* values, int n, const char* what) {
    for (int i = 0; i < n; ++i)
        if (!readFloat(values[i], what)) return false;
    return true;
}

bool DataFile::readWord(char* word, const char* what) {
    size_t start, end;
    if (stopped) return false;
    if (!nextItem(start, end)) return endedBefore(what);
    // The buffer must hold kMaxWordLength + 1 bytes, all of which are cleared first.
    memset(word, 0, kMaxWordLength + 1);
    reader.readWord(word);
    line = lineAt(start);
    // An overlong word is reported but does not stop the file.
    if (end - start > (size_t)kMaxWordLength)
        reportError(name, line, "%s is %d characters long; the game reads at most %d", what,
                     (int)(end - start), kMaxWordLength);
    return true;
}

// A negative count becomes 0, while one above capacity is reported and left as read, so the caller
// must bound its own storage. A negative capacity turns the upper check off.
bool DataFile::readCount(int& count, int capacity, const char* what) {
    if (!readInt(count, what)) return false;
    if (count < 0) {
        reportError(name, line, "%s %d is negative", what, count);
        count = 0;
    } else if (capacity >= 0 && count > capacity) {
        reportError(name, line, "%s %d is more than the %d the game holds", what, count, capacity);
    }
    return true;
}

bool DataFile::fits(int count, int64_t tokensPerItem, int64_t maximum, const char* what) {
    if (countFitsFile(reader, count, tokensPerItem, maximum)) return true;
    // Asks again with the maximum lifted: if count now passes, the maximum was the cause;
    // otherwise the file is too short for it.
    if (countFitsFile(reader, count, tokensPerItem, INT64_MAX))
        reportError(name, line, "%s %d is more than the %lld the game accepts; the game refuses the file",
                     what, count, (long long)maximum);
    else
        reportError(name, line, "%s %d is more than the rest of the file holds; the game refuses the file",
                     what, count);
    stopped = true;
    return false;
}

void DataFile::finish(const char* after) {
    size_t start, end;
    // After a stop the leftover items follow from the problem already reported, so they get no
    // warning.
    if (!stopped && nextItem(start, end))
        reportWarning(name, lineAt(start), "items after %s are never read", after);
    close();
}
