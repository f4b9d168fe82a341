// Reading the tools' command lines, their usage text, and the nearest-word guess.
// Depends on the C library only.
#include "command_line.h"

#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>

namespace {

// Edit distance between two words with case ignored: each letter put in, taken out
// or changed is one edit, and so is a swap of two neighbouring letters ("veiw").
int editDistance(const char* a, const char* b) {
    const size_t n = strlen(a), m = strlen(b);
    auto same = [&](size_t i, size_t j) { return tolower((unsigned char)a[i]) == tolower((unsigned char)b[j]); };
    // Three rows of the table: two rows back, the last one and this one.
    std::vector<int> back(m + 1), last(m + 1), row(m + 1);
    // Reaching the first j letters from an empty word takes j insertions; if a is empty, this row
    // is already the answer.
    for (size_t j = 0; j <= m; ++j) last[j] = (int)j;
    for (size_t i = 1; i <= n; ++i) {
        row[0] = (int)i;
        for (size_t j = 1; j <= m; ++j) {
            row[j] = std::min({last[j] + 1, row[j - 1] + 1, last[j - 1] + (same(i - 1, j - 1) ? 0 : 1)});
            // For "veiw" against "view", i = 3 and j = 3 match crosswise, so the cost is back[1] +
            // 1 = 1 instead of two changes.
            if (i > 1 && j > 1 && same(i - 1, j - 2) && same(i - 2, j - 1)) row[j] = std::min(row[j], back[j - 2] + 1);
        }
        // Rotates the rows without copying: back takes the previous row, last the one just filled,
        // and row gets old storage that the next pass overwrites in full.
        back.swap(last);
        last.swap(row);
    }
    return last[m];
}

// The option of this name (the first length characters of name), or nullptr.
const ToolOption* findOption(const ToolUsage& usage, const char* name, size_t length) {
    // The length is compared first, so a mere prefix of an option's name does not match, and a
    // name can be looked up while "=value" still follows it.
    for (int i = 0; i < usage.optionCount; ++i)
        if (strlen(usage.options[i].name) == length && !strncmp(usage.options[i].name, name, length))
            return &usage.options[i];
    return nullptr;
}

// Reports a bad command line with the usage line; always false.
bool refuse(const ToolUsage& usage, int& exitStatus, const std::string& message) {
    fprintf(stderr, "%s: error: %s\n", usage.tool, message.c_str());
    printUsage(usage, stderr);
    fprintf(stderr, "(%s --help says more)\n", usage.tool);
    // Help also makes readCommandLine return false, but with status 0, so the caller tells the two
    // apart by the status.
    exitStatus = 2;
    return false;
}

}  // namespace

bool CommandLine::has(const char* name) const { return std::find(given.begin(), given.end(), name) != given.end(); }

const char* CommandLine::value(const char* name) const {
    // Searching from the back lets the last use of a repeated option win. An option that takes no
    // value yields an empty string when given, and nullptr only when absent.
    for (size_t i = given.size(); i-- > 0;)
        if (given[i] == name) return values[i].c_str();
    return nullptr;
}

void printUsage(const ToolUsage& usage, FILE* to) {
    fprintf(to, "usage: %s", usage.tool);
    for (int i = 0; i < usage.optionCount; ++i) {
        if (usage.options[i].valueName) fprintf(to, " [%s %s]", usage.options[i].name, usage.options[i].valueName);
        else fprintf(to, " [%s]", usage.options[i].name);
    }
    fprintf(to, "%s%s\n", usage.operands[0] ? " " : "", usage.operands);
}

// Appends to line without clearing it, so pass a fresh one. After a false return, line may hold
// the words read before the stop.
bool readCommandLine(int argc, char** argv, const ToolUsage& usage, CommandLine& line, int& exitStatus) {
    exitStatus = 0;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const char* word = argv[i];
        // A lone "-" and an empty word count as operands, as does everything after "--".
        if (optionsEnded || word[0] != '-' || !word[1]) {
            line.operands.push_back(word);
            continue;
        }
        if (!strcmp(word, "--")) {
            optionsEnded = true;
            continue;
        }
        if (!strcmp(word, "--help") || !strcmp(word, "-h")) {
            printUsage(usage, stdout);
            fputs("\n", stdout);
            fputs(usage.description, stdout);
            if (usage.optionCount > 0) fputs("\nOptions:\n", stdout);
            for (int o = 0; o < usage.optionCount; ++o) {
                std::string name = usage.options[o].name;
                if (usage.options[o].valueName) name += std::string(" ") + usage.options[o].valueName;
                printf("  %-16s %s\n", name.c_str(), usage.options[o].help);
            }
            printf("  %-16s %s\n", "--help", "print this help and exit");
            exitStatus = 0;
            return false;
        }
        // Only the first "=" splits the word: "--name=a=b" gives the value "a=b", and "--name="
        // gives an empty value instead of taking the next word.
        const char* equals = strchr(word, '=');
        const size_t length = equals ? (size_t)(equals - word) : strlen(word);
        const ToolOption* option = findOption(usage, word, length);
        if (!option) {
            std::vector<const char*> names = {"--help"};
            for (int o = 0; o < usage.optionCount; ++o) names.push_back(usage.options[o].name);
            const std::string given(word, length);
            const char* guess = nearestWord(given.c_str(), names.data(), (int)names.size());
            return refuse(usage, exitStatus,
                          "unknown option '" + given + "'" + (guess ? std::string("; did you mean '") + guess + "'?" : ""));
        }
        // Without "=", the next word is taken as the value whatever it looks like, even if it
        // starts with a dash.
        std::string value;
        if (option->valueName) {
            if (equals) value = equals + 1;
            else if (i + 1 < argc) value = argv[++i];
            else return refuse(usage, exitStatus, std::string("option '") + option->name + "' needs " + option->valueName);
        } else if (equals) {
            return refuse(usage, exitStatus, std::string("option '") + option->name + "' takes no value");
        }
        // The two lists grow together, also for options without a value, because value() uses one
        // index for both.
        line.given.push_back(option->name);
        line.values.push_back(value);
    }
    const int n = (int)line.operands.size();
    if (n < usage.minOperands) return refuse(usage, exitStatus, "too few arguments");
    // A negative maxOperands means no upper limit; otherwise the message names the first operand
    // beyond it.
    if (usage.maxOperands >= 0 && n > usage.maxOperands)
        return refuse(usage, exitStatus, std::string("unexpected argument '") + line.operands[usage.maxOperands] + "'");
    return true;
}

const char* nearestWord(const char* word, const char* const* candidates, int count) {
    // Leading dashes are not letters; a word of one or two letters is too short to guess from.
    const char* letters = word;
    while (*letters == '-') ++letters;
    if (strlen(letters) < 3) return nullptr;
    // A third of the letters may be wrong, but at least one: four letters allow 1 edit, nine allow
    // 3.
    const int allowed = std::max(1, (int)strlen(letters) / 3);
    const char* best = nullptr;
    // Starting one above the allowance makes the strict comparison below reject anything further
    // off, and on a tie the earlier candidate stays.
    int bestDistance = allowed + 1;
    for (int i = 0; i < count; ++i) {
        // The dashes are compared too, so "-help" is one edit from "--help".
        const int d = editDistance(word, candidates[i]);
        if (d < bestDistance) {
            bestDistance = d;
            best = candidates[i];
        }
    }
    return best;
}
