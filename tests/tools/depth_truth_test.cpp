// Depth pictures against the truth: for every view of the sample hall and many
// places of the character in front of and behind its furniture, the character drawn
// into the real scene (every drawn box of the scene in the depth buffer) and the
// character drawn by the game's own frame (Game::frame, read back just before its
// swap) over the view's depth picture and the room's patches, as roombuild wrote
// them (the truth then holds the objects' parts too), show the same pixels
// hidden and the same visible. Places where the scenery hides between a fifth and
// nine tenths of the character, in the hall, the closet and the tests' own room
// with a tall cupboard and a low wall (tests/worlds/cupboard.scene), are judged one
// by one to within a few pixels at the scenery's edges. The character wears a flat
// magenta texture, so its visible pixels are exactly the magenta ones. Real GL on
// the offscreen context; no character size is assumed. A push-out in the frame
// itself leaves the depth picture under the whole of the character at its end.
#include <gtest/gtest.h>
#include <unistd.h>

#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "app/recorded_play.h"
#include "platform/linux/testing.h"
#include "scene.h"
#include "support/gl_context.h"
#include "support/magenta_character.h"

namespace {

const int kW = 1024, kH = 768;
const uint8_t kMagenta[3] = {255, 0, 255};

// Magenta pixels of an RGB frame, one flag per pixel.
std::vector<uint8_t> magentaPixels(const uint8_t* rgb) {
    std::vector<uint8_t> mask((size_t)kW * kH);
    for (size_t i = 0; i < mask.size(); ++i)
        mask[i] = rgb[i * 3] == kMagenta[0] && rgb[i * 3 + 1] == kMagenta[1] && rgb[i * 3 + 2] == kMagenta[2];
    return mask;
}

// The worlds judged: the sample hall (room 0), the sample closet (room 1) and the
// tests' own room with the cupboard and the low wall (room 2), each from its scene.
struct World {
    const char* scene;
    const char* folder;
    const char* roomFile;
};
const World kWorlds[] = {
    {GAME_SOURCE_DIR "/sample-world/hall.scene", GAME_SAMPLE_WORLD_DIR, "hall.txt"},
    {GAME_SOURCE_DIR "/sample-world/closet.scene", GAME_SAMPLE_WORLD_DIR, "closet.txt"},
    {GAME_SOURCE_DIR "/tests/worlds/cupboard.scene", GAME_DEPTH_WORLD_DIR, "cupboard.txt"},
};
const int kHall = 0, kCloset = 1, kCupboard = 2;
const int kWorldCount = 3;

// Pixels a place may disagree by, at the scenery's edges: over every place below
// and a grid of a quarter unit through all three rooms the most measured was 1, at
// the cupboard's edge; two are allowed.
const int kEdgePixels = 2;

int countOf(const std::vector<uint8_t>& mask) {
    int n = 0;
    for (uint8_t m : mask) n += m;
    return n;
}

// Every face of a box, untextured, under the current modelview matrix.
void drawBoxFaces(const SceneBox& box) {
    glBegin(GL_QUADS);
    for (int axis = 0; axis < 3; ++axis) {
        const int a = axis == 0 ? 2 : 0, b = axis == 1 ? 2 : 1;
        for (int side = 0; side < 2; ++side) {
            for (int c = 0; c < 4; ++c) {
                float p[3];
                p[axis] = side ? box.max[axis] : box.min[axis];
                p[a] = (c == 1 || c == 2) ? box.max[a] : box.min[a];
                p[b] = c >= 2 ? box.max[b] : box.min[b];
                glVertex3f(p[0], p[1], p[2]);
            }
        }
    }
    glEnd();
}

class DepthTruth : public ::testing::Test {
protected:
    static Scene scenes[kWorldCount];
    static GLuint magenta;
    static HDC deviceContext;

