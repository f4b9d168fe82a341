// Room patches on real GL: patch files that the tests write, read as a room reads
// its side file (refused whole when they break the format or the bounds), drawn
// over a room's background as the frame driver draws rooms, and their depth laid
// over the scenery's as the frame puts it down.
#include <gtest/gtest.h>
#include <math.h>
#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "image_write.h"
#include "platform/linux/testing.h"
#include "support/gl_context.h"
#include "world/depth_picture.h"
#include "world/room_patches.h"

namespace {

// One patch to write: a rectangle of one colour whose left half is its own (alpha
// set) and right half the background's; distance d in its own half, 0 in the other.
struct PatchSpec {
    uint32_t kind, index, view, x, y, w, h;
    uint8_t r, g, b;
    float distance;
};

void putU32(std::string& out, uint32_t v) {
    for (int k = 0; k < 4; ++k) out += (char)(v >> (8 * k));
}

std::string patchFile(const std::vector<PatchSpec>& specs, uint32_t count = 0xFFFFFFFFu) {
    std::string out(kPatchMagic, 8);
    putU32(out, count == 0xFFFFFFFFu ? (uint32_t)specs.size() : count);
    for (const PatchSpec& s : specs) {
        for (uint32_t v : {s.kind, s.index, s.view, s.x, s.y, s.w, s.h}) putU32(out, v);
        for (uint32_t j = 0; j < s.h; ++j)
            for (uint32_t i = 0; i < s.w; ++i) {
                const bool own = i < s.w / 2;
                out += (char)s.r;
                out += (char)s.g;
                out += (char)s.b;
                out += (char)(own ? 255 : 0);
            }
        for (uint32_t j = 0; j < s.h; ++j)
            for (uint32_t i = 0; i < s.w; ++i) {
                const float d = i < s.w / 2 ? s.distance : 0.0f;
                uint32_t bits;
                memcpy(&bits, &d, 4);
                putU32(out, bits);
            }
    }
    return out;
}

const PatchSpec kObjectPatch = {kPatchObject, 1, 0, 100, 200, 40, 30, 250, 10, 20, 3.0f};
const PatchSpec kStatePatch = {kPatchState, 0, 0, 120, 210, 40, 30, 10, 240, 30, 5.0f};

struct FileCase {
    const char* name;
    std::string bytes;
    PatchFileStatus status;
};

std::string cut(std::string s, size_t n) { return s.substr(0, s.size() - n); }

std::vector<FileCase> fileCases() {
    const std::string good = patchFile({kObjectPatch, kStatePatch});
    std::string badMagic = good;
    badMagic[7] = '2';
    PatchSpec outside = kObjectPatch;
    outside.x = 1000;
    PatchSpec badView = kObjectPatch;
    badView.view = 10;
    PatchSpec badKind = kObjectPatch;
    badKind.kind = 2;
    PatchSpec empty = kObjectPatch;
    empty.w = 0;
    PatchSpec negative = kObjectPatch;
    negative.distance = -1;
    PatchSpec notANumber = kObjectPatch;
    notANumber.distance = NAN;
    PatchSpec screen = {kPatchState, 0, 0, 0, 0, 1024, 768, 1, 2, 3, 4.0f};
    return {
        {"Good", good, kPatchFileOk},
        {"BadMagic", badMagic, kPatchFileBadMagic},
        {"TooMany", patchFile({kObjectPatch}, 129), kPatchFileTooMany},
        {"OutsideTheScreen", patchFile({outside}), kPatchFileBadPatch},
        {"NoSuchView", patchFile({badView}), kPatchFileBadPatch},
        {"UnknownKind", patchFile({badKind}), kPatchFileBadPatch},
        {"NoWidth", patchFile({empty}), kPatchFileBadPatch},
        {"NegativeDistance", patchFile({negative}), kPatchFileBadDistance},
        {"DistanceNotANumber", patchFile({notANumber}), kPatchFileBadDistance},
        {"CutShort", cut(good, 1), kPatchFileTruncated},
        {"CountAboveItsPatches", patchFile({kObjectPatch}, 2), kPatchFileTruncated},
        {"HeaderOnly", std::string(kPatchMagic, 8), kPatchFileTruncated},
        {"RunsOn", good + "x", kPatchFileTooLong},
        {"MoreThanFourScreens", patchFile({screen, screen, screen, screen, screen}), kPatchFileTooLarge},
    };
}

class PatchFile : public ::testing::TestWithParam<FileCase> {};

TEST_P(PatchFile, IsReadWholeOrRefusedWhole) {
    testGLContext();
    const FileCase& c = GetParam();
    writeFile("case.patch", c.bytes.data(), c.bytes.size());
    static RoomPatches patches;
    EXPECT_EQ(patches.load("case.patch", false), c.status) << patchFileProblem(patches.load("case.patch", false));
    EXPECT_EQ(patches.present(), c.status == kPatchFileOk);
    EXPECT_EQ(patches.count, c.status == kPatchFileOk ? 2 : 0);
    EXPECT_EQ(patches.depthValues != nullptr, c.status == kPatchFileOk);
    patches.release();
}

INSTANTIATE_TEST_SUITE_P(Cases, PatchFile, ::testing::ValuesIn(fileCases()),
                         [](const ::testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

TEST(PatchFile, AMissingFileOrAFolderIsNoPatches) {
    static RoomPatches patches;
    EXPECT_EQ(patches.load("no-such.patch"), kPatchFileMissing);
    EXPECT_EQ(patches.load("."), kPatchFileMissing);
    EXPECT_FALSE(patches.present());
}

TEST(PatchFile, NameFollowsTheRoomFile) {
    char name[64];
    ASSERT_TRUE(patchFileName("hall.txt", name, sizeof name));
    EXPECT_STREQ(name, "hall.patch");
    ASSERT_TRUE(patchFileName("rooms.v2/attic", name, sizeof name));
    EXPECT_STREQ(name, "rooms.v2/attic.patch");
    EXPECT_FALSE(patchFileName("hall.txt", name, 10));
}

// A room whose one view is a grey background, with the two patches above beside it.
class PatchDraw : public ::testing::Test {
protected:
    Room* room = nullptr;
    void SetUp() override {
        testGLContext();
        resetGame();
        std::vector<uint8_t> grey(4 * 4 * 3, 128);
        writeBitmap24("patch_grey.bmp", 4, 4, grey.data());
        const std::string file = patchFile({kObjectPatch, kStatePatch});
        writeFile("patch_room.patch", file.data(), file.size());
        writeTextFile("patch_room.txt", "1 patch_grey.bmp 0 0 0 0 0 0 0 0");
        room = &game.rooms[0];
        room->load("patch_room.txt");
        ASSERT_TRUE(room->patches.present());
    }
    void TearDown() override { room->patches.release(); }

    // The room's frame step with these objects present and states shown.
    void draw(uint32_t objects, uint32_t states) {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glLoadIdentity();
        room->patches.draw(0, objects, states);
    }
};

void expectRgb(int x, int y, int r, int g, int b) {
    const Rgb got = readPixel(x, y);
    EXPECT_EQ(got.r, r) << "at " << x << "," << y;
    EXPECT_EQ(got.g, g) << "at " << x << "," << y;
    EXPECT_EQ(got.b, b) << "at " << x << "," << y;
}

TEST_F(PatchDraw, OwnPixelsShowExactlyAndTheRestIsTheBackgroundsWhileTheirObjectOrStateIsThere) {
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    room->draw(0);
    // Object 1 is not in the room (its number is no object's), no state is shown.
    expectRgb(100, 200, 128, 128, 128);
    expectRgb(125, 215, 128, 128, 128);

    struct Case {
        uint32_t objects, states;
        bool object, state;
    };
    for (const Case& c : {Case{2, 0, true, false}, Case{0, 1, false, true}, Case{2, 1, true, true},
                          Case{1, 2, false, false}}) {
        SCOPED_TRACE(testing::Message() << c.objects << " " << c.states);
        glClear(GL_COLOR_BUFFER_BIT);
        glLoadIdentity();
        room->views[0].background.draw();
        room->patches.draw(0, c.objects, c.states);
        // Corners of the object's own half: (100..119) x (200..229).
        for (int x : {100, 119})
            for (int y : {200, 229}) {
                if (c.object) expectRgb(x, y, 250, 10, 20);
                else if (!c.state || x < 120) expectRgb(x, y, 128, 128, 128);
            }
        // The state's own half, (120..139) x (210..239), is drawn under the object.
        if (c.state) expectRgb(130, 235, 10, 240, 30);
        if (c.state && c.object) expectRgb(119, 215, 250, 10, 20);
        if (c.state && c.object) expectRgb(120, 215, 10, 240, 30);
        // Their other halves are the background's, and so is everything around.
        if (!c.state) expectRgb(130, 215, 128, 128, 128);
        expectRgb(99, 200, 128, 128, 128);
        expectRgb(160, 239, 128, 128, 128);
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
        EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
    }
    // Another view has none of them.
    glClear(GL_COLOR_BUFFER_BIT);
    room->views[0].background.draw();
    room->patches.draw(1, 2, 1);
    expectRgb(105, 205, 128, 128, 128);
}

TEST_F(PatchDraw, DepthIsLaidOverTheScenerysInTheRectangleAnObjectsOnlyWhereNearer) {
    const uint32_t object = depthValueOfDistance(3.0f), state = depthValueOfDistance(5.0f);
    const uint32_t scenery = depthValueOfDistance(4.0f);
    // The rectangle the frame puts down, holding the scenery's depth at 4 units.
    const int x0 = 90, y0 = 195, x1 = 170, y1 = 245, w = x1 - x0;
    std::vector<uint32_t> depth((size_t)w * (y1 - y0), scenery);
    auto at = [&](int x, int y) { return depth[(size_t)(y - y0) * w + (x - x0)]; };
    EXPECT_TRUE(room->patches.meets(0, 2, 1, x0, y0, x1, y1));
    room->patches.applyDepth(0, 2, 1, x0, y0, x1, y1, depth.data());
    EXPECT_EQ(at(105, 205), object);
    // The state (farther than the scenery) replaces it over its whole rectangle: its
    // other half had 0, "none", which a state puts down as the far end (roombuild
    // writes the scenery's own distances there).
    EXPECT_EQ(at(125, 235), state);
    EXPECT_EQ(at(150, 235), 0xFFFFFFFFu);
    // The object's other half leaves the depth as it was, and so does all around.
    EXPECT_EQ(at(125, 205), scenery);
    EXPECT_EQ(at(99, 205), scenery);
    EXPECT_EQ(at(165, 240), scenery);

    // Only what is there, and only the rectangle asked for: a rectangle that ends
    // inside the object's patch.
    std::fill(depth.begin(), depth.end(), scenery);
    const int narrow = 110 - x0;
    std::vector<uint32_t> part((size_t)narrow * (y1 - y0), scenery);
    room->patches.applyDepth(0, 2, 0, x0, y0, 110, y1, part.data());
    EXPECT_EQ(part[(size_t)(205 - y0) * narrow + (105 - x0)], object);
    EXPECT_EQ(part[(size_t)(205 - y0) * narrow + (109 - x0)], object);
    EXPECT_EQ(part[(size_t)(199 - y0) * narrow + (105 - x0)], scenery);
    // A rectangle beside a patch, within its rows but not its columns, and one
    // within its columns but not its rows, take nothing of it.
    std::vector<uint32_t> beside((size_t)20 * 10, scenery);
    room->patches.applyDepth(0, 2, 1, 200, 205, 220, 215, beside.data());
    room->patches.applyDepth(0, 2, 1, 100, 100, 120, 110, beside.data());
    for (uint32_t d : beside) EXPECT_EQ(d, scenery);
    // Nothing shown, or a rectangle away from the patches: nothing meets it.
    EXPECT_FALSE(room->patches.meets(0, 0, 0, x0, y0, x1, y1));
    EXPECT_FALSE(room->patches.meets(0, 2, 1, 300, 300, 400, 400));
    EXPECT_FALSE(room->patches.meets(1, 2, 1, x0, y0, x1, y1));
}

}  // namespace
