// roombuild: the pictures it draws line up with what the game draws through the same
// view (box coverage, look-at centring, sprites where their objects are), the room
// file carries exactly the scene's solid boxes and areas, and scene mistakes are
// reported with their line. Real GL on the offscreen context.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "image_write.h"
#include "platform/linux/testing.h"
#include "render.h"
#include "scene.h"
#include "support/gl_context.h"

namespace {

const int kW = 1024, kH = 768;

// Coverage masks of a frame: pixels that are not (near) the given colour.
std::vector<uint8_t> maskNot(const std::vector<uint8_t>& rgb, const uint8_t colour[3]) {
    std::vector<uint8_t> mask((size_t)kW * kH);
    for (size_t i = 0; i < mask.size(); ++i) {
        int d = 0;
        for (int k = 0; k < 3; ++k) d += abs((int)rgb[i * 3 + k] - colour[k]);
        mask[i] = d > 6;
    }
    return mask;
}

// Pixels of a not within one pixel (8-neighbourhood) of a pixel of b.
int strays(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    int count = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            if (!a[(size_t)y * kW + x]) continue;
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx) {
                    const int u = x + dx, v = y + dy;
                    near = u >= 0 && v >= 0 && u < kW && v < kH && b[(size_t)v * kW + u];
                }
            count += near ? 0 : 1;
        }
    return count;
}

int countOf(const std::vector<uint8_t>& mask) {
    int n = 0;
    for (uint8_t m : mask) n += m;
    return n;
}

// Draws a box's six faces in flat white under the current modelview matrix.
void drawWhiteBox(const float lo[3], const float hi[3]) {
    glColor3f(1, 1, 1);
    glBegin(GL_QUADS);
    for (int axis = 0; axis < 3; ++axis) {
        const int a = axis == 0 ? 2 : 0, b = axis == 1 ? 2 : 1;
        for (int side = 0; side < 2; ++side) {
            for (int c = 0; c < 4; ++c) {
                float p[3];
                p[axis] = side ? hi[axis] : lo[axis];
                p[a] = (c == 1 || c == 2) ? hi[a] : lo[a];
                p[b] = c >= 2 ? hi[b] : lo[b];
                glVertex3f(p[0], p[1], p[2]);
            }
        }
    }
    glEnd();
}

std::string sceneText(const char* roomFile, const char* view, const char* extra) {
    return std::string("room ") + roomFile + "\nmaterial white plain 0.9 0.9 0.9\nview " + view + "\n" + extra;
}

const uint8_t kVoid[3] = {(uint8_t)lrintf(kVoidColour[0] * 255), (uint8_t)lrintf(kVoidColour[1] * 255),
                          (uint8_t)lrintf(kVoidColour[2] * 255)};

struct Fixture : ::testing::Test {
    static Scene scene;
    static Room room;
    SceneRenderer renderer;
    void SetUp() override {
        testGLContext();
        memset(static_cast<void*>(&room), 0, sizeof(Room));
    }
    void build(const std::string& text) {
        char error[512] = "";
        ASSERT_TRUE(scene.parse(text.c_str(), "test.scene", error, sizeof error)) << error;
        ASSERT_TRUE(renderer.begin(scene));
    }
};
Scene Fixture::scene;
Room Fixture::room;

using RoomBuild = Fixture;

