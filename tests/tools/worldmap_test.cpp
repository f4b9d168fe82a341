// worldmap, run as the program it is on the sample world: the text names its three
// rooms and four doors and the chain of things; the drawing has a panel for each
// room, the doors' and the chain's arrows and no red; with a room added that no door
// leads to, that room is said and framed in red, in its own panel.
#include <gtest/gtest.h>

#include <png.h>
#include <stdio.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "run_tool.h"
#include "support/gl_context.h"

namespace {

// A PNG's pixels, RGB rows from the top; empty when it cannot be read.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;

    // Pixels of exactly this colour whose column lies in x0..x1.
    int count(uint8_t r, uint8_t g, uint8_t b, int x0 = 0, int x1 = 1 << 30) const {
        int n = 0;
        for (int y = 0; y < height; ++y)
            for (int x = x0 < 0 ? 0 : x0; x < width && x <= x1; ++x) {
                const uint8_t* p = &rgb[((size_t)y * width + x) * 3];
                n += p[0] == r && p[1] == g && p[2] == b;
            }
        return n;
    }
};

Picture readPicture(const std::string& name) {
    Picture picture;
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, name.c_str())) return picture;
    image.format = PNG_FORMAT_RGB;
    picture.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr)) return Picture();
    picture.width = (int)image.width;
    picture.height = (int)image.height;
    return picture;
}

// Copies a file; false when it cannot.
bool copyFile(const std::string& from, const std::string& to) {
    FILE* in = fopen(from.c_str(), "rb");
    FILE* out = in ? fopen(to.c_str(), "wb") : nullptr;
    char buffer[65536];
    size_t n;
    bool ok = in && out;
    while (ok && (n = fread(buffer, 1, sizeof buffer, in)) > 0) ok = fwrite(buffer, 1, n, out) == n;
    if (in) fclose(in);
    if (out && fclose(out) != 0) ok = false;
    return ok;
}

// worldmap reads the rooms in an OpenGL context: under the sanitizer build it runs
// without the leak check, as the other tools that draw do (Mesa keeps allocations
// until the process ends).
const std::string kUnchecked = "ASAN_OPTIONS=detect_leaks=0 ";

// worldmap's colours that the test looks for.
const uint8_t kRed[3] = {230, 30, 30}, kOrange[3] = {255, 140, 0}, kCyan[3] = {0, 230, 230}, kFrame[3] = {200, 200, 200};

}  // namespace

TEST(Worldmap, TheSampleWorldsRoomsDoorsAndChain) {
    const std::string world = GAME_SAMPLE_WORLD_DIR;
    const ToolRun run = runTool(kUnchecked + GAME_WORLDMAP_PATH + " '" + world + "' map.png");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.rfind("worldmap: " + world + ": 3 rooms, 4 doors\n", 0), 0u) << run.out;
    for (const char* line : {"room 0 hall.txt (play starts here, at 0 0)\n", "room 1 closet.txt\n", "room 2 study.txt\n",
                             "  door 1 (space) -> study.txt at 0 2.8\n",
                             "thing small_key: given by closet.txt object 0; needed by hall.txt message box 35 (uses it)\n",
                             "thing iron_key: given by hall.txt message box 35; needed by hall.txt door 1\n"})
        EXPECT_NE(run.out.find(line), std::string::npos) << line << "\nin:\n" << run.out;
    EXPECT_EQ(run.out.find("never gets here"), std::string::npos) << run.out;
    const Picture map = readPicture("map.png");
    ASSERT_GT(map.width, 0);
    EXPECT_EQ(map.width, 2 * 40 + 3 * 360 + 2 * 60);
    EXPECT_EQ(map.count(kRed[0], kRed[1], kRed[2]), 0);
    EXPECT_GT(map.count(kOrange[0], kOrange[1], kOrange[2]), 500) << "the chain's arrows";
    EXPECT_GT(map.count(kCyan[0], kCyan[1], kCyan[2]), 1000) << "the doors and their arrows";
    // Each room's panel is framed, the frame's four sides (arrows cross some of it).
    for (int r = 0; r < 3; ++r) EXPECT_GE(map.count(kFrame[0], kFrame[1], kFrame[2], 40 + r * 420, 40 + r * 420 + 359), 4 * 340);
}

TEST(Worldmap, ARoomNoDoorReachesIsRed) {
    const std::string world = GAME_SAMPLE_WORLD_DIR;
    mkdir("attic-world", 0777);
    for (const char* file : {"hall.txt", "hall.story", "closet.txt", "closet.story", "study.txt", "study.story",
                             "hall-middle.bmp", "closet.bmp", "study.bmp"})
        copyFile(world + "/" + file, std::string("attic-world/") + file);
    // The attic is the closet's room file once more, under its own name, and no door
    // leads to it.
    ASSERT_TRUE(copyFile(world + "/closet.txt", "attic-world/attic.txt"));
    writeTextFile("attic-world/Room.txt", "4\nhall.txt\ncloset.txt\nstudy.txt\nattic.txt\n");
    const ToolRun run = runTool(kUnchecked + GAME_WORLDMAP_PATH + " attic-world attic.png");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("worldmap: attic-world: 4 rooms, 4 doors\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("room 3 attic.txt: the player never gets here\n"), std::string::npos) << run.out;
    const Picture map = readPicture("attic.png");
    ASSERT_EQ(map.width, 2 * 40 + 4 * 360 + 3 * 60);
    // The red frame is the attic's panel's, and only there.
    EXPECT_GT(map.count(kRed[0], kRed[1], kRed[2], 40 + 3 * 420, 40 + 3 * 420 + 359), 4 * 4 * 350);
    EXPECT_EQ(map.count(kRed[0], kRed[1], kRed[2], 0, 40 + 3 * 420 - 1), 0);
}
