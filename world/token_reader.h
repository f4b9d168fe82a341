// TokenReader: reads the game's data files (room list, room files, model and
// animation files) as whitespace-separated items with the standard formatted-input
// conversions "%i", "%f" and "%s". Line breaks carry no meaning. A missing or
// unconvertible item leaves its destination unchanged and the stream where the
// conversion stopped, exactly as the C library leaves it. Words are cut to 255
// characters; the rest of a longer word is skipped.
#pragma once

#include <stdio.h>

#include "math/vec3.h"

// Longest word a data file may hold; buffers hold one more for the NUL.
const int kMaxWordLength = 255;

struct TokenReader {
    FILE* file;
    long size;

    // Opens a data file for reading; false when it cannot be opened.
    bool open(const char* fileName);
    // Closes the file, if open.
    void close();
    // "%i": an integer, "0x" hexadecimal, leading 0 octal. True when it converted.
    bool readInt(int& value);
    // "%f": a 32-bit float. True when it converted.
    bool readFloat(float& value);
    // "%f %f %f": x, y and z in turn, each kept when it does not convert.
    void readVec3(Vec3& value);
    // "%s": the next word into a 256-byte buffer, cut to 255 characters and
    // NUL-terminated. The buffer is unchanged when no word could be read.
    bool readWord(char* word);
    // Byte offset of the next unread character.
    long position() const;
    // Bytes between the read position and the end of the file.
    long remaining() const;
    // True once nothing but whitespace, or nothing at all, is left.
    bool atEnd();
};

// Turns a word into a message word: every underscore becomes a space.
void toMessageWord(char* word);
