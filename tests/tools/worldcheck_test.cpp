// worldcheck, run as the program it is: the sample world and a small sound world
// have nothing to report but their summary; each broken copy of the small world gets
// an error at the file and line of its fault and exit status 1; warnings alone give
// status 0; the command line is read as every tool reads it.
#include <gtest/gtest.h>

#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "character/character_files.h"
#include "depth_write.h"
#include "fixtures/standing_figures.h"
#include "run_tool.h"
#include "wave_write.h"  // the side-file worlds' good sound

namespace {

// What the checker reported (standard error), its summary (standard output) and
// its exit status.
struct CheckResult {
    std::string output;
    std::string summary;
    int status;
};

CheckResult runWorldcheck(const std::string& folder, const char* options = "") {
    const ToolRun run = runTool(std::string(GAME_WORLDCHECK_PATH) + " " + options + " '" + folder + "'");
    return CheckResult{run.err, run.out, run.status};
}

// A sound world, file by file, line by line as written: one room with one view, a
// camera box, a message box and one object; a one-triangle model on two bones and a
// one-keyframe animation.
const char* const kRoomList = "1\nhall.txt\n";
const char* const kHall =
    "1\n"                              // 1 view count
    "wall.bmp 0 0 0 0 0 -5\n"          // 2
    "2\n"                              // 3 trigger count
    "0 0 0 1 1 1 2\n"                  // 4 camera box
    "0\n"                              // 5 its view
    "0 0 -2 1 1 1 3\n"                 // 6 message box
    "A_message\n"                      // 7
    "1\n"                              // 8 object count
    "-1 -1 -3 1 1 -3 sprite.bmp\n"     // 9
    "1 1 1 1 1 1\n"                    // 10 colour, blend, textured
    "0 0 -3 1 1 1 A_lamp\n";           // 11
const char* const kModel =
    "1\n"                              // 1 triangle count
    "0 0 0 0 0 0\n"                    // 2
    "1 1 0 0 1 0\n"                    // 3
    "0 0 1 0 0 1\n"                    // 4
    "1\n"                              // 5 group count
    "skin.bmp 1 0\n"                   // 6
    "2\n"                              // 7 bone count
    "-1 0 0 0 0 0 0\n"                 // 8
    "0 0 0 1 0 0 0\n";                 // 9
const char* const kAnimation =
    "2 1\n"
    "0 0 0 0 0 0\n"
    "0 0 1 0 0 0\n";

// Writes the sound world into folder, then replaces (or, with nullptr, removes) one file.
void writeWorld(const std::string& folder, const char* file = nullptr, const char* text = nullptr) {
    mkdir(folder.c_str(), 0777);
    const struct {
        const char* name;
        const char* text;
    } files[] = {{"Room.txt", kRoomList}, {"hall.txt", kHall}, {"terror.txt", kModel}, {"run.txt", kAnimation}};
    for (const auto& f : files) writeTextFile((folder + "/" + f.name).c_str(), f.text);
    for (const char* picture : {"wall.bmp", "sprite.bmp", "skin.bmp"})
        writeBitmap((folder + "/" + picture).c_str(), 4, 4, 200, 100, 50);
    if (!file) return;
    const std::string path = folder + "/" + file;
    if (text)
        writeTextFile(path.c_str(), text);
    else
        remove(path.c_str());
}

TEST(Worldcheck, TheSampleWorldHasNothingToReport) {
    const CheckResult result = runWorldcheck(GAME_SAMPLE_WORLD_DIR);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.summary, std::string("worldcheck: ") + GAME_SAMPLE_WORLD_DIR +
                                  ": 3 rooms, 9 views, 68 trigger boxes, 4 objects, 3 story files; 0 errors, 0 warnings\n");
    EXPECT_EQ(result.status, 0);
}

TEST(Worldcheck, ASoundWorldHasNothingToReport) {
    writeWorld("worldcheck_sound");
    CheckResult result = runWorldcheck("worldcheck_sound");
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.summary,
              "worldcheck: worldcheck_sound: 1 room, 1 view, 2 trigger boxes, 1 object; 0 errors, 0 warnings\n");
    EXPECT_EQ(result.status, 0);
    result = runWorldcheck("worldcheck_sound", "-q");
    EXPECT_EQ(result.output + result.summary, "");
    EXPECT_EQ(result.status, 0);
}

// Each line of the report, exactly, and the exit status: warnings alone give 0.
TEST(Worldcheck, WarningsAloneDoNotFail) {
    const std::string fits(48, 'a'), runsOff(95, 'b');
    struct Case {
        std::string room;
        std::string report;
    } cases[] = {
        // A trigger of kind 4 does nothing; the game reads no further item for it.
        {"1\nwall.bmp 0 0 0 0 0 -5\n1\n0 0 0 1 1 1 4\n0\n",
         "hall.txt:4: warning: trigger 0 has kind 4, which does nothing (1 solid, 2 camera, 3 message)\n"},
        {"1\nwall.bmp 0 0 0 0 0 -5\n1\n0 0 0 1 1 1 3\n" + fits + "\n0\n", ""},
        {"1\nwall.bmp 0 0 0 0 0 -5\n1\n0 0 0 1 1 1 3\n" + runsOff + "\n0\n",
         "hall.txt:5: warning: the message of trigger 0 is 95 characters long; the line on screen holds 48, the rest "
         "runs off the screen\n"},
        {"1\nwall.bmp 0 0 0 0 0 -5\n0\n1\n-1 -1 -3 1 1 -3 sprite.bmp 1 1 1 1 1 1\n0 0 -3 1 1 1\n" +
             std::string(49, 'c') + "\n",
         "hall.txt:7: warning: the message of object 0 is 49 characters long; the line on screen holds 48, the rest "
         "runs off the screen\n"},
    };
    for (const Case& c : cases) {
        writeWorld("worldcheck_warning", "hall.txt", c.room.c_str());
        const CheckResult result = runWorldcheck("worldcheck_warning");
        EXPECT_EQ(result.output, c.report);
        EXPECT_EQ(result.status, 0);
        EXPECT_NE(result.summary.find(c.report.empty() ? "; 0 errors, 0 warnings\n" : "; 0 errors, 1 warning\n"),
                  std::string::npos)
            << result.summary;
    }
}

