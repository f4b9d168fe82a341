// preview: each kind of box shows as a wireframe in its own colour over the view the
// game draws, and the player's start box is always there (real GL, offscreen); and
// the preview program itself, run on a table of command lines: what it reports, its
// exit status, and that it writes a PNG only when all is well.
#include <gtest/gtest.h>

#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "depth_write.h"
#include "image_write.h"
#include "preview_depth.h"
#include "preview_draw.h"
#include "run_tool.h"
#include "support/gl_context.h"

namespace {

// Pixels of exactly this colour in a frame.
int pixelsOf(const std::vector<uint8_t>& frame, const uint8_t colour[3]) {
    int n = 0;
    for (size_t i = 0; i + 2 < frame.size(); i += 3)
        n += frame[i] == colour[0] && frame[i + 1] == colour[1] && frame[i + 2] == colour[2];
    return n;
}

// One view from above and in front, on a plain dark picture, then one box.
void writeRoom(const char* name, const char* boxes, int objects) {
    std::vector<uint8_t> picture((size_t)64 * 64 * 3, 20);
    char text[1024];
    snprintf(text, sizeof text,
             "1\npv-dark.bmp 40 0 0 0 -5 -7\n%s%d\n%s", boxes, objects,
             objects ? "-0.2 0 2 0.2 0.4 2 pv-dark.bmp 1 1 1 1 1 1 2 0.5 2 1 3 1 Mine.\n" : "");
    writeBitmap24("pv-dark.bmp", 64, 64, picture.data());
    writeTextFile(name, text);
}

TEST(Preview, EachKindOfBoxHasItsColour) {
    testGLContext();
    struct Case {
        const char* boxes;  // the trigger count and blocks
        int objects;
        const uint8_t* colour;
        const char* story;  // the room's story file, or nullptr for none
    } cases[] = {
        {"1\n2 0 0 1 2 1 1\n", 0, kPreviewSolidColour, nullptr},
        {"1\n-2 0 0 1 2 1 2 0\n", 0, kPreviewCameraColour, nullptr},
        {"1\n0 0 -2 1 2 1 3 Hello.\n", 0, kPreviewMessageColour, nullptr},
        {"0\n", 1, kPreviewZoneColour, nullptr},
        {"1\n0 0 -2 1 2 1 9\n", 0, kPreviewOtherColour, nullptr},
        // A door's area, from its line in the story file, between the other lines.
        {"0\n", 0, kPreviewDoorColour, "# doors\nstory 1\nthing key a_key\ndoor 1.5 -2.5 2.5 -1.5 0 0 0 90 walk\n"},
    };
    const uint8_t* kinds[] = {kPreviewSolidColour, kPreviewCameraColour, kPreviewMessageColour, kPreviewZoneColour,
                              kPreviewOtherColour, kPreviewDoorColour};
    static Room room;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.boxes);
        writeRoom("pv-room.txt", c.boxes, c.objects);
        memset(static_cast<void*>(&room), 0, sizeof(Room));
        room.load("pv-room.txt");
        if (c.story) writeTextFile("pv-room.story", c.story);
        else remove("pv-room.story");
        const std::vector<uint8_t> frame = renderPreview(room, 0, readStoryDoors("pv-room.story"));
        EXPECT_GT(pixelsOf(frame, kPreviewStartColour), 200) << "no start box";
        for (const uint8_t* kind : kinds) {
            if (kind == c.colour) EXPECT_GT(pixelsOf(frame, kind), 200);
            else EXPECT_EQ(pixelsOf(frame, kind), 0);
        }
        // The view's picture is under the lines.
        const uint8_t dark[3] = {20, 20, 20};
        EXPECT_GT(pixelsOf(frame, dark), 500000);
    }
}

// What the world folder holds beside the view's picture "dark.bmp".
enum DepthFile { kNoDepth, kSoundDepth, kShortDepth };

// One run of the preview program in the folder "pv-run", where "world/" holds a
// room of one view (line 2 names its picture) and one object (line 6 its sprite),
// the room list naming it, and a scene file.
struct PreviewRun {
    const char* name;
    const char* args;
    bool pictures;   // the world folder holds the pictures
    DepthFile depth; // and this depth picture of the view
    bool story;      // and the room's story file with two doors
    int status;
    const char* out; // exact standard output
    const char* err; // exact standard error
};

void PrintTo(const PreviewRun& c, std::ostream* os) { *os << c.name; }

