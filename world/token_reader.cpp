// The data-file token reader over the C library's formatted input.
#include "world/token_reader.h"

#include <ctype.h>
#include <string.h>

bool TokenReader::open(const char* fileName) {
    // Binary mode: on Windows a text-mode ftell is wrong for files with bare LF line
    // ends, and the count guards rely on it. Carriage returns are whitespace to the
    // conversions, so CRLF files read the same.
    file = fopen(fileName, "rb");
    size = 0;
    if (!file) return false;
    if (fseek(file, 0, SEEK_END) == 0) size = ftell(file);
    if (size < 0) size = 0;
    rewind(file);
    return true;
}

void TokenReader::close() {
    if (file) fclose(file);
    file = nullptr;
}

bool TokenReader::readInt(int& value) { return fscanf(file, "%i", &value) == 1; }

bool TokenReader::readFloat(float& value) { return fscanf(file, "%f", &value) == 1; }

void TokenReader::readVec3(Vec3& value) {
    readFloat(value.x);
    readFloat(value.y);
    readFloat(value.z);
}

bool TokenReader::readWord(char* word) {
    char buffer[kMaxWordLength + 1];
    if (fscanf(file, "%255s", buffer) != 1) return false;
    // Skip whatever is left of a word longer than the buffer.
    int c = fgetc(file);
    while (c != EOF && !isspace(c)) c = fgetc(file);
    if (c != EOF) ungetc(c, file);
    memcpy(word, buffer, strlen(buffer) + 1);
    return true;
}

long TokenReader::position() const {
    const long at = ftell(file);
    return at < 0 ? size : at;
}

long TokenReader::remaining() const {
    const long left = size - position();
    return left < 0 ? 0 : left;
}

bool TokenReader::atEnd() {
    int c = fgetc(file);
    while (c != EOF && isspace(c)) c = fgetc(file);
    if (c == EOF) return true;
    ungetc(c, file);
    return false;
}

void toMessageWord(char* word) {
    for (char* c = word; *c; ++c)
        if (*c == '_') *c = ' ';
}
