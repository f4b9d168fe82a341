// roombuild's path tracer judged by the numbers of the pictures it renders: light
// bouncing off a red wall tints the white floor beside it, a corner where wall meets
// floor is darker than the open floor, a lamp with a radius casts a shadow with a
// penumbra several pixels wide (a lamp without one, a hard edge), a glowing box
// lights the wall beside it in a closed room with no lamp; the depth is that of the
// centre rays; one seed gives byte-identical pictures whatever the thread count, two
// seeds differ by no more than the noise bound; and roombuild's progress line shows
// on a terminal and not under -q. Pictures are small (256 × 192) at the final
// quality's paths per pixel, or drafts. A chair from propgen, placed by a mesh
// line, shows in the picture and the depth and blocks when solid; an image material
// tiles its PNG. No GL is needed.
#include <gtest/gtest.h>
#include <png.h>  // writing the image material's picture

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>  // symlink

#include <string>
#include <vector>

#include "path_trace.h"
#include "run_tool.h"
#include "scene.h"
#include "platform/linux/testing.h"  // platformCaptureMessageBoxes
#include "support/gl_context.h"  // writeTextFile
#include "world/room.h"

namespace {

const int kW = 256, kH = 192;

// A scene from text; fails the test when it does not read.
void parseScene(Scene& scene, const std::string& text) {
    SceneMessage error = {};
    ASSERT_TRUE(scene.parse(text.c_str(), error)) << error.line << ": " << error.text;
}

// The final quality at the tests' small size.
RenderSettings smallFinal() {
    RenderSettings s = finalRenderSettings();
    s.width = kW;
    s.height = kH;
    return s;
}

// The pixel (from the left and the bottom) where view 0 shows a world point, as the
// game's transform and frustum put it.
void project(const Scene& scene, float x, float y, float z, int& px, int& py) {
    float rotation[3], position[3];
    scene.viewTransform(0, rotation, position);
    const double p[3] = {x + (double)position[0], y + (double)position[1], z + (double)position[2]};
    const double ry = rotation[1] * M_PI / 180.0, rx = rotation[0] * M_PI / 180.0;
    const double ax = cos(ry) * p[0] + sin(ry) * p[2], az = -sin(ry) * p[0] + cos(ry) * p[2];
    const double by = cos(rx) * p[1] - sin(rx) * az, bz = sin(rx) * p[1] + cos(rx) * az;
    px = (int)floor((ax / -bz + 1) / 2 * kW);
    py = (int)floor((by / -bz + 1) / 2 * kH);
}

// The mean colour of the 5 × 5 pixels about where view 0 shows a world point.
void colourAt(const Scene& scene, const ViewPictures& v, float x, float y, float z, double out[3]) {
    int px, py;
    project(scene, x, y, z, px, py);
    out[0] = out[1] = out[2] = 0;
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
            for (int k = 0; k < 3; ++k) out[k] += v.colour[((size_t)(py + dy) * kW + px + dx) * 3 + k] / 25.0;
}

double brightness(const double c[3]) { return (c[0] + c[1] + c[2]) / 3; }

// An open room lit by the sky alone (ambient 1: no sun), seen from straight above:
// a white floor 12 by 12, a red wall along x = -4 and a white wall along z = -4.
const char* const kSkyRoom =
    "room sky.txt\n"
    "light 0 -1 0 1\n"
    "material white plain 0.8 0.8 0.8\n"
    "material red plain 0.9 0.1 0.1\n"
    "view sky.bmp 0 8 0.01  0 -1 0\n"
    "box white -6 -1.2 -6  6 -1 6\n"
    "box red -4.2 -1 -6  -4 3 6\n"
    "box white -4 -1 -4.2  6 3 -4\n";

// Light off the red wall tints the floor beside it: the floor's red over its green
// is measurably higher next to the wall than far from it.
TEST(PathTrace, TheFloorBesideARedWallIsRedder) {
    static Scene scene;
    parseScene(scene, kSkyRoom);
    ViewPictures v;
    ASSERT_TRUE(renderSceneView(scene, 0, smallFinal(), nullptr, v));
    double near[3], far[3];
    colourAt(scene, v, -3.85f, -1, 1.5f, near);
    colourAt(scene, v, 4.0f, -1, 1.5f, far);
    const double nearTint = near[0] / near[1], farTint = far[0] / far[1];
    EXPECT_GT(nearTint, farTint * 1.1) << "near " << near[0] << " " << near[1] << ", far " << far[0] << " " << far[1];
    // Far from the red wall the floor sees most of the sky: nearly its own white, 0.8.
    EXPECT_GT(far[1], 0.7 * 255);
}

// Where the white wall meets the floor, the floor sees half the sky: darker than the
// open floor.
TEST(PathTrace, TheCornerOfWallAndFloorIsDarkerThanTheOpenFloor) {
    static Scene scene;
    parseScene(scene, kSkyRoom);
    ViewPictures v;
    ASSERT_TRUE(renderSceneView(scene, 0, smallFinal(), nullptr, v));
    double corner[3], open[3];
    colourAt(scene, v, 2, -1, -3.85f, corner);
    colourAt(scene, v, 2, -1, 3, open);
    EXPECT_LT(brightness(corner), brightness(open) * 0.85) << brightness(corner) << " against " << brightness(open);
}

// The pixels of the floor's transition from shadow to light along +x at z = 0: the
// floor with the box over the floor without it, from 0.1 to 0.9.
int penumbraPixels(const std::string& lampLine) {
    ViewPictures v[2];
    for (int withBox = 0; withBox < 2; ++withBox) {
        static Scene scene;
        // A lid above the camera keeps the sun out, so the lamp alone lights the floor.
        const std::string text = std::string(
                                     "room lamp.txt\n"
                                     "light 0 -1 0 0\n"
                                     "material white plain 0.8 0.8 0.8\n"
                                     "view lamp.bmp 1.5 8 0.01  1.5 -1 0\n"
                                     "box white -6 -1.2 -6  6 -1 6\n"
                                     "box white -6 9 -6  6 9.2 6\n") +
                                 (withBox ? "box white 1 -1 -1  1.4 0 1\n" : "") + lampLine + "\n";
        SceneMessage error = {};
        EXPECT_TRUE(scene.parse(text.c_str(), error)) << error.text;
        EXPECT_TRUE(renderSceneView(scene, 0, smallFinal(), nullptr, v[withBox]));
    }
    static Scene scene;
    SceneMessage error = {};
    scene.parse("room lamp.txt\nview lamp.bmp 1.5 8 0.01  1.5 -1 0\n", error);
    int x0, x1, y0, y1;
    project(scene, 1.5f, -1, 0, x0, y0);
    project(scene, 4.5f, -1, 0, x1, y1);
    int count = 0, umbra = 0, lit = 0;
    const int step = x1 > x0 ? 1 : -1;
    for (int x = x0; x != x1; x += step) {
        double shadowed = 0, open = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int k = 0; k < 3; ++k) {
                shadowed += v[1].colour[((size_t)(y0 + dy) * kW + x) * 3 + k];
                open += v[0].colour[((size_t)(y0 + dy) * kW + x) * 3 + k];
            }
        const double share = shadowed / fmax(open, 1.0);
        count += share > 0.1 && share < 0.9;
        umbra += share <= 0.1;
        lit += share >= 0.9;
    }
    EXPECT_GT(umbra, 3) << "no umbra";
    EXPECT_GT(lit, 3) << "no lit floor";
    return count;
}

