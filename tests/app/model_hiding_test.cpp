// A modelled piece of scenery in the game itself: the test room (tests/worlds/
// desk.scene) holds propgen's desk as a solid mesh line, built by propgen and
// roombuild. In the game's own frame on real GL, with the character in flat
// magenta, the character standing behind the desk loses exactly its pixels where
// the desk stands in front of it (the pixels whose depth picture is nearer than the
// floor), and standing beside it loses none; walking into the desk stops the player
// at the box around it, walking past it does not. The room is linked into a folder
// of the test's own with the sample world's character.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>
#include <sys/stat.h>  // mkdir
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/linux/testing.h"
#include "support/gl_context.h"
#include "support/magenta_character.h"

namespace {

#if defined(GAME_MODEL_WORLD_DIR) && defined(GAME_SAMPLE_WORLD_DIR)

// The desk's box as the scene places it (propgen's desk, 1.4 times its size).
const float kDeskX0 = -2.7f, kDeskX1 = -1.3f, kDeskZ0 = -1.4f, kDeskZ1 = 1.4f;

// A folder of the test's own holding links to the model room's files and to the
// sample world's character.
std::string modelWorld() {
    static char here[4096];
    if (!here[0] && !getcwd(here, sizeof here)) return "";
    const std::string folder = std::string(here) + "/model-play";
    if (access(folder.c_str(), F_OK) == 0) return folder;
    mkdir(folder.c_str(), 0755);
    for (const char* name : {"Room.txt", "desk.txt", "desk.bmp", "desk.depth"})
        if (symlink((std::string(GAME_MODEL_WORLD_DIR) + "/" + name).c_str(), (folder + "/" + name).c_str()) != 0)
            return "";
    for (const char* name : {"terror.txt", "run.txt", "terror.bmp"})
        if (symlink((std::string(GAME_SAMPLE_WORLD_DIR) + "/" + name).c_str(), (folder + "/" + name).c_str()) != 0)
            return "";
    return folder;
}

// Starts the game in the model room, its character in magenta.
void startInModelRoom() {
    const std::string world = modelWorld();
    ASSERT_NE(world, "");
    std::string left;
    ASSERT_TRUE(startGameIn(world.c_str(), left));
    ASSERT_EQ(platformCapturedMessageBoxCount(), 0) << platformCapturedMessageBoxText(0);
    platformCaptureMessageBoxes(false);
    ASSERT_EQ(game.roomCount, 1);
    dressCharacterInMagenta();
}

// The magenta pixels of one frame with no time passing and the player at (x, z)
// facing +x, over the view's depth picture or, with withDepth false, without it.
std::vector<uint8_t> characterAt(float x, float z, bool withDepth) {
    PlayerState& player = game.room().player;
    DepthPicture& picture = game.room().views[0].depth;
    for (int i = 0; i < 2; ++i) {
        player.position.set(x, 0, z);
        player.heading = 0;
        uint32_t* kept = picture.windowDepth;
        if (!withDepth && i == 1) picture.windowDepth = nullptr;
        game.frameMs = game.scaledFrameMs = 0;
        game.frame();
        picture.windowDepth = kept;
    }
    return magentaPixels();
}

// One flag a pixel: whether the view's depth picture has scenery there nearer than
// the floor (y = -1) seen through the pixel's centre: the desk, in this room.
std::vector<uint8_t> deskPixels() {
    const CameraView& view = game.room().views[0];
    glPushMatrix();
    glLoadIdentity();
    glRotatef(view.rotation.x, 1, 0, 0);
    glRotatef(view.rotation.y, 0, 1, 0);
    glRotatef(view.rotation.z, 0, 0, 1);
    glTranslatef(view.position.x, view.position.y, view.position.z);
    GLfloat m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    glPopMatrix();
    const float eyeY = -view.position.y;
    std::vector<uint8_t> desk((size_t)kViewportWidth * kViewportHeight, 0);
    for (int py = 0; py < kViewportHeight; ++py)
        for (int px = 0; px < kViewportWidth; ++px) {
            // The pixel's ray at distance 1 along the axis, in the world (rows of the
            // rotation are its columns in GL's column-major order).
            const float ex = 2.0f * (px + 0.5f) / kViewportWidth - 1, ey = 2.0f * (py + 0.5f) / kViewportHeight - 1;
            const float dy = m[4] * ex + m[5] * ey - m[6];
            const float floor = dy < 0 ? (-1 - eyeY) / dy : 1e9f;
            const size_t i = (size_t)py * kViewportWidth + px;
            const float scenery = distanceOfWindowDepth(view.depth.windowDepthAt(i));
            desk[i] = scenery < floor - 0.05f && scenery < kDepthFar * 0.99f;
        }
    return desk;
}

// Behind the desk (from the camera in the east) the character loses its pixels where
// the desk stands in front, and only those; beside it, none.
TEST(ModelHiding, TheCharacterIsHiddenWhereTheDeskStandsInFrontAndShownBesideIt) {
    startInModelRoom();
    characterAt(-3.4f, 0, true);
    ASSERT_TRUE(game.room().views[0].depth.loaded());
    const std::vector<uint8_t> desk = deskPixels();
    long deskCount = 0;
    for (uint8_t d : desk) deskCount += d;
    ASSERT_GT(deskCount, 5000) << "the desk stands in the depth picture";
    const struct {
        const char* where;
        float x, z;
        bool behind;
    } places[] = {{"behind the desk", -3.4f, 0, true}, {"behind its end", -3.4f, 0.9f, true},
                  {"beside the desk", -3.4f, 3.2f, false}};
    for (const auto& place : places) {
        SCOPED_TRACE(place.where);
        const std::vector<uint8_t> whole = characterAt(place.x, place.z, false);
        const std::vector<uint8_t> seen = characterAt(place.x, place.z, true);
        long total = 0, overDesk = 0, hidden = 0, hiddenOverDesk = 0, shownOverDesk = 0;
        for (size_t i = 0; i < whole.size(); ++i) {
            if (!whole[i]) {
                EXPECT_FALSE(seen[i]) << "a character pixel appeared at " << i;
                continue;
            }
            ++total;
            overDesk += desk[i];
            if (!seen[i]) ++hidden, hiddenOverDesk += desk[i];
            else shownOverDesk += desk[i];
        }
        printf("%s: %ld character pixels, %ld where the desk is, %ld hidden (%ld of them where the desk is)\n",
               place.where, total, overDesk, hidden, hiddenOverDesk);
        ASSERT_GT(total, 800) << "the character is on screen";
        if (place.behind) {
            ASSERT_GT(overDesk, total / 10) << "the desk stands between the camera and the character";
            // Every character pixel where the desk is goes, but for the desk's
            // outline (the depth picture is sampled at pixel centres, the character
            // drawn by GL's own rules); none where it is not.
            EXPECT_LE(shownOverDesk, overDesk / 50);
            EXPECT_LE(hidden - hiddenOverDesk, total / 100);
        } else {
            EXPECT_EQ(overDesk, 0);
            EXPECT_LE(hidden, total / 100) << "the open floor hides nothing but the soles";
        }
    }
}

// Up held in 100 ms frames: walking west into the desk the player stops with its box
// against the desk's east side, half a unit from it; walking west beside it the
// player goes on past.
TEST(ModelHiding, TheSolidDeskStopsThePlayerWalkingIntoIt) {
    startInModelRoom();
    Room& r = game.room();
    int solids = 0;
    for (int i = 0; i < r.triggerCount; ++i) {
        const TriggerBox& t = r.triggers[i];
        if (t.kind != kTriggerSolid) continue;
        ++solids;
        EXPECT_NEAR(t.centre.x - t.size.x / 2, kDeskX0, 0.01f);
        EXPECT_NEAR(t.centre.x + t.size.x / 2, kDeskX1, 0.01f);
        EXPECT_NEAR(t.centre.z - t.size.z / 2, kDeskZ0, 0.01f);
        EXPECT_NEAR(t.centre.z + t.size.z / 2, kDeskZ1, 0.01f);
    }
    EXPECT_EQ(solids, 1) << "the desk's box is the room's one solid box";
    const struct {
        const char* what;
        float z;
        bool stopped;
    } walks[] = {{"into the desk", 0.5f, true}, {"past its end", 2.2f, false}};
    for (const auto& walk : walks) {
        SCOPED_TRACE(walk.what);
        r.player.position.set(0, 0, walk.z);
        r.player.heading = (float)M_PI;
        uint32_t tick = 1000;
        game.startClock(tick);
        r.keys[VK_UP] = 0;
        tick += 16;
        game.advanceClock(tick);
        game.frame();
        r.keys[VK_UP] = 1;
        for (int i = 0; i < 15; ++i) {
            tick += 100;
            game.advanceClock(tick);
            game.frame();
        }
        r.keys[VK_UP] = 0;
        // 15 frames of 0.3 would take the player to x -4.5.
        if (walk.stopped) EXPECT_NEAR(r.player.position.x, kDeskX1 + 0.5f, 0.02f);
        else EXPECT_NEAR(r.player.position.x, -4.5f, 0.02f);
        EXPECT_NEAR(r.player.position.z, walk.z, 1e-4f);
    }
}

#else

TEST(ModelHiding, NeedsTheTools) { GTEST_SKIP() << "built without the tools, so without the model room"; }

#endif

}  // namespace
