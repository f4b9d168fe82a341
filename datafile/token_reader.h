// TokenReader: reads the game's data files (room list, room files, model and
// animation files) as whitespace-separated items with the conversions of the C
// library's formatted input: "%i" (sign, then "0x" hexadecimal, leading 0 octal or
// decimal), "%f" (decimal or "0x" hexadecimal with exponent, "inf", "infinity",
// "nan") and "%s". Line breaks carry no meaning. A missing or unconvertible item
// leaves its destination unchanged and the stream where the C library's scanf would
// leave it, so files read exactly as they did through fscanf. Words are cut to 255
// characters; the rest of a longer word is skipped. Depends on the C library and
// platform/regular_file.h. Limits: the file is read through one fixed buffer (memory
// does not grow with the file); only regular files are opened, of at most
// kMaxDataFileBytes (kMaxRoomFileBytes for the room list and room files); a number written
// with more than kMaxNumberLength characters converts from its first
// kMaxNumberLength characters.
#pragma once

#include <stdio.h>

#include "math/vec3.h"

// Longest word a data file may hold; buffers hold one more for the NUL.
const int kMaxWordLength = 255;
// Longest number text converted whole.
const int kMaxNumberLength = 511;
// Bytes of the file held at a time.
const int kTokenBufferSize = 16384;
// The largest data file open() takes unless told otherwise: far over any model
// or animation the game's counts allow. A larger file is refused as one that
// cannot be opened.
const long kMaxDataFileBytes = 256L << 20;
// The largest room list and room file: far over what ten rooms' names, or ten
// views, fifty boxes and ten objects, can take.
const long kMaxRoomFileBytes = 1L << 20;

struct TokenReader {
    FILE* file;
    // Bytes in the file.
    long size;
    // Offset just past the file's last character that is not whitespace.
    long itemsEnd;
    // File offset of buffer[0].
    long bufferStart;
    // Bytes held in buffer, and the index of the next unread one.
    int bufferLength;
    int cursor;
    char buffer[kTokenBufferSize];

    // Opens a regular data file for reading; false when it is missing, cannot be
    // opened, is a FIFO, device or folder, or holds more than maxBytes.
    bool open(const char* fileName, long maxBytes = kMaxDataFileBytes);
    // The line (from 1) that holds the byte at offset, for reports; the read
    // position is kept.
    int lineAt(long offset);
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
    // Bytes between the read position and the end of the file's last item: what is
    // left to read, whatever blanks follow the last item.
    long itemBytesLeft() const;
    // True once nothing but whitespace, or nothing at all, is left.
    bool atEnd();

    // The next character, consumed; EOF at the end. Inline: it runs once a character.
    int take() { return cursor < bufferLength ? (unsigned char)buffer[cursor++] : refill(); }
    // Refills the buffer once it is used up, then takes as take does.
    int refill();
    // Puts back the character take returned last (nothing for EOF).
    void putBack(int c);
    // Skips whitespace; false when the file ends first.
    bool skipSpace();
};

// Turns a word into a message word: every underscore becomes a space.
void toMessageWord(char* word);
