// The visibility check against the game: a room whose camera stands behind a high
// south wall, with a table in the middle, is built by the real roombuild; for ten
// places the check's verdict (the character more than 80% hidden by scenery, or
// not) is the verdict of the game's own frame, drawn over the view's depth picture
// with the sample character in flat magenta, its hidden share measured as the
// magenta pixels the depth picture takes away. Real GL on the offscreen context.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/linux/testing.h"
#include "run_tool.h"
#include "scene.h"
#include "support/gl_context.h"
#include "support/magenta_character.h"
#include "model_fixture.h"  // the models of the mesh lines

namespace {

// A walled room of 10 by 10; the camera stands outside, behind the 2.6-high south
// wall (line 6), and looks over it; a low table (line 10) stands in the middle.
const char* const kRoom =
    "room r.txt\n"                                              // 1
    "material floor checker 0.6 0.6 0.6 0.4 0.4 0.4 1\n"        // 2
    "material wall plain 0.7 0.7 0.6\n"                         // 3
    "view v.bmp 0 4 10 0 -1 0\n"                                // 4
    "box floor -5 -1.2 -5 5 -1 5\n"                             // 5
    "box wall -5 -1 4.6 5 1.6 5 solid\n"                        // 6
    "box wall -5 -1 -5 5 1 -4.6 solid\n"                        // 7
    "box wall -5 -1 -5 -4.6 1 5 solid\nbox wall 4.6 -1 -5 5 1 5 solid\n"  // 8-9
    "box wall -1.5 -1 0.8 1.5 -0.2 1.6 solid\n"                  // 10
    "camera 0 -4.6 -4.6 4.6 4.6\n";                             // 11


class PlayerSight : public ::testing::Test {
protected:
    static Scene scene;
    static GLuint magenta;

    // Builds the room and loads it and the sample character into the game; a failure
    // here fails the test.
    void SetUp() override {
        testGLContext();
        platformCaptureMessageBoxes(true);
        platformClearCapturedMessageBoxes();
        SceneMessage error = {0, ""};
        ASSERT_TRUE(scene.parse(kRoom, error)) << error.line << ": " << error.text;
        mkdir("sight-world", 0755);
        FILE* f = fopen("sight-world.scene", "w");
        ASSERT_NE(f, nullptr);
        fputs(kRoom, f);
        fclose(f);
        // The tool's own process unloads Mesa before a leak check could tell its
        // allocations from the tool's, so it runs without one.
        const ToolRun run = runTool(std::string("SDL_VIDEODRIVER=offscreen ASAN_OPTIONS=detect_leaks=0 ") + GAME_ROOMBUILD_PATH +
                                    " -q sight-world sight-world.scene");
        ASSERT_EQ(run.status, 0) << run.err;
        char here[4096];
        ASSERT_NE(getcwd(here, sizeof here), nullptr);
        resetGame();
        ASSERT_EQ(chdir(GAME_SAMPLE_WORLD_DIR), 0) << GAME_SAMPLE_WORLD_DIR;
        game.character.loadModel("terror.txt");
        game.character.loadAnimation("run.txt");
        game.character.setKeyframe(0, 22);
        ASSERT_EQ(chdir(here), 0);
        ASSERT_EQ(chdir("sight-world"), 0);
        game.rooms[0].load("r.txt");
        ASSERT_TRUE(game.rooms[0].views[0].depth.prepare());
        ASSERT_EQ(chdir(here), 0);
        game.measureCharacter();
        ASSERT_EQ(platformCapturedMessageBoxCount(), 0) << platformCapturedMessageBoxText(0);

        magenta = dressCharacterInMagenta();
    }

    void TearDown() override {
        resetGame();
        platformCaptureMessageBoxes(false);
    }

    // The character's magenta pixels in the game's frame with the player at (x, z),
    // over the view's depth picture or, with withDepth false, without it.
    static int drawnByGame(float x, float z, bool withDepth) {
        Room& room = game.rooms[0];
        room.player.position.set(x, 0, z);
        room.player.heading = 0;
        room.player.box.size.set(kPlayerBoxSize[0], kPlayerBoxSize[1], kPlayerBoxSize[2]);
        int n = 0;
        for (uint8_t m : magentaInGameFrame(0, withDepth)) n += m;
        return n;
    }
};
Scene PlayerSight::scene;
GLuint PlayerSight::magenta;

// Ten places: against the south wall (hidden whole), a little further in (hidden
// up to the shoulders, one just short of the 80%), behind the table (legs hidden),
// and the open floor. The check's share is within ten points of the game's.
TEST_F(PlayerSight, TheCheckSaysHiddenExactlyWhereTheGameHidesMostOfTheCharacter) {
    const float places[10][2] = {{0, 4.0f}, {-3, 4.0f}, {3.5f, 3.8f}, {-1, 2.5f}, {2, 1.9f},
                                 {0, 0.2f}, {1, 0.2f},  {0, -3.5f},   {-3, -2}, {3.5f, 0.5f}};
    int hidden = 0, shown = 0;
    for (const auto& place : places) {
        const float x = place[0], z = place[1];
        const SightCount check = scene.playerSight(0, x, z, sampleSightFigure());
        const int whole = drawnByGame(x, z, false);
        const int seen = drawnByGame(x, z, true);
        ASSERT_GT(whole, 200) << "the character should be on screen at " << x << " " << z;
        const double share = 1.0 - (double)seen / whole;
        printf("at %g %g: the check hides %d%%, the game %.0f%% (%d of %d pixels show)\n", x, z, check.hiddenPercent(),
               share * 100, seen, whole);
        EXPECT_NEAR(check.hiddenPercent(), share * 100, 10) << "at " << x << " " << z;
        EXPECT_EQ(check.hiddenByScenery(), share >= 0.8)
            << "at " << x << " " << z << ": the check hides " << check.hiddenPercent() << "%, the game " << share * 100
            << "%";
        (check.hiddenByScenery() ? hidden : shown) += 1;
    }
    EXPECT_GE(hidden, 3);
    EXPECT_GE(shown, 3);
}

}  // namespace