// A box in the picture covers the pixels the game's own drawing of it covers, seen
// through the room file's view, and the picture comes back unchanged as the view's
// background.
TEST_F(RoomBuild, PictureBoxCoversWhatTheGameDrawsThroughTheSameView) {
    struct Case {
        const char* view;
        float lo[3], hi[3];
    } cases[] = {
        {"cov.bmp 0 5.5 5.8  0 -1 -0.5", {-1, -1, -1}, {1, 0.5f, 1}},
        {"cov.bmp 4.5 5.2 5.8  5 -1 0", {5, -1, -2}, {7, 1, 1}},
        {"cov.bmp -6 1 -5  2 -0.5 3", {-1, -1, 0}, {0.5f, 2, 0.5f}},
        {"cov.bmp 3 8 0  0 -1 0.5", {-2, -1, -1}, {-1, 0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        char box[256];
        snprintf(box, sizeof box, "box white %g %g %g %g %g %g solid\n", c.lo[0], c.lo[1], c.lo[2], c.hi[0], c.hi[1], c.hi[2]);
        build(sceneText("cov.txt", c.view, box));
        const std::vector<uint8_t> picture = renderer.renderView(0);
        renderer.end();
        ASSERT_TRUE(writeBitmap24("cov.bmp", kW, kH, picture.data()));
        ASSERT_TRUE(scene.writeRoomFile("cov.txt"));

        memset(static_cast<void*>(&room), 0, sizeof(Room));
        room.load("cov.txt");
        ASSERT_EQ(room.viewCount, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glLoadIdentity();
        room.draw();
        const std::vector<uint8_t> background = readFrame();
        int changed = 0;
        for (size_t i = 0; i < background.size(); ++i) changed += abs((int)background[i] - picture[i]) > 1;
        EXPECT_EQ(changed, 0) << "the game shows the picture altered";

        // The game's camera stays on the matrix: the box in flat white on black.
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        drawWhiteBox(c.lo, c.hi);
        const uint8_t black[3] = {0, 0, 0};
        const std::vector<uint8_t> game = maskNot(readFrame(), black);
        const std::vector<uint8_t> drawn = maskNot(picture, kVoid);
        EXPECT_GT(countOf(drawn), 2000);
        EXPECT_EQ(strays(drawn, game), 0);
        EXPECT_EQ(strays(game, drawn), 0);
    }
}

// The look-at point of a view lands in the middle of the picture.
TEST_F(RoomBuild, LookAtPointIsTheMiddleOfThePicture) {
    const char* views[] = {"mid.bmp 0 4 6  1 -1 -1", "mid.bmp -7 2 3  2 0 -2", "mid.bmp 2 9 0.5  0 -1 0",
                           "mid.bmp 0 0 0  0 0 -5", "mid.bmp 0 0 0  5 0 0"};
    for (const char* view : views) {
        SCOPED_TRACE(view);
        float look[3];
        sscanf(strchr(view, ' '), "%*f %*f %*f %f %f %f", &look[0], &look[1], &look[2]);
        char box[256];
        snprintf(box, sizeof box, "box white %g %g %g %g %g %g\n", look[0] - 0.1, look[1] - 0.1, look[2] - 0.1,
                 look[0] + 0.1, look[1] + 0.1, look[2] + 0.1);
        build(sceneText("mid.txt", view, box));
        const std::vector<uint8_t> mask = maskNot(renderer.renderView(0), kVoid);
        renderer.end();
        double sx = 0, sy = 0;
        const int n = countOf(mask);
        ASSERT_GT(n, 0);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if (mask[(size_t)y * kW + x]) {
                    sx += x + 0.5;
                    sy += y + 0.5;
                }
        EXPECT_NEAR(sx / n, kW / 2.0, 2.0);
        EXPECT_NEAR(sy / n, kH / 2.0, 2.0);
    }
}

// An object's sprite, drawn by the game through a view, covers where its parts
// would be drawn; an L shape shows mirroring or flipping. Dark parts stay above the
// game's brightness key, the surround is black.
TEST_F(RoomBuild, SpriteStandsWhereItsObjectIs) {
    const char* facings[][2] = {{"+z", "spr.bmp 0.3 0.4 4  0 0 0"}, {"-z", "spr.bmp -0.3 0.4 -4  0 0 0"}};
    for (const auto& facing : facings) {
        SCOPED_TRACE(facing[0]);
        const std::string objectText = std::string(
                                           "material dark plain 0.1 0.05 0.05\n"
                                           "object spr-sprite.bmp ") +
                                       facing[0] +
                                       "\npart white -0.5 -0.5 -0.03  0.5 -0.2 0.03\n"
                                       "part dark  -0.5 -0.2 -0.03 -0.2  0.7 0.03\n"
                                       "zone -1 -1 1 1\ntext An L.\n";
        build(sceneText("spr.txt", facing[1], objectText.c_str()));
        int width = 0, height = 0;
        const std::vector<uint8_t> sprite = renderer.renderSprite(0, width, height);
        const std::vector<uint8_t> picture = renderer.renderView(0);
        renderer.end();
        int object = 0;
        for (int i = 0; i < width * height; ++i) {
            const int sum = sprite[i * 3] + sprite[i * 3 + 1] + sprite[i * 3 + 2];
            EXPECT_TRUE(sum == 0 || sum >= 160) << "pixel " << i << " sums to " << sum;
            object += sum > 0;
        }
        EXPECT_GT(object, width * height / 5);
        ASSERT_TRUE(writeBitmap24("spr-sprite.bmp", width, height, sprite.data()));
        ASSERT_TRUE(writeBitmap24("spr.bmp", kW, kH, picture.data()));
        ASSERT_TRUE(scene.writeRoomFile("spr.txt"));

        memset(static_cast<void*>(&room), 0, sizeof(Room));
        room.load("spr.txt");
        ASSERT_EQ(room.objectCount, 1);
        // The room's picture has no object in it; the sprite alone shows it.
        glClear(GL_COLOR_BUFFER_BIT);
        glLoadIdentity();
        room.draw();
        const std::vector<uint8_t> withSprite = maskNot(readFrame(), kVoid);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        const float lo1[3] = {-0.5f, -0.5f, 0}, hi1[3] = {0.5f, -0.2f, 0};
        const float lo2[3] = {-0.5f, -0.2f, 0}, hi2[3] = {-0.2f, 0.7f, 0};
        drawWhiteBox(lo1, hi1);
        drawWhiteBox(lo2, hi2);
        const uint8_t black[3] = {0, 0, 0};
        const std::vector<uint8_t> shape = maskNot(readFrame(), black);
        int both = 0, either = 0;
        for (size_t i = 0; i < shape.size(); ++i) {
            both += shape[i] && withSprite[i];
            either += shape[i] || withSprite[i];
        }
        ASSERT_GT(either, 1000);
        EXPECT_GT((double)both / either, 0.85) << "sprite and object overlap too little";
    }
}

// The room file holds each solid box and area of the scene, read back by the game's
// own loader: areas reach through the player's height, messages keep their words.
TEST_F(RoomBuild, RoomFileHoldsTheSceneBoxes) {
    const char* text =
        "room rf.txt\nmaterial m plain 0.5 0.5 0.5\n"
        "view rf-a.bmp 0 5 5  0 0 0\nview rf-b.bmp 5 5 5  0 0 0\n"
        "box m -1 -1 2  1 1.5 3 solid\n"
        "box m -4 -1 -4  -3 0 -3\n"
        "block 5 -1 5  6 2 7\n"
        "camera 1  0 0 4 2\n"
        "message -2 -3 -1 -2   Read me, please.\n"
        "object rf-o.bmp +z\npart m 2 -1 -1  2.5 0 -0.8\nzone 1.5 -2 3 -0.5\ntext Taken.\n";
    char error[512] = "";
    ASSERT_TRUE(scene.parse(text, "rf.scene", error, sizeof error)) << error;
    ASSERT_TRUE(scene.writeRoomFile("rf.txt"));
    platformCaptureMessageBoxes(true);  // the pictures were never drawn
    room.load("rf.txt");
    platformCaptureMessageBoxes(false);
    ASSERT_EQ(room.viewCount, 2);
    ASSERT_EQ(room.triggerCount, 4);
    const TriggerBox& solid = room.triggers[0];
    EXPECT_EQ(solid.kind, kTriggerSolid);
    EXPECT_FLOAT_EQ(solid.centre.x, 0);
    EXPECT_FLOAT_EQ(solid.centre.y, 0.25f);
    EXPECT_FLOAT_EQ(solid.centre.z, 2.5f);
    EXPECT_FLOAT_EQ(solid.size.x, 2);
    EXPECT_FLOAT_EQ(solid.size.y, 2.5f);
    EXPECT_FLOAT_EQ(solid.size.z, 1);
    EXPECT_EQ(room.triggers[1].kind, kTriggerSolid);  // the block: solid, never drawn
    EXPECT_FLOAT_EQ(room.triggers[1].centre.x, 5.5f);
    EXPECT_EQ(room.triggers[2].kind, kTriggerCamera);
    EXPECT_EQ(room.triggers[2].targetView, 1);
    EXPECT_EQ(room.triggers[3].kind, kTriggerMessage);
    EXPECT_STREQ(room.triggers[3].text, "Read me, please.");
    for (int i = 2; i < 4; ++i) {
        EXPECT_LE(room.triggers[i].centre.y - room.triggers[i].size.y / 2, -1.0f);
        EXPECT_GE(room.triggers[i].centre.y + room.triggers[i].size.y / 2, 1.5f);
    }
    ASSERT_EQ(room.objectCount, 1);
    const RoomObject& object = room.objects[0];
    EXPECT_STREQ(object.zone.text, "Taken.");
    EXPECT_FLOAT_EQ(object.sprite.bottomLeft.z, -0.9f);
    EXPECT_LT(object.sprite.bottomLeft.x, 2.0f);
    EXPECT_GT(object.sprite.topRight.y, 0.0f);
    EXPECT_EQ(object.sprite.blend, 1);
    EXPECT_EQ(object.sprite.textured, 1);
}

// Mistakes in a scene file are refused with the file, the line and what is wrong;
// the check reports what the game would get wrong.
TEST(SceneFile, MistakesAreReportedWithTheirLine) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"room r.txt\nbox stone 0 0 0 1 1 1\n", "bad.scene:2: unknown material stone"},
        {"room r.txt\nmaterial m plain 0.5 0.5\n", "bad.scene:2: plain material needs R G B"},
        {"room r.txt\nmaterial m plain 0.5 0.5 2\n", "bad.scene:2: colours run from 0 to 1"},
        {"room r.txt\n\n# note\nview v.bmp 0 1 0 0 x 0\n", "bad.scene:4: view needs"},
        {"room r.txt\ncamera 10 0 0 1 1\n", "bad.scene:2: camera view must be"},
        {"room r.txt\npart m 0 0 0 1 1 1\n", "bad.scene:2: part before any object"},
        {"room r.txt\nobject o.bmp sideways\n", "bad.scene:2: object needs"},
        {"room r.txt\nobject o.bmp +z\nzone 0 0 1 1\n", "bad.scene:2: object needs at least one part"},
        {"material m plain 1 1 1\n", "no room line"},
        {"room r.txt\nwindow 1 2 3\n", "bad.scene:2: unknown line 'window'"},
    };
    static Scene scene;
    for (const Case& c : cases) {
        char error[512] = "";
        EXPECT_FALSE(scene.parse(c.text, "bad.scene", error, sizeof error)) << c.text;
        EXPECT_NE(strstr(error, c.error), nullptr) << "got: " << error;
    }
    std::string many = "room r.txt\nmaterial m plain 1 1 1\n";
    for (int i = 0; i <= kMaxSceneBoxes; ++i) many += "box m 0 0 0 1 1 1\n";
    char error[512] = "";
    EXPECT_FALSE(scene.parse(many.c_str(), "bad.scene", error, sizeof error));
    EXPECT_NE(strstr(error, "bad.scene:203: more than 200 boxes"), nullptr) << error;
}