// A lamp with a radius casts a shadow whose edge is several pixels wide; a lamp
// without one, a hard edge.
TEST(PathTrace, ALampWithARadiusCastsAPenumbra) {
    const int soft = penumbraPixels("lamp 0 1.5 0 3 1.5 0.35");
    const int hard = penumbraPixels("lamp 0 1.5 0 3 1.5 0");
    EXPECT_GE(soft, 5);
    EXPECT_LE(hard, 2);
    EXPECT_GE(soft, hard + 3);
}

// A closed room of white boxes with no lamp and no sky: the wall beside a glowing box
// is lit by it, and stays dark when the box does not glow.
TEST(PathTrace, AGlowingBoxLightsTheWallBesideIt) {
    double lit[2], dark[2];
    const char* glows[2] = {" glow 2", ""};
    for (int g = 0; g < 2; ++g) {
        static Scene scene;
        const std::string text = std::string(
                                     "room glow.txt\n"
                                     "light 0 -1 0 0\n"
                                     "material white plain 0.8 0.8 0.8\n"
                                     "material ember plain 1 0.6 0.3") +
                                 glows[g] +
                                 "\n"
                                 "view glow.bmp 0 1 3.5  0 0 -3\n"
                                 "box white -4 -1.2 -4  4 -1 4\n"
                                 "box white -4 3 -4  4 3.2 4\n"
                                 "box white -4.2 -1 -4  -4 3 4\n"
                                 "box white 4 -1 -4  4.2 3 4\n"
                                 "box white -4 -1 -4.2  4 3 -4\n"
                                 "box white -4 -1 4  4 3 4.2\n"
                                 "box ember -0.5 -1 -3.8  0.5 0 -3.4\n";
        parseScene(scene, text);
        ViewPictures v;
        ASSERT_TRUE(renderSceneView(scene, 0, smallFinal(), nullptr, v));
        double wall[3], far[3];
        colourAt(scene, v, 0, 0.6f, -4, wall);
        colourAt(scene, v, 3.6f, 2.5f, -4, far);
        lit[g] = brightness(wall);
        dark[g] = brightness(far);
    }
    EXPECT_GT(lit[0], 15) << "the wall above the glowing box";
    EXPECT_GT(lit[0], dark[0] * 4) << "the wall near the box against the wall far from it";
    EXPECT_LT(lit[1], 3) << "with no glow the closed room is dark";
}

