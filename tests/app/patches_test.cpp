// The sample world's objects as parts of its pictures, in the game's own frames on
// real GL: the hall as the game reads it (room file, pictures, depth pictures and
// its patch file), the sample character in flat magenta so its visible pixels are
// exactly the magenta ones. The candlestick's patch hides the character standing
// behind the dining table where the candlestick is in front, and the character
// standing before the open chest is drawn over the chest's patch; taken, the lantern leaves the view's
// background exactly; a world without patch files draws the lantern's sprite.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/linux/testing.h"
#include "support/gl_context.h"
#include "support/magenta_character.h"

namespace {

// The view and the object or state whose patch the tests look at.
int kEastView = 1;
int kLantern = 0;

class Patches : public ::testing::Test {
protected:
    void SetUp() override {
#ifndef GAME_SAMPLE_WORLD_DIR
        GTEST_SKIP() << "built without the tools, so without the sample world";
#else
        kEastView = 1;
        kLantern = 0;
        kind = kPatchObject;
        testGLContext();
        platformCaptureMessageBoxes(true);
        char here[4096];
        ASSERT_NE(getcwd(here, sizeof here), nullptr);
        resetGame();
        ASSERT_EQ(chdir(GAME_SAMPLE_WORLD_DIR), 0) << GAME_SAMPLE_WORLD_DIR;
        game.character.loadModel("terror.txt");
        game.character.loadAnimation("run.txt");
        game.character.setKeyframe(0, 22);
        game.rooms[0].load("hall.txt");
        game.roomCount = 1;
        for (int v = 0; v < game.rooms[0].viewCount; ++v) ASSERT_TRUE(game.rooms[0].views[v].depth.prepare());
        ASSERT_EQ(chdir(here), 0);
        game.measureCharacter();
        ASSERT_EQ(platformCapturedMessageBoxCount(), 0) << platformCapturedMessageBoxText(0);
        ASSERT_TRUE(game.rooms[0].patches.present()) << "the sample world has no hall.patch";
        dressCharacterInMagenta();
#endif
    }
    void TearDown() override {
        game.rooms[0].patches.release();
        resetGame();
        platformCaptureMessageBoxes(false);
    }

    // The patch of this kind, object or state and view (the lantern's in the east
    // view unless a test says otherwise).
    static uint32_t kind;
    static const RoomPatch* lanternPatch() {
        const RoomPatches& p = game.rooms[0].patches;
        for (int i = 0; i < p.count; ++i)
            if (p.patches[i].kind == kind && p.patches[i].index == (uint32_t)kLantern &&
                p.patches[i].view == (uint32_t)kEastView)
                return &p.patches[i];
        return nullptr;
    }

    // The game's frame in the east view with the player at (x, z) facing -z, standing.
    static std::vector<uint8_t> frameAt(float x, float z) {
        Room& room = game.rooms[0];
        room.player.position.set(x, 0, z);
        room.player.heading = -1.5707963f;
        room.player.box.size.set(1, 5, 1);
        room.currentView = kEastView;
        game.frameMs = game.scaledFrameMs = 0;
        game.drawFrame();
        EXPECT_EQ(room.currentView, kEastView);
        return readFrame();
    }
    static bool magenta(const std::vector<uint8_t>& frame, size_t i) {
        return frame[i * 3] > 200 && frame[i * 3 + 1] < 60 && frame[i * 3 + 2] > 200;
    }

