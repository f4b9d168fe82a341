// The command-line reader every tool uses: options anywhere among the operands,
// values after a space or "=", "--" ending the options, and each mistake refused
// with exit status 2 (--help with 0), as a table of command lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_line.h"

namespace {

const ToolOption kOptions[] = {
    {"--strict", nullptr, "be strict"},
    {"-q", nullptr, "be quiet"},
    {"--gltf", "FILE", "read a model"},
};
const ToolUsage kUsage = {"tool", "FOLDER...", "Does things.\n", kOptions, 3, 1, 2};

struct Case {
    std::vector<const char*> args;
    bool goesOn;
    int status;
    std::string operands;  // joined by '|'
    const char* gltf;      // the value of --gltf, or nullptr
    bool quiet;
};

TEST(CommandLine, ReadsOptionsValuesAndOperands) {
    const Case cases[] = {
        {{"a"}, true, 0, "a", nullptr, false},
        {{"-q", "a", "--gltf", "m.gltf", "b"}, true, 0, "a|b", "m.gltf", true},
        {{"a", "--gltf=m.gltf"}, true, 0, "a", "m.gltf", false},
        {{"--", "-q"}, true, 0, "-q", nullptr, false},
        {{"-"}, true, 0, "-", nullptr, false},
        {{"--help", "a"}, false, 0, "", nullptr, false},
        {{"-h"}, false, 0, "", nullptr, false},
        {{"a", "--gltf"}, false, 2, "", nullptr, false},
        {{"a", "-q=1"}, false, 2, "", nullptr, false},
        {{"a", "--strcit"}, false, 2, "", nullptr, false},
        {{}, false, 2, "", nullptr, false},
        {{"a", "b", "c"}, false, 2, "", nullptr, false},
    };
    for (const Case& c : cases) {
        std::vector<char*> argv = {const_cast<char*>("tool")};
        std::string shown;
        for (const char* a : c.args) {
            argv.push_back(const_cast<char*>(a));
            shown += std::string(a) + " ";
        }
        SCOPED_TRACE(shown);
        CommandLine line;
        int status = -1;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const bool goesOn = readCommandLine((int)argv.size(), argv.data(), kUsage, line, status);
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(goesOn, c.goesOn);
        EXPECT_EQ(status, c.status);
        if (!goesOn && status == 0) {
            EXPECT_EQ(out.rfind("usage: tool [--strict] [-q] [--gltf FILE] FOLDER...\n", 0), 0u) << out;
            EXPECT_NE(out.find("--gltf FILE"), std::string::npos);
        }
        if (status == 2) {
            EXPECT_NE(err.find("usage: tool"), std::string::npos) << err;
        }
        if (!goesOn) continue;
        std::string operands;
        for (const char* o : line.operands) operands += (operands.empty() ? "" : "|") + std::string(o);
        EXPECT_EQ(operands, c.operands);
        if (c.gltf) {
            EXPECT_STREQ(line.value("--gltf"), c.gltf);
        } else {
            EXPECT_EQ(line.value("--gltf"), nullptr);
        }
        EXPECT_EQ(line.has("-q"), c.quiet);
    }
}

// A misspelt keyword gets the nearest one (a swap of two neighbouring letters and a
// change of case count as one edit and none); a word too far from all, or too short
// to tell, gets none.
TEST(CommandLine, NearestWordGuessesOnlyLikelyMisspellings) {
    const char* const words[] = {"solid", "message", "material", "--strict"};
    struct {
        const char* word;
        const char* guess;
    } cases[] = {{"sold", "solid"}, {"mesage", "message"}, {"materail", "material"}, {"--strcit", "--strict"},
                 {"window", nullptr}, {"so", nullptr}, {"-x", nullptr},
                 // A swap of neighbours is one edit, and case is not a difference.
                 {"soldi", "solid"}, {"mesasge", "message"}, {"MESSAGE", "message"}, {"--STRICT", "--strict"},
                 {"Matreial", "material"}, {"dilos", nullptr}};
    for (const auto& c : cases) {
        const char* guess = nearestWord(c.word, words, 4);
        if (c.guess) EXPECT_STREQ(guess, c.guess) << c.word;
        else EXPECT_EQ(guess, nullptr) << c.word << " gave " << guess;
    }
}

}  // namespace