// The depth picture is the centre ray's distance along the camera's axis: straight
// down onto the floor 9 units below, 9 exactly; past the floor's edge, nothing.
TEST(PathTrace, DepthIsTheCentreRaysDistanceAlongTheAxis) {
    static Scene scene;
    parseScene(scene,
               "room d.txt\nmaterial m plain 0.5 0.5 0.5\nview d.bmp 0 8 0.0001  0 -1 0\n"
               "box m -3 -2 -3  3 -1 3\n");
    ViewPictures v;
    RenderSettings s = draftRenderSettings();
    s.width = kW;
    s.height = kH;
    ASSERT_TRUE(renderSceneView(scene, 0, s, nullptr, v));
    int px, py;
    project(scene, 0, -1, 0, px, py);
    EXPECT_NEAR(v.depth[(size_t)py * kW + px], 9, 1e-3);
    project(scene, 1.5f, -1, 1.5f, px, py);
    EXPECT_NEAR(v.depth[(size_t)py * kW + px], 9, 1e-3);
    EXPECT_EQ(v.depth[0], 100.0f) << "the picture's corner shows nothing";
    // Leaving the one box out leaves nothing at all.
    const bool leaveOut[1] = {true};
    ViewPictures empty;
    ASSERT_TRUE(renderSceneView(scene, 0, s, leaveOut, empty));
    project(scene, 0, -1, 0, px, py);
    EXPECT_EQ(empty.depth[(size_t)py * kW + px], 100.0f);
}

