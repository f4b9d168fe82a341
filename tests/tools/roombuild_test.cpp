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
        SceneMessage error = {};
        ASSERT_TRUE(scene.parse(text.c_str(), error)) << error.line << ": " << error.text;
        ASSERT_TRUE(renderer.begin(scene));
        // Coverage and placement are the same at every quality; the draft is fast.
        renderer.settings = draftRenderSettings();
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
    SceneMessage error = {};
    ASSERT_TRUE(scene.parse(text, error)) << error.text;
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

// Mistakes in a scene file are refused with the line and what is wrong, naming the
// item at fault and, for a misspelt word, the keyword meant.
TEST(SceneFile, MistakesAreReportedWithTheirLine) {
    struct Case {
        const char* text;
        int line;
        const char* error;
    } cases[] = {
        {"room r.txt\nbox stone 0 0 0 1 1 1\n", 2, "unknown material stone"},
        {"room r.txt\nmaterial m plain 0.5 0.5\n", 2,
         "material needs NAME plain R G B; the line has 4 items after 'material'"},
        {"room r.txt\nmaterial m plain 0.5 0.5 2\n", 2, "colours run from 0 to 1"},
        {"room r.txt\nmaterial m chequer 1 1 1 0 0 0 1\n", 2,
         "unknown pattern 'chequer'; did you mean 'checker'?; patterns are plain, checker, stripes, bricks, sky and image"},
        {"room r.txt\n\n# note\nview v.bmp 0 1 0 0 x 0\n", 4, "view LY: \"x\" is not a number"},
        {"room r.txt\nlamp 0 1 0 1,5 1\n", 2, "lamp RANGE: \"1,5\" is not a number; decimals take a point, as in 1.5"},
        {"room r.txt\nlamp 0 1 0 -1 1\n", 2, "lamp RANGE must be above 0, not -1"},
        {"room r.txt\nmaterial m plain 1 1 1\nbox m 0 0 0 1 1 1 sold\n", 3,
         "box: unknown word 'sold' after the corners; did you mean 'solid'?"},
        {"room r.txt\nmaterial m plain 1 1 1\nbox m 0 0 0 1 1 1 heavy\n", 3,
         "box: unknown word 'heavy' after the corners; the only word allowed there is 'solid'"},
        {"room r.txt\nview v.bmp 1 2 3 1 2 3\n", 2,
         "view: the eye and the look-at point are the same point, so the camera looks nowhere"},
        {"room r.txt\nview v.bmp 1 5 3 1 -1 3\n", 2, "view: a camera cannot look straight up or down"},
        {"room r.txt\ncamera 10 0 0 1 1\n", 2, "camera view must be"},
        {"room r.txt\npart m 0 0 0 1 1 1\n", 2, "part before any object"},
        {"room r.txt\nobject o.bmp sideways\n", 2, "object needs"},
        {"room r.txt\nobject o.bmp +z\nzone 0 0 1 1\n", 2, "object needs at least one part"},
        {"material m plain 1 1 1\n", 1, "no room line"},
        {"room r.txt\nwindow 1 2 3\n", 2, "unknown line 'window'"},
        {"room r.txt\nmesage 0 0 1 1 Hi.\n", 2, "unknown line 'mesage'; did you mean 'message'?"},
        {"room r.txt\nshadow maybe\n", 2, "shadow needs one word: on or off"},
        {"room r.txt\nshadow\n", 2, "shadow needs one word: on or off"},
        {"room r.txt\nshadwo on\n", 2, "unknown line 'shadwo'; did you mean 'shadow'?"},
    };
    static Scene scene;
    for (const Case& c : cases) {
        SceneMessage error = {};
        EXPECT_FALSE(scene.parse(c.text, error)) << c.text;
        EXPECT_EQ(error.line, c.line) << c.text;
        EXPECT_NE(strstr(error.text, c.error), nullptr) << "got: " << error.text;
    }
    std::string many = "room r.txt\nmaterial m plain 1 1 1\n";
    for (int i = 0; i <= kMaxSceneBoxes; ++i) many += "box m 0 0 0 1 1 1\n";
    SceneMessage error = {};
    EXPECT_FALSE(scene.parse(many.c_str(), error));
    EXPECT_EQ(error.line, 203);
    EXPECT_STREQ(error.text, "more than 200 boxes");
}