namespace {

// Only drawn boxes hide the character: an invisible block (a solid box of no
// material, which no picture shows) between the camera and the player hides
// nothing, where a drawn box of the same corners hides it whole.
TEST(PlayerSightBoxes, AnInvisibleBlockHidesNothingADrawnBoxOfItsCornersHides) {
    const struct {
        const char* what;
        const char* line;
        bool hides;
    } cases[] = {
        {"nothing", "", false},
        {"an invisible block", "block -2 -1 -2.5 2 3 -1.5\n", false},
        {"a drawn box", "box wall -2 -1 -2.5 2 3 -1.5 solid\n", true},
    };
    static Scene scene;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SceneMessage error = {0, ""};
        ASSERT_TRUE(scene.parse((std::string(kRoom) + c.line).c_str(), error)) << error.line << ": " << error.text;
        const SightCount check = scene.playerSight(0, 0, -3.5f, sampleSightFigure());
        EXPECT_EQ(check.hiddenByScenery(), c.hides) << check.hiddenPercent() << "% hidden";
        EXPECT_EQ(check.hiddenPercent(), c.hides ? 100 : 0);
    }
}

}  // namespace

namespace {

// Models hide the player as drawn boxes do: a model of a box's very corners, placed
// by a mesh line between the camera and the player, hides the player whole, solid
// or not (its block is not drawn, the model is); the same model put beside the
// place hides nothing there; the drawn box still hides; and the scene's check names
// the model's line where it hides a place the player gets to.
TEST(PlayerSightModels, AModelBetweenTheCameraAndThePlayerHidesItAsABoxDoes) {
    system("rm -rf sight-models && mkdir -p sight-models");
    FixtureModel wall;
    const float lo[3] = {-2, -1, -2.5f}, hi[3] = {2, 3, -1.5f};
    wall.box(lo, hi);
    wall.factor[0] = 0.5f;
    ASSERT_TRUE(wall.writeGltf("sight-models/wall.gltf"));
    const struct {
        const char* what;
        const char* line;  // line 12 of the scene
        bool hides;
    } cases[] = {
        {"nothing", "", false},
        {"a drawn box", "box wall -2 -1 -2.5 2 3 -1.5\n", true},
        {"a model of the box's corners", "mesh wall.gltf 0 0 0 0 1\n", true},
        {"the model solid", "mesh wall.gltf 0 0 0 0 1 solid\n", true},
        {"the model beside the place", "mesh wall.gltf 5 0 0 0 1\n", false},
        {"the model turned away from the place", "mesh wall.gltf 0 0 -2 90 1\n", false},
    };
    static Scene scene;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeTextFile("sight-models/m.scene", (std::string(kRoom) + c.line).c_str());
        SceneMessage error = {0, ""};
        ASSERT_TRUE(scene.load("sight-models/m.scene", error)) << error.line << ": " << error.text;
        const SightCount check = scene.playerSight(0, 0, -3.5f, sampleSightFigure());
        EXPECT_EQ(check.hiddenByScenery(), c.hides) << check.hiddenPercent() << "% hidden";
        EXPECT_EQ(check.hiddenPercent(), c.hides ? 100 : 0);
        if (!c.hides) continue;
        EXPECT_EQ(check.blocker, 12);
        // The scene's own check warns at the camera area (line 11) of a place hidden
        // behind line 12, naming it for what it is (places by the south wall, which
        // the camera stands behind, are hidden whatever the case).
        std::vector<SceneMessage> problems;
        scene.check(problems);
        std::string said;
        for (const SceneMessage& m : problems)
            if (strstr(m.text, "is hidden by scenery") && strstr(m.text, "of line 12)"))
                said += std::to_string(m.line) + ": " + m.text + "\n";
        const bool model = !strncmp(c.line, "mesh", 4);
        EXPECT_NE(said.find(std::string("11: ")), std::string::npos) << said;
        EXPECT_NE(said.find(model ? "behind the model of line 12" : "behind the box of line 12"), std::string::npos)
            << said;
    }
}

}  // namespace