// A closed room with a window: walls 3 high round a floor of 8 by 8, an opening in
// the north wall filled by a sky, the sun shining in through it at 45 degrees.
std::string windowRoom(const char* ceiling, const char* window) {
    return std::string(
               "room w.txt\n"
               "light 0 -1 1 0.3\n"
               "material white plain 0.8 0.8 0.8\n"
               "material out sky 0.5 0.7 0.9\n"
               "view w.bmp 0 1.2 3.5  0 -0.3 -2\n"
               "box white -4 -1.2 -4  4 -1 4\n"
               "box white -4.2 -1 -4  -4 2 4\n"
               "box white 4 -1 -4  4.2 2 4\n"
               "box white -4 -1 4  4 2 4.2\n"
               "box white -4 -1 -4.2  -1 2 -4\n"
               "box white 1 -1 -4.2  4 2 -4\n"
               "box white -1 -1 -4.2  1 0.5 -4\n"
               "box white -1 1.5 -4.2  1 2 -4\n") +
           "box " + window + " -1 0.5 -4.15  1 1.5 -4.05\n" + ceiling;
}

// Pixels of a picture that are the void's colour: what no ray met.
int voidPixels(const ViewPictures& v) {
    int n = 0;
    for (size_t i = 0; i < v.colour.size(); i += 3)
        n += v.colour[i] == (uint8_t)lrintf(kVoidColour[0] * 255) && v.colour[i + 1] == (uint8_t)lrintf(kVoidColour[1] * 255) &&
             v.colour[i + 2] == (uint8_t)lrintf(kVoidColour[2] * 255);
    return n;
}

// A ceiling line closes the room: no pixel shows the void, where without it the
// view looks out over the walls. The sky in the window shows its colour and lets the
// sun in: the floor it shines on is far brighter than with a wall there instead.
TEST(PathTrace, ACeilingClosesTheRoomAndTheSunShinesInThroughASky) {
    static Scene scene;
    ViewPictures open, closed, walled;
    parseScene(scene, windowRoom("", "out"));
    ASSERT_TRUE(renderSceneView(scene, 0, smallFinal(), nullptr, open));
    parseScene(scene, windowRoom("ceiling white 2\n", "out"));
    const SceneBox& slab = scene.boxes[scene.boxCount - 1];
    EXPECT_EQ(slab.line, 15);
    EXPECT_FLOAT_EQ(slab.min[0], -4.2f);
    EXPECT_FLOAT_EQ(slab.max[2], 4.2f);
    EXPECT_FLOAT_EQ(slab.min[1], 2);
    EXPECT_FALSE(slab.solid);
    ASSERT_TRUE(renderSceneView(scene, 0, smallFinal(), nullptr, closed));
    EXPECT_GT(voidPixels(open), 500);
    EXPECT_EQ(voidPixels(closed), 0);

    double sunlit[3], window[3];
    colourAt(scene, closed, 0, -1, -2.0f, sunlit);
    colourAt(scene, closed, 0, 1.0f, -4.05f, window);
    // Its colour, within the plain pattern's faint mottling (5%).
    EXPECT_NEAR(window[0], 0.5 * 255, 0.06 * 0.5 * 255);
    EXPECT_NEAR(window[2], 0.9 * 255, 0.06 * 0.9 * 255);
    parseScene(scene, windowRoom("ceiling white 2\n", "white"));
    ASSERT_TRUE(renderSceneView(scene, 0, smallFinal(), nullptr, walled));
    double shut[3];
    colourAt(scene, walled, 0, -1, -2.0f, shut);
    EXPECT_GT(brightness(sunlit), 60);
    EXPECT_GT(brightness(sunlit), brightness(shut) * 3) << brightness(sunlit) << " against " << brightness(shut);
}

double rmsDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) sum += ((double)a[i] - b[i]) * ((double)a[i] - b[i]);
    return sqrt(sum / a.size());
}

