// DataFile: a world file read item by item through the game's token reader (same
// item rules as the game), with its text kept to tell each item's line and to show
// the item that went wrong; and worldcheck's two ways of reporting what it finds.
// A file that ends early is reported with what the game then does (reads what is
// missing as zero, or refuses the file), the same whatever blanks follow its last
// item; counts beyond what the rest of the file holds are reported as refusals.
// Depends on datafile/token_reader.h, the character readers' count guard and
// tools/common's reports. Limits: once a file ends early or holds an item that does
// not convert, it is stopped, since the game reads it out of step from there on.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "datafile/token_reader.h"

// What the game does with a file that ends before an item: the two outcomes.
const char* const kReadsZero = "the game reads what is missing as zero";
const char* const kRefusesModel = "the game refuses the model";

// Reports an error about a line of a file through the tools' one report function.
void reportError(const std::string& file, int line, const char* format, ...) __attribute__((format(printf, 3, 4)));
// Reports a warning about a line of a file.
void reportWarning(const std::string& file, int line, const char* format, ...) __attribute__((format(printf, 3, 4)));

// A data file read item by item through the game's token reader, with its text
// kept to tell each item's line and to show the item that went wrong.
struct DataFile {
    std::string name;
    TokenReader reader;
    std::string text;
    // Offset of the first character of each line after the first.
    std::vector<size_t> lineStarts;
    // Set once the file has ended early or an item failed to convert.
    bool stopped;
    // Line of the item read last.
    int line;
    // What the game does if the file ends before the next item (kReadsZero, ...).
    const char* earlyEnd;

    // Why the last open failed: missing, not a regular file, larger than its bound.
    std::string refusal;
    // Whether the last open failed for there being no file at all.
    bool missing = false;

    // Opens the file, a regular file of at most maxBytes (the game reader's bound
    // for its kind); false when the game could not open it either, with refusal set.
    bool open(const std::string& fileName, long maxBytes = kMaxDataFileBytes);

    // Closes the file.
    void close();
    // Line number (from 1) of a byte offset of the file.
    int lineAt(size_t offset) const;
    // Line of the last character that is not whitespace: where an early end shows.
    int lastLine() const;
    // Finds the next item: its start and end offsets; false when only whitespace is left.
    bool nextItem(size_t& start, size_t& end);
    // Reports an early end where what was expected; false from then on.
    bool endedBefore(const char* what);
    // Reports an item that is not what the game expects there; false from then on.
    bool badItem(size_t start, size_t end, const char* expected, const char* what);
    // Reads "%i"; warns when a leading 0 makes it octal. False once the file is out of step.
    bool readInt(int& value, const char* what);
    // Reads "%f". False once the file is out of step.
    bool readFloat(float& value, const char* what);
    // Reads n floats of one record.
    bool readFloats(float* values, int n, const char* what);
    // Reads "%s" into a 256-byte buffer; reports a word the game would cut short.
    bool readWord(char* word, const char* what);
    // Reads a count and checks it against the range the game can use.
    bool readCount(int& count, int capacity, const char* what);
    // Whether count is within maximum and count items of tokensPerItem tokens each
    // could still follow, as the game's guard asks; reports a refusal when not.
    bool fits(int count, int64_t tokensPerItem, int64_t maximum, const char* what);
    // Warns about items after the last one the game reads.
    void finish(const char* after);
};

