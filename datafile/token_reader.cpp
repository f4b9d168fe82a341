// The data-file token reader: one fixed buffer over the file and the C library's
// scanf conversion rules written out character by character, so that every item
// converts, fails and leaves the stream exactly as fscanf did, at a fraction of its
// cost per item. A short decimal (mantissa of at most 2^24, power of ten of at
// most 10 either way) is one correctly rounded float operation, so strtof's own
// value; every other real number goes to strtof, so rounding is the library's.
// Depends on the C library and platform/regular_file.h.
#include "datafile/token_reader.h"

#include <float.h>
#include <limits.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "platform/regular_file.h"

namespace {

// Whitespace as the C locale's isspace has it.
inline bool isBlank(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

inline bool isDigit(int c) { return c >= '0' && c <= '9'; }

inline bool isHexDigit(int c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

inline int lower(int c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

// Value of c as a digit of base 8, 10 or 16, or -1.
inline int digitValue(int c, int base) {
    int v = -1;
    if (isDigit(c)) v = c - '0';
    else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    return v < base ? v : -1;
}

// The characters of one real number as scanf collects them, NUL-terminated.
struct NumberText {
    char text[kMaxNumberLength + 1];
    // Characters taken, and how many of them are kept in text.
    int length;
    int stored;

    // Takes one more character; past kMaxNumberLength it is counted but not kept.
    void add(int c) {
        if (stored < kMaxNumberLength) text[stored++] = (char)c;
        ++length;
    }
    // The character kept last, or 0.
    int last() const { return stored ? text[stored - 1] : 0; }
};

// strtof over the collected text; value is set only when something converted.
bool convertFloat(NumberText& number, float& value) {
    number.text[number.stored] = 0;
    char* end = nullptr;
    const float converted = strtof(number.text, &end);
    if (end == number.text) return false;
    value = converted;
    return true;
}

// The fast path of a decimal number: its digits read as one integer mantissa and a
// power of ten. When the mantissa is at most 2^24 and the power at most 10 either
// way, both are exact floats and one float multiplication or division rounds the
// exact value once, to nearest, just as strtof does. Needs float arithmetic done in
// float (FLT_EVAL_METHOD 0, as on x86-64 and ARM); elsewhere it is never taken.
const uint32_t kExactMantissa = uint32_t(1) << 24;
const int kExactPower = 10;
const float kPowersOfTen[kExactPower + 1] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                             1e6f, 1e7f, 1e8f, 1e9f, 1e10f};

// What the fast path gathers of a decimal number while its characters are taken.
struct DecimalParts {
    // The mantissa's digits as an integer; only kept exact up to kExactMantissa.
    uint32_t mantissa;
    bool mantissaTooLarge;
    // Whether the mantissa has a digit, and how many of its digits follow the point.
    bool anyDigit;
    int fractionDigits;
    // The written exponent, its sign, and whether it grew past any use.
    int exponent;
    bool exponentNegative;
    bool exponentTooLarge;

    // Takes one digit of the mantissa.
    void addMantissaDigit(int d, bool afterPoint) {
        anyDigit = true;
        if (afterPoint) ++fractionDigits;
        if (mantissa > (kExactMantissa - (uint32_t)d) / 10) mantissaTooLarge = true;
        else mantissa = mantissa * 10 + (uint32_t)d;
    }
    // Takes one digit of the exponent.
    void addExponentDigit(int d) {
        if (exponent > 1000) exponentTooLarge = true;
        else exponent = exponent * 10 + d;
    }
    // The value, when the fast path gives it exactly; false sends the number to strtof.
    bool exactValue(bool negative, float& value) const {
#if defined(FLT_EVAL_METHOD) && FLT_EVAL_METHOD == 0
        if (!anyDigit || mantissaTooLarge || exponentTooLarge) return false;
        const int power = (exponentNegative ? -exponent : exponent) - fractionDigits;
        if (power < -kExactPower || power > kExactPower) return false;
        const float m = (float)mantissa;
        const float v = power >= 0 ? m * kPowersOfTen[power] : m / kPowersOfTen[-power];
        value = negative ? -v : v;
        return true;
#else
        (void)negative;
        (void)value;
        return false;
#endif
    }
};

// The commonest item read whole from the buffer: a plain decimal ([+-]digits, or
// [+-]digits.digits) that a blank ends inside [text, end). When its value comes
// exactly from the shortcut, stores it and the characters it takes in used; any
// other text (an exponent, a letter, an item the buffer cuts, too many digits)
// returns false, so the general path reads it from the same place.
bool readPlainDecimal(const char* text, const char* end, int& used, float& value) {
    const char* p = text;
    bool negative = false;
    if (p < end && (*p == '-' || *p == '+')) negative = *p++ == '-';
    DecimalParts parts = {};
    while (p < end && isDigit((unsigned char)*p)) parts.addMantissaDigit(*p++ - '0', false);
    if (!parts.anyDigit) return false;
    if (p < end && *p == '.') {
        ++p;
        const char* fraction = p;
        while (p < end && isDigit((unsigned char)*p)) parts.addMantissaDigit(*p++ - '0', true);
        if (p == fraction) return false;
    }
    if (p == end || !isBlank((unsigned char)*p)) return false;
    if (!parts.exactValue(negative, value)) return false;
    used = (int)(p - text);
    return true;
}

// Offset just past the last character of the file that is not whitespace, found by
// reading the file backwards in blocks; the file position is left anywhere.
long findItemsEnd(FILE* file, long size) {
    char block[4096];
    long end = size;
    while (end > 0) {
        const long start = end > (long)sizeof block ? end - (long)sizeof block : 0;
        if (fseek(file, start, SEEK_SET) != 0) return size;
        const size_t want = (size_t)(end - start);
        if (fread(block, 1, want, file) != want) return size;
        for (long i = end - start; i > 0; --i)
            if (!isBlank((unsigned char)block[i - 1])) return start + i;
        end = start;
    }
    return 0;
}

}  // namespace

bool TokenReader::open(const char* fileName, long maxBytes) {
    file = nullptr;
    size = itemsEnd = bufferStart = 0;
    bufferLength = cursor = 0;
    if (!isRegularFile(fileName)) return false;
    struct stat status;
    if (stat(fileName, &status) != 0 || status.st_size > maxBytes) return false;
    // Binary mode: on Windows a text-mode ftell is wrong for files with bare LF line
    // ends, and the count guards rely on the offsets. Carriage returns are
    // whitespace, so CRLF files read the same.
    file = fopen(fileName, "rb");
    if (!file) return false;
    if (fseek(file, 0, SEEK_END) == 0) size = ftell(file);
    if (size < 0) size = 0;
    itemsEnd = findItemsEnd(file, size);
    rewind(file);
    return true;
}

int TokenReader::lineAt(long offset) {
    if (!file) return 1;
    const long kept = ftell(file);
    int line = 1;
    char chunk[4096];
    long at = 0;
    rewind(file);
    while (at < offset) {
        const size_t want = (size_t)(offset - at < (long)sizeof chunk ? offset - at : (long)sizeof chunk);
        const size_t got = fread(chunk, 1, want, file);
        if (got == 0) break;
        for (size_t i = 0; i < got; ++i) line += chunk[i] == '\n';
        at += (long)got;
    }
    fseek(file, kept, SEEK_SET);
    return line;
}

void TokenReader::close() {
    if (file) fclose(file);
    file = nullptr;
}

int TokenReader::refill() {
    if (cursor < bufferLength) return (unsigned char)buffer[cursor++];
    if (!file) return EOF;
    // Keep the last character held, so one can always be put back.
    int keep = 0;
    if (bufferLength > 0) {
        buffer[0] = buffer[bufferLength - 1];
        bufferStart += bufferLength - 1;
        keep = 1;
    }
    const size_t got = fread(buffer + keep, 1, sizeof buffer - keep, file);
    bufferLength = keep + (int)got;
    cursor = keep;
    if (got == 0) return EOF;
    return (unsigned char)buffer[cursor++];
}

void TokenReader::putBack(int c) {
    if (c != EOF && cursor > 0) --cursor;
}

bool TokenReader::skipSpace() {
    int c = take();
    while (c != EOF && isBlank(c)) c = take();
    if (c == EOF) return false;
    putBack(c);
    return true;
}

bool TokenReader::readInt(int& value) {
    if (!skipSpace()) return false;
    int c = take();
    bool negative = false;
    if (c == '-' || c == '+') {
        negative = c == '-';
        c = take();
    }
    int base = 10;
    bool anyDigit = false;
    if (c == '0') {
        anyDigit = true;
        c = take();
        if (lower(c) == 'x') {
            base = 16;
            c = take();
        } else {
            base = 8;
        }
    }
    // Accumulated as strtol does: saturated at the range of long, then narrowed.
    unsigned long long magnitude = 0;
    bool overflow = false;
    for (int d = digitValue(c, base); d >= 0; d = digitValue(c, base)) {
        anyDigit = true;
        if (magnitude > (ULLONG_MAX - (unsigned)d) / (unsigned)base) overflow = true;
        else magnitude = magnitude * base + d;
        c = take();
    }
    putBack(c);
    if (!anyDigit) return false;
    const unsigned long long limit = negative ? (unsigned long long)LONG_MAX + 1 : (unsigned long long)LONG_MAX;
    long result;
    if (overflow || magnitude > limit) result = negative ? LONG_MIN : LONG_MAX;
    else if (negative) result = magnitude == limit ? LONG_MIN : -(long)magnitude;
    else result = (long)magnitude;
    value = (int)result;
    return true;
}

bool TokenReader::readFloat(float& value) {
    if (!skipSpace()) return false;
    int used = 0;
    if (readPlainDecimal(buffer + cursor, buffer + bufferLength, used, value)) {
        cursor += used;
        return true;
    }
    NumberText number;
    number.length = number.stored = 0;
    number.text[0] = 0;
    int c = take();
    bool gotSign = false;
    if (c == '-' || c == '+') {
        gotSign = true;
        number.add(c);
        c = take();
        if (c == EOF) return false;
    }
    if (lower(c) == 'n') {
        // "nan": every letter must follow; a wrong one is consumed and fails.
        number.add(c);
        for (const char* rest = "an"; *rest; ++rest) {
            c = take();
            if (c == EOF || lower(c) != *rest) return false;
            number.add(c);
        }
        return convertFloat(number, value);
    }
    if (lower(c) == 'i') {
        // "inf", or "infinity" once an 'i' follows the "inf".
        number.add(c);
        for (const char* rest = "nf"; *rest; ++rest) {
            c = take();
            if (c == EOF || lower(c) != *rest) return false;
            number.add(c);
        }
        c = take();
        if (lower(c) == 'i') {
            number.add(c);
            for (const char* rest = "nity"; *rest; ++rest) {
                c = take();
                if (c == EOF || lower(c) != *rest) return false;
                number.add(c);
            }
        } else {
            putBack(c);
        }
        return convertFloat(number, value);
    }
    int exponentChar = 'e';
    bool hex = false, gotDigit = false, gotDot = false, gotExponent = false;
    DecimalParts parts = {};
    if (c == '0') {
        number.add(c);
        c = take();
        if (lower(c) == 'x') {
            number.add(c);
            hex = true;
            exponentChar = 'p';
            c = take();
        } else {
            gotDigit = true;
            parts.addMantissaDigit(0, false);
        }
    }
    for (;;) {
        if (isDigit(c)) {
            number.add(c);
            gotDigit = true;
            if (gotExponent) parts.addExponentDigit(c - '0');
            else parts.addMantissaDigit(c - '0', gotDot);
        } else if (!gotExponent && hex && isHexDigit(c)) {
            number.add(c);
            gotDigit = true;
        } else if (gotExponent && number.last() == exponentChar && (c == '-' || c == '+')) {
            number.add(c);
            parts.exponentNegative = c == '-';
        } else if (gotDigit && !gotExponent && lower(c) == exponentChar) {
            number.add(exponentChar);
            gotExponent = gotDot = true;
        } else if (!gotDot && c == '.') {
            number.add(c);
            gotDot = true;
        } else {
            putBack(c);
            break;
        }
        c = take();
        if (c == EOF) break;
    }
    // Nothing but a sign, or a "0x" with no digits, is no number.
    if (number.length == (gotSign ? 1 : 0) + (hex ? 2 : 0)) return false;
    // A number cut at kMaxNumberLength converts from its kept text, so only a whole
    // one takes the fast path.
    if (!hex && number.length == number.stored && parts.exactValue(number.text[0] == '-', value)) return true;
    return convertFloat(number, value);
}

void TokenReader::readVec3(Vec3& value) {
    readFloat(value.x);
    readFloat(value.y);
    readFloat(value.z);
}

bool TokenReader::readWord(char* word) {
    if (!skipSpace()) return false;
    char text[kMaxWordLength + 1];
    int length = 0;
    int c = take();
    // The first 255 characters are kept; the rest of a longer word is skipped.
    while (c != EOF && !isBlank(c)) {
        if (length < kMaxWordLength) text[length++] = (char)c;
        c = take();
    }
    putBack(c);
    text[length] = 0;
    memcpy(word, text, strlen(text) + 1);
    return true;
}

long TokenReader::position() const { return bufferStart + cursor; }

long TokenReader::remaining() const {
    const long left = size - position();
    return left < 0 ? 0 : left;
}

long TokenReader::itemBytesLeft() const {
    const long left = itemsEnd - position();
    return left < 0 ? 0 : left;
}

bool TokenReader::atEnd() { return !skipSpace(); }

void toMessageWord(char* word) {
    for (char* c = word; *c; ++c)
        if (*c == '_') *c = ' ';
}