    // Of the patch's own pixels (for a state, all of its rectangle) that the character
    // covers when the patch is not drawn: how many, and how many of those the frame
    // with the patch shows magenta.
    static void overlap(float x, float z, int& covered, int& shownMagenta) {
        const RoomPatch* lantern = lanternPatch();
        ASSERT_NE(lantern, nullptr);
        RoomPatches& patches = game.rooms[0].patches;
        const int32_t count = patches.count;
        // Without the lantern (its patch left out): where the character shows.
        const int objects = game.rooms[0].objectCount;
        RoomPatch* own = const_cast<RoomPatch*>(lantern);
        own->view = 9;
        const std::vector<uint8_t> without = frameAt(x, z);
        own->view = kEastView;
        const std::vector<uint8_t> with = frameAt(x, z);
        EXPECT_EQ(patches.count, count);
        EXPECT_EQ(game.rooms[0].objectCount, objects);
        covered = shownMagenta = 0;

        for (int j = 0; j < lantern->height; ++j)
            for (int i = 0; i < lantern->width; ++i) {
                // The lantern's own pixels are those of its patch nearer than the scenery.
                if (lantern->depth[(size_t)j * lantern->width + i] == 0xFFFFFFFFu) continue;
                const size_t at = (size_t)(lantern->y + j) * 1024 + (lantern->x + i);
                if (!magenta(without, at)) continue;
                ++covered;
                shownMagenta += magenta(with, at);
            }
    }
};

uint32_t Patches::kind = kPatchObject;

TEST_F(Patches, TheCandlestickHidesTheCharacterBehindTheTableAndTheOpenChestNotTheOneBeforeIt) {
    int covered = 0, shown = 0;
    // At the middle of the bench, north of the dining table, seen by the west camera
    // (where tests/replays/behind-the-table.replay walks): the candlestick on the
    // table's north edge stands between the camera and the character's legs.
    kEastView = 2;
    kLantern = 1;
    overlap(-4.0f, -2.5f, covered, shown);
    EXPECT_GT(covered, 60) << "the character behind the table is not behind the candlestick on screen";
    EXPECT_EQ(shown, 0) << "of " << covered << " candlestick pixels over the character";
    // Before the open chest, seen by the east camera: drawn over the chest's patch.
    kEastView = 1;
    kLantern = 0;
    kind = kPatchState;
    game.story.progress[0].states = 1;
    overlap(6.7f, -4.3f, covered, shown);
    EXPECT_GT(covered, 200) << "the character before the chest does not cover its patch on screen";
    EXPECT_EQ(shown, covered);
    kind = kPatchObject;
}

// Whether (x, y), from the bottom left, lies in a patch of the view other than one.
bool inOtherPatch(const RoomPatch* one, int view, int x, int y) {
    const RoomPatches& patches = game.rooms[0].patches;
    for (int i = 0; i < patches.count; ++i) {
        const RoomPatch& p = patches.patches[i];
        if (&p == one || (int)p.view != view) continue;
        if (x >= p.x && x < p.x + p.width && y >= p.y && y < p.y + p.height) return true;
    }
    return false;
}

TEST_F(Patches, TheLanternShowsWhileInTheRoomAndTakenLeavesTheBackgroundExactly) {
    const RoomPatch* lantern = lanternPatch();
    ASSERT_NE(lantern, nullptr);
    // The background alone, as the frame draws it.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    game.rooms[0].currentView = kEastView;
    game.rooms[0].views[kEastView].background.draw();
    const std::vector<uint8_t> background = readFrame();
    // The player far from the lantern, at the west end of the east camera's area.
    kEastView = 1;
    kLantern = 0;
    const std::vector<uint8_t> before = frameAt(3.2f, -2.0f);
    game.removeObject(0, kLantern);
    const std::vector<uint8_t> after = frameAt(3.2f, -2.0f);
    int own = 0, ownShown = 0, changedAfter = 0, changedOutside = 0;
    for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 1024; ++x) {
            const size_t at = (size_t)y * 1024 + x;
            const bool inside = x >= lantern->x && x < lantern->x + lantern->width && y >= lantern->y &&
                                y < lantern->y + lantern->height;
            bool same = true, sameAfter = true;
            for (int k = 0; k < 3; ++k) {
                same = same && before[at * 3 + k] == background[at * 3 + k];
                sameAfter = sameAfter && after[at * 3 + k] == background[at * 3 + k];
            }
            if (!inside) {
                // Away from the lantern, the frames differ only by the character and
                // its heading line, inside the rectangle their depth went into, and by
                // the room's other patches of the view (rendered with the scene's
                // light, each reaches a little beyond its object).
                const int32_t* r = game.depthCover.rect;
                const bool character = x >= r[0] && x < r[2] && y >= r[1] && y < r[3];
                changedOutside += !same && !character && !inOtherPatch(lantern, kEastView, x, y);
                continue;
            }
            changedAfter += !sameAfter;
            const size_t p = (size_t)(y - lantern->y) * lantern->width + (x - lantern->x);
            if (lantern->depth[p] == 0xFFFFFFFFu) continue;
            ++own;
            ownShown += !same;
        }
    EXPECT_GT(own, 2000) << "the lantern covers few pixels";
    EXPECT_GT(ownShown, own * 9 / 10) << "the lantern is not drawn over the background";
    EXPECT_EQ(changedAfter, 0) << "taken, the lantern leaves pixels unlike the background";
    EXPECT_EQ(changedOutside, 0);
}

TEST_F(Patches, WithoutThePatchFileTheLanternIsItsSprite) {
    game.rooms[0].patches.release();
    const std::vector<uint8_t> sprite = frameAt(3.2f, -2.0f);
    // The sprite's own quad: drawn, and with the brightness key's surround left out.
    game.rooms[0].objects[kLantern].sprite.colour[3] = 0;
    const std::vector<uint8_t> none = frameAt(3.2f, -2.0f);
    int differ = 0;
    for (size_t i = 0; i < sprite.size(); ++i) differ += sprite[i] != none[i];
    EXPECT_GT(differ, 1000) << "the lantern's sprite was not drawn";
}

}  // namespace
