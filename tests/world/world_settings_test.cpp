// The game's reading of a world's settings file: a table of files and what each
// turns on, and names that are no regular file (a folder, a FIFO) read as no
// settings at all without blocking.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "support/gl_context.h"
#include "world/world_settings.h"

namespace {

TEST(WorldSettings, ReadsTheShadowLine) {
    // Lines and words around 255 characters, where the reader once cut lines.
    const int kLong = 255;
    struct Case {
        std::string text;
        bool shadow;
    } cases[] = {
        {"shadow on\n", true},
        {"shadow on", true},
        {"  shadow \t on  \r\n", true},
        {"shadow on and more\n", true},
        {"# the world's settings\n\nsound loud\nshadow on\n", true},
        {"shadow on\nshadow off\n", false},
        {"shadow off\nshadow on\n", true},
        {"shadow off\n", false},
        {"shadow On\n", false},
        {"shadow\n", false},
        {"#shadow on\n", false},
        {"shadows on\n", false},
        {"", false},
        // A long first word is the setting's name; what follows is no setting.
        {std::string(kLong + 20, 'x') + " shadow on\n", false},
        {std::string(kLong - 20, 'x') + "\nshadow on\n", true},
        // A word as long as the line buffer holds, with and without its line end.
        {std::string(kLong + 1, 'x') + "\nshadow on\n", true},
        {"shadow " + std::string(kLong - 7, 'o'), false},
        {std::string(1000, '\n') + "shadow on", true},
        {"shadow on# a comment\n", true},
        {"shadow off #on\n", false},
        {std::string(kMaxSettingsFileBytes - 10, '\n') + "shadow on", true},
        {std::string(kMaxSettingsFileBytes, '\n') + "shadow on", false},
    };
    for (const Case& c : cases) {
        writeTextFile("Settings.txt", c.text.c_str());
        WorldSettings settings;
        settings.contactShadow = !c.shadow;
        settings.load("Settings.txt");
        EXPECT_EQ(settings.contactShadow, c.shadow) << c.text.substr(0, 80);
    }
}

TEST(WorldSettings, ReadsTheHeadingLineAndTheTitle) {
    struct Case {
        std::string text;
        bool headingLine;
        const char* title;
    } cases[] = {
        {"", true, ""},
        {"heading_line off\n", false, ""},
        {"heading_line on\n", true, ""},
        {"heading_line Off\n", true, ""},  // only "off" turns it off
        {"heading_line\n", true, ""},
        {"heading_line off\nheading_line on\n", true, ""},
        {"title The Lost Pie Recipe\n", true, "The Lost Pie Recipe"},
        {"title \t  Two  blanks  inside \r\n", true, "Two  blanks  inside"},
        {"title\n", true, ""},
        {"title " + std::string(100, 'T') + "\n", true, "TTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTT"},
        {"shadow on\ntitle A\nheading_line off\n", false, "A"},
    };
    for (const Case& c : cases) {
        writeTextFile("Settings.txt", c.text.c_str());
        WorldSettings settings;
        settings.load("Settings.txt");
        EXPECT_EQ(settings.headingLine, c.headingLine) << c.text;
        EXPECT_STREQ(settings.title, c.title) << c.text;
    }
}

TEST(WorldSettings, NoFileAFolderOrAFifoIsNoSettings) {
    remove("Settings.txt");
    WorldSettings settings;
    settings.contactShadow = true;
    settings.load("Settings.txt");
    EXPECT_FALSE(settings.contactShadow);
    ASSERT_EQ(mkdir("folder", 0777), 0);
    settings.contactShadow = true;
    settings.load("folder");
    EXPECT_FALSE(settings.contactShadow);
    ASSERT_EQ(mkfifo("fifo", 0600), 0);
    settings.contactShadow = true;
    settings.load("fifo");
    EXPECT_FALSE(settings.contactShadow);
}

}  // namespace