TEST(SceneFile, CheckFindsWhatTheGameWouldGetWrong) {
    struct Case {
        const char* text;
        const char* problem;  // nullptr: nothing to report
    } cases[] = {
        {"room r.txt\nview v.bmp 0 5 5 0 -1 0\ncamera 0 -1 -1 1 1\n", nullptr},
        {"room r.txt\nmaterial m plain 1 1 1\nview v.bmp 0 5 5 0 -1 0\nbox m -0.2 -1 -0.2 0.2 1 0.2 solid\n",
         "line 4: a solid box covers the start"},
        {"room r.txt\nmaterial m plain 1 1 1\nview v.bmp 0 5 5 0 -1 0\nbox m 3 2.6 3 4 3 4 solid\n",
         "line 4: a solid box above or below"},
        {"room r.txt\nview v.bmp 0 5 5 0 -1 0\ncamera 1 2 2 3 3\n", "line 3: camera area names view 1"},
        {"room r.txt\nview v.bmp 0 5 5 0 -1 0\ncamera 0 -40 -1 -38 1\n", "line 3: view 0 does not show the player"},
        {"room r.txt\nview v.bmp 0 5 5 0 -1 0\nmessage 1 1 2 2 This message is far too long to fit on the one line.\n",
         "line 3: message longer than one line"},
        {"room r.txt\n", "the room has no view"},
        {"room r.txt\nmaterial m plain 1 1 1\nview v.bmp 0 5 5 0 -1 0\ncamera 0 -3 -3 3 3\n"
         "object o.bmp -z\npart m 1 -1 1 1.5 0 1.2\nzone 0 0 2 2\ntext Hi.\n",
         "line 5: view 0 sees the object's sprite from behind"},
        {"room r.txt\nmaterial m plain 1 1 1\nview v.bmp 0 5 5 0 -1 0\ncamera 0 -3 -3 3 3\n"
         "object o.bmp +z\npart m 1 -1 9 1.5 0 9.2\nzone 0 0 2 2\ntext Hi.\n",
         "line 5: view 0 does not show the object"},
    };
    static Scene scene;
    for (const Case& c : cases) {
        char error[512] = "", report[2048] = "";
        ASSERT_TRUE(scene.parse(c.text, "c.scene", error, sizeof error)) << error;
        const int problems = scene.check(report, sizeof report);
        if (!c.problem) {
            EXPECT_EQ(problems, 0) << report;
        } else {
            EXPECT_GE(problems, 1) << c.text;
            EXPECT_NE(strstr(report, c.problem), nullptr) << "got: " << report;
        }
    }
}

TEST(SceneFile, LookAtAngles) {
    struct Case {
        float eye[3], look[3], rx, ry;
    } cases[] = {
        {{0, 0, 0}, {0, 0, -1}, 0, 0},
        {{0, 0, 0}, {1, 0, 0}, 0, 90},
        {{0, 0, 0}, {-1, 0, 0}, 0, -90},
        {{0, 5, 5}, {0, 0, 0}, 45, 0},
        {{0, 0, 0}, {0, 1, 1}, -45, 180},
    };
    for (const Case& c : cases) {
        float rotation[3], position[3];
        lookAtTransform(c.eye, c.look, rotation, position);
        EXPECT_NEAR(rotation[0], c.rx, 1e-4);
        EXPECT_NEAR(fabsf(rotation[1]) == 180 ? 180 : rotation[1], c.ry, 1e-4);
        EXPECT_EQ(rotation[2], 0);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(position[k], -c.eye[k]);
    }
}

}  // namespace
