// SceneLine: one line of a scene file as the line readers see it: its words, its
// number, the numbers read from it, and the one error it may end with. The helpers
// here check a line's shape and read its items the same way for every kind of line,
// so every kind words its mistakes alike ("lamp RANGE: \"1,5\" is not a number").
// Depends on the C library and scene.h. Limits: a line holds at most kMaxLineWords
// words and kMaxLineLength characters; at most kMaxLineNumbers numbers are read.
#pragma once

#include <stddef.h>

#include "scene.h"

const int kMaxLineWords = 64;
const int kMaxLineLength = 4096;
const int kMaxLineNumbers = 12;

struct SceneLine {
    char buffer[kMaxLineLength];
    char* words[kMaxLineWords];
    const char* rest[kMaxLineWords];  // the line from word i on, as written, for texts
    int count;
    int number;        // line number in the file, from 1
    const char* key;   // the first word
    const char* usage; // the items the kind takes, as its table entry names them
    int args;          // words after the key
    float v[kMaxLineNumbers];
    SceneMessage* error;

    // Cuts text (length characters, no newline) into words; '#' starts a comment.
    void split(const char* text, size_t length);
    // Puts a message about this line into the error; always false, for returning.
    bool fail(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Checks the line has from least to most items after its key (named by the
    // kind's usage) and reads items first..first+count-1 as numbers into v; on a
    // mistake fails naming the item.
    bool shape(int least, int most, int first, int count);
    // The same with another usage, for a kind whose items depend on one of them.
    bool shapeAs(const char* itemUsage, int least, int most, int first, int count);
    // Sets the box's corners from v[0..5], least first, and its line.
    void boxInto(SceneBox& box) const;
    // Sets the floor area's corners from v[0..3], least first, and its line.
    void areaInto(SceneArea& area) const;
};

// Copies a name, refusing one that is empty or longer than kMaxNameLength.
bool copyName(char* to, const char* from);
// Copies the text at the end of a line without trailing blanks or comment,
// refusing one that is empty or longer than kMaxNameLength.
bool copyText(char* to, const char* from);
