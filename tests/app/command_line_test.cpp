// The world folder argument as WinMain takes it from the command line: the first
// argument, quoted when it holds spaces; nothing, or nothing usable, leaves the
// working folder as it is.
#include <gtest/gtest.h>

#include <string>

#include "app/game.h"

namespace {

TEST(CommandLine, TheFirstArgumentIsTheWorldFolder) {
    const struct {
        const char* commandLine;
        bool found;
        const char* folder;
    } cases[] = {
        {"", false, ""},
        {"   \t ", false, ""},
        {"sample-world", true, "sample-world"},
        {"  build\\sample-world  other", true, "build\\sample-world"},
        {"\"C:\\My Worlds\\hall\" extra", true, "C:\\My Worlds\\hall"},
        {"\"unclosed quote", true, "unclosed quote"},
        {"\"\" sample-world", false, ""},
        {"Z:\\tmp\\w\tnext", true, "Z:\\tmp\\w"},
    };
    for (const auto& c : cases) {
        char folder[64] = "untouched";
        EXPECT_EQ(worldFolderArgument(c.commandLine, folder, sizeof folder), c.found) << c.commandLine;
        EXPECT_STREQ(folder, c.folder) << c.commandLine;
    }
    char folder[8] = "x";
    EXPECT_FALSE(worldFolderArgument(nullptr, folder, sizeof folder));
    EXPECT_STREQ(folder, "");
}

TEST(CommandLine, AFolderNameThatDoesNotFitIsRefusedWhole) {
    char folder[8];
    EXPECT_TRUE(worldFolderArgument("1234567", folder, sizeof folder));
    EXPECT_STREQ(folder, "1234567");
    EXPECT_FALSE(worldFolderArgument("12345678", folder, sizeof folder));
    EXPECT_STREQ(folder, "") << "never a cut-off name that could be another folder";
}

}  // namespace
