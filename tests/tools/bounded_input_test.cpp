// Every tool given an input that is 10 GB of sparse zeros, /dev/zero or a FIFO
// (the real executables: roombuild's scene and the world's Settings.txt, worldcheck's
// room list, room file and model, preview's room file, charimport's glTF, chargen's
// Settings.txt, depthconvert's depth image). Each is refused by its size or its
// kind with the file named and the reason said, status 1, and a peak under 256 MB;
// a FIFO is never opened for reading, so no run waits on it (a run that did would
// end by the hang guard's alarm and fail here).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "bounded_run.h"
#include "support/gl_context.h"

namespace {

const long kPeakLimitKb = 256 * 1024;

// The three hostile inputs, each made at name (a FIFO, a sparse file, a link to
// /dev/zero when the tool reads the name from a world folder, else /dev/zero).
enum Kind { kSparse, kZero, kFifo };
const char* const kKindNames[] = {"sparse-10GB", "dev-zero", "fifo"};

// Makes the input at name; returns the name to give the tool.
std::string makeInput(Kind kind, const std::string& name, bool inWorld) {
    if (kind == kSparse) {
        FILE* f = fopen(name.c_str(), "wb");
        if (!f) return "";
        fclose(f);
        return truncate(name.c_str(), off_t(10) << 30) == 0 ? name : "";
    }
    if (kind == kFifo) return mkfifo(name.c_str(), 0666) == 0 ? name : "";
    if (!inWorld) return "/dev/zero";
    return symlink("/dev/zero", name.c_str()) == 0 ? name : "";
}

// One tool and input: how the case is set up in its own folder, what is run.
struct BoundedCase {
    const char* name;
    const char* tool;
    // Makes what the case needs in folder (the input through makeInput) and gives
    // the arguments and the name the message must hold.
    std::vector<std::string> (*setUp)(Kind kind, const std::string& folder, std::string& named);
};

const char kRoom[] =
    "room r.txt\nmaterial m plain 0.5 0.5 0.5\nview v.bmp 0 5 5 0 -1 0\ncamera 0 -1 -1 1 1\nshadow on\n";

std::vector<std::string> roombuildScene(Kind kind, const std::string& folder, std::string& named) {
    mkdir((folder + "/w").c_str(), 0777);
    named = makeInput(kind, folder + "/in.scene", false);
    return {folder + "/w", named};
}
std::vector<std::string> roombuildSettings(Kind kind, const std::string& folder, std::string& named) {
    mkdir((folder + "/w").c_str(), 0777);
    writeTextFile((folder + "/in.scene").c_str(), kRoom);
    named = makeInput(kind, folder + "/w/Settings.txt", true);
    return {folder + "/w", folder + "/in.scene"};
}
std::vector<std::string> worldcheckList(Kind kind, const std::string& folder, std::string& named) {
    named = makeInput(kind, folder + "/Room.txt", true);
    named = "Room.txt";
    return {folder};
}
std::vector<std::string> worldcheckRoom(Kind kind, const std::string& folder, std::string& named) {
    writeTextFile((folder + "/Room.txt").c_str(), "1 r.txt\n");
    makeInput(kind, folder + "/r.txt", true);
    named = "r.txt";
    return {folder};
}
std::vector<std::string> worldcheckModel(Kind kind, const std::string& folder, std::string& named) {
    writeTextFile((folder + "/Room.txt").c_str(), "0\n");
    makeInput(kind, folder + "/terror.txt", true);
    named = "terror.txt";
    return {folder};
}
std::vector<std::string> previewRoom(Kind kind, const std::string& folder, std::string& named) {
    named = makeInput(kind, folder + "/r.txt", false);
    return {named, "0", folder + "/out.png"};
}
std::vector<std::string> charimportGltf(Kind kind, const std::string& folder, std::string& named) {
    mkdir((folder + "/w").c_str(), 0777);
    named = makeInput(kind, folder + "/in.glb", false);
    return {named, folder + "/w"};
}
std::vector<std::string> chargenSettings(Kind kind, const std::string& folder, std::string& named) {
    named = makeInput(kind, folder + "/Settings.txt", true);
    return {"--shadow", "on", folder};
}
std::vector<std::string> depthconvertImage(Kind kind, const std::string& folder, std::string& named) {
    named = makeInput(kind, folder + "/in.png", false);
    return {named, folder + "/out.depth"};
}

const BoundedCase kCases[] = {
    {"roombuild-scene", GAME_ROOMBUILD_PATH, roombuildScene},
    {"roombuild-settings", GAME_ROOMBUILD_PATH, roombuildSettings},
    {"worldcheck-list", GAME_WORLDCHECK_PATH, worldcheckList},
    {"worldcheck-room", GAME_WORLDCHECK_PATH, worldcheckRoom},
    {"worldcheck-model", GAME_WORLDCHECK_PATH, worldcheckModel},
    {"preview-room", GAME_PREVIEW_PATH, previewRoom},
    {"charimport-gltf", GAME_CHARIMPORT_PATH, charimportGltf},
    {"chargen-settings", GAME_CHARGEN_PATH, chargenSettings},
    {"depthconvert-image", GAME_DEPTHCONVERT_PATH, depthconvertImage},
};

TEST(BoundedInput, EveryToolRefusesHugeEndlessAndWaitingInputsAtOnce) {
    // The drawing tools go without the leak check under the sanitizer build, as the
    // test command runs roombuild's own tests (Mesa keeps its allocations).
    const char* asan = getenv("ASAN_OPTIONS");
    const std::vector<std::string> environment = {"ASAN_OPTIONS=" + std::string(asan ? asan : "") + ":detect_leaks=0"};
    for (const BoundedCase& c : kCases) {
        for (Kind kind : {kSparse, kZero, kFifo}) {
            const std::string name = std::string(c.name) + "." + kKindNames[kind];
            SCOPED_TRACE(name);
            const std::string folder = "bounded-" + name;
            ASSERT_EQ(mkdir(folder.c_str(), 0777), 0);
            std::string named;
            const std::vector<std::string> arguments = c.setUp(kind, folder, named);
            ASSERT_FALSE(named.empty());
            const BoundedRun run = runBounded(c.tool, arguments, environment);
            EXPECT_EQ(run.status, 1) << "signal " << run.signal << ": " << run.output;
            EXPECT_NE(run.output.find(named), std::string::npos) << run.output;
            const bool said = run.output.find("not a regular file") != std::string::npos ||
                              run.output.find("not a file") != std::string::npos ||
                              run.output.find("larger than") != std::string::npos;
            EXPECT_TRUE(said) << run.output;
            EXPECT_LT(run.output.size(), 2000u) << run.output;
            EXPECT_LT(run.peakKb, kPeakLimitKb);
            printf("%-36s status %d, peak %ld KB\n", name.c_str(), run.status, run.peakKb);
        }
    }
}

}  // namespace
