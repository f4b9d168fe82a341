// Command lines of the world-building tools, all read the same way: options first
// or among the operands, "--help" (or "-h") prints the usage and exits 0, an
// unknown option is refused with the nearest known one suggested, a wrong number of
// operands prints the usage line; "--" ends the options. Also the nearest-word
// helper the tools use to suggest a keyword for a misspelt one.
// Depends on the C library only. Limits: options are whole words ("-q", "--strict");
// an option's value is the next word or follows "=" ("--gltf=model.gltf").
#pragma once

#include <stdio.h>

#include <string>
#include <vector>

// One option a tool takes: its name, the name of its value (nullptr for a flag) and
// one line saying what it does.
struct ToolOption {
    const char* name;
    const char* valueName;
    const char* help;
};

// What a tool is called with and what it does, for the usage line and --help.
struct ToolUsage {
    const char* tool;          // "roombuild"
    const char* operands;      // "OUT_FOLDER SCENE..."
    const char* description;   // what the tool does, one or more lines ending in '\n'
    const ToolOption* options;
    int optionCount;
    int minOperands;
    int maxOperands;           // -1: no upper limit
};

// A command line once read: the operands in order and the options given.
struct CommandLine {
    std::vector<const char*> operands;
    std::vector<std::string> given;   // option names, in the order given
    std::vector<std::string> values;  // their values ("" for flags)

    // Whether the option was given.
    bool has(const char* name) const;
    // The value of the option given last, or nullptr when it was not given.
    const char* value(const char* name) const;
};

// Reads argv by usage into line. Returns true to go on; false when the tool must end
// at once with exitStatus: 0 after printing --help on standard output, 2 after
// reporting a bad command line on standard error.
bool readCommandLine(int argc, char** argv, const ToolUsage& usage, CommandLine& line, int& exitStatus);

// Prints "usage: tool [options] OPERANDS" and the options with their help.
void printUsage(const ToolUsage& usage, FILE* to);

// The candidate closest to word by edit distance (case ignored, a swap of two
// neighbouring letters one edit), if close enough to be a likely misspelling (at
// most a third of the word's letters wrong, at least one, leading dashes not
// counted; no guess for a word of fewer than three letters); else nullptr.
const char* nearestWord(const char* word, const char* const* candidates, int count);