const PreviewRun kRuns[] = {
    {"Sound", "world/room.txt 0 out.png", true, kNoDepth, false, 0,
     "preview: out.png: view 0 of world/room.txt with 1 trigger box and 1 object zone\n", ""},
    {"Quiet", "-q world/room.txt 0 out.png", true, kNoDepth, false, 0, "", ""},
    {"Doors", "world/room.txt 0 out.png", true, kNoDepth, true, 0,
     "preview: out.png: view 0 of world/room.txt with 1 trigger box, 1 object zone and 2 doors\n", ""},
    {"ViewNotInTheRoom", "world/room.txt 1 out.png", true, kNoDepth, false, 1, "",
     "world/room.txt:1: error: view 1 does not exist; the room has only view 0\n"},
    {"PicturesMissing", "world/room.txt 0 out.png", false, kNoDepth, false, 1, "",
     "world/room.txt:2: error: picture \"dark.bmp\" cannot be read: Failed to open DIB file dark.bmp.\n"
     "world/room.txt:6: error: picture \"thing.bmp\" cannot be read: Failed to open DIB file thing.bmp.\n"
     "preview: nothing written; 2 errors, 0 warnings\n"},
    {"NoRoomFile", "world/none.txt 0 out.png", true, kNoDepth, false, 1, "",
     "world/none.txt:0: error: cannot open the room file: No such file or directory\n"},
    {"ViewNotANumber", "world/room.txt one out.png", true, kNoDepth, false, 2, "",
     "preview: error: the view is a number from 0 up, not 'one'\nusage: preview [-q] [--depth] ROOM_FILE VIEW OUT.png\n"},
    {"UnknownOption", "--colour world/room.txt 0 out.png", true, kNoDepth, false, 2, "",
     "preview: error: unknown option '--colour'\nusage: preview [-q] [--depth] ROOM_FILE VIEW OUT.png\n(preview --help says more)\n"},
    {"TooFewArguments", "world/room.txt 0", true, kNoDepth, false, 2, "",
     "preview: error: too few arguments\nusage: preview [-q] [--depth] ROOM_FILE VIEW OUT.png\n(preview --help says more)\n"},
    // With --depth, the depth picture beside the view's background is drawn instead;
    // without one, or with one the game would refuse, nothing is written.
    {"Depth", "--depth world/room.txt 0 out.png", true, kSoundDepth, false, 0,
     "preview: out.png: depth picture of view 0 of world/room.txt\n", ""},
    {"DepthMissing", "--depth world/room.txt 0 out.png", true, kNoDepth, false, 1, "",
     "world/room.txt:2: error: depth picture \"dark.depth\" of view 0 cannot be used: the file cannot be opened\n"
     "preview: nothing written; 1 error, 0 warnings\n"},
    {"DepthCutShort", "--depth world/room.txt 0 out.png", true, kShortDepth, false, 1, "",
     "world/room.txt:2: error: depth picture \"dark.depth\" of view 0 cannot be used: the file ends before its last "
     "pixel\npreview: nothing written; 1 error, 0 warnings\n"},
    {"BadDepthUnusedWithoutTheOption", "-q world/room.txt 0 out.png", true, kShortDepth, false, 0, "", ""},
    // Given the world folder or a scene file, it says which file to give.
    {"AFolder", "world 0 out.png", true, kNoDepth, false, 1, "",
     "world:0: error: this is a folder; give a room file in it (world/room.txt)\n"},
    {"ASceneFile", "world/attic.scene 0 out.png", true, kNoDepth, false, 1, "",
     "world/attic.scene:0: error: this is a scene file; give the room file roombuild wrote from it (attic.txt), in the "
     "world folder\n"},
};

class PreviewProgram : public ::testing::TestWithParam<PreviewRun> {};

TEST_P(PreviewProgram, ReportsAndWritesOnlyWhenAllIsWell) {
    const PreviewRun& c = GetParam();
    const std::string folder = std::string("pv-run-") + c.name;
    mkdir(folder.c_str(), 0777);
    ASSERT_EQ(chdir(folder.c_str()), 0);
    mkdir("world", 0777);
    writeTextFile("world/room.txt",
                  "1\ndark.bmp\n 40 0 0 0 -5 -7\n1 2 0 0 1 2 1 1\n1 -0.2 0 2 0.2 0.4 2\nthing.bmp\n"
                  " 1 1 1 1 1 1 2 0.5 2 1 3 1 Mine.\n");
    writeTextFile("world/Room.txt", "1\nroom.txt\n");
    writeTextFile("world/attic.scene", "# The attic.\nroom attic.txt\nmaterial m plain 1 1 1\n");
    if (c.pictures) {
        std::vector<uint8_t> picture((size_t)16 * 16 * 3, 200);
        writeBitmap24("world/dark.bmp", 16, 16, picture.data());
        writeBitmap24("world/thing.bmp", 16, 16, picture.data());
    }
    if (c.story)
        writeTextFile("world/room.story", "story 1\ndoor 0 0 1 1 0 0 0 0 walk\ndoor 2 0 3 1 0 0 0 0 space\n");
    if (c.depth != kNoDepth) {
        const std::vector<float> distances((size_t)kDepthPictureWidth * kDepthPictureHeight, 5.0f);
        ASSERT_TRUE(writeDepthPicture("world/dark.depth", kDepthPictureWidth, kDepthPictureHeight, distances.data()));
        if (c.depth == kShortDepth) {
            ASSERT_EQ(truncate("world/dark.depth", kDepthHeaderBytes + 100), 0);
        }
    }
    const ToolRun run = runTool(std::string(GAME_PREVIEW_PATH) + " " + c.args);
    const bool written = access("out.png", F_OK) == 0;
    ASSERT_EQ(chdir(".."), 0);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(written, c.status == 0);
}