    static void SetUpTestSuite() {
        deviceContext = testGLContext();
        platformCaptureMessageBoxes(true);
        platformClearCapturedMessageBoxes();
        resetGame();
        char here[4096];
        ASSERT_NE(getcwd(here, sizeof here), nullptr);
        for (int w = 0; w < kWorldCount; ++w) {
            SceneMessage error = {0, ""};
            ASSERT_TRUE(scenes[w].load(kWorlds[w].scene, error)) << kWorlds[w].scene << ":" << error.line << ": " << error.text;
            ASSERT_EQ(chdir(kWorlds[w].folder), 0) << kWorlds[w].folder;
            game.rooms[w].load(kWorlds[w].roomFile);
            // Depth pictures are read on first use, by name from the world folder.
            for (int v = 0; v < game.rooms[w].viewCount; ++v) game.rooms[w].views[v].depth.prepare();
            ASSERT_EQ(chdir(here), 0);
        }
        game.roomCount = kWorldCount;
        ASSERT_EQ(chdir(GAME_SAMPLE_WORLD_DIR), 0) << GAME_SAMPLE_WORLD_DIR;
        game.character.loadModel("terror.txt");
        game.character.loadAnimation("run.txt");
        game.character.setKeyframe(0, 22);
        ASSERT_EQ(chdir(here), 0);
        game.measureCharacter();
        ASSERT_EQ(platformCapturedMessageBoxCount(), 0) << platformCapturedMessageBoxText(0);

        magenta = dressCharacterInMagenta();
    }

    static void TearDownTestSuite() {
        resetGame();
        platformCaptureMessageBoxes(false);
    }

    // Puts the player of a world's room at (x, z) facing heading, with a keyframe of
    // the walk, and makes that room the current one.
    static void place(int world, float x, float z, float heading, int keyframe) {
        game.currentRoom = world;
        PlayerState& player = game.rooms[world].player;
        player.position.set(x, 0, z);
        player.heading = heading;
        player.box.size.set(kPlayerBoxSize[0], kPlayerBoxSize[1], kPlayerBoxSize[2]);
        game.character.currentKeyframe = game.character.keyframeCount ? keyframe % game.character.keyframeCount : 0;
    }
    static void place(float x, float z, float heading, int keyframe) { place(kHall, x, z, heading, keyframe); }

    // The character's visible pixels as the real scene hides it: the scene's boxes
    // in the depth buffer through the view's camera, then the character.
    static std::vector<uint8_t> truth(int world, int view) {
        const Scene& scene = scenes[world];
        game.currentRoom = world;
        Room& room = game.rooms[world];
        room.currentView = view;
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glLoadIdentity();
        float rotation[3], position[3];
        scene.viewTransform(view, rotation, position);
        glRotatef(rotation[0], 1, 0, 0);
        glRotatef(rotation[1], 0, 1, 0);
        glRotatef(rotation[2], 0, 0, 1);
        glTranslatef(position[0], position[1], position[2]);
        glEnable(GL_DEPTH_TEST);
        glColor3f(0.2f, 0.2f, 0.2f);
        for (int i = 0; i < scene.boxCount; ++i)
            if (scene.boxes[i].material >= 0) drawBoxFaces(scene.boxes[i]);
        // The objects, part of the views' pictures through the rooms' patch files.
        if (room.patches.present())
            for (int o = 0; o < scene.objectCount; ++o)
                for (int p = 0; p < scene.objects[o].partCount; ++p) drawBoxFaces(scene.objects[o].parts[p]);
        glDisable(GL_DEPTH_TEST);
        game.placeCharacter();
        game.character.draw(0);
        return ::magentaPixels();
    }
    static std::vector<uint8_t> truth(int view) { return truth(kHall, view); }