// One seed: the same bytes with one thread and with three, and run to run; two
// seeds: within 2/255 RMS of each other.
TEST(PathTrace, OneSeedGivesOnePictureWhateverTheThreads) {
    static Scene scene;
    parseScene(scene, std::string(kSkyRoom) + "lamp 0 1 0 4 0.6 0.3\nbox white 1 -1 -1  1.4 0 1\n");
    RenderSettings s = smallFinal();
    s.samples = 16;
    s.threads = 1;
    ViewPictures one, three, again;
    ASSERT_TRUE(renderSceneView(scene, 0, s, nullptr, one));
    s.threads = 3;
    ASSERT_TRUE(renderSceneView(scene, 0, s, nullptr, three));
    ASSERT_TRUE(renderSceneView(scene, 0, s, nullptr, again));
    EXPECT_TRUE(one.colour == three.colour);
    EXPECT_TRUE(one.depth == three.depth);
    EXPECT_TRUE(three.colour == again.colour);

    RenderSettings f = smallFinal();
    ViewPictures first, second;
    ASSERT_TRUE(renderSceneView(scene, 0, f, nullptr, first));
    f.seed = 2;
    ASSERT_TRUE(renderSceneView(scene, 0, f, nullptr, second));
    EXPECT_FALSE(first.colour == second.colour) << "the seed changes the noise";
    EXPECT_LE(rmsDifference(first.colour, second.colour), 2.0);
}

// Materials may end in "glow S"; a glow that is not a number is refused at its line.
TEST(PathTrace, AGlowReadsAndAWrongOneIsRefused) {
    static Scene scene;
    parseScene(scene, "room g.txt\nmaterial m checker 1 0.5 0.2 0.2 0.2 0.2 2 glow 3\nmaterial n plain 1 1 1 glow 0.5\n"
                      "lamp 0 1 0 2 1 0.25\n");
    EXPECT_FLOAT_EQ(scene.materials[0].glow, 3);
    EXPECT_FLOAT_EQ(scene.materials[0].size, 2);
    EXPECT_FLOAT_EQ(scene.materials[1].glow, 0.5f);
    EXPECT_FLOAT_EQ(scene.lamps[0].radius, 0.25f);
    SceneMessage error = {};
    EXPECT_FALSE(scene.parse("room g.txt\nmaterial m plain 1 1 1 glow bright\n", error));
    EXPECT_EQ(error.line, 2);
    EXPECT_FALSE(scene.parse("room g.txt\nlamp 0 1 0 2 1 -1\n", error));
    EXPECT_EQ(error.line, 2);
}

// On a terminal roombuild shows which view it renders and how far it is; -q keeps it
// silent. The terminal is a real pseudo-terminal, through script(1).
TEST(PathTrace, TheProgressLineShowsOnATerminalAndNotUnderQuiet) {
    writeTextFile("progress.scene",
                  "room p.txt\nmaterial m plain 0.5 0.5 0.5\nview pv.bmp 0 5 5 0 -1 0\nbox m -1 -1 -1 1 0 1\n"
                  "camera 0 -1 -1 1 1\n");
    system("mkdir -p progress-world");
    const std::string run = std::string(GAME_ROOMBUILD_PATH) + " --draft ";
    const ToolRun shown = runTool("script -qec '" + run + "progress-world progress.scene' /dev/null");
    EXPECT_EQ(shown.status, 0);
    EXPECT_NE(shown.out.find("rendering pv.bmp"), std::string::npos) << shown.out;
    EXPECT_NE(shown.out.find("100%"), std::string::npos) << shown.out;
    const ToolRun quiet = runTool("script -qec '" + run + "-q progress-world progress.scene' /dev/null");
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.out.find("rendering"), std::string::npos) << quiet.out;
}

}  // namespace

namespace {

// A room of one floor with propgen's chair on it at the middle, seen from the front
// and above; `solid` or not, the chair given by `file`.
std::string chairRoom(const char* file, const char* solid) {
    return std::string(
               "room c.txt\nlight 0.3 -1 -0.2 0.4\nmaterial floor plain 0.6 0.6 0.6\n"
               "view c.bmp 2.5 1.2 0  0 -0.6 0\n"
               "box floor -4 -1.2 -4  4 -1 4\n"
               "camera 0 -4 -4 4 4\n"
               "mesh ") +
           file + " 0 -1 0 0 1 " + solid + "\n";
}

}  // namespace