// Writes a 4096 x 4096 24-bit picture of black as a sparse file: 48 MB that take
// next to no room on the disk.
void writeBlackSparsePicture(const std::string& path) {
    const uint32_t side = 4096, data = side * side * 3;
    uint8_t head[54] = {'B', 'M'};
    auto put32 = [&](int at, uint32_t v) {
        for (int i = 0; i < 4; ++i) head[at + i] = uint8_t(v >> (8 * i));
    };
    put32(2, 54 + data);
    put32(10, 54);
    put32(14, 40);
    put32(18, side);
    put32(22, side);
    put32(26, 1 | (24 << 16));
    put32(34, data);
    FILE* file = fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    fwrite(head, 1, sizeof head, file);
    fclose(file);
    ASSERT_EQ(truncate(path.c_str(), 54 + data), 0);
}

// All the pictures together, as textures of four bytes a pixel (64 MB for each
// 4096 x 4096 picture, named here once for each view and sprite, as the game loads
// each): past 512 MB a warning at the picture that goes past it; past the game's
// 1024 MB an error at the first picture the game leaves out; each said once.
TEST(Worldcheck, PicturesTooLargeTogether) {
    struct Case {
        int views, objects;
        std::string report;
        int status;
    } cases[] = {
        {7, 0, "", 0},
        {9, 0,
         "hall.txt:10: warning: with picture \"big.bmp\" the world's pictures take 576 MB as textures, more than "
         "512 MB (the game takes at most 1024 MB in all); smaller pictures start faster and leave memory to spare\n",
         0},
        {10, 8,
         "hall.txt:10: warning: with picture \"big.bmp\" the world's pictures take 576 MB as textures, more than "
         "512 MB (the game takes at most 1024 MB in all); smaller pictures start faster and leave memory to spare\n"
         "hall.txt:32: error: sprite picture \"big.bmp\" (4096 x 4096 pixels) would bring the world's pictures "
         "past the 1024 MB the game takes in all: the game leaves it out, and any later picture that does not fit\n",
         1},
    };
    for (const Case& c : cases) {
        std::string room = std::to_string(c.views) + "\n";
        for (int v = 0; v < c.views; ++v) room += "big.bmp 0 0 0 0 0 -5\n";
        room += "0\n" + std::to_string(c.objects) + "\n";
        for (int o = 0; o < c.objects; ++o) room += "-1 -1 -3 1 1 -3 big.bmp\n1 1 1 1 1 1\n0 0 -3 1 1 1 A_lamp\n";
        writeWorld("worldcheck_big", "hall.txt", room.c_str());
        writeBlackSparsePicture("worldcheck_big/big.bmp");
        const CheckResult result = runWorldcheck("worldcheck_big");
        EXPECT_EQ(result.output, c.report) << c.views << " views, " << c.objects << " objects";
        EXPECT_EQ(result.status, c.status);
    }
}

// The command line: --help answers with exit status 0, unknown options and extra
// arguments are refused with status 2, a folder that is not there is an error.
TEST(Worldcheck, CommandLine) {
    struct Case {
        const char* args;
        int status;
        const char* out;  // the start of standard output
        const char* err;  // standard error, exactly
    } cases[] = {
        {"--help", 0, "usage: worldcheck [-q] [FOLDER]\n", ""},
        {"--quiet", 2, "",
         "worldcheck: error: unknown option '--quiet'\nusage: worldcheck [-q] [FOLDER]\n(worldcheck --help says more)\n"},
        {"a b", 2, "",
         "worldcheck: error: unexpected argument 'b'\nusage: worldcheck [-q] [FOLDER]\n(worldcheck --help says more)\n"},
        {"no-such-folder", 2, "", "no-such-folder:0: error: cannot enter the world folder: No such file or directory\n"},
    };
    for (const Case& c : cases) {
        const ToolRun run = runTool(std::string(GAME_WORLDCHECK_PATH) + " " + c.args);
        EXPECT_EQ(run.status, c.status) << c.args;
        EXPECT_EQ(run.out.rfind(c.out, 0), 0u) << c.args << ": " << run.out;
        EXPECT_EQ(run.err, c.err) << c.args;
    }
}

// One broken world: the file replaced (text nullptr: removed), and what the report
// must hold: the fault's "file:line: " and a telling part of the message.
struct BrokenWorld {
    const char* name;
    const char* file;
    const char* text;
    const char* where;
    const char* says;
};

void PrintTo(const BrokenWorld& c, std::ostream* os) { *os << c.name; }

const std::string kLongWord(300, 'a');
const std::string kLongMessageRoom = "1\nwall.bmp 0 0 0 0 0 -5\n1\n0 0 0 1 1 1 3\n" + kLongWord + "\n0\n";

std::string repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

const std::string kTooManyGroups = "0\n33" + repeat(" skin.bmp 0", 33) + "\n0\n";
const std::string kTooManyBones = "0\n0\n257\n" + repeat("-1 0 0 0 0 0 0\n", 257);
const std::string kTooManyKeyframes = "1 4097\n" + repeat("0 0 0 0 0 0\n", 4097);
const std::string kTooManyKeyframeBones = "257 1\n" + repeat("0 0 0 0 0 0\n", 257);