// The room's own limits: 10 views, 10 objects, and 50 trigger boxes counted as the
// room file lists them (solid boxes and blocks first, then the areas), refused at
// the line of the first one over; drawn boxes that are not solid do not count.
TEST(SceneFile, TheGamesLimitsAreRefusedAtTheLineThatGoesOver) {
    struct Case {
        int drawn, solids, areas, views, objects;
        int line;  // 0: accepted
        const char* error;
    } cases[] = {
        {0, 30, 20, 1, 0, 0, nullptr},
        {10, 30, 25, 1, 0, 64, "this is trigger box 51 of 55"},
        {0, 51, 0, 1, 0, 54, "this is trigger box 51 of 51"},
        {0, 0, 51, 1, 0, 54, "this is trigger box 51 of 51"},
        {0, 0, 0, 11, 0, 13, "this is view 11; a room holds at most 10 views"},
        {0, 0, 0, 1, 11, 34, "this is object 11; a room holds at most 10 objects"},
    };
    static Scene scene;
    for (const Case& c : cases) {
        // Line 1 room, 2 material, then views, drawn boxes, solid boxes, areas, objects.
        std::string text = "room r.txt\nmaterial m plain 1 1 1\n";
        for (int i = 0; i < c.views; ++i) text += "view v" + std::to_string(i) + ".bmp 0 5 5 0 -1 0\n";
        for (int i = 0; i < c.drawn; ++i) text += "box m 0 -1 0 1 0 1\n";
        for (int i = 0; i < c.solids; ++i) text += "box m 9 -1 9 10 0 10 solid\n";
        for (int i = 0; i < c.areas; ++i) text += "message 1 1 2 2 Hello.\n";
        for (int i = 0; i < c.objects; ++i) text += "object o.bmp +z\npart m 1 -1 1 2 0 1.2\nzone 0 0 2 2\n";
        SCOPED_TRACE(text.substr(0, 200));
        SceneMessage error = {};
        const bool ok = scene.parse(text.c_str(), error);
        if (!c.error) {
            EXPECT_TRUE(ok) << error.line << ": " << error.text;
            continue;
        }
        EXPECT_FALSE(ok);
        EXPECT_EQ(error.line, c.line) << error.text;
        EXPECT_NE(strstr(error.text, c.error), nullptr) << "got: " << error.text;
    }
}