// propgen's chair, placed by a mesh line, shows in the picture in its own wood
// colour where the floor showed before, stands in the depth picture nearer than the
// floor (so the game hides the character behind it), and with `solid` blocks the
// player by the box around it: in the scene's own check and in the room file.
TEST(PathTrace, AMeshChairShowsInThePictureAndTheDepthAndBlocksWhenSolid) {
    system("rm -rf chair-test && mkdir -p chair-test");
    ASSERT_EQ(runTool(std::string(GAME_PROPGEN_PATH) + " -q chair-test").status, 0);
    static Scene scene, bare;
    writeTextFile("chair-test/solid.scene", chairRoom("chair.gltf", "solid").c_str());
    writeTextFile("chair-test/bare.scene",
                  "room c.txt\nlight 0.3 -1 -0.2 0.4\nmaterial floor plain 0.6 0.6 0.6\n"
                  "view c.bmp 2.5 1.2 0  0 -0.6 0\nbox floor -4 -1.2 -4  4 -1 4\ncamera 0 -4 -4 4 4\n");
    SceneMessage error = {};
    ASSERT_TRUE(scene.load("chair-test/solid.scene", error)) << error.line << ": " << error.text;
    ASSERT_TRUE(bare.load("chair-test/bare.scene", error)) << error.text;
    RenderSettings s = smallFinal();
    s.samples = 16;
    ViewPictures with, without;
    ASSERT_TRUE(renderSceneView(scene, 0, s, nullptr, with));
    ASSERT_TRUE(renderSceneView(bare, 0, s, nullptr, without));
    // The seat's middle (0, -0.5, 0) and the backrest (-0.22, -0.2, 0).
    for (const float* at : {(const float[3]){0, -0.52f, 0}, (const float[3]){-0.22f, -0.2f, 0}}) {
        int px, py;
        project(scene, at[0], at[1], at[2], px, py);
        const size_t p = (size_t)py * kW + px;
        const double chairRed = with.colour[p * 3], chairBlue = with.colour[p * 3 + 2];
        EXPECT_GT(chairRed, chairBlue * 1.5) << "wood is red-brown, at " << at[0] << " " << at[1];
        EXPECT_LT(with.depth[p], without.depth[p] - 0.3f) << "the chair stands in front of what was behind it";
    }
    // The box around the chair blocks the player; without solid nothing does.
    EXPECT_FALSE(scene.canStand(0, 0));
    EXPECT_TRUE(scene.canStand(2, 2));
    const SceneBox& block = scene.boxes[scene.boxCount - 1];
    EXPECT_TRUE(block.solid);
    EXPECT_EQ(block.material, -1);
    EXPECT_NEAR(block.min[1], -1, 1e-5);
    EXPECT_NEAR(block.max[1], 0.05f, 1e-5);  // the backrest's top, 1.05 above the floor
    ASSERT_TRUE(scene.writeRoomFile("chair-test/c.txt"));
    static Room room;
    memset(static_cast<void*>(&room), 0, sizeof(Room));
    platformCaptureMessageBoxes(true);  // the pictures were never made
    room.load("chair-test/c.txt");
    platformCaptureMessageBoxes(false);
    int solids = 0;
    for (int i = 0; i < room.triggerCount; ++i) solids += room.triggers[i].kind == kTriggerSolid;
    EXPECT_EQ(solids, 1);
    writeTextFile("chair-test/open.scene", chairRoom("chair.gltf", "").c_str());
    ASSERT_TRUE(scene.load("chair-test/open.scene", error)) << error.text;
    EXPECT_TRUE(scene.canStand(0, 0));
}

