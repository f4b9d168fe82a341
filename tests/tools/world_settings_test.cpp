// The world's settings file as the tools write it: one setting replaced and every
// other line kept; roombuild setting the shadow from a scene's shadow line (and
// leaving the file alone when no scene says, refusing two scenes that disagree);
// chargen setting it with --shadow. Each written file is read back by the game's own
// reader.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <string.h>

#include <string>

#include "run_tool.h"
#include "support/gl_context.h"
#include "world/world_settings.h"
#include "world_settings_write.h"

namespace {

std::string settingsOf(const std::string& folder) {
    std::string text, why;
    return readWorldSettings(folder, text, why) ? text : "(refused: " + why + ")";
}

bool gameSeesShadow(const std::string& folder) {
    WorldSettings settings;
    settings.load((folder + "/" + kWorldSettingsFile).c_str());
    return settings.contactShadow;
}

TEST(WorldSettingsWrite, ReplacesOnlyItsOwnSetting) {
    struct Case {
        const char* before;
        const char* value;
        const char* after;
    } cases[] = {
        {"", "on", "shadow on\n"},
        {"shadow off\n", "on", "shadow on\n"},
        {"# mine\nsound loud\nshadow off\nlight dim\n", "on", "# mine\nsound loud\nlight dim\nshadow on\n"},
        {"  shadow on\r\nshadow on\nshadowy yes", "off", "shadowy yes\nshadow off\n"},
        {"sound loud", "on", "sound loud\nshadow on\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(withWorldSetting(c.before, "shadow", c.value), c.after) << c.before;
}

// A one-view room with or without a shadow line; the first leads to the second.
std::string sceneText(const char* room, const char* shadow) {
    std::string text = std::string("room ") + room + "\nview " + room + ".bmp 0 5 5 0 -1 0\ncamera 0 -1 -1 1 1\n";
    if (shadow) text += std::string("shadow ") + shadow + "\n";
    // The first room's door, so the player gets to the second.
    if (!strcmp(room, "a.txt")) text += "door -1 -1 1 1 b.txt 0 0 0 space\n";
    return text;
}

TEST(WorldSettingsWrite, RoombuildSetsTheShadowFromTheScenes) {
    struct Case {
        const char* name;
        const char* first;   // the first scene's shadow word, or none
        const char* second;  // the second scene's, or none
        int status;
        const char* after;   // the settings file afterwards
    } cases[] = {
        {"on", "on", nullptr, 0, "# mine\nsound loud\nshadow on\n"},
        {"second", nullptr, "on", 0, "# mine\nsound loud\nshadow on\n"},
        {"off", "off", "off", 0, "# mine\nsound loud\nshadow off\n"},
        {"unsaid", nullptr, nullptr, 0, "# mine\nshadow off\nsound loud\n"},
        {"disagree", "on", "off", 1, "# mine\nshadow off\nsound loud\n"},
    };
    for (const Case& c : cases) {
        const std::string world = std::string("ws-") + c.name;
        mkdir(world.c_str(), 0777);
        writeTextFile((world + "/Settings.txt").c_str(), "# mine\nshadow off\nsound loud\n");
        writeTextFile((world + "-a.scene").c_str(), sceneText("a.txt", c.first).c_str());
        writeTextFile((world + "-b.scene").c_str(), sceneText("b.txt", c.second).c_str());
        const ToolRun run =
            runTool(std::string(GAME_ROOMBUILD_PATH) + " -q " + world + " " + world + "-a.scene " + world + "-b.scene");
        EXPECT_EQ(run.status, c.status) << c.name << ": " << run.err;
        EXPECT_EQ(settingsOf(world), c.after) << c.name;
        if (c.status == 1) {
            EXPECT_NE(run.err.find(world + "-b.scene:4: error: the shadow is for the whole world, and " + world +
                                   "-a.scene:4 says otherwise; say it once"),
                      std::string::npos)
                << run.err;
        }
    }
    EXPECT_TRUE(gameSeesShadow("ws-on"));
    EXPECT_FALSE(gameSeesShadow("ws-off"));
}

TEST(WorldSettingsWrite, ChargenSetsTheShadowWhenAsked) {
    mkdir("cg", 0777);
    writeTextFile("cg/Settings.txt", "sound loud\n");
    ToolRun run = runTool(std::string(GAME_CHARGEN_PATH) + " cg");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(settingsOf("cg"), "sound loud\n");
    run = runTool(std::string(GAME_CHARGEN_PATH) + " --shadow on cg");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(settingsOf("cg"), "sound loud\nshadow on\n");
    EXPECT_TRUE(gameSeesShadow("cg"));
    run = runTool(std::string(GAME_CHARGEN_PATH) + " --shadow maybe cg");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err.rfind("chargen: --shadow needs on or off\n", 0), 0u) << run.err;
    EXPECT_EQ(settingsOf("cg"), "sound loud\nshadow on\n");
}

}  // namespace