// The scene check: each problem at its line, and nothing for a sound scene. A walled
// room of 10 by 10 with a solid block in the north-east corner is the fixture.
TEST(SceneFile, CheckFindsWhatTheGameWouldGetWrong) {
    const std::string walls =
        "room r.txt\nmaterial m plain 1 1 1\nview v.bmp 0 5 5 0 -1 0\n"  // 1-3
        "box m -5 -1 -5 5 2 -4.6 solid\nbox m -5 -1 4.6 5 2 5 solid\n"    // 4-5
        "box m -5 -1 -5 -4.6 2 5 solid\nbox m 4.6 -1 -5 5 2 5 solid\n"    // 6-7
        "box m 2 -1 -4.6 4.6 2 -2 solid\n";                               // 8
    struct Case {
        const char* extra;  // from line 9 on
        const char* problem;  // nullptr: nothing to report
    } cases[] = {
        {"camera 0 -1 -1 1 1\nmessage 2 1 3 2 A short message.\n", nullptr},
        {"box m -0.2 -1 -0.2 0.2 1 0.2 solid\n", "9: a solid box covers the start"},
        {"box m 3 2.6 3 4 3 4 solid\n", "9: a solid box above or below the player blocks nothing"},
        {"camera 1 2 2 3 3\n", "9: the camera area names view 1; the room has only view 0"},
        {"camera 0 -40 -1 -38 1\n",
         "9: view 0 does not show the player standing at -39.5 -0.5: its feet (-39.5 -1 -0.5) are past the left edge of "
         "the picture"},
        // The camera area reaches into the walls and the corner block: places the
        // player cannot stand are not tested.
        {"camera 0 -5 -5 5 5\n", nullptr},
        {"message 1 1 2 2 This message is far too long to fit on the one line of the screen.\n",
         "9: the message is 66 characters long; the line on screen holds 48"},
        {"message 1 1 2 2 Forty-eight characters fit the line exactly, yes\n", nullptr},
        {"message 1 1 2 2 Forty-nine characters, one too many for the line.\n",
         "9: the message is 49 characters long; the line on screen holds 48"},
        {"message 3 -4 4 -3 Inside the block.\n", "9: the message area lies inside the solid box of line 8"},
        {"message 1 1 1 2 Flat.\n", "9: the message area has no size in x (from 1 to 1)"},
        {"camera 0 1 1 2 1\n", "9: the camera area has no size in z (from 1 to 1)"},
        {"box m 1 -1 1 1 0 2 solid\n", "9: the box has no size in x (from 1 to 1)"},
        {"object o.bmp +z\npart m 7 -1 7 7.5 0 7.2\nzone 6.5 6.5 8 8\ntext Hi.\n",
         "11: the player cannot get to the object's zone from the start"},
        // Touching the corner block from outside is reaching it.
        {"object o.bmp +z\npart m 1.5 -1 -3 1.8 0 -2.8\nzone 1 -3 2 -2.5\ntext Hi.\n", nullptr},
        {"camera 0 -3 -3 3 3\nobject o.bmp -z\npart m 1 -1 1 1.5 0 1.2\nzone 0 0 2 2\ntext Hi.\n",
         "10: view 0 sees the object's sprite from behind"},
        {"camera 0 -3 -3 3 3\nobject o.bmp +z\npart m 1 -1 9 1.5 0 9.2\nzone 0 0 2 2\ntext Hi.\n",
         "10: view 0 does not show the object"},
        {"object o.bmp +z\npart m 1 -1 1 1.5 0 1.2\nzone 0 0 2 2\ntext An object's text that is much too long for the line.\n",
         "12: the object's text is 52 characters long; the line on screen holds 48"},
        // A bar 0.4 in front of the corner block: nobody stands against the block there.
        {"box m 1 -1 -1.6 4.6 1 -1.2 solid\nmessage 2.5 -2 3.5 -1.8 Behind the bar.\n",
         "10: a player standing against the box of line 8 (the solid box nearest it) does not touch the message area"},
        // In front of the block's south face, a player against it touches the area.
        {"message 2.5 -1.4 3.5 -1.1 In front of the block.\n", nullptr},
        // A walk-in door in the south-east corner, its way in +z (the south wall): the
        // path along the east wall runs south into it. One in the middle of the south
        // wall is only crossed along its wall, which it does not take.
        {"door 3.6 3.6 4.6 4.6 b.txt 0 0 0 walk\n", "9: a player walking along the box of line 7 walks into the door"},
        {"door -0.5 3.6 0.5 4.6 b.txt 0 0 0 walk\n", nullptr},
        // A Space door in the corner block's side: a player against the block touches it.
        {"door 1.5 -3 2 -2.5 b.txt 0 0 0 space\n", nullptr},
    };
    static Scene scene;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extra);
        SceneMessage error = {};
        // Each case ends with a camera area over the whole room, so that no floor the
        // player gets to is left without a view.
        ASSERT_TRUE(scene.parse((walls + c.extra + "camera 0 -5 -5 5 5\n").c_str(), error)) << error.line << ": "
                                                                                           << error.text;
        std::vector<SceneMessage> problems;
        scene.check(problems);
        std::string all;
        for (const SceneMessage& p : problems) all += std::to_string(p.line) + ": " + p.text + "\n";
        if (!c.problem) EXPECT_EQ(all, "");
        else EXPECT_NE(all.find(c.problem), std::string::npos) << "got: " << all;
    }
    // No walls at all: nothing is out of reach, nor is a room without a view sound.
    SceneMessage error = {};
    ASSERT_TRUE(scene.parse("room r.txt\n", error));
    std::vector<SceneMessage> problems;
    scene.check(problems);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].line, 1);
    EXPECT_STREQ(problems[0].text, "the room has no view");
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

namespace {

// What a view shows of the player is judged as its picture is drawn: a box between
// the eye and the player hides it, unless the box lies nearer the eye than the near
// plane (1 unit), which cuts it out of the picture; a thick box cut open there
// shows its inside, which hides the player again.
TEST(SceneFile, ThePlayerIsJudgedHiddenAsThePictureDrawsTheScenery) {
    struct Case {
        const char* view;
        const char* wall;
        int hidden;  // percent of the character
    } cases[] = {
        {"view v.bmp 0 0 7 0 -0.5 0", "box m -3 -1 4.6 3 1.5 5", 100},
        {"view v.bmp 0 0 5.5 0 -0.5 0", "box m -3 -1 4.6 3 1.5 5", 0},
        {"view v.bmp 0 0 5.5 0 -0.5 0", "box m -3 -1 3.5 3 1.5 5", 100},
        {"view v.bmp 0 6 9 0 -1 0", "box m -3 -1 4.6 3 1.5 5", 0},
    };
    static Scene scene;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.view) + " / " + c.wall);
        const std::string text = std::string("room r.txt\nmaterial m plain 1 1 1\n") + c.view + "\n" + c.wall + "\n";
        SceneMessage error = {};
        ASSERT_TRUE(scene.parse(text.c_str(), error)) << error.line << ": " << error.text;
        const SightCount seen = scene.playerSight(0, 0, 0, sampleSightFigure());
        EXPECT_EQ(seen.onScreen, seen.total);
        EXPECT_EQ(seen.hiddenPercent(), c.hidden);
        if (c.hidden) {
            EXPECT_EQ(seen.blocker, 4);
        }
    }
}

}  // namespace
