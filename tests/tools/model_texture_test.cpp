// Base-colour textures on roombuild's mesh models, judged from the picture roombuild
// writes: a flat square model of our own (tests/tools/model_fixture.h) under an open
// sky, seen from above, shows its texture's colours where the texture puts them,
// times the light a plain white square of the same place receives: a PNG inside a
// .glb's buffer, one in a .gltf's data uri times a base colour factor, one in a file
// beside the model. A texture that is missing, larger than a model's textures may
// be, or not a picture at all, or named outside the model's folder or through a
// link, refuses the scene at the mesh line with its reason,
// and roombuild ends with an error, not a crash. No GL is needed for the picture.
#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>
#include <unistd.h>  // symlink

#include <string>
#include <vector>

#include "mesh_model.h"  // kMaxMeshTextureSide
#include "model_fixture.h"
#include "platform/bitmap.h"
#include "platform/linux/testing.h"  // platformCaptureMessageBoxes
#include "run_tool.h"
#include "scene.h"
#include "support/gl_context.h"  // writeTextFile

namespace {

// An open room lit by the sky alone, seen from straight above; the model (line 6)
// is a 4 × 4 square at y 0 over a dark floor.
std::string squareRoom(const char* file) {
    return std::string("room t.txt\nlight 0 -1 0 1\nmaterial dark plain 0.1 0.1 0.1\n"
                       "view t.bmp 0 4 0.01  0 -1 0\nbox dark -6 -1.2 -6  6 -1 6\nmesh ") +
           file + " 0 0 0 0 1\ncamera 0 -5 -5 5 5\n";
}

// The square, u running with x from -2 to 2; texture given by the caller.
FixtureModel square() {
    FixtureModel m;
    m.square(-2, -2, 2, 2, 0);
    return m;
}

// Two texels: a red left half and a blue right half.
const uint8_t kHalves[6] = {200, 40, 40, 40, 80, 200};

// The mean colour of the 9 × 9 pixels about where view 0 of the scene shows the
// world point (x, y, z), in a written 1024 × 768 picture.
void pictureColour(const Scene& scene, const BitmapImage& image, float x, float y, float z, double out[3]) {
    float rotation[3], position[3];
    scene.viewTransform(0, rotation, position);
    const double p[3] = {x + (double)position[0], y + (double)position[1], z + (double)position[2]};
    const double ry = rotation[1] * M_PI / 180.0, rx = rotation[0] * M_PI / 180.0;
    const double ax = cos(ry) * p[0] + sin(ry) * p[2], az = -sin(ry) * p[0] + cos(ry) * p[2];
    const double by = cos(rx) * p[1] - sin(rx) * az, bz = sin(rx) * p[1] + cos(rx) * az;
    const int px = (int)floor((ax / -bz + 1) / 2 * image.width), py = (int)floor((by / -bz + 1) / 2 * image.height);
    out[0] = out[1] = out[2] = 0;
    for (int dy = -4; dy <= 4; ++dy)
        for (int dx = -4; dx <= 4; ++dx)
            for (int k = 0; k < 3; ++k)
                out[k] += image.pixels[((size_t)(py + dy) * image.width + px + dx) * 3 + k] / 81.0;
}

// Builds the scene around the model file with roombuild (a draft), and reads the
// colour the picture shows at x -1 and x 1 (the texture's two halves).
void renderedHalves(const std::string& file, double left[3], double right[3]) {
    writeTextFile("texture-test/t.scene", squareRoom(file.c_str()).c_str());
    const ToolRun run = runTool(std::string("ASAN_OPTIONS=detect_leaks=0 ") + GAME_ROOMBUILD_PATH +
                                " --draft -q texture-test/world texture-test/t.scene");
    ASSERT_EQ(run.status, 0) << run.err;
    static Scene scene;
    SceneMessage error = {};
    ASSERT_TRUE(scene.load("texture-test/t.scene", error)) << error.line << ": " << error.text;
    platformCaptureMessageBoxes(true);
    BitmapImage* image = readBitmapFile("texture-test/world/t.bmp");
    platformCaptureMessageBoxes(false);
    ASSERT_NE(image, nullptr);
    pictureColour(scene, *image, -1, 0, 0, left);
    pictureColour(scene, *image, 1, 0, 0, right);
    releaseBitmapImage(image);
}

TEST(ModelTexture, TheWrittenPictureShowsTheTexturesColours) {
    system("rm -rf texture-test && mkdir -p texture-test/world");
    const std::vector<uint8_t> halves = pngBytes(2, 1, std::vector<uint8_t>(kHalves, kHalves + 6));
    ASSERT_FALSE(halves.empty());
    // The light on the square: a plain white one.
    ASSERT_TRUE(square().writeGltf("texture-test/white.gltf"));
    double light[3], lightRight[3];
    renderedHalves("white.gltf", light, lightRight);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(light[k], lightRight[k], 3) << "the sky lights the square evenly";
        EXPECT_GT(light[k], 200) << "the open sky lights the square nearly whole";
    }
    FixtureModel inBuffer = square();
    inBuffer.imageBytes = halves;
    ASSERT_TRUE(inBuffer.writeGlb("texture-test/buffer.glb"));
    FixtureModel inUri = square();
    inUri.imageUri = "data:image/png;base64," + base64(halves);
    inUri.factor[0] = 0.5f, inUri.factor[2] = 0.25f;
    ASSERT_TRUE(inUri.writeGltf("texture-test/factor.gltf"));
    writeFile("texture-test/halves.png", halves.data(), halves.size());
    FixtureModel beside = square();
    beside.imageUri = "halves.png";
    ASSERT_TRUE(beside.writeGltf("texture-test/beside.gltf"));
    const struct {
        const char* file;
        float factor[3];
    } cases[] = {{"buffer.glb", {1, 1, 1}}, {"factor.gltf", {0.5f, 1, 0.25f}}, {"beside.gltf", {1, 1, 1}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        double left[3], right[3];
        renderedHalves(c.file, left, right);
        for (int k = 0; k < 3; ++k) {
            const double wantLeft = kHalves[k] * c.factor[k] * light[k] / 255,
                         wantRight = kHalves[3 + k] * c.factor[k] * light[k] / 255;
            EXPECT_NEAR(left[k], wantLeft, 6) << "channel " << k << " of the left (red) half";
            EXPECT_NEAR(right[k], wantRight, 6) << "channel " << k << " of the right (blue) half";
        }
        printf("%s: left %.0f %.0f %.0f, right %.0f %.0f %.0f (white %.0f %.0f %.0f)\n", c.file, left[0], left[1],
               left[2], right[0], right[1], right[2], light[0], light[1], light[2]);
    }
}

// A texture that is missing, too large or not a picture, or a file outside the
// model's folder or a link, refuses the scene at the mesh line (6), saying what is
// wrong with which texture; roombuild says so and ends with status 1.
TEST(ModelTexture, AMissingTooLargeOrBrokenTextureIsReported) {
    system("rm -rf texture-bad && mkdir -p texture-bad/world");
    const int side = kMaxMeshTextureSide + 1;
    const std::vector<uint8_t> wide = pngBytes(side, 1, std::vector<uint8_t>((size_t)side * 3, 128));
    ASSERT_FALSE(wide.empty());
    writeFile("texture-bad/wide.png", wide.data(), wide.size());
    writeTextFile("texture-bad/junk.png", "this is not a picture");
    const std::vector<uint8_t> small = pngBytes(2, 1, std::vector<uint8_t>(kHalves, kHalves + 6));
    writeFile("outside.png", small.data(), small.size());
    writeFile("texture-bad/small.png", small.data(), small.size());
    ASSERT_EQ(symlink("small.png", "texture-bad/link.png"), 0);
    const std::vector<uint8_t> junk = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g', '!', '!', '!'};
    const struct {
        const char* file;
        const char* image;  // its texture: a uri, or "buffer:" and what the buffer holds
        const char* says;
    } cases[] = {
        {"absent.gltf", "absent.png", "absent.png) is missing or does not read"},
        {"wide.gltf", "wide.png", "4097 x 1 texels; at most 4096"},
        {"junk.gltf", "junk.png", "cannot decode"},
        {"junk-buffer.glb", "buffer:junk", "cannot decode"},
        {"wide-buffer.glb", "buffer:wide", "4097 x 1 texels; at most 4096"},
        {"outside.gltf", "../outside.png", "the image ../outside.png lies outside the model's folder"},
        {"escaped.gltf", "%2E%2E/outside.png", "lies outside the model's folder"},
        {"link.gltf", "link.png", "the image link.png is a link"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        FixtureModel m = square();
        const std::string image = c.image;
        if (image == "buffer:junk") m.imageBytes = junk;
        else if (image == "buffer:wide") m.imageBytes = wide;
        else m.imageUri = image;
        const std::string path = std::string("texture-bad/") + c.file;
        ASSERT_TRUE(image.compare(0, 7, "buffer:") == 0 ? m.writeGlb(path) : m.writeGltf(path));
        writeTextFile("texture-bad/t.scene", squareRoom(c.file).c_str());
        static Scene scene;
        SceneMessage error = {};
        EXPECT_FALSE(scene.load("texture-bad/t.scene", error));
        EXPECT_EQ(error.line, 6);
        EXPECT_NE(std::string(error.text).find(c.says), std::string::npos) << error.text;
        const ToolRun run = runTool(std::string("ASAN_OPTIONS=detect_leaks=0 ") + GAME_ROOMBUILD_PATH +
                                    " --draft -q texture-bad/world texture-bad/t.scene");
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(run.err.find("t.scene:6:"), std::string::npos) << run.err;
    }
}

}  // namespace