// A mesh file must be a regular file in the scene's folder: a link, a name that
// climbs out, or a file that is not glTF is refused at its line.
TEST(PathTrace, AMeshFileOutsideTheFolderOrALinkIsRefused) {
    system("rm -rf mesh-refuse && mkdir -p mesh-refuse");
    ASSERT_EQ(runTool(std::string(GAME_PROPGEN_PATH) + " -q mesh-refuse").status, 0);
    ASSERT_EQ(symlink("chair.gltf", "mesh-refuse/link.gltf"), 0);
    writeTextFile("mesh-refuse/junk.gltf", "not json at all");
    static Scene scene;
    const struct {
        const char* file;
        const char* says;
    } cases[] = {{"link.gltf", "not a regular file"},
                 {"../chair.gltf", "must lie in the scene's folder"},
                 {"/etc/passwd.gltf", "must lie in the scene's folder"},
                 {"chair.obj", "must be a .gltf or .glb"},
                 {"junk.gltf", "does not read"},
                 {"absent.gltf", "not a regular file"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        writeTextFile("mesh-refuse/m.scene", chairRoom(c.file, "solid").c_str());
        SceneMessage error = {};
        EXPECT_FALSE(scene.load("mesh-refuse/m.scene", error));
        EXPECT_EQ(error.line, 7);
        EXPECT_NE(std::string(error.text).find(c.says), std::string::npos) << error.text;
    }
}

// An image material tiles its PNG every SIZE units: a picture of a red left half and
// a blue right half, 4 units across, shows red and blue bands on the floor where the
// tiles put them; a picture that is a link, missing or not a PNG is refused at the
// material's line.
TEST(PathTrace, AnImageMaterialTilesItsPicture) {
    system("rm -rf image-test && mkdir -p image-test");
    const uint8_t texels[6] = {255, 0, 0, 0, 0, 255};
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    image.width = 2;
    image.height = 1;
    image.format = PNG_FORMAT_RGB;
    ASSERT_TRUE(png_image_write_to_file(&image, "image-test/halves.png", 0, texels, 0, nullptr));
    ASSERT_EQ(symlink("halves.png", "image-test/link.png"), 0);
    writeTextFile("image-test/junk.png", "not a picture");
    auto room = [](const char* file) {
        return std::string("room i.txt\nlight 0 -1 0 1\nmaterial tiles image ") + file +
               " 4\nview i.bmp 0 8 0.01  0 -1 0\nbox tiles -6 -1.2 -6  6 -1 6\n";
    };
    static Scene scene;
    writeTextFile("image-test/i.scene", room("halves.png").c_str());
    SceneMessage error = {};
    ASSERT_TRUE(scene.load("image-test/i.scene", error)) << error.line << ": " << error.text;
    EXPECT_NEAR(scene.materials[0].colour[0], 0.5f, 0.01f) << "the sprites' colour is the picture's mean";
    ViewPictures v;
    ASSERT_TRUE(renderSceneView(scene, 0, smallFinal(), nullptr, v));
    const struct {
        float x;
        bool red;
    } bands[] = {{1, true}, {3, false}, {-1, false}, {-3, true}, {5, true}};
    for (const auto& band : bands) {
        SCOPED_TRACE(band.x);
        double c[3];
        colourAt(scene, v, band.x, -1, 0.5f, c);
        EXPECT_GT(band.red ? c[0] : c[2], 200);
        EXPECT_LT(band.red ? c[2] : c[0], 40);
    }
    const struct {
        const char* file;
        const char* says;
    } refused[] = {{"link.png", "not a regular file"},
                   {"absent.png", "not a regular file"},
                   {"junk.png", "not a PNG"},
                   {"../halves.png", "must lie in the scene's folder"},
                   {"halves.bmp", "must be a .png"}};
    for (const auto& r : refused) {
        SCOPED_TRACE(r.file);
        writeTextFile("image-test/i.scene", room(r.file).c_str());
        EXPECT_FALSE(scene.load("image-test/i.scene", error));
        EXPECT_EQ(error.line, 3);
        EXPECT_NE(std::string(error.text).find(r.says), std::string::npos) << error.text;
    }
}
