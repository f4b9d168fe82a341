// The contact shadow and the heading line in real frames of the sample world, drawn
// by the frame driver on real GL and read back: with the world's settings asking
// for the shadow, the floor under the feet is darker than without by a measured
// share, the character's own pixels are unchanged, nothing outside the shadow's
// patch changes, and behind the dining table no pixel where the scenery stands in
// front of the floor changes; a world without the settings file (or one that does
// not ask) draws exactly the same screen as before and makes no texture. The heading
// line shows on the rug at the start and, in views that look down on the character,
// never lies on a character pixel. The sample world is linked into a folder of the
// test's own, with or without a settings file.
#include <dirent.h>
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/linux/testing.h"
#include "support/gl_context.h"

namespace {

#ifdef GAME_SAMPLE_WORLD_DIR

// A folder in the test's own folder holding links to every file of the sample world
// but its settings file, and settings (when given) as its Settings.txt.
std::string linkedWorld(const char* name, const char* settings) {
    // The test program's own folder, where it started.
    static char here[4096];
    if (!here[0] && !getcwd(here, sizeof here)) return "";
    const std::string folder = std::string(here) + "/" + name;
    if (access(folder.c_str(), F_OK) != 0) {
        mkdir(folder.c_str(), 0755);
        DIR* dir = opendir(GAME_SAMPLE_WORLD_DIR);
        if (!dir) return "";
        while (dirent* entry = readdir(dir)) {
            if (entry->d_name[0] == '.' || !strcmp(entry->d_name, kWorldSettingsFile)) continue;
            const std::string from = std::string(GAME_SAMPLE_WORLD_DIR) + "/" + entry->d_name;
            if (symlink(from.c_str(), (folder + "/" + entry->d_name).c_str()) != 0) return "";
        }
        closedir(dir);
    }
    const std::string file = folder + "/" + kWorldSettingsFile;
    remove(file.c_str());
    if (settings) {
        FILE* f = fopen(file.c_str(), "wb");
        if (!f) return "";
        fputs(settings, f);
        fclose(f);
    }
    return folder;
}

// Start-up of the game in a world folder, which stays the working folder (the game
// reads a view's depth picture when it first shows the view).
void startIn(const std::string& world) {
    HWND window = testGameWindow();
    ASSERT_EQ(chdir(world.c_str()), 0) << world;
    platformCaptureMessageBoxes(true);
    resetGame();
    game.window = window;
    game.frame();
    platformCaptureMessageBoxes(false);
    EXPECT_EQ(platformCapturedMessageBoxCount(), 0);
    platformClearCapturedMessageBoxes();
}

// What a frame draws.
enum Drawn { kEverything, kNoLine, kNoLineNoCharacter };

// One frame with no time passing and the player at (x, 0, z) facing heading; the
// frame before it lets the camera areas choose the view for that place.
std::vector<uint8_t> frameAt(float x, float z, float heading, Drawn drawn = kEverything) {
    PlayerState& player = game.room().player;
    const int32_t groups = game.character.groupCount;
    // A stipple with no bit set draws no pixel of any line: the heading line is the
    // frame's only line.
    if (drawn != kEverything) {
        glEnable(GL_LINE_STIPPLE);
        glLineStipple(1, 0);
    }
    if (drawn == kNoLineNoCharacter) game.character.groupCount = 0;
    for (int i = 0; i < 2; ++i) {
        player.position.set(x, 0, z);
        player.heading = heading;
        game.frameMs = game.scaledFrameMs = 0;
        game.frame();
    }
    game.character.groupCount = groups;
    glDisable(GL_LINE_STIPPLE);
    return readFrame();
}

bool samePixel(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, size_t pixel) {
    return !memcmp(&a[3 * pixel], &b[3 * pixel], 3);
}

int brightness(const std::vector<uint8_t>& f, size_t pixel) { return f[3 * pixel] + f[3 * pixel + 1] + f[3 * pixel + 2]; }

// Where the floor (y = -1) seen through each pixel of the current view lies, and
// how far it is along the camera's axis; far is 0 where a pixel sees no floor.
struct FloorPoints {
    std::vector<float> x, z, distance;
};

FloorPoints floorOfView() {
    const CameraView& view = game.room().views[game.room().currentView];
    glLoadIdentity();
    glRotatef(view.rotation.x, 1, 0, 0);
    glRotatef(view.rotation.y, 0, 1, 0);
    glRotatef(view.rotation.z, 0, 0, 1);
    glTranslatef(view.position.x, view.position.y, view.position.z);
    GLfloat m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    glLoadIdentity();
    // The camera's place and axes in the world: eye = R (world + t), so world = R^T eye - t.
    const float eyeAt[3] = {-view.position.x, -view.position.y, -view.position.z};
    FloorPoints floor;
    const size_t count = (size_t)kViewportWidth * kViewportHeight;
    floor.x.assign(count, 0);
    floor.z.assign(count, 0);
    floor.distance.assign(count, 0);
    for (int py = 0; py < kViewportHeight; ++py) {
        for (int px = 0; px < kViewportWidth; ++px) {
            // The pixel's ray in eye space at distance 1, then in the world.
            const float ex = 2.0f * (px + 0.5f) / kViewportWidth - 1, ey = 2.0f * (py + 0.5f) / kViewportHeight - 1;
            const float ez = -1;
            const float dx = m[0] * ex + m[1] * ey + m[2] * ez;
            const float dy = m[4] * ex + m[5] * ey + m[6] * ez;
            const float dz = m[8] * ex + m[9] * ey + m[10] * ez;
            if (!(dy < 0)) continue;
            const float t = (-1 - eyeAt[1]) / dy;  // distances along the axis: ez is -1
            const size_t i = (size_t)py * kViewportWidth + px;
            floor.x[i] = eyeAt[0] + t * dx;
            floor.z[i] = eyeAt[2] + t * dz;
            floor.distance[i] = t;
        }
    }
    return floor;
}

// The shadow's half-width on the floor, as the game sizes it from the reach.
float shadowHalfWidth() { return 0.8f * game.characterReach.radius; }

TEST(ContactShadow, DarkensTheFloorUnderTheFeetAndNothingElse) {
    startIn(linkedWorld("without", nullptr));
    const std::vector<uint8_t> off = frameAt(0, 0, 0), offBare = frameAt(0, 0, 0, kNoLineNoCharacter);
    startIn(linkedWorld("with", "shadow on\n"));
    ASSERT_NE(game.shadowTexture.id, 0u);
    ASSERT_GT(shadowHalfWidth(), 0.2f);
    const std::vector<uint8_t> on = frameAt(0, 0, 0), onBare = frameAt(0, 0, 0, kNoLineNoCharacter);
    const std::vector<uint8_t> onNoLine = frameAt(0, 0, 0, kNoLine);
    const FloorPoints floor = floorOfView();
    const float half = shadowHalfWidth();
    long underFeet = 0, changedOutside = 0, characterChanged = 0, characterPixels = 0;
    double offLight = 0, onLight = 0;
    for (size_t i = 0; i < floor.distance.size(); ++i) {
        const bool character = !samePixel(onNoLine, onBare, i);
        const bool line = !samePixel(on, onNoLine, i);
        const float r = floor.distance[i] > 0 ? hypotf(floor.x[i], floor.z[i]) : 1e9f;
        if (character) {
            ++characterPixels;
            characterChanged += !samePixel(on, off, i) && !line;
        } else if (r > half * 1.05f) {
            changedOutside += !samePixel(on, off, i);
        } else if (r < 0.35f * half && !line) {
            ++underFeet;
            offLight += brightness(offBare, i);
            onLight += brightness(onBare, i);
        }
    }
    EXPECT_GT(characterPixels, 300);
    EXPECT_EQ(characterChanged, 0) << "the character is drawn over the shadow";
    EXPECT_EQ(changedOutside, 0) << "pixels beyond the shadow's patch changed";
    ASSERT_GT(underFeet, 20) << "floor pixels next to the feet";
    // Measured: 0.63 of the light without the shadow (the middle takes away half,
    // the rim of this ring some 38%).
    const double share = onLight / offLight;
    printf("floor next to the feet: %ld pixels at %.3f of their light without the shadow\n", underFeet, share);
    EXPECT_LT(share, 0.75);
    EXPECT_GT(share, 0.45);
}

TEST(ContactShadow, HiddenWhereTheDiningTableStandsInFront) {
    // Behind the table from the west camera, as the walk to the bench leaves the player.
    const float x = -4.75f, z = -2.55f, heading = (float)M_PI / 2;
    startIn(linkedWorld("without", nullptr));
    const std::vector<uint8_t> off = frameAt(x, z, heading, kNoLine);
    startIn(linkedWorld("with", "shadow on\n"));
    const std::vector<uint8_t> on = frameAt(x, z, heading, kNoLine);
    const std::vector<uint8_t> bare = frameAt(x, z, heading, kNoLineNoCharacter);
    ASSERT_EQ(game.room().currentView, 2);
    const DepthPicture& depth = game.room().views[2].depth;
    ASSERT_TRUE(depth.loaded());
    const FloorPoints floor = floorOfView();
    const float half = shadowHalfWidth();
    long covered = 0, coveredChanged = 0, open = 0, openDarker = 0;
    for (size_t i = 0; i < floor.distance.size(); ++i) {
        const float r = floor.distance[i] > 0 ? hypotf(floor.x[i] - x, floor.z[i] - z) : 1e9f;
        if (r > half || !samePixel(on, bare, i)) continue;  // outside the patch; the character's own pixels
        const float scenery = distanceOfWindowDepth(depth.windowDepthAt(i));
        if (scenery < floor.distance[i] - 0.2f) {
            ++covered;
            coveredChanged += !samePixel(on, off, i);
        } else if (scenery > floor.distance[i] - 0.05f && r < 0.7f * half) {
            ++open;
            openDarker += brightness(on, i) < brightness(off, i);
        }
    }
    printf("shadow's patch behind the table: %ld pixels covered by scenery, %ld open floor (%ld darker)\n", covered,
           open, openDarker);
    EXPECT_GT(covered, 100) << "the table should stand in front of the shadow's middle here";
    EXPECT_EQ(coveredChanged, 0) << "the shadow shows through the table";
    EXPECT_EQ(openDarker, open) << "open floor inside the shadow's middle is darker";
}

TEST(ContactShadow, AWorldThatDoesNotAskDrawsAsBefore) {
    startIn(linkedWorld("without", nullptr));
    EXPECT_EQ(game.shadowTexture.id, 0u);
    const std::vector<uint8_t> plain = frameAt(0, 0, 0), table = frameAt(-4.75f, -2.55f, (float)M_PI / 2);
    const char* const others[] = {"shadow off\n", "# shadow on\n", "shadows on\nsound loud\n", "shadow On\n", "shadow\n"};
    for (const char* settings : others) {
        startIn(linkedWorld("other", settings));
        EXPECT_EQ(game.shadowTexture.id, 0u) << settings;
        EXPECT_TRUE(frameAt(0, 0, 0) == plain) << settings;
        EXPECT_TRUE(frameAt(-4.75f, -2.55f, (float)M_PI / 2) == table) << settings;
    }
}

TEST(HeadingLine, ShowsOnTheRugAtTheStart) {
    startIn(linkedWorld("with", "shadow on\n"));
    const std::vector<uint8_t> with = frameAt(0, 0, 0), without = frameAt(0, 0, 0, kNoLine);
    long shown = 0, notRed = 0;
    for (size_t i = 0; i < with.size() / 3; ++i) {
        if (samePixel(with, without, i)) continue;
        ++shown;
        notRed += !(with[3 * i] == 255 && with[3 * i + 1] == 0 && with[3 * i + 2] == 0);
    }
    // The line runs one unit over the rug, some 50 pixels from the middle camera.
    EXPECT_GT(shown, 40);
    EXPECT_EQ(notRed, 0);
}

// "heading_line off" draws exactly the frame with no line; any other value, or none,
// draws the line as before.
TEST(HeadingLine, TheWorldsSettingsCanTurnItOff) {
    startIn(linkedWorld("with", "shadow on\n"));
    const std::vector<uint8_t> line = frameAt(0, 0, 0), noLine = frameAt(0, 0, 0, kNoLine);
    ASSERT_FALSE(line == noLine);
    startIn(linkedWorld("off", "shadow on\nheading_line off\n"));
    EXPECT_FALSE(game.settings.headingLine);
    EXPECT_TRUE(frameAt(0, 0, 0) == noLine) << "the heading line is drawn though turned off";
    for (const char* settings : {"shadow on\nheading_line on\n", "shadow on\nheading_line Off\n"}) {
        startIn(linkedWorld("on", settings));
        EXPECT_TRUE(frameAt(0, 0, 0) == line) << settings;
    }
}

TEST(HeadingLine, NeverOnTheCharacterSeenFromAbove) {
    startIn(linkedWorld("with", "shadow on\n"));
    // South of the rug the cameras look almost straight down; headings all round
    // (most of all away from the camera, where the line runs up the screen over the
    // body), and a walking keyframe as well as the standing one.
    struct Place {
        float x, z;
    };
    const Place places[] = {{0, 4.0f}, {1.5f, 5.2f}, {5.0f, 4.5f}};
    long linePixels = 0, overlaps = 0, cases = 0, characterPixels = 0;
    for (const Place& place : places) {
        for (int h : {0, 2, 4, 5, 6, 7}) {
            for (int keyframe : {0, 5}) {
                game.character.currentKeyframe = keyframe;
                game.timeScale = 0;  // holds the keyframe: no walk key, no step of the clock
                const float heading = (float)h * (float)M_PI / 4;
                const std::vector<uint8_t> with = frameAt(place.x, place.z, heading);
                const std::vector<uint8_t> without = frameAt(place.x, place.z, heading, kNoLine);
                const std::vector<uint8_t> bare = frameAt(place.x, place.z, heading, kNoLineNoCharacter);
                long overlap = 0;
                for (size_t i = 0; i < with.size() / 3; ++i) {
                    const bool line = !samePixel(with, without, i);
                    const bool character = !samePixel(without, bare, i);
                    linePixels += line;
                    characterPixels += character;
                    overlap += line && character;
                }
                overlaps += overlap;
                ++cases;
                EXPECT_EQ(overlap, 0) << "at " << place.x << " " << place.z << " heading " << h << "/8 keyframe "
                                      << keyframe;
            }
        }
    }
    game.timeScale = 1;
    EXPECT_GT(linePixels, 40 * cases);
    EXPECT_GT(characterPixels, 300 * cases);
    EXPECT_EQ(overlaps, 0);
}

#endif  // GAME_SAMPLE_WORLD_DIR

}  // namespace
