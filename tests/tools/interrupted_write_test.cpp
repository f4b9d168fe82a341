// A tool stopped by SIGKILL while it puts its files in place: charimport and
// roombuild stopped just before each step of their commit in turn
// (GAME_OUTPUT_SET_STOP, the output set's own stop point) leave every file of the
// world either its old or its new self, and the next run of the tool (even one that
// then fails on its input) finishes or undoes the interrupted one and says so,
// leaving the world wholly old or wholly new, with no staging folder left. Each
// file is compared whole; a file of the world's own is never touched.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "bounded_run.h"
#include "support/gl_context.h"
#include "tiny_character.h"

namespace {

using Files = std::map<std::string, std::string>;

// Every entry of a folder with its contents ("(folder)" for a folder).
Files folderContents(const std::string& folder) {
    Files files;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return files;
    while (dirent* entry = readdir(dir)) {
        if (!strcmp(entry->d_name, ".") || !strcmp(entry->d_name, "..")) continue;
        const std::string path = folder + "/" + entry->d_name;
        struct stat status;
        if (lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
            files[entry->d_name] = "(folder)";
            continue;
        }
        files[entry->d_name] = readWholeFile(path);
    }
    closedir(dir);
    return files;
}

void removeFolder(const std::string& folder) {
    for (const auto& entry : folderContents(folder)) {
        const std::string path = folder + "/" + entry.first;
        if (entry.second == "(folder)") removeFolder(path);
        else unlink(path.c_str());
    }
    rmdir(folder.c_str());
}

void writeFolder(const std::string& folder, const Files& files) {
    mkdir(folder.c_str(), 0777);
    for (const auto& f : files) writeFile((folder + "/" + f.first).c_str(), f.second.data(), f.second.size());
}

// Runs tool with arguments into "world" (holding oldFiles first) stopped at each
// step in turn until a run ends by itself, and checks the world after each stop
// and after the next run, recover (which fails on its input), has dealt with it.
void stopAtEachStep(const char* tool, const std::vector<std::string>& arguments,
                    const std::vector<std::string>& recover, const Files& oldFiles, const Files& newFiles,
                    const std::string& staging, const std::vector<std::string>& environment = {}) {
    int stoppedOld = 0, stoppedNew = 0;
    for (int stop = 1;; ++stop) {
        ASSERT_LT(stop, 60) << "the commit never ran to its end";
        removeFolder("world");
        writeFolder("world", oldFiles);
        std::vector<std::string> stopped = environment;
        stopped.push_back("GAME_OUTPUT_SET_STOP=" + std::to_string(stop));
        const BoundedRun run = runBounded(tool, arguments, stopped);
        if (run.signal == 0) {
            EXPECT_EQ(run.status, 0) << run.output;
            EXPECT_TRUE(folderContents("world") == newFiles) << "a whole run";
            break;
        }
        ASSERT_EQ(run.signal, SIGKILL) << "stop " << stop << ": " << run.output;
        // Right after the kill: every file of the world is its old or its new self.
        const Files killed = folderContents("world");
        for (const auto& f : newFiles) {
            auto found = killed.find(f.first);
            auto old = oldFiles.find(f.first);
            const bool whole = found == killed.end() || found->second == f.second ||
                               (old != oldFiles.end() && found->second == old->second);
            EXPECT_TRUE(whole) << "stop " << stop << ": " << f.first << " is neither its old nor its new self";
        }
        // The next run finishes or undoes the stopped one before it fails on its input.
        const BoundedRun next = runBounded(tool, recover, environment);
        EXPECT_NE(next.status, 0) << next.output;
        EXPECT_NE(next.output.find("world/" + staging + ": "), std::string::npos) << "stop " << stop << ": "
                                                                                  << next.output;
        const Files cleaned = folderContents("world");
        if (cleaned == oldFiles) ++stoppedOld;
        else if (cleaned == newFiles) ++stoppedNew;
        else ADD_FAILURE() << "stop " << stop << ": the world is neither wholly old nor wholly new";
    }
    // Stops before the marker undo the run; stops after it finish it.
    EXPECT_GT(stoppedOld, 0);
    EXPECT_GT(stoppedNew, 0);
    // A run after a clean one has nothing to say about leftovers.
    const BoundedRun again = runBounded(tool, arguments, environment);
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.output.find("stopped"), std::string::npos) << again.output;
}