const BrokenWorld kBrokenWorlds[] = {
    {"NoRoomList", "Room.txt", nullptr, "Room.txt:0: ", "missing"},
    {"NoModel", "terror.txt", nullptr, "terror.txt:0: ", "missing"},
    {"NoAnimation", "run.txt", nullptr, "run.txt:0: ", "missing"},
    {"NoRoomFile", "Room.txt", "1\n\nnowhere.txt\n", "Room.txt:3: ", "\"nowhere.txt\" cannot be opened"},
    {"TooManyRooms", "Room.txt", "11 hall.txt\n", "Room.txt:1: ", "room count 11 is more than the 10"},
    {"RoomFileOutside", "Room.txt", "1\n../hall.txt\n", "Room.txt:2: ",
     "room file \"../hall.txt\" leaves the world folder; the game does not read it"},
    {"PictureOutside", "hall.txt", "1\n\n/tmp/wall.bmp 0 0 0 0 0 -5\n0 0\n", "hall.txt:3: ",
     "\"/tmp/wall.bmp\" leaves the world folder; the game does not read it"},
    {"BadPictureNamedOnce", "hall.txt", "1\n\nhall.txt 0 0 0 0 0 -5\n0 0\n", "hall.txt:3: ",
     "\"hall.txt\" cannot be read: Unknown DIB file format."},
    {"MissingPicture", "hall.txt", "1\n\ngone.bmp 0 0 0 0 0 -5\n0 0\n", "hall.txt:3: ",
     "\"gone.bmp\" cannot be read: Failed to open DIB file gone.bmp."},
    {"MissingSprite", "hall.txt", "1 wall.bmp 0 0 0 0 0 -5 0\n1\n-1 -1 -3 1 1 -3\nlost.bmp 1 1 1 1 1 1 0 0 -3 1 1 1 A\n",
     "hall.txt:4: ", "\"lost.bmp\" cannot be read"},
    {"TooManyViews", "hall.txt", "11\nwall.bmp 0 0 0 0 0 -5\n", "hall.txt:1: ", "camera view count 11 is more than the 10"},
    {"TooManyTriggers", "hall.txt", "1\nwall.bmp 0 0 0 0 0 -5\n51\n", "hall.txt:3: ", "trigger count 51 is more than the 50"},
    {"TooManyObjects", "hall.txt", "1\nwall.bmp 0 0 0 0 0 -5\n0\n11\n", "hall.txt:4: ", "object count 11 is more than the 10"},
    {"CameraBoxToMissingView", "hall.txt", "1\nwall.bmp 0 0 0 0 0 -5\n1\n0 0 0 1 1 1 2\n1\n0\n", "hall.txt:5: ",
     "switches to view 1, but the room has views 0 to 0"},
    {"RoomEndsEarly", "hall.txt", "1\nwall.bmp 0 0 0 0 0 -5\n2\n0 0 0 1 1 1 1\n", "hall.txt:4: ", "ends before"},
    {"ItemDoesNotConvert", "hall.txt", "1\nwall.bmp 0 0 0 0 0 -5\ntwo\n", "hall.txt:3: ", "\"two\" is not an integer"},
    {"FractionWhereAnIntegerBelongs", "hall.txt", "1\nwall.bmp 0 0 0 0 0 -5\n0 1.5\n", "hall.txt:3: ",
     "\"1.5\" is not an integer"},
    {"WordTooLong", "hall.txt", kLongMessageRoom.c_str(), "hall.txt:5: ", "300 characters long"},
    {"CornerBoneOutOfRange", "terror.txt", "1\n0 0 0 0 0 0\n0 1 0 0 1 0\n5 0 1 0 0 1\n1\nskin.bmp 1 0\n2\n-1 0 0 0 0 0 0\n0 0 0 1 0 0 0\n",
     "terror.txt:4: ", "follows bone 5; the model has 2 bones"},
    {"GroupTriangleOutOfRange", "terror.txt", "1\n0 0 0 0 0 0\n0 1 0 0 1 0\n0 0 1 0 0 1\n1\nskin.bmp 1\n4\n1\n-1 0 0 0 0 0 0\n",
     "terror.txt:7: ", "lists triangle 4"},
    {"ParentAfterChild", "terror.txt", "0\n0\n2\n1 0 0 0 0 0 0\n-1 0 0 0 0 0 0\n", "terror.txt:4: ", "listed after it"},
    {"ParentNotABone", "terror.txt", "0\n0\n2\n-1 0 0 0 0 0 0\n-2 0 0 0 0 0 0\n", "terror.txt:5: ", "parent -2"},
    {"NegativeCount", "terror.txt", "-1\n", "terror.txt:1: ", "triangle count -1 is negative"},
    {"ImpossibleCount", "run.txt", "2\n100000\n0 0 0 0 0 0\n", "run.txt:2: ", "keyframe count 100000 is more than the rest"},
    {"MoreAnimationBonesThanModel", "run.txt", "3 1\n0 0 0 0 0 0\n0 0 1 0 0 0\n0 0 1 0 0 0\n", "run.txt:1: ",
     "3 bones, but the model has only 2"},
    {"NoKeyframes", "run.txt", "2 0\n", "run.txt:1: ", "no keyframes"},
    {"TooManyTextureGroups", "terror.txt", kTooManyGroups.c_str(), "terror.txt:2: ",
     "texture group count 33 is more than the 32 the game accepts; the game refuses the file"},
    {"TooManyBones", "terror.txt", kTooManyBones.c_str(), "terror.txt:3: ",
     "bone count 257 is more than the 256 the game accepts; the game refuses the file"},
    {"TooManyKeyframes", "run.txt", kTooManyKeyframes.c_str(), "run.txt:1: ",
     "keyframe count 4097 is more than the 4096 the game accepts; the game refuses the file"},
    {"TooManyBonesPerKeyframe", "run.txt", kTooManyKeyframeBones.c_str(), "run.txt:1: ",
     "bones per keyframe 257 is more than the 256 the game accepts; the game refuses the file"},
    {"AnimationCutShort", "run.txt", "2 2\n0.500000 0.500000 0.500000 0.500000 0.500000 0.500000\n0 0 1\n",
     "run.txt:3: ", "ends before the translation and rotation of bone 1 in keyframe 0; the game reads what is missing as zero"},
    {"ModelCutInsideTheCorners", "terror.txt",
     "1\n0 0.500000 0.500000 0.500000 0.500000 0.500000\n1 0.500000 0.500000 0.500000 0.500000 0.500000\n0 0.5\n",
     "terror.txt:4: ", "ends before the position and texture coordinate of corner 2 of triangle 0; the game refuses the model"},
};