    // The character's visible pixels as the game's frame draws it over the view's
    // background and depth picture, read back just before the frame's swap;
    // withDepth false hides the picture from it. In the frame the walk key is held
    // and no time passes, so the pose stays.
    static std::vector<uint8_t> drawnByGame(int world, int view, bool withDepth) {
        game.currentRoom = world;
        Room& room = game.rooms[world];
        room.currentView = view;
        DepthPicture& picture = room.views[view].depth;
        uint32_t* kept = picture.windowDepth;
        if (!withDepth) picture.windowDepth = nullptr;
        game.frameMs = game.scaledFrameMs = 0;
        game.phase = kPhaseRunning;
        game.deviceContext = deviceContext;
        room.keys[VK_UP] = 1;
        recordedPlay.keepNextFrame = true;
        recordedPlay.keptFrame = nullptr;
        game.frame();
        room.keys[VK_UP] = 0;
        picture.windowDepth = kept;
        EXPECT_NE(recordedPlay.keptFrame, nullptr) << "the frame was not read back before its swap";
        if (!recordedPlay.keptFrame) return std::vector<uint8_t>((size_t)kW * kH);
        return magentaPixels(recordedPlay.keptFrame);
    }
    static std::vector<uint8_t> drawnByGame(int view, bool withDepth) { return drawnByGame(kHall, view, withDepth); }
};
Scene DepthTruth::scenes[kWorldCount];
GLuint DepthTruth::magenta;
HDC DepthTruth::deviceContext;

// Whether a player at (x, z) would stand clear of every solid box (else the game
// pushes it elsewhere first).
bool standsClear(const Scene& scene, float x, float z) {
    for (int i = 0; i < scene.boxCount; ++i) {
        const SceneBox& b = scene.boxes[i];
        if (!b.solid) continue;
        if (x + 0.5f > b.min[0] && x - 0.5f < b.max[0] && z + 0.5f > b.min[2] && z - 0.5f < b.max[2] &&
            b.max[1] > -2.5f && b.min[1] < 2.5f)
            return false;
    }
    return true;
}

// Places right behind the furniture, seen through the view whose area holds them:
// behind the dining table and its bench (west camera) and the side table (east).
struct BehindPlace {
    int view;
    float x, z;
};
const BehindPlace kBehind[] = {
    {2, -4.5f, -2.6f}, {2, -5.5f, -2.6f}, {2, -4.0f, -3.3f}, {1, 7.2f, 2.45f}, {1, 6.8f, 2.45f},
};

TEST_F(DepthTruth, EveryViewHidesTheSamePixelsAsTheScene) {
    int partlyHidden = 0, keyframe = 0;
    // Compares one place; counts it when the character shows at all.
    auto compare = [&](int w, int v, float x, float z, int& positions, int& inFront) {
        const float heading = (float)(keyframe % 4) * 1.5708f + 0.3f;
        place(w, x, z, heading, keyframe++);
        const std::vector<uint8_t> all = drawnByGame(w, v, false);
        const int total = countOf(all);
        if (total < 50) return;
        const std::vector<uint8_t> real = truth(w, v);
        const std::vector<uint8_t> game = drawnByGame(w, v, true);
        int disagree = 0;
        for (size_t i = 0; i < real.size(); ++i) disagree += real[i] != game[i];
        EXPECT_LT(disagree * 100, total) << "world " << w << " view " << v << " at " << x << ", " << z << ": "
                                         << disagree << " of " << total << " pixels disagree";
        EXPECT_LE(disagree, kEdgePixels) << "world " << w << " view " << v << " at " << x << ", " << z;
        const int hidden = total - countOf(real);
        ++positions;
        if (w == kHall && hidden * 20 > total) ++partlyHidden;
        if (hidden == 0) ++inFront;
    };
    for (int w = 0; w < kWorldCount; ++w) {
        const Scene& scene = scenes[w];
        for (int v = 0; v < scene.viewCount; ++v) ASSERT_TRUE(game.rooms[w].views[v].depth.loaded()) << w << " " << v;
        for (int v = 0; v < scene.viewCount; ++v) {
            int positions = 0, inFront = 0;
            // Every place of the view's camera areas on a grid, a few headings and
            // poses; the tests' room, whose chosen places are judged below, more
            // coarsely; the closet, whose floor of 6 by 4 two views share, finely.
            const float spacing = w == kCupboard ? 1.6f : w == kCloset ? 0.5f : 0.8f;
            for (int a = 0; a < scene.areaCount; ++a) {
                const SceneArea& area = scene.areas[a];
                if (area.kind != kTriggerCamera || area.targetView != v) continue;
                for (float x = area.x0 + 0.6f; x <= area.x1 - 0.5f; x += spacing)
                    for (float z = area.z0 + 0.6f; z <= area.z1 - 0.5f; z += spacing)
                        if (standsClear(scene, x, z)) compare(w, v, x, z, positions, inFront);
            }
            if (w == kHall)
                for (const BehindPlace& b : kBehind)
                    if (b.view == v) compare(w, v, b.x, b.z, positions, inFront);
            printf("world %d view %d: %d places, %d in front of everything\n", w, v, positions, inFront);
            EXPECT_GE(positions, 10) << "world " << w << " view " << v;
            EXPECT_GE(inFront, 3) << "world " << w << " view " << v;
        }
    }
    printf("%d places of the hall with more than 5%% of the character hidden\n", partlyHidden);
    EXPECT_GE(partlyHidden, 2);
}

// Places where the scenery hides much of the character, each judged on its own:
// the share the real scene hides lies in the place's band (so the place still
// tests what it was chosen for), and the game's frame shows the same pixels to
// within the edge tolerance. The tests' room gives shares from a fifth to nine
// tenths: behind the cupboard's sides and behind the low wall. In the sample hall
// nothing hides more than about a fifth anywhere the player can stand: the table
// and bench in the west and middle views, the table seen far off by the east one
// (a twelfth to a fifth).
TEST_F(DepthTruth, PartlyHiddenPlacesShowWhatTheSceneShows) {
    const struct {
        int world, view;
        float x, z, heading;
        int keyframe;
        int lowPercent, highPercent;  // the band of the hidden share
    } places[] = {
        {kCupboard, 0, -4.5f, -3.5f, 0.3f, 0, 20, 90},    // the cupboard's west side
        {kCupboard, 0, -4.25f, -3.0f, 1.9f, 3, 20, 90},
        {kCupboard, 0, -4.0f, -2.5f, -1.2f, 7, 20, 90},
        {kCupboard, 0, -1.75f, -3.25f, 0.3f, 5, 20, 90},  // its east side
        {kCupboard, 0, -1.5f, -1.75f, 3.0f, 11, 20, 90},
        {kCupboard, 0, 1.0f, -1.0f, 0.3f, 0, 20, 90},     // behind the low wall
        {kCupboard, 0, 2.5f, -1.5f, -1.6f, 9, 20, 90},
        {kCupboard, 0, 3.25f, -2.0f, 1.0f, 14, 20, 90},
        {kHall, 2, -4.5f, -2.5f, 0.3f, 0, 8, 90},         // behind the table, west view
        {kHall, 2, -5.25f, -2.5f, 0.3f, 0, 8, 90},
        {kHall, 0, -6.5f, -1.0f, 0.3f, 0, 8, 90},         // the table from the middle view
        {kHall, 1, -4.25f, -2.5f, 0.3f, 0, 8, 90},        // and from the east one
    };
    for (const auto& p : places) {
        SCOPED_TRACE(testing::Message() << "world " << p.world << " view " << p.view << " at " << p.x << ", " << p.z);
        place(p.world, p.x, p.z, p.heading, p.keyframe);
        const int total = countOf(drawnByGame(p.world, p.view, false));
        const std::vector<uint8_t> real = truth(p.world, p.view);
        const std::vector<uint8_t> game = drawnByGame(p.world, p.view, true);
        int disagree = 0;
        for (size_t i = 0; i < real.size(); ++i) disagree += real[i] != game[i];
        const int hidden = total - countOf(real);
        printf("world %d view %d at %.2f, %.2f: %d of %d pixels hidden (%d%%), %d disagree\n", p.world, p.view, p.x,
               p.z, hidden, total, total ? hidden * 100 / total : 0, disagree);
        ASSERT_GT(total, 50);
        EXPECT_GE(hidden * 100, p.lowPercent * total);
        EXPECT_LE(hidden * 100, p.highPercent * total);
        EXPECT_LE(disagree, kEdgePixels);
    }
}

// Behind the table, seen by the west camera, its top covers the character's legs in
// the game as in the scene, while the head and shoulders show; without the picture
// the whole character stands over the table.
TEST_F(DepthTruth, BehindTheTableTheLegsAreHiddenAndTheHeadShows) {
    const int west = 2;
    place(-4.5f, -2.6f, -3.14159f, 0);
    const std::vector<uint8_t> all = drawnByGame(west, false);
    const std::vector<uint8_t> game = drawnByGame(west, true);
    const std::vector<uint8_t> real = truth(west);
    int total = 0, shown = 0, disagree = 0, low = kH, high = -1, highShown = -1, highestHidden = -1;
    for (size_t i = 0; i < real.size(); ++i) {
        const int row = (int)(i / kW);  // from the bottom
        disagree += real[i] != game[i];
        total += all[i];
        shown += game[i];
        if (all[i]) low = row < low ? row : low, high = row > high ? row : high;
        if (game[i] && row > highShown) highShown = row;
        if (all[i] && !game[i] && row > highestHidden) highestHidden = row;
    }
    printf("behind the table: %d of %d pixels shown, rows %d to %d, hidden up to %d\n", shown, total, low, high,
           highestHidden);
    EXPECT_LT(disagree * 100, total);
    EXPECT_LE(disagree, kEdgePixels);
    EXPECT_GT((total - shown) * 20, total) << "the table should hide the legs";
    EXPECT_EQ(highShown, high) << "the head should show";
    EXPECT_LT(highestHidden, (low + high) / 2) << "only the lower half should be hidden";
}

// A push-out that carries the player beyond the rectangle put down for the heading
// line puts down the character's rectangle at its new place, from the picture of the
// view the frame drew even when the push-out also switched the view.
TEST_F(DepthTruth, APushOutBeyondTheRectanglePutsDownTheNewPlace) {
    Room& room = game.rooms[0];
    const DepthPicture& west = room.views[2].depth;
    place(-4.5f, -3.3f, 0, 0);
    room.currentView = 2;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    room.draw();
    ASSERT_TRUE(game.putViewDepth());
    const DepthCover first = game.depthCover;
    room.player.position.set(-6.5f, 0, -3.3f);
    room.currentView = 0;
    game.coverCharacterDepth();
    int32_t rect[4];
    ASSERT_TRUE(game.screenRectAroundPlayer(false, rect));
    ASSERT_TRUE(rect[0] < first.rect[0]) << "the new place should lie outside the first rectangle";
    std::vector<float> depth((size_t)kW * kH);
    glReadPixels(0, 0, kW, kH, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
    int wrong = 0, checked = 0;
    for (int y = rect[1]; y < rect[3]; ++y)
        for (int x = rect[0]; x < rect[2]; ++x, ++checked)
            wrong += fabsf(depth[(size_t)y * kW + x] - west.windowDepthAt((size_t)y * kW + x)) > 2e-7f;
    EXPECT_GT(checked, 100);
    EXPECT_EQ(wrong, 0);
}

// The frame's own push-out: the player stands inside the tall cupboard near its
// front, facing the camera, so the frame's interaction pushes it out behind the
// cupboard, beyond the rectangle the frame put down for it and its heading line;
// after the frame the depth buffer holds the view's depth picture all over the
// character's rectangle at the place it ends, wherever the character itself did
// not draw.
TEST_F(DepthTruth, TheFramesPushOutPutsDownThePictureAtThePlaceItEnds) {
    const struct {
        float x, z;
        int keyframe;
    } cases[] = {
        {-2.3f, -0.82f, 0},
        {-2.0f, -0.82f, 5},
        {-2.6f, -0.85f, 11},
    };
    Room& room = game.rooms[kCupboard];
    const DepthPicture& picture = room.views[0].depth;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "at " << c.x << ", " << c.z);
        place(kCupboard, c.x, c.z, 1.5708f, c.keyframe);
        room.currentView = 0;
        game.frameMs = game.scaledFrameMs = 0;
        game.drawFrame();
        const DepthCover first = game.depthCover;
        std::vector<float> depth((size_t)kW * kH);
        glReadPixels(0, 0, kW, kH, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
        const std::vector<uint8_t> character = ::magentaPixels();
        ASSERT_LT(room.player.position.z, c.z - 0.5f) << "the frame should push the player out behind the cupboard";
        ASSERT_EQ(first.view, 0);
        glLoadIdentity();
        room.draw();
        int32_t rect[4];
        ASSERT_TRUE(game.screenRectAroundPlayer(false, rect));
        int wrong = 0, checked = 0;
        for (int y = rect[1]; y < rect[3]; ++y)
            for (int x = rect[0]; x < rect[2]; ++x) {
                const bool before = x >= first.rect[0] && x < first.rect[2] && y >= first.rect[1] && y < first.rect[3];
                const size_t i = (size_t)y * kW + x;
                if (before || character[i]) continue;
                ++checked;
                wrong += fabsf(depth[i] - picture.windowDepthAt(i)) > 2e-7f;
            }
        EXPECT_GT(checked, 100) << "the place it ends should lie well outside the first rectangle";
        EXPECT_EQ(wrong, 0);
    }
}

// The rectangle put down for the heading line reaches the line's far end, where the
// player update draws it (one unit along the facing direction, on the floor), at
// headings all round: most of them turn the line off both axes, so a sign or a
// sine and cosine swapped would leave the end outside. Projected through GL's own
// matrices, not the rectangle's arithmetic.
TEST_F(DepthTruth, TheRectangleReachesTheHeadingLinesEndAtEveryHeading) {
    Room& room = game.rooms[0];
    const float headings[] = {0.0f, 0.7f, 1.5707963f, 2.3f, 3.1415926f, -0.9f, -1.5707963f, -2.5f};
    for (int view = 0; view < room.viewCount; ++view) {
        for (float heading : headings) {
            SCOPED_TRACE(testing::Message() << "view " << view << " heading " << heading);
            place(1.0f, 1.0f, heading, 0);
            room.currentView = view;
            glLoadIdentity();
            room.draw();
            int32_t rect[4];
            ASSERT_TRUE(game.screenRectAroundPlayer(true, rect));
            Vec3 direction(1, 0, 0);
            direction.rotateY(heading);
            const PlayerState& player = room.player;
            const double end[4] = {player.position.x + direction.x, player.position.y - 1, player.position.z + direction.z, 1};
            GLdouble model[16], projection[16];
            GLint viewport[4];
            glGetDoublev(GL_MODELVIEW_MATRIX, model);
            glGetDoublev(GL_PROJECTION_MATRIX, projection);
            glGetIntegerv(GL_VIEWPORT, viewport);
            double eye[4] = {}, clip[4] = {};
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c) eye[r] += model[c * 4 + r] * end[c];
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c) clip[r] += projection[c * 4 + r] * eye[c];
            if (clip[3] <= 0) continue;  // behind the camera: the rectangle is the whole screen
            const double wx = viewport[0] + (clip[0] / clip[3] + 1) * 0.5 * viewport[2];
            const double wy = viewport[1] + (clip[1] / clip[3] + 1) * 0.5 * viewport[3];
            if (wx < 0 || wx >= kW || wy < 0 || wy >= kH) continue;  // off the screen: nothing to cover
            EXPECT_GE(wx, rect[0]);
            EXPECT_LE(wx, rect[2]);
            EXPECT_GE(wy, rect[1]);
            EXPECT_LE(wy, rect[3]);
        }
    }
}