INSTANTIATE_TEST_SUITE_P(Preview, PreviewProgram, ::testing::ValuesIn(kRuns),
                         [](const ::testing::TestParamInfo<PreviewRun>& info) { return info.param.name; });

TEST(PreviewProgramHelp, AnswersHelpAndExitsZero) {
    const ToolRun run = runTool(std::string(GAME_PREVIEW_PATH) + " --help");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.rfind("usage: preview [-q] [--depth] ROOM_FILE VIEW OUT.png\n", 0), 0u) << run.out;
    EXPECT_EQ(run.err, "");
}

}  // namespace

namespace {

// The depth as grey: nearer scenery is brighter, the nearest is white, the farthest
// the darkest grey, and where nothing stands is black; rows stay in their order.
TEST(Preview, DepthShowsAsGreyNearWhiteFarDarkNothingBlack) {
    std::vector<float> distances((size_t)kDepthPictureWidth * kDepthPictureHeight, 100.0f);
    for (int x = 0; x < kDepthPictureWidth; ++x) {
        distances[x] = 2.0f;                              // bottom row: nearest
        distances[(size_t)10 * kDepthPictureWidth + x] = 6.0f;  // row 10: between
        distances[(size_t)20 * kDepthPictureWidth + x] = 10.0f; // row 20: farthest
    }
    ASSERT_TRUE(writeDepthPicture("pv-grey.depth", kDepthPictureWidth, kDepthPictureHeight, distances.data()));
    DepthPicture picture;
    ASSERT_EQ(picture.load("pv-grey.depth"), kDepthFileOk);
    const std::vector<uint8_t> grey = depthAsGrey(picture);
    auto level = [&](int row) { return (int)grey[(size_t)row * kDepthPictureWidth * 3 + 3 * 17]; };
    EXPECT_EQ(level(0), 255);
    EXPECT_EQ(level(20), kDepthGreyFarthest);
    EXPECT_NEAR(level(10), (255 + kDepthGreyFarthest) / 2, 2);
    EXPECT_EQ(level(30), 0);
    EXPECT_EQ(grey[3 * 17], grey[3 * 17 + 1]);
    picture.release();
    EXPECT_EQ(depthAsGrey(picture)[0], 0);
}

}  // namespace

namespace {

// The bytes of a file ("" when it cannot be read).
std::string bytesOf(const std::string& name) {
    std::string bytes;
    if (FILE* f = fopen(name.c_str(), "rb")) {
        char buffer[65536];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
        fclose(f);
    }
    return bytes;
}

}  // namespace

// A later room of the sample world (the study, room 2) is previewed with the
// player's box where the hall's door puts the player (0 2.8), not at the origin,
// where the game never starts it: the tool's picture is the drawing with that
// start, and not the one with the origin's.
TEST(Preview, ALaterRoomShowsItsArrivalsAsItsStart) {
    testGLContext();
    const std::string world = GAME_SAMPLE_WORLD_DIR;
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    const std::string out = std::string(here) + "/pv-study.png";
    // preview draws through Mesa: no leak check under the sanitizer build.
    const ToolRun run =
        runTool("ASAN_OPTIONS=detect_leaks=0 " + std::string(GAME_PREVIEW_PATH) + " -q " + world + "/study.txt 0 " + out);
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(chdir(world.c_str()), 0);
    static Room room;
    memset(static_cast<void*>(&room), 0, sizeof(Room));
    room.load("study.txt");
    const std::vector<TriggerBox> doors = readStoryDoors("study.story");
    const std::vector<uint8_t> arrival = renderPreview(room, 0, doors, {{0.0f, 2.8f}});
    const std::vector<uint8_t> origin = renderPreview(room, 0, doors, {{0.0f, 0.0f}});
    ASSERT_EQ(chdir(here), 0);
    EXPECT_GT(pixelsOf(arrival, kPreviewStartColour), 200);
    EXPECT_NE(arrival, origin);
    ASSERT_TRUE(writePng("pv-arrival.png", 1024, 768, arrival.data()));
    ASSERT_TRUE(writePng("pv-origin.png", 1024, 768, origin.data()));
    EXPECT_EQ(bytesOf(out), bytesOf("pv-arrival.png"));
    EXPECT_NE(bytesOf(out), bytesOf("pv-origin.png"));
}
