// OutputSet; see output_set.h.
#include "output_set.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kMarker[] = "/.complete";
const char kOld[] = "/.old";
const char kScratch[] = "/.scratch";
// The staged removals: the plain names of the last run's files this run drops.
const char kRemovals[] = "/.remove";

// Counts the steps of a commit and stops the process before the one
// GAME_OUTPUT_SET_STOP names.
void step() {
    static int count = 0;
    static const char* stop = getenv("GAME_OUTPUT_SET_STOP");
    if (stop && ++count == atoi(stop)) raise(SIGKILL);
}

// Whether a name read from a kept list may be used: a plain name in the folder.
bool plainName(const std::string& name) {
    return !name.empty() && name[0] != '.' && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.size() < 256;
}

// The plain names a list file holds, one a line, read within a bound; a symbolic
// link or anything but a regular file there holds none.
std::vector<std::string> listedNames(const std::string& path) {
    std::vector<std::string> names;
    struct stat status;
    if (lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > (1 << 20)) return names;
    FILE* f = fopen(path.c_str(), "r");
    if (!f) return names;
    char line[4096];
    while (fgets(line, sizeof line, f)) {
        line[strcspn(line, "\r\n")] = 0;
        if (plainName(line)) names.push_back(line);
    }
    fclose(f);
    return names;
}

// Writes names, one a line, to path; false on failure.
bool writeNames(const std::string& path, const std::vector<std::string>& names) {
    FILE* f = fopen(path.c_str(), "w");
    if (!f) return false;
    for (const std::string& name : names) fprintf(f, "%s\n", name.c_str());
    const bool ok = fflush(f) == 0 && fsync(fileno(f)) == 0;
    return fclose(f) == 0 && ok;
}

