// World folders planted by a stranger, given to each of the four writing tools
// (roombuild, charimport, chargen, depthconvert), the real executables: a staging
// folder that is a symbolic link to a folder outside, a marker naming "../" or an
// absolute file outside, an ".old" folder that is a link outside, a marker that is
// a link or a FIFO, a staging folder holding links outside, a folder on a written
// name's way that is a link outside. A file outside the world must survive
// byte-identical every time; a plant the tool cannot trust is refused with its
// name said and left as it is; a staging folder of plain links is cleared (the
// links removed, never followed) and the run goes on.
#include <gtest/gtest.h>

#include <dirent.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "bounded_run.h"
#include "run_tool.h"
#include "support/gl_context.h"
#include "tiny_character.h"

namespace {

const char kKeep[] = "a file outside the world, which must survive\n";

// One tool: its staging folder's name and its command line into a world folder.
struct WritingTool {
    const char* name;
    const char* staging;
    std::vector<std::string> (*arguments)(const std::string& world);
};

std::vector<std::string> roombuildArguments(const std::string& world) { return {world, "hostile.scene"}; }
std::vector<std::string> charimportArguments(const std::string& world) { return {"hostile.gltf", world}; }
std::vector<std::string> chargenArguments(const std::string& world) { return {world}; }
std::vector<std::string> depthconvertArguments(const std::string& world) {
    return {"hostile.pfm", world + "/view.depth"};
}

const WritingTool kTools[] = {
    {GAME_ROOMBUILD_PATH, ".roombuild-writing", roombuildArguments},
    {GAME_CHARIMPORT_PATH, ".charimport-writing", charimportArguments},
    {GAME_CHARGEN_PATH, ".chargen-writing", chargenArguments},
    {GAME_DEPTHCONVERT_PATH, ".depthconvert-writing", depthconvertArguments},
};

// A plant: what is put into the world (W) before the run, outside (O) being the
// folder outside holding keep.txt; whether the run must refuse.
struct Plant {
    const char* name;
    void (*plant)(const std::string& world, const std::string& staging, const std::string& outside);
    bool refused;
};

std::string absolute(const std::string& name) {
    char buffer[PATH_MAX];
    return std::string(realpath(name.c_str(), buffer) ? buffer : name.c_str());
}

void stagingLink(const std::string& world, const std::string& staging, const std::string& outside) {
    ASSERT_EQ(symlink(absolute(outside).c_str(), (world + "/" + staging).c_str()), 0);
}

// A staging folder with its marker naming names, and each named file staged.
void markedStaging(const std::string& world, const std::string& staging, const char* names) {
    const std::string s = world + "/" + staging;
    ASSERT_EQ(mkdir(s.c_str(), 0777), 0);
    mkdir((s + "/.old").c_str(), 0777);
    writeTextFile((s + "/.complete").c_str(), names);
    writeTextFile((s + "/Room.txt").c_str(), "planted\n");
}

void markerUp(const std::string& world, const std::string& staging, const std::string&) {
    markedStaging(world, staging, "../keep.txt\n");
}
void markerUpFar(const std::string& world, const std::string& staging, const std::string& outside) {
    markedStaging(world, staging, ("Room.txt\n../../" + outside + "/keep.txt\n").c_str());
}
void markerAbsolute(const std::string& world, const std::string& staging, const std::string& outside) {
    markedStaging(world, staging, (absolute(outside) + "/keep.txt\n").c_str());
}
void markerInnerUp(const std::string& world, const std::string& staging, const std::string& outside) {
    markedStaging(world, staging, ("sounds/../../" + outside + "/keep.txt\n").c_str());
}
void oldLink(const std::string& world, const std::string& staging, const std::string& outside) {
    markedStaging(world, staging, "Room.txt\n");
    writeTextFile((world + "/Room.txt").c_str(), "the world's own\n");
    const std::string old = world + "/" + staging + "/.old";
    rmdir(old.c_str());
    ASSERT_EQ(symlink(absolute(outside).c_str(), old.c_str()), 0);
}
void markerLink(const std::string& world, const std::string& staging, const std::string& outside) {
    const std::string s = world + "/" + staging;
    ASSERT_EQ(mkdir(s.c_str(), 0777), 0);
    ASSERT_EQ(symlink(absolute(outside + "/keep.txt").c_str(), (s + "/.complete").c_str()), 0);
}
void markerFifo(const std::string& world, const std::string& staging, const std::string&) {
    const std::string s = world + "/" + staging;
    ASSERT_EQ(mkdir(s.c_str(), 0777), 0);
    ASSERT_EQ(mkfifo((s + "/.complete").c_str(), 0666), 0);
}
void stagedFolderLink(const std::string& world, const std::string& staging, const std::string& outside) {
    markedStaging(world, staging, "sounds/keep.txt\n");
    ASSERT_EQ(symlink(absolute(outside).c_str(), (world + "/sounds").c_str()), 0);
    mkdir((world + "/" + staging + "/sounds").c_str(), 0777);
    writeTextFile((world + "/" + staging + "/sounds/keep.txt").c_str(), "planted\n");
}
// No marker: the staging folder is removed, and the links in it with it.
void linksInside(const std::string& world, const std::string& staging, const std::string& outside) {
    const std::string s = world + "/" + staging;
    ASSERT_EQ(mkdir(s.c_str(), 0777), 0);
    ASSERT_EQ(symlink(absolute(outside).c_str(), (s + "/.old").c_str()), 0);
    ASSERT_EQ(symlink(absolute(outside).c_str(), (s + "/folder").c_str()), 0);
    ASSERT_EQ(symlink(absolute(outside + "/keep.txt").c_str(), (s + "/file").c_str()), 0);
}

const Plant kPlants[] = {
    {"StagingIsALinkOutside", stagingLink, true},
    {"MarkerNamesUp", markerUp, true},
    {"MarkerNamesFarUp", markerUpFar, true},
    {"MarkerNamesAbsolute", markerAbsolute, true},
    {"MarkerNamesUpInside", markerInnerUp, true},
    {"OldIsALinkOutside", oldLink, true},
    {"MarkerIsALinkOutside", markerLink, true},
    {"MarkerIsAFifo", markerFifo, true},
    {"FolderOnTheWayIsALink", stagedFolderLink, true},
    {"StagingHoldsLinksOutside", linksInside, false},
};

// Every entry below a folder, with its bytes (links as their target).
std::string folderPicture(const std::string& folder) {
    std::string picture;
    for (const std::string& name : folderEntries(folder)) {
        const std::string path = folder + "/" + name;
        struct stat status;
        if (lstat(path.c_str(), &status) != 0) continue;
        if (S_ISLNK(status.st_mode)) {
            char target[PATH_MAX + 1] = {};
            readlink(path.c_str(), target, PATH_MAX);
            picture += name + " -> " + target + "\n";
        } else if (S_ISDIR(status.st_mode)) {
            picture += name + "/ {" + folderPicture(path) + "}\n";
        } else if (S_ISREG(status.st_mode)) {
            picture += name + " = " + readWholeFile(path) + "\n";
        } else {
            picture += name + " (other)\n";
        }
    }
    return picture;
}

void writeInputs() {
    writeTextFile("hostile.scene",
                  "room r.txt\n"
                  "material m plain 0.5 0.5 0.5\n"
                  "view v.bmp 0 5 5 0 -1 0\n"
                  "camera 0 -1 -1 1 1\n");
    writeTextFile("hostile.gltf", characterText(Character()).c_str());
    std::string pfm = "Pf\n1024 768\n-1.0\n";
    std::vector<float> depths(1024 * 768, 5.0f);
    pfm.append(reinterpret_cast<const char*>(depths.data()), depths.size() * sizeof(float));
    writeFile("hostile.pfm", pfm.data(), pfm.size());
}

TEST(HostileWorld, NoToolFollowsWhatIsPlantedInTheWorldFolder) {
    // roombuild draws through Mesa, which keeps its allocations until the process
    // ends: under the sanitizer build the tools run without the leak check, as the
    // test command runs roombuild's own tests.
    const char* asan = getenv("ASAN_OPTIONS");
    const std::vector<std::string> environment = {"ASAN_OPTIONS=" + std::string(asan ? asan : "") + ":detect_leaks=0"};
    writeInputs();
    for (const WritingTool& tool : kTools) {
        const std::string toolName = strrchr(tool.name, '/') + 1;
        for (const Plant& plant : kPlants) {
            const std::string name = toolName + "." + plant.name;
            const std::string root = "case-" + toolName + "-" + plant.name;
            ASSERT_EQ(mkdir(root.c_str(), 0777), 0);
            const std::string world = root + "/world", outside = root + "/outside";
            ASSERT_EQ(mkdir(world.c_str(), 0777), 0);
            ASSERT_EQ(mkdir(outside.c_str(), 0777), 0);
            writeTextFile((outside + "/keep.txt").c_str(), kKeep);
            writeTextFile((root + "/keep.txt").c_str(), kKeep);
            plant.plant(world, tool.staging, outside);
            const std::string outsideBefore = folderPicture(outside);
            const std::string worldBefore = folderPicture(world);

            const BoundedRun run = runBounded(tool.name, tool.arguments(world), environment);

            EXPECT_EQ(readWholeFile(outside + "/keep.txt"), kKeep) << name << ": " << run.output;
            EXPECT_EQ(readWholeFile(root + "/keep.txt"), kKeep) << name << ": " << run.output;
            EXPECT_EQ(folderPicture(outside), outsideBefore) << name << ": " << run.output;
            if (plant.refused) {
                EXPECT_EQ(run.status, 1) << name << " (signal " << run.signal << "): " << run.output;
                EXPECT_NE(run.output.find(tool.staging), std::string::npos) << name << ": " << run.output;
                EXPECT_NE(run.output.find("left as it is"), std::string::npos) << name << ": " << run.output;
                EXPECT_EQ(folderPicture(world), worldBefore) << name << ": the plant is left alone";
            } else {
                EXPECT_EQ(run.status, 0) << name << ": " << run.output;
                EXPECT_NE(run.output.find("removed the unfinished files"), std::string::npos) << name << ": "
                                                                                               << run.output;
                struct stat status;
                EXPECT_NE(lstat((world + "/" + tool.staging).c_str(), &status), 0) << name;
            }
        }
    }
}

// Writing beyond a file-size limit (as on a disk that is full): chargen and
// charimport say which file and why, end with status 1, and leave the world as it
// was.
TEST(HostileWorld, AWriteThatFailsSaysWhy) {
    writeInputs();
    const struct {
        const char* name;
        std::string command;
        const char* says;
    } cases[] = {
        {"chargen", std::string(GAME_CHARGEN_PATH) + " limit-chargen", "chargen: cannot write the character into "
                                                                       "limit-chargen: File too large"},
        {"charimport", std::string(GAME_CHARIMPORT_PATH) + " hostile.gltf limit-charimport",
         "cannot write terror.bmp into limit-charimport: File too large"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string world = std::string("limit-") + c.name;
        ASSERT_EQ(mkdir(world.c_str(), 0777), 0);
        writeTextFile((world + "/Room.txt").c_str(), "1 old.txt\n");
        const ToolRun run = runTool("ulimit -f 40; " + c.command);
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_EQ(folderPicture(world), "Room.txt = 1 old.txt\n\n");
    }
}

}  // namespace
