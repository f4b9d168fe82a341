// A tool stopped by SIGKILL while it puts its files in place: charimport stopped
// just before each step of its commit in turn (GAME_OUTPUT_SET_STOP, the output
// set's own stop point) leaves every file of the world either its old or its new
// self, and the next run of the tool (even one that then fails on its input)
// finishes or undoes the interrupted one and says so, leaving the world wholly old
// or wholly new, with no staging folder left. Each file is compared whole.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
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
        std::string bytes;
        if (FILE* f = fopen(path.c_str(), "rb")) {
            char buffer[65536];
            size_t n;
            while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
            fclose(f);
        }
        files[entry->d_name] = bytes;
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

TEST(InterruptedWrite, CharimportStoppedAtEachStepLeavesEachWorldWhollyOldOrWhollyNew) {
    Character before, after;
    before.colour = "0.8,0.2,0.2,1";
    after.colour = "0.2,0.2,0.8,1";
    after.width = 0.3f;
    after.walkEnd = "2";
    writeTextFile("before.gltf", characterText(before).c_str());
    writeTextFile("after.gltf", characterText(after).c_str());
    ASSERT_EQ(runBounded(GAME_CHARIMPORT_PATH, {"before.gltf", "old"}).status, 0);
    ASSERT_EQ(runBounded(GAME_CHARIMPORT_PATH, {"after.gltf", "new"}).status, 0);
    Files oldFiles = folderContents("old"), newFiles = folderContents("new");
    oldFiles["notes.txt"] = newFiles["notes.txt"] = "the world's own file, never touched\n";
    ASSERT_EQ(oldFiles.size(), 4u);
    for (const auto& f : oldFiles) {
        if (f.first == "notes.txt") continue;
        EXPECT_NE(f.second, newFiles[f.first]) << f.first << " is the same before and after";
    }

    int stoppedOld = 0, stoppedNew = 0;
    for (int stop = 1;; ++stop) {
        ASSERT_LT(stop, 40) << "the commit never ran to its end";
        removeFolder("world");
        writeFolder("world", oldFiles);
        const BoundedRun run = runBounded(GAME_CHARIMPORT_PATH, {"after.gltf", "world"},
                                          {"GAME_OUTPUT_SET_STOP=" + std::to_string(stop)});
        if (run.signal == 0) {
            EXPECT_EQ(run.status, 0) << run.output;
            EXPECT_EQ(folderContents("world"), newFiles) << "a whole run";
            break;
        }
        ASSERT_EQ(run.signal, SIGKILL) << "stop " << stop << ": " << run.output;
        // Right after the kill: every file of the world is its old or its new self.
        const Files killed = folderContents("world");
        for (const auto& f : newFiles) {
            auto found = killed.find(f.first);
            const bool whole = found == killed.end() || found->second == oldFiles[f.first] || found->second == f.second;
            EXPECT_TRUE(whole) << "stop " << stop << ": " << f.first << " is neither its old nor its new self";
        }
        // The next run finishes or undoes the stopped one before it fails on its input.
        const BoundedRun next = runBounded(GAME_CHARIMPORT_PATH, {"absent.gltf", "world"});
        EXPECT_EQ(next.status, 1) << next.output;
        EXPECT_NE(next.output.find("world/.charimport-writing: "), std::string::npos) << "stop " << stop << ": "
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
    const BoundedRun again = runBounded(GAME_CHARIMPORT_PATH, {"after.gltf", "world"});
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.output.find("stopped"), std::string::npos) << again.output;
}

}  // namespace