class WorldcheckFinds : public ::testing::TestWithParam<BrokenWorld> {};

TEST_P(WorldcheckFinds, TheFaultAtItsFileAndLine) {
    const BrokenWorld& c = GetParam();
    const std::string folder = std::string("worldcheck_") + c.name;
    writeWorld(folder, c.file, c.text);
    const CheckResult result = runWorldcheck(folder);
    EXPECT_EQ(result.status, 1) << result.output;
    EXPECT_NE(result.summary.find("worldcheck: " + folder + ": "), std::string::npos) << result.summary;
    bool found = false;
    size_t at = 0;
    while (at < result.output.size()) {
        size_t end = result.output.find('\n', at);
        if (end == std::string::npos) end = result.output.size();
        const std::string line = result.output.substr(at, end - at);
        if (line.rfind(std::string(c.where) + "error: ", 0) == 0 && line.find(c.says) != std::string::npos) found = true;
        at = end + 1;
    }
    EXPECT_TRUE(found) << "wanted " << c.where << "error: ... " << c.says << "\ngot:\n" << result.output;
}

// A view's depth picture that the game would refuse is an error naming the file, at
// the line of the view's picture, counted in the summary; a good one, or none, is
// nothing to report.
TEST(Worldcheck, DepthPicturesTheGameWouldRefuse) {
    std::vector<float> distances(1024 * 768, 7.5f);
    struct Case {
        const char* name;
        int width;
        long cut;        // bytes dropped from the end
        long nanAt;      // pixel made not a number, or -1
        const char* says;  // nullptr: nothing to report
    } cases[] = {
        {"DepthGood", 1024, 0, -1, nullptr},
        {"DepthWrongSize", 640, 0, -1, "width and height are not 1024 and 768"},
        {"DepthTruncated", 1024, 4, -1, "ends before its last pixel"},
        {"DepthNotFinite", 1024, 0, 1024 * 3 + 10, "not a finite number (pixel 10, 3 from the bottom left)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = std::string("worldcheck_") + c.name;
        writeWorld(folder);
        std::vector<float> values = distances;
        if (c.nanAt >= 0) values[c.nanAt] = nanf("");
        const std::string path = folder + "/wall.depth";
        ASSERT_TRUE(writeDepthPicture(path.c_str(), c.width, 768, values.data()));
        if (c.cut) {
            ASSERT_EQ(truncate(path.c_str(), 16 + 4L * 1024 * 768 - c.cut), 0);
        }
        const CheckResult result = runWorldcheck(folder);
        if (!c.says) {
            EXPECT_EQ(result.output, "");
            EXPECT_NE(result.summary.find("; 0 errors, 0 warnings\n"), std::string::npos) << result.summary;
            EXPECT_EQ(result.status, 0);
            continue;
        }
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.output.rfind("hall.txt:2: error: ", 0), 0u) << result.output;
        EXPECT_NE(result.summary.find("; 1 error, 0 warnings\n"), std::string::npos) << result.summary;
        EXPECT_NE(result.output.find("\"wall.depth\""), std::string::npos) << result.output;
        EXPECT_NE(result.output.find(c.says), std::string::npos) << result.output;
    }
}