// Moves aside (into the staging folder's old files, removed with it) each staged
// removal that is still a regular file of the folder; again after a stop, it skips
// what is gone.
bool removeStale(const std::string& folder, const std::string& staging, std::string& error) {
    for (const std::string& name : listedNames(staging + kRemovals)) {
        const std::string target = folder + "/" + name;
        struct stat status;
        if (lstat(target.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) continue;
        step();
        if (rename(target.c_str(), (staging + kOld + "/" + name).c_str()) != 0) {
            error = "cannot remove " + target + ": " + strerror(errno);
            return false;
        }
    }
    return true;
}

bool exists(const std::string& path) {
    struct stat status;
    return lstat(path.c_str(), &status) == 0;
}

// Removes a folder this module made and everything in it (files and folders it
// made; symbolic links are removed, never followed).
void removeTree(const std::string& path) {
    if (DIR* dir = opendir(path.c_str())) {
        while (dirent* entry = readdir(dir)) {
            if (!strcmp(entry->d_name, ".") || !strcmp(entry->d_name, "..")) continue;
            const std::string inner = path + "/" + entry->d_name;
            struct stat status;
            if (lstat(inner.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) removeTree(inner);
            else unlink(inner.c_str());
        }
        closedir(dir);
    }
    rmdir(path.c_str());
}

// Writes the marker: the names, one a line, made whole before it appears.
bool writeMarker(const std::string& staging, const std::vector<std::string>& names) {
    const std::string part = staging + "/.complete-part";
    FILE* f = fopen(part.c_str(), "w");
    if (!f) return false;
    for (const std::string& name : names) fprintf(f, "%s\n", name.c_str());
    const bool ok = fflush(f) == 0 && fsync(fileno(f)) == 0;
    if (fclose(f) != 0 || !ok) return false;
    return rename(part.c_str(), (staging + kMarker).c_str()) == 0;
}

// The names the marker lists.
std::vector<std::string> markerNames(const std::string& staging) {
    std::vector<std::string> names;
    FILE* f = fopen((staging + kMarker).c_str(), "r");
    if (!f) return names;
    char line[4096];
    while (fgets(line, sizeof line, f)) {
        line[strcspn(line, "\n")] = 0;
        if (line[0]) names.push_back(line);
    }
    fclose(f);
    return names;
}

// Makes the folders that name (a path relative to base, such as "sounds/step.wav")
// lies in, below base; those already there are kept.
void makeParents(const std::string& base, const std::string& name) {
    for (size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', slash + 1))
        mkdir((base + "/" + name.substr(0, slash)).c_str(), 0777);
}

// Moves each named file of the staging folder in, its old one aside first; the
// names already moved are skipped, so a move stopped halfway can be run again.
bool moveIn(const std::string& folder, const std::string& staging, const std::vector<std::string>& names,
            std::string& error) {
    for (const std::string& name : names) {
        const std::string fresh = staging + "/" + name, target = folder + "/" + name;
        const std::string old = staging + kOld + "/" + name;
        if (!exists(fresh)) continue;  // already in place
        makeParents(staging + kOld, name);
        makeParents(folder, name);
        if (exists(target) && !exists(old)) {
            step();
            if (rename(target.c_str(), old.c_str()) != 0) {
                error = "cannot move " + target + " aside: " + strerror(errno);
                return false;
            }
        }
        step();
        if (rename(fresh.c_str(), target.c_str()) != 0) {
            error = "cannot put " + target + " in place: " + strerror(errno);
            return false;
        }
    }
    return true;
}

// Flushes a written file to the disk, so the marker never names a file still only
// in memory.
bool flushFile(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return false;
    const bool ok = fsync(fd) == 0;
    close(fd);
    return ok;
}

}  // namespace

bool OutputSet::take(const std::string& folderName, const std::string& toolName) {
    tool = toolName;
    folder = folderName.empty() ? "." : folderName;
    staging = folder + "/." + tool + "-writing";
    names.clear();
    committed = false;
    struct stat status;
    if (stat(folder.c_str(), &status) != 0) return true;  // nothing there yet
    if (lock < 0) {
        lock = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (lock < 0 || flock(lock, LOCK_EX) != 0) {
            error = "cannot use the folder " + folder + ": " + strerror(errno);
            if (lock >= 0) close(lock);
            lock = -1;
            return false;
        }
    }
    if (!exists(staging)) return true;
    if (exists(staging + kMarker)) {
        std::string why;
        if (!moveIn(folder, staging, markerNames(staging), why) || !removeStale(folder, staging, why)) {
            error = "cannot finish the interrupted run in " + staging + ": " + why;
            return false;
        }
        fprintf(stderr, "%s: %s: finished putting in place the files of a run that was stopped\n", tool.c_str(),
                staging.c_str());
    } else {
        fprintf(stderr, "%s: %s: removed the unfinished files of a run that was stopped\n", tool.c_str(),
                staging.c_str());
    }
    removeTree(staging);
    return true;
}

bool OutputSet::begin() {
    struct stat status;
    if (stat(folder.c_str(), &status) != 0 && mkdir(folder.c_str(), 0777) != 0) {
        error = "cannot make the folder " + folder + ": " + strerror(errno);
        return false;
    }
    if (!take(folder, tool)) return false;
    if (mkdir(staging.c_str(), 0777) != 0 || mkdir((staging + kOld).c_str(), 0777) != 0 ||
        mkdir((staging + kScratch).c_str(), 0777) != 0) {
        error = "cannot make " + staging + ": " + strerror(errno);
        removeTree(staging);
        return false;
    }
    return true;
}

std::string OutputSet::path(const std::string& name, bool listed) {
    names.push_back(name);
    if (!listed) unlisted.push_back(name);
    makeParents(staging, name);
    return staging + "/" + name;
}

std::string OutputSet::scratch(const std::string& name) { return staging + kScratch + "/" + name; }

bool OutputSet::commit() {
    for (const std::string& name : names) {
        struct stat status;
        const std::string target = folder + "/" + name;
        if (lstat(target.c_str(), &status) == 0 && !S_ISREG(status.st_mode) && !S_ISLNK(status.st_mode)) {
            error = target + " is not a file (a folder?); it is left as it is";
            return false;
        }
        if (!flushFile(staging + "/" + name)) {
            error = "cannot write " + target + ": " + strerror(errno);
            return false;
        }
    }
    if (keepList) {
        // This run's list, put in place with its files, and the last run's files it
        // does not write, staged for removal before the marker makes the run count.
        const std::string listName = "." + tool + "-files";
        std::vector<std::string> listed, stale;
        auto among = [](const std::vector<std::string>& list, const std::string& name) {
            for (const std::string& n : list)
                if (n == name) return true;
            return false;
        };
        for (const std::string& name : names)
            if (plainName(name) && !among(unlisted, name)) listed.push_back(name);
        for (const std::string& name : listedNames(folder + "/" + listName))
            if (!among(names, name)) stale.push_back(name);
        names.push_back(listName);
        if (!writeNames(staging + "/" + listName, listed) || !writeNames(staging + kRemovals, stale)) {
            error = "cannot write into " + staging + ": " + strerror(errno);
            return false;
        }
    }
    step();
    if (!writeMarker(staging, names)) {
        error = "cannot write into " + staging + ": " + strerror(errno);
        return false;
    }
    // Stopped from here on, the next run finishes the moves and removals.
    if (!moveIn(folder, staging, names, error) || !removeStale(folder, staging, error)) return false;
    committed = true;
    step();
    removeTree(staging);
    return true;
}

void OutputSet::abandon() {
    if (!staging.empty() && !committed && exists(staging) && !exists(staging + kMarker)) removeTree(staging);
    if (lock >= 0) close(lock);
    lock = -1;
}
