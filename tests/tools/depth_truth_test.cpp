// Depth pictures against the truth: for every view of the sample hall and many
// places of the character in front of and behind its furniture, the character drawn
// into the real scene (every drawn box of the scene in the depth buffer) and the
// character drawn by the game's own frame over the view's depth picture, as
// roombuild wrote it, show the same pixels hidden and the same visible. The
// character wears a flat magenta texture, so its visible pixels are exactly the
// magenta ones. Real GL on the offscreen context; no character size is assumed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "platform/linux/testing.h"
#include "scene.h"
#include "support/gl_context.h"

namespace {

const int kW = 1024, kH = 768;
const uint8_t kMagenta[3] = {255, 0, 255};

// Magenta pixels of the back buffer, one flag per pixel.
std::vector<uint8_t> magentaPixels() {
    const std::vector<uint8_t> rgb = readFrame();
    std::vector<uint8_t> mask((size_t)kW * kH);
    for (size_t i = 0; i < mask.size(); ++i)
        mask[i] = rgb[i * 3] == kMagenta[0] && rgb[i * 3 + 1] == kMagenta[1] && rgb[i * 3 + 2] == kMagenta[2];
    return mask;
}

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
    static Scene scene;
    static GLuint magenta;

    static void SetUpTestSuite() {
        testGLContext();
        platformCaptureMessageBoxes(true);
        platformClearCapturedMessageBoxes();
        SceneMessage error = {0, ""};
        ASSERT_TRUE(scene.load(GAME_SOURCE_DIR "/sample-world/hall.scene", error)) << error.line << ": " << error.text;
        resetGame();
        char here[4096];
        ASSERT_NE(getcwd(here, sizeof here), nullptr);
        ASSERT_EQ(chdir(GAME_SAMPLE_WORLD_DIR), 0) << GAME_SAMPLE_WORLD_DIR;
        game.rooms[0].load("hall.txt");
        game.character.loadModel("terror.txt");
        game.character.loadAnimation("run.txt");
        game.character.setKeyframe(0, 22);
        // Depth pictures are read on first use, by name from the world folder.
        for (int v = 0; v < game.rooms[0].viewCount; ++v) game.rooms[0].views[v].depth.prepare();
        ASSERT_EQ(chdir(here), 0);
        game.measureCharacter();
        ASSERT_EQ(platformCapturedMessageBoxCount(), 0) << platformCapturedMessageBoxText(0);

        const uint8_t texels[4 * 3] = {255, 0, 255, 255, 0, 255, 255, 0, 255, 255, 0, 255};
        glGenTextures(1, &magenta);
        glBindTexture(GL_TEXTURE_2D, magenta);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 2, 2, 0, GL_RGB, GL_UNSIGNED_BYTE, texels);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        for (int g = 0; g < game.character.groupCount; ++g) game.character.groups[g].texture.id = magenta;
    }

    static void TearDownTestSuite() {
        resetGame();
        platformCaptureMessageBoxes(false);
    }

    // Puts the player at (x, z) facing heading, with a keyframe of the walk.
    static void place(float x, float z, float heading, int keyframe) {
        PlayerState& player = game.rooms[0].player;
        player.position.set(x, 0, z);
        player.heading = heading;
        player.box.size.set(1, 5, 1);
        game.character.currentKeyframe = game.character.keyframeCount ? keyframe % game.character.keyframeCount : 0;
    }

    // The character's visible pixels as the real scene hides it: the scene's boxes
    // in the depth buffer through the view's camera, then the character.
    static std::vector<uint8_t> truth(int view) {
        Room& room = game.rooms[0];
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
        glDisable(GL_DEPTH_TEST);
        game.placeCharacter();
        game.character.draw(0);
        return magentaPixels();
    }

    // The character's visible pixels as the game's frame draws it over the view's
    // background and depth picture; withDepth false hides the picture from it. In
    // the frame the walk key is held and no time passes, so the pose stays.
    static std::vector<uint8_t> drawnByGame(int view, bool withDepth) {
        Room& room = game.rooms[0];
        room.currentView = view;
        DepthPicture& picture = room.views[view].depth;
        uint32_t* kept = picture.windowDepth;
        if (!withDepth) picture.windowDepth = nullptr;
        game.frameMs = game.scaledFrameMs = 0;
        room.keys[VK_UP] = 1;
        game.drawFrame();
        room.keys[VK_UP] = 0;
        picture.windowDepth = kept;
        return magentaPixels();
    }
};
Scene DepthTruth::scene;
GLuint DepthTruth::magenta;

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
    for (int v = 0; v < scene.viewCount; ++v) ASSERT_TRUE(game.rooms[0].views[v].depth.loaded()) << v;
    int partlyHidden = 0, keyframe = 0;
    // Compares one place; counts it when the character shows at all.
    auto compare = [&](int v, float x, float z, int& positions, int& inFront) {
        const float heading = (float)(keyframe % 4) * 1.5708f + 0.3f;
        place(x, z, heading, keyframe++);
        const std::vector<uint8_t> all = drawnByGame(v, false);
        const int total = countOf(all);
        if (total < 50) return;
        const std::vector<uint8_t> real = truth(v);
        const std::vector<uint8_t> game = drawnByGame(v, true);
        int disagree = 0;
        for (size_t i = 0; i < real.size(); ++i) disagree += real[i] != game[i];
        EXPECT_LT(disagree * 100, total)
            << "view " << v << " at " << x << ", " << z << ": " << disagree << " of " << total << " pixels disagree";
        const int hidden = total - countOf(real);
        ++positions;
        if (hidden * 20 > total) ++partlyHidden;
        if (hidden == 0) ++inFront;
    };
    for (int v = 0; v < scene.viewCount; ++v) {
        int positions = 0, inFront = 0;
        // Every place of the view's camera areas on a grid, a few headings and poses.
        for (int a = 0; a < scene.areaCount; ++a) {
            const SceneArea& area = scene.areas[a];
            if (area.kind != kTriggerCamera || area.targetView != v) continue;
            for (float x = area.x0 + 0.6f; x <= area.x1 - 0.5f; x += 0.8f)
                for (float z = area.z0 + 0.6f; z <= area.z1 - 0.5f; z += 0.8f)
                    if (standsClear(scene, x, z)) compare(v, x, z, positions, inFront);
        }
        for (const BehindPlace& b : kBehind)
            if (b.view == v) compare(v, b.x, b.z, positions, inFront);
        printf("view %d: %d places, %d in front of everything\n", v, positions, inFront);
        EXPECT_GE(positions, 10) << "view " << v;
        EXPECT_GE(inFront, 3) << "view " << v;
    }
    printf("%d places with more than 5%% of the character hidden\n", partlyHidden);
    EXPECT_GE(partlyHidden, 2);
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
    auto redPixels = [&]() {
        const std::vector<uint8_t> rgb = readFrame();
        int n = 0;
        for (size_t i = 0; i + 2 < rgb.size(); i += 3) n += rgb[i] == red[0] && rgb[i + 1] == red[1] && rgb[i + 2] == red[2];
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