// The heading line is tested against the scenery too: on the open floor it lies on
// it shows whole, behind the table it is hidden, and it still writes no depth, so
// the character is drawn over it as before.
TEST_F(DepthTruth, TheHeadingLineShowsOnTheFloorAndHidesBehindTheTable) {
    struct Case {
        int view;
        float x, z, heading;
        bool hidden;
    } cases[] = {
        {0, 0, 0, 0.3f, false},
        {1, 4.5f, -1.0f, 1.2f, false},
        {2, -4.5f, -2.6f, -3.14159f, true},
    };
    const uint8_t red[3] = {255, 0, 0};
    // Red pixels of the frame the game read back before its swap.
    auto redPixels = [&]() {
        const uint8_t* rgb = recordedPlay.keptFrame;
        int n = 0;
        for (size_t i = 0; rgb && i < (size_t)kW * kH * 3; i += 3)
            n += rgb[i] == red[0] && rgb[i + 1] == red[1] && rgb[i + 2] == red[2];
        return n;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        place(c.x, c.z, c.heading, 0);
        drawnByGame(c.view, false);
        const int without = redPixels();
        drawnByGame(c.view, true);
        const int with = redPixels();
        ASSERT_GT(without, 10);
        if (c.hidden)
            EXPECT_LT(with * 4, without) << with << " of " << without << " line pixels show";
        else
            EXPECT_EQ(with, without);
    }
}

}  // namespace