// A room's patch file that the game would refuse is an error at the file, with the
// reason; one for a view or an object the room lacks is a warning; a good one, or
// none, is nothing to report. The sound hall has one view and one object.
TEST(Worldcheck, PatchFilesAreReadAsTheGameReadsThem) {
    auto patch = [](uint32_t kind, uint32_t index, uint32_t view, uint32_t extra) {
        std::string out("PATCH v1", 8);
        auto put = [&](uint32_t v) {
            for (int k = 0; k < 4; ++k) out += (char)(v >> (8 * k));
        };
        put(1);
        for (uint32_t v : {kind, index, view, 10u, 20u, 2u, 2u}) put(v);
        out += std::string(4 * 4, '\xff');
        for (int i = 0; i < 4; ++i) put(0x40a00000u);  // 5.0
        return out + std::string(extra, 'x');
    };
    struct Case {
        const char* name;
        std::string bytes;
        const char* says;  // nullptr: nothing to report
        bool error;
    } cases[] = {
        {"PatchGood", patch(0, 0, 0, 0), nullptr, false},
        {"PatchRunsOn", patch(0, 0, 0, 3), "hall.patch:0: error: the patch file cannot be used: it runs on after its last patch", true},
        {"PatchOfAnotherView", patch(0, 0, 4, 0), "hall.patch:0: warning: patch 0 is of view 4, but the room has views 0 to 0", false},
        {"PatchOfAnotherObject", patch(0, 3, 0, 0), "hall.patch:0: warning: patch 0 is of object 3, but the room has 1 objects", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = std::string("worldcheck_") + c.name;
        writeWorld(folder);
        writeFile((folder + "/hall.patch").c_str(), c.bytes.data(), c.bytes.size());
        const CheckResult result = runWorldcheck(folder);
        if (!c.says) {
            EXPECT_EQ(result.output, "");
            EXPECT_EQ(result.status, 0);
            continue;
        }
        EXPECT_EQ(result.status, c.error ? 1 : 0);
        EXPECT_NE(result.output.find(c.says), std::string::npos) << result.output;
    }
}

// The story file beside the sound hall ("hall.story"): each fault once, as the exact
// line worldcheck prints, with the room file and room list the case needs. The hall's
// camera box covers x and z from -0.5 to 0.5; box 1 is its message box; it has one
// object.
TEST(Worldcheck, StoryFilesAreCheckedAsTheGameReadsThem) {
    // The hall with its camera box 8 wide, a solid box (trigger 1) at x 3 z 3 and a big
    // one (trigger 2) at z 5.
    const char* const solidHall =
        "1\nwall.bmp 0 0 0 0 0 -5\n3\n0 0 0 8 1 8 2\n0\n3 0 3 1 5 1 1\n0 0 5 4 5 4 1\n0\n";
    struct Case {
        const char* name;
        const char* story;
        const char* room;   // hall.txt instead of the sound one, or nullptr
        const char* list;   // Room.txt instead of the sound one, or nullptr
        int status;
        const char* report;  // the exact line on standard error; nullptr: nothing
    } cases[] = {
        {"StorySound", "# a story\nstory 1\nthing gem a_gem\ncarry 0 gem\nneed message 1 gem keep Shut.\n"
         "door -0.5 -0.5 0.5 0.5 0 0 0 90 space\nsay door 0 Hi.\n", nullptr, nullptr, 0, nullptr},
        {"StoryDoorToRoom37", "story 1\ndoor 0 0 1 1 37 0 0 0 walk\n", nullptr, nullptr, 1,
         "hall.story:2: error: door 0 leads to room 37, but the world has only room 0; it does nothing"},
        {"StoryDoorToTheRoomAfterTheLast", "story 1\ndoor 0 0 1 1 1 0 0 0 walk\n", nullptr, nullptr, 1,
         "hall.story:2: error: door 0 leads to room 1, but the world has only room 0; it does nothing"},
        {"StoryCutShort", "story 1\ndoor 0 0 1 1 0 0 0\n", nullptr, nullptr, 1,
         "hall.story:2: error: door needs X0 Z0 X1 Z1 ROOM X Z HEADING MODE, 9 words after it; the line has 7; the story "
         "file is not used"},
        {"StoryNotStory1", "story 2\n", nullptr, nullptr, 1,
         "hall.story:1: error: the first line is not \"story 1\" (it starts \"story\"); the story file is not used"},
        {"StoryUnknownKind", "story 1\nwindow 1 2\n", nullptr, nullptr, 1,
         "hall.story:2: error: unknown line kind \"window\"; the story file is not used"},
        {"StoryNotANumber", "story 1\ngive message one gem\n", nullptr, nullptr, 1,
         "hall.story:2: error: \"one\" is not a number; the story file is not used"},
        {"StorySayOfNoDoor", "story 1\nsay door 0 Hi.\n", nullptr, nullptr, 1,
         "hall.story:2: error: \"0\" is not the number of a door above; the story file is not used"},
        {"StoryNeedOfAThingNotDeclared", "story 1\nneed message 1 gem keep Shut.\n", nullptr, nullptr, 1,
         "hall.story:2: error: the need names \"gem\", which no story file declares; it is never met"},
        {"StoryGiveOfAThingNotDeclared", "story 1\ngive object 0 gem\n", nullptr, nullptr, 1,
         "hall.story:2: error: \"gem\" is not declared by any story file; nothing is given"},
        {"StoryNeedNothingGives", "story 1\nthing gem a_gem\nneed message 1 gem keep Shut.\n", nullptr, nullptr, 0,
         "hall.story:3: warning: nothing in the world gives \"gem\" (no give or carry line), so this need is never met"},
        {"StoryGivenTwice", "story 1\nthing gem a_gem\ncarry 0 gem\ngive message 1 gem\n", nullptr, nullptr, 0,
         "hall.story:4: warning: \"gem\" is given twice: also at hall.story:3"},
        {"StoryNeedOnACameraBox", "story 1\nthing gem a_gem\ncarry 0 gem\nneed message 0 gem keep Shut.\n", nullptr,
         nullptr, 1, "hall.story:4: error: the room has no message box 0 for this need"},
        {"StoryGiveOfAnObjectTheRoomLacks", "story 1\nthing gem a_gem\ngive object 3 gem\n", nullptr, nullptr, 1,
         "hall.story:3: error: the room has no object 3 to give \"gem\""},
        {"StoryArrivalInASolidBox", "story 1\ndoor -0.5 -0.5 0.5 0.5 0 3 3 0 walk\n", solidHall, nullptr, 1,
         "hall.story:2: error: door 0 arrives at 3 3 in hall.txt, inside its solid box 1"},
        {"StoryArrivalOffCamera", "story 1\ndoor -0.5 -0.5 0.5 0.5 0 1.5 -1.5 0 walk\n", nullptr, nullptr, 0,
         "hall.story:2: warning: door 0 arrives at 1.5 -1.5 in hall.txt, outside every camera box there"},
        {"StoryDoorNoFloorReaches", "story 1\ndoor -0.5 4.5 0.5 5.5 0 0 0 0 walk\n", solidHall, nullptr, 0,
         "hall.story:2: warning: door 0 lies where no floor reaches: the player's middle, where a door acts, never gets "
         "inside it"},
        // One room file listed twice: its story declares the same thing twice in the world.
        {"StoryThingDeclaredTwiceInTheWorld", "story 1\nthing gem a_gem\ncarry 0 gem\n", nullptr, "2\nhall.txt\nhall.txt\n",
         1, "hall.story:2: error: the thing \"gem\" is declared twice in the world; the story file is not used"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = std::string("worldcheck_") + c.name;
        writeWorld(folder, "hall.story", c.story);
        if (c.room) writeTextFile((folder + "/hall.txt").c_str(), c.room);
        if (c.list) writeTextFile((folder + "/Room.txt").c_str(), c.list);
        const CheckResult result = runWorldcheck(folder);
        EXPECT_EQ(result.status, c.status) << result.output;
        EXPECT_EQ(result.output, c.report ? std::string(c.report) + "\n" : "");
        EXPECT_NE(result.summary.find(" story file"), std::string::npos) << result.summary;
    }
}

INSTANTIATE_TEST_SUITE_P(Worldcheck, WorldcheckFinds, ::testing::ValuesIn(kBrokenWorlds),
                         [](const ::testing::TestParamInfo<BrokenWorld>& info) { return info.param.name; });

// A character file cut short gets the same report whatever blanks follow its last
// item, and the report says what the game does, which the game's readers confirm.
TEST(Worldcheck, ACutShortCharacterFileIsReportedTheSameWhateverFollowsIt) {
    testGLContext();
    const char* const tails[] = {"", " ", "\n", "\r\n", "\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n",
                                 " \t\r\n\r\n"};
    const struct {
        const char* file;
        const char* text;
        bool refused;
    } cases[] = {
        {"run.txt", "2 2\n0.500000 0.500000 0.500000 0.500000 0.500000 0.500000\n0 0 1", false},
        {"run.txt", "2 2\n0.5 0.5", true},
        {"terror.txt", "1\n0 0 0 0 0 0\n1 1 0 0 1 0\n0 0 1 0 0 1\n1\nskin.bmp 1 0\n2\n-1 0.250000 0.250000 0.250000", false},
        {"terror.txt", "1\n0 0 0 0 0 0\n1 1 0 0 1 0\n0 0 1 0 0 1\n1\nskin.bmp 1 0\n2\n-1", true},
        {"terror.txt", "1\n0 0 0 0 0 0\n1 1 0 0 1 0\n0 0 1 0 0 1\n1\nskin.bmp", true},
    };
    int index = 0;
    for (const auto& c : cases) {
        std::string first;
        for (const char* tail : tails) {
            SCOPED_TRACE(std::string(c.file) + " " + c.text + " + " + std::to_string(strlen(tail)) + " blanks");
            const std::string folder = "worldcheck_cut_" + std::to_string(index++);
            writeWorld(folder, c.file, (std::string(c.text) + tail).c_str());
            const CheckResult result = runWorldcheck(folder);
            EXPECT_EQ(result.status, 1);
            if (first.empty()) first = result.output;
            EXPECT_EQ(result.output, first);
            // Either the file ends before an item, or a count is more than what follows.
            EXPECT_TRUE(result.output.find("the file ends before") != std::string::npos ||
                        result.output.find("more than the rest of the file holds") != std::string::npos)
                << result.output;
            EXPECT_EQ(result.output.find("refuses") != std::string::npos, c.refused) << result.output;
            // The game's own readers agree.
            SkinnedModel model;
            model.loadModel((folder + "/terror.txt").c_str());
            if (std::string(c.file) == "terror.txt") {
                EXPECT_EQ(model.modelBoneCount == 0, c.refused);
            } else {
                model.loadAnimation((folder + "/run.txt").c_str());
                EXPECT_EQ(model.keyframeCount == 0, c.refused);
            }
        }
    }
}

}  // namespace

namespace {

// What the views show, judged from the room file and the depth pictures roombuild
// wrote: a walled room of 10 by 10 seen from above its south wall (line 8 of the
// scene), put another way in each case, built by the real roombuild with the sample
// character beside it; worldcheck says what roombuild's own check says, from the
// files alone (the character judged by the world's own, measured from its files).
TEST(Worldcheck, JudgesWhatTheViewsShowFromTheDepthPictures) {
    const std::string walled =
        "room r.txt\nmaterial floor plain 0.5 0.5 0.5\nmaterial wall plain 0.7 0.7 0.6\n"
        "material velvet plain 0.6 0.1 0.2\nview v.bmp 0 6 8 0 -1 0\nbox floor -5 -1.2 -5 5 -1 5\n"
        "box wall -5 -1 -5 5 1 -4.6 solid\nbox wall -5 -1 4.6 5 1 5 solid\nbox wall -5 -1 -5 -4.6 1 5 solid\n"
        "box wall 4.6 -1 -5 5 1 5 solid\n";
    struct Case {
        const char* name;
        std::string scene;
        const char* says;  // standard error, exactly
    } cases[] = {
        {"sound", walled + "camera 0 -4.6 -4.6 4.6 4.6\n", ""},
        {"high-wall",
         "room r.txt\nmaterial floor plain 0.5 0.5 0.5\nmaterial wall plain 0.7 0.7 0.6\nview v.bmp 0 4 10 0 -1 0\n"
         "box floor -5 -1.2 -5 5 -1 5\nbox wall -5 -1 -5 5 1 -4.6 solid\nbox wall -5 -1 4.6 5 1.6 5 solid\n"
         "box wall -5 -1 -5 -4.6 1 5 solid\nbox wall 4.6 -1 -5 5 1 5 solid\ncamera 0 -4.6 -4.6 4.6 4.6\n",
         "r.txt:8: warning: a player at -3.85 -1 2.65 is hidden by scenery in view 0 (100% of the character, by its "
         "depth picture); move the camera, or keep the camera box off that floor\n"},
        {"west-half", walled + "camera 0 -4.6 -4.6 0 4.6\n",
         "r.txt:3: warning: the player gets to floor around 2.3 0.0 that no camera box covers, so the view there stays "
         "whichever was shown last; add a camera box over it\n"},
        {"cupboard",
         walled + "camera 0 -4.6 -4.6 4.6 4.6\nbox wall -1 -1 -2 1 1 -1.5 solid\nobject chest.bmp +z\n"
                  "part velvet -0.3 -1 -3.2 0.3 -0.5 -2.8\nzone -0.5 -4 0.5 -3.4\ntext A small chest.\n",
         "r.txt:9: warning: a player at -0.85 -1 -2.85 is hidden by scenery in view 0 (95% of the character, by its "
         "depth picture); move the camera, or keep the camera box off that floor\n"
         "r.txt:11: warning: view 0 shows the sprite of this object over scenery in front of it (100% of the sprite, by "
         "the view's depth picture); the game draws sprites over the picture, so move the object\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = std::string("wc-sight-") + c.name;
        mkdir(folder.c_str(), 0777);
        writeTextFile((folder + ".scene").c_str(), c.scene.c_str());
        // roombuild's own process unloads Mesa before a leak check could tell its
        // allocations apart, so it runs without one.
        const ToolRun built = runTool("SDL_VIDEODRIVER=offscreen ASAN_OPTIONS=detect_leaks=0 " +
                                      std::string(GAME_ROOMBUILD_PATH) + " -q " + folder + " " + folder + ".scene");
        ASSERT_EQ(built.status, 0) << built.err;
        ASSERT_EQ(runTool("cp " GAME_SAMPLE_WORLD_DIR "/terror.txt " GAME_SAMPLE_WORLD_DIR "/terror.bmp " GAME_SAMPLE_WORLD_DIR
                          "/run.txt " + folder).status,
                  0);
        const CheckResult result = runWorldcheck(folder, "-q");
        EXPECT_EQ(result.output, c.says);
        EXPECT_EQ(result.status, 0);
    }
}

}  // namespace

namespace {

// A 24-bit PCM WAV of a few silent frames: a WAV the game's reader refuses.
std::string wave24() {
    auto le = [](uint32_t v, int bytes) {
        std::string s;
        for (int i = 0; i < bytes; ++i) s += (char)((v >> (8 * i)) & 0xff);
        return s;
    };
    const std::string data(3 * 8, '\0');
    std::string fmt = le(1, 2) + le(1, 2) + le(22050, 4) + le(22050 * 3, 4) + le(3, 2) + le(24, 2);
    return "RIFF" + le((uint32_t)(4 + 8 + fmt.size() + 8 + data.size()), 4) + "WAVE" + "fmt " + le((uint32_t)fmt.size(), 4) +
           fmt + "data" + le((uint32_t)data.size(), 4) + data;
}

// The game's standard error on the world in folder: the real executable, on SDL's
// offscreen video and dummy audio drivers, for a replay of two frames (without the
// leak check under the sanitizer build: Mesa and fontconfig keep allocations until
// the process ends, as for every test that starts the game).
std::string gameSays(const std::string& folder) {
    writeTextFile((folder + "/two-frames.replay").c_str(), "wait 2\n");
    const ToolRun run = runTool("(cd '" + folder +
                                "' && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy GAME_UNCAPPED=1 ASAN_OPTIONS=detect_leaks=0 "
                                "GAME_MESSAGE_BOXES=stderr GAME_REPLAY=two-frames.replay " GAME_ADVENTURE_PATH " .)");
    EXPECT_EQ(run.status, 0) << run.err;
    return run.err;
}

// The lines of a text.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        if (end > at) lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

}  // namespace

// A world broken in one side file, one fault each, for every kind of file the game
// reads beside its rooms: worldcheck's one report is exactly what the game prints of
// it at start-up, at the same file and line, naming the word that is wrong.
TEST(Worldcheck, SaysOfEachSideFileWhatTheGameSays) {
    struct Case {
        const char* name;
        const char* file;   // the broken file, written into the sound world
        std::string text;
        const char* sound;  // hall.sound beside it, or nullptr
        const char* where;  // the file:line worldcheck reports at
        const char* word;   // the word its message names
        const char* severity;
    } cases[] = {
        {"SoundLineKind", "hall.sound", "sound 1\nambiance wind.wav 0.5\n", nullptr, "hall.sound:2", "\"ambiance\"", "error"},
        {"SoundVolume", "hall.sound", "sound 1\nsteps step.wav 1.5\n", nullptr, "hall.sound:2", "\"1.5\"", "error"},
        {"SoundEvent", "hall.sound", "sound 1\non opening step.wav 0.5\n", nullptr, "hall.sound:2", "\"opening\"", "error"},
        {"Wave24Bit", "chime.wav", wave24(), "sound 1\nsteps step.wav 0.5\non message chime.wav 0.5\n", "hall.sound:3",
         "chime.wav", "error"},
        {"WaveNotAWave", "door.wav", "this is no sound\n", "sound 1\non door door.wav 0.5\n", "hall.sound:2", "door.wav",
         "error"},
        {"WaveMissing", "other.txt", "", "sound 1\n\non locked locked.wav 0.5\n", "hall.sound:3", "locked.wav", "error"},
        {"StepsLine", "run.steps", "steps 1\nland 0\nland one\n", nullptr, "run.steps:3", "\"one\"", "error"},
        {"StepsKind", "run.steps", "steps 1\nlands 0\n", nullptr, "run.steps:2", "\"lands ...\"", "error"},
        {"SettingsValue", "Settings.txt", "# the shadow\nshadow onn\n", nullptr, "Settings.txt:2", "\"onn\"", "warning"},
        {"StoryLine", "hall.story", "story 1\nthing gem a_gem\ndor 0 0 1 1 0 0 0 0 walk\n", nullptr, "hall.story:3",
         "\"dor\"", "error"},
        {"StoryArrival", "hall.story", "story 1\ndoor 0 0 1 1 0 0 here 0 walk\n", nullptr, "hall.story:2", "\"here\"",
         "error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = std::string("worldcheck_side_") + c.name;
        writeWorld(folder);
        const int16_t silence[64] = {};
        ASSERT_TRUE(writeWave16((folder + "/step.wav").c_str(), 22050, 1, silence, 64));
        if (FILE* f = fopen((folder + "/" + c.file).c_str(), "wb")) {
            fwrite(c.text.data(), 1, c.text.size(), f);
            fclose(f);
        }
        if (c.sound) writeTextFile((folder + "/hall.sound").c_str(), c.sound);
        const CheckResult result = runWorldcheck(folder);
        const std::vector<std::string> reported = linesOf(result.output);
        ASSERT_EQ(reported.size(), 1u) << result.output;
        const std::string prefix = std::string(c.where) + ": " + c.severity + ": ";
        ASSERT_EQ(reported[0].rfind(prefix, 0), 0u) << reported[0];
        const std::string message = reported[0].substr(prefix.size());
        EXPECT_NE(message.find(c.word), std::string::npos) << message;
        EXPECT_EQ(result.status, std::string(c.severity) == "error" ? 1 : 0);
        // The game prints the same words, at the same file and line where it names one.
        bool same = false;
        const std::string said = gameSays(folder);
        for (std::string line : linesOf(said)) {
            if (line.rfind("adventure: ", 0) == 0) line = line.substr(11);
            const std::string at = std::string(c.where) + ": ";
            if (line.rfind(at, 0) == 0) line = line.substr(at.size());
            same = same || line == message;
        }
        EXPECT_TRUE(same) << "worldcheck: " << message << "\nthe game:\n" << said;
    }
}

// A name Settings.txt holds that the game does not know is skipped quietly by the
// game (a later game's setting) and warned of by worldcheck, at its line.
TEST(Worldcheck, WarnsOfASettingTheGameDoesNotKnow) {
    const std::string folder = "worldcheck_settings_name";
    writeWorld(folder, "Settings.txt", "shadow on\nshaddow off\n");
    const CheckResult result = runWorldcheck(folder);
    EXPECT_EQ(result.output,
              "Settings.txt:2: warning: unknown setting \"shaddow\" (the game knows shadow, heading_line and title); it is skipped\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(gameSays(folder), "");
}

// A thing whose words run past a row of the carried panel is warned of at its
// declaration; one that fits is not.
TEST(Worldcheck, WarnsOfAThingTooLongForTheCarriedPanel) {
    const std::string fits(36, 'a'), over(37, 'b');
    const std::string folder = "worldcheck_carried_panel";
    writeWorld(folder, "hall.story",
               ("story 1\nthing short " + fits + "\nthing long " + over + "\ncarry 0 short\ngive message 1 long\n").c_str());
    const CheckResult result = runWorldcheck(folder);
    EXPECT_EQ(result.output,
              "hall.story:3: warning: the thing's words are 37 characters long; a row of the carried panel shows 36, the "
              "rest is cut\n");
}

namespace {

// A small four-legged character of the world's own, standing right behind a
// table: the sample character's head and shoulders show over it, so with no
// character in the world nothing is said; once the animal is the world's
// character, roombuild and worldcheck both report the place it is hidden.
TEST(Worldcheck, TheWorldsOwnCharacterIsJudgedBehindFurniture) {
    const std::string scene =
        "room r.txt\nmaterial floor plain 0.5 0.5 0.5\nmaterial wall plain 0.7 0.7 0.6\n"
        "material wood plain 0.5 0.3 0.1\nview v.bmp 0 6 8 0 -1 0\nbox floor -5 -1.2 -5 5 -1 5\n"
        "box wall -5 -1 -5 5 1 -4.6 solid\nbox wall -5 -1 4.6 5 1 5 solid\nbox wall -5 -1 -5 -4.6 1 5 solid\n"
        "box wall 4.6 -1 -5 5 1 5 solid\nbox wood -2 -1 -2.5 2 0.3 -1.5 solid\ncamera 0 -4.6 -4.6 4.6 4.6\n";
    const std::string folder = "wc-animal";
    mkdir(folder.c_str(), 0777);
    writeTextFile("animal.scene", scene.c_str());
    const std::string roombuild = "SDL_VIDEODRIVER=offscreen ASAN_OPTIONS=detect_leaks=0 " +
                                  std::string(GAME_ROOMBUILD_PATH) + " -q " + folder + " animal.scene";
    const ToolRun before = runTool(roombuild);
    ASSERT_EQ(before.status, 0) << before.err;
    EXPECT_EQ(before.err, "");
    figures::writeStandingFigure("animal", figures::quadruped());
    const ToolRun imported = runTool("ASAN_OPTIONS=detect_leaks=0 " + std::string(GAME_CHARIMPORT_PATH) +
                                     " --length 1 animal.gltf " + folder);
    ASSERT_EQ(imported.status, 0) << imported.err;
    const ToolRun after = runTool(roombuild);
    ASSERT_EQ(after.status, 0) << after.err;
    EXPECT_NE(after.err.find("animal.scene:12: warning: a player at "), std::string::npos) << after.err;
    EXPECT_NE(after.err.find("is hidden by scenery in view 0"), std::string::npos) << after.err;
    const CheckResult checked = runWorldcheck(folder, "-q");
    EXPECT_NE(checked.output.find("r.txt:9: warning: a player at "), std::string::npos) << checked.output;
    EXPECT_NE(checked.output.find("is hidden by scenery in view 0"), std::string::npos) << checked.output;
}

}  // namespace