// Two versions of every file differ (or the later has none), and the world holds a
// file of its own.
void expectAllDiffer(Files& oldFiles, Files& newFiles, const char* own) {
    for (const auto& f : oldFiles) {
        const auto after = newFiles.find(f.first);  // a file the new run no longer writes is gone
        EXPECT_TRUE(after == newFiles.end() || f.second != after->second) << f.first << " is the same before and after";
    }
    oldFiles[own] = newFiles[own] = "the world's own file, never touched\n";
}

TEST(InterruptedWrite, CharimportStoppedAtEachStepLeavesEachWorldWhollyOldOrWhollyNew) {
    Character before, after;
    before.colour = "0.8,0.2,0.2,1";
    after.colour = "0.2,0.2,0.8,1";
    after.width = 0.3f;
    after.walkEnd = "2";
    writeTextFile("before.gltf", characterText(before).c_str());
    writeTextFile("after.gltf", characterText(after).c_str());
    // Flat colours: lit, both would share the one palette bitmap.
    mkdir("old", 0777);
    mkdir("new", 0777);
    ASSERT_EQ(runBounded(GAME_CHARIMPORT_PATH, {"--no-shading", "before.gltf", "old"}).status, 0);
    ASSERT_EQ(runBounded(GAME_CHARIMPORT_PATH, {"--no-shading", "after.gltf", "new"}).status, 0);
    Files oldFiles = folderContents("old"), newFiles = folderContents("new");
    ASSERT_EQ(oldFiles.size(), 4u);
    // These walks set no foot down: their footstep files are alike, so the other
    // files are the ones that tell the two worlds apart.
    const std::string steps = oldFiles["run.steps"];
    ASSERT_EQ(steps, newFiles["run.steps"]);
    oldFiles.erase("run.steps");
    newFiles.erase("run.steps");
    expectAllDiffer(oldFiles, newFiles, "notes.txt");
    oldFiles["run.steps"] = newFiles["run.steps"] = steps;
    stopAtEachStep(GAME_CHARIMPORT_PATH, {"--no-shading", "after.gltf", "world"}, {"absent.gltf", "world"}, oldFiles, newFiles,
                   ".charimport-writing");
}

TEST(InterruptedWrite, RoombuildStoppedAtEachStepLeavesEachWorldWhollyOldOrWhollyNew) {
    // roombuild draws through Mesa, which keeps allocations until the process ends:
    // under the sanitizer build its runs go without the leak check, as the test
    // command runs roombuild's own tests.
    const char* asan = getenv("ASAN_OPTIONS");
    const std::vector<std::string> environment = {"ASAN_OPTIONS=" + std::string(asan ? asan : "") + ":detect_leaks=0"};
    // One view of an empty room, then of the same room with a table in it and its
    // view renamed: its picture and depth picture are other files (the old ones are
    // removed), its room file and roombuild's list of its files differ.
    const std::string room = "room r.txt\nmaterial m plain 0.5 0.5 0.5\nview v.bmp 0 5 5 0 -1 0\ncamera 0 -1 -1 1 1\n";
    writeTextFile("before.scene", room.c_str());
    std::string after = room + "box m -1 -1 -1 1 0 1 solid\n";
    after.replace(after.find("v.bmp"), 5, "w.bmp");
    writeTextFile("after.scene", after.c_str());
    mkdir("old", 0777);
    mkdir("new", 0777);
    ASSERT_EQ(runBounded(GAME_ROOMBUILD_PATH, {"-q", "old", "before.scene"}, environment).status, 0);
    ASSERT_EQ(runBounded(GAME_ROOMBUILD_PATH, {"-q", "new", "after.scene"}, environment).status, 0);
    Files oldFiles = folderContents("old"), newFiles = folderContents("new");
    ASSERT_EQ(oldFiles.size(), 5u);  // r.txt, v.bmp, v.depth, Room.txt, .roombuild-files
    ASSERT_EQ(newFiles.count("w.bmp"), 1u);
    ASSERT_EQ(newFiles.count("v.bmp"), 0u);
    // Room.txt names the same room file either way.
    oldFiles.erase("Room.txt");
    newFiles.erase("Room.txt");
    expectAllDiffer(oldFiles, newFiles, "notes.txt");
    oldFiles["Room.txt"] = newFiles["Room.txt"] = folderContents("new")["Room.txt"];
    stopAtEachStep(GAME_ROOMBUILD_PATH, {"-q", "world", "after.scene"}, {"-q", "world", "absent.scene"}, oldFiles,
                   newFiles, ".roombuild-writing", environment);
}

}  // namespace
