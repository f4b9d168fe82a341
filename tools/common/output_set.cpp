// OutputSet; see output_set.h. Every folder it touches is opened by descriptor
// without following a symbolic link (openat with O_NOFOLLOW | O_DIRECTORY), and
// every file is named relative to its folder's descriptor (renameat, unlinkat), so
// nothing planted in a world folder can lead a move or a removal outside it.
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

const char kMarker[] = ".complete";
const char kMarkerPart[] = ".complete-part";
const char kOld[] = ".old";
const char kScratch[] = ".scratch";
const long kMarkerMaxBytes = 1 << 20;  // far more than any tool's list of names
// The staged removals: the last run's files (by the kept list) this run drops.
const char kRemovals[] = ".remove";

// Counts the steps of a commit and stops the process before the one
// GAME_OUTPUT_SET_STOP names.
void step() {
    static int count = 0;
    static const char* stop = getenv("GAME_OUTPUT_SET_STOP");
    if (stop && ++count == atoi(stop)) raise(SIGKILL);
}

// Opens the folder name inside the folder at, never through a symbolic link; -1
// when it is missing, a link or not a folder.
int openFolder(int at, const char* name) {
    return openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// What is at name inside the folder at, the link itself when it is one: 0 when
// nothing is there, else the st_mode.
mode_t kindAt(int at, const char* name) {
    struct stat status;
    return fstatat(at, name, &status, AT_SYMLINK_NOFOLLOW) == 0 ? status.st_mode : 0;
}

// Removes the folder name inside at, and everything in it: folders are opened
// without following links and emptied, every other entry (links too) is unlinked
// from its own folder's descriptor. Nothing outside the folder is touched.
void removeTreeAt(int at, const char* name) {
    const int fd = openFolder(at, name);
    if (fd < 0) return;  // a link or a file planted there is left as it is
    const int listFd = dup(fd);
    if (DIR* dir = listFd >= 0 ? fdopendir(listFd) : nullptr) {
        while (dirent* entry = readdir(dir)) {
            if (!strcmp(entry->d_name, ".") || !strcmp(entry->d_name, "..")) continue;
            if (S_ISDIR(kindAt(fd, entry->d_name))) removeTreeAt(fd, entry->d_name);
            else unlinkat(fd, entry->d_name, 0);
        }
        closedir(dir);
    } else if (listFd >= 0) {
        close(listFd);
    }
    close(fd);
    unlinkat(at, name, AT_REMOVEDIR);
}

// Whether name is a staging folder's name (".TOOL-writing"), which no written file
// may take.
bool stagingName(const std::string& name) {
    const std::string end = "-writing";
    return name.size() > end.size() + 1 && name[0] == '.' &&
           name.compare(name.size() - end.size(), end.size(), end) == 0;
}

// The parts of a name between its slashes.
std::vector<std::string> nameParts(const std::string& name) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t slash = name.find('/', start);
        parts.push_back(name.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos) return parts;
        start = slash + 1;
    }
}

// Whether name is one a set may put in place: a plain file name, or one inside
// plain folder names ("sounds/step.wav"); nothing absolute, empty, "." or "..",
// no backslash or control character, no staging folder's name.
bool plainName(const std::string& name) {
    if (name.empty() || name.size() > 1024) return false;
    for (char c : name)
        if ((unsigned char)c < 32 || c == '\\') return false;
    for (const std::string& part : nameParts(name))
        if (part.empty() || part == "." || part == ".." || part.size() > 255 || stagingName(part)) return false;
    return true;
}

// Opens the folder that name's last part lies in, below the folder base, each step
// without following a link; made when create is set and it is missing. -1 when a
// part is missing (and not made), a link or not a folder; leaf gets the last part.
int openParent(int base, const std::string& name, bool create, std::string& leaf) {
    std::vector<std::string> parts = nameParts(name);
    leaf = parts.back();
    parts.pop_back();
    int at = dup(base);
    for (const std::string& part : parts) {
        if (at < 0) return -1;
        int next = openFolder(at, part.c_str());
        if (next < 0 && errno == ENOENT && create && mkdirat(at, part.c_str(), 0777) == 0)
            next = openFolder(at, part.c_str());
        close(at);
        at = next;
    }
    return at;
}

// Whether a name read from a kept list may be used: a plain name in the folder
// itself, not a dot-file.
bool listableName(const std::string& name) {
    if (name.empty() || name.size() > 255 || name[0] == '.') return false;
    for (char c : name)
        if ((unsigned char)c < 32 || c == '/' || c == '\\') return false;
    return true;
}

// The listable names the file name inside the folder at holds, one a line: read
// without following a link, a regular file within kMarkerMaxBytes, else none.
std::vector<std::string> listedNames(int at, const char* name) {
    std::vector<std::string> names;
    const int fd = openat(at, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat status;
    if (fd < 0 || fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > kMarkerMaxBytes) {
        if (fd >= 0) close(fd);
        return names;
    }
    std::string text((size_t)status.st_size, '\0');
    const ssize_t got = read(fd, &text[0], text.size());
    close(fd);
    if (got != (ssize_t)text.size()) return names;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (listableName(line)) names.push_back(line);
    }
    return names;
}

// Writes names, one a line, into a new file name inside the folder at; false on failure.
bool writeNames(int at, const char* name, const std::vector<std::string>& names) {
    unlinkat(at, name, 0);
    const int fd = openat(at, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    std::string text;
    for (const std::string& n : names) text += n + "\n";
    bool ok = write(fd, text.data(), text.size()) == (ssize_t)text.size() && fsync(fd) == 0;
    return close(fd) == 0 && ok;
}

// Moves aside (into the staging folder's .old, removed with it) each staged removal
// that is still a regular file of the folder; after a stop it skips what is gone.
bool removeStale(int folderFd, const std::string& folder, int staging, std::string& error) {
    const std::vector<std::string> stale = listedNames(staging, kRemovals);
    if (stale.empty()) return true;
    const int oldFd = openFolder(staging, kOld);
    if (oldFd < 0) {
        error = std::string("its ") + kOld + " folder is missing or not a folder";
        return false;
    }
    for (const std::string& name : stale) {
        if (!S_ISREG(kindAt(folderFd, name.c_str()))) continue;
        step();
        if (renameat(folderFd, name.c_str(), oldFd, name.c_str()) != 0) {
            error = "cannot remove " + folder + "/" + name + ": " + strerror(errno);
            close(oldFd);
            return false;
        }
    }
    close(oldFd);
    return true;
}

// Writes the marker: the names, one a line, made whole before it appears.
bool writeMarker(int staging, const std::vector<std::string>& names) {
    unlinkat(staging, kMarkerPart, 0);
    const int fd = openat(staging, kMarkerPart, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    std::string text;
    for (const std::string& name : names) text += name + "\n";
    bool ok = write(fd, text.data(), text.size()) == (ssize_t)text.size() && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    return ok && renameat(staging, kMarkerPart, staging, kMarker) == 0;
}

// The names the marker lists; false with why when the marker is not a plain file
// within its bound or names anything but a plain name a set writes.
bool markerNames(int staging, std::vector<std::string>& names, std::string& why) {
    names.clear();
    const int fd = openat(staging, kMarker, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat status;
    if (fd < 0 || fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > kMarkerMaxBytes) {
        why = "its marker is not a file this tool wrote";
        if (fd >= 0) close(fd);
        return false;
    }
    std::string text((size_t)status.st_size, '\0');
    const ssize_t got = read(fd, &text[0], text.size());
    close(fd);
    if (got != (ssize_t)text.size()) {
        why = "its marker cannot be read";
        return false;
    }
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string name = text.substr(start, end - start);
        start = end + 1;
        if (name.empty()) continue;
        if (!plainName(name)) {
            why = "its marker names \"" + name.substr(0, 80) + "\", not a file this tool writes";
            return false;
        }
        names.push_back(name);
    }
    return true;
}

// Moves each named file of the staging folder in, its old one aside first; the
// names already moved are skipped, so a move stopped halfway can be run again.
bool moveIn(int folderFd, const std::string& folder, int staging, const std::vector<std::string>& names,
            std::string& error) {
    int oldFd = openFolder(staging, kOld);
    if (oldFd < 0 && errno == ENOENT && mkdirat(staging, kOld, 0777) == 0) oldFd = openFolder(staging, kOld);
    if (oldFd < 0) {
        error = std::string("its ") + kOld + " folder is missing or not a folder";
        return false;
    }
    // Every name's way in the folder is checked before anything moves: a folder
    // on it that is a link or not a folder stops the whole set.
    for (const std::string& name : names) {
        std::string leaf;
        const int to = openParent(folderFd, name, false, leaf);
        const int why = errno;
        if (to >= 0) {
            close(to);
        } else if (why != ENOENT) {
            error = "cannot put " + folder + "/" + name + " in place: a folder on its way is a link or not a folder";
            close(oldFd);
            return false;
        }
    }
    bool ok = true;
    for (const std::string& name : names) {
        const std::string target = folder + "/" + name;
        std::string leaf;
        const int from = openParent(staging, name, false, leaf);
        if (from < 0 || kindAt(from, leaf.c_str()) == 0) {  // already in place
            if (from >= 0) close(from);
            continue;
        }
        if (!S_ISREG(kindAt(from, leaf.c_str()))) {
            error = "the staged " + name + " is not a file";
            close(from);
            ok = false;
            break;
        }
        const int old = openParent(oldFd, name, true, leaf);
        const int to = openParent(folderFd, name, true, leaf);
        if (old < 0 || to < 0) {
            error = "cannot put " + target + " in place: a folder on its way is missing, a link or not a folder";
            ok = false;
        } else {
            if (kindAt(to, leaf.c_str()) != 0 && kindAt(old, leaf.c_str()) == 0) {
                step();
                if (renameat(to, leaf.c_str(), old, leaf.c_str()) != 0) {
                    error = "cannot move " + target + " aside: " + strerror(errno);
                    ok = false;
                }
            }
            if (ok) {
                step();
                if (renameat(from, leaf.c_str(), to, leaf.c_str()) != 0) {
                    error = "cannot put " + target + " in place: " + strerror(errno);
                    ok = false;
                }
            }
        }
        close(from);
        if (old >= 0) close(old);
        if (to >= 0) close(to);
        if (!ok) break;
    }
    close(oldFd);
    return ok;
}

// Flushes a written file to the disk, so the marker never names a file still only
// in memory; false when it is not a plain file the tool wrote.
bool flushFile(int staging, const std::string& name) {
    std::string leaf;
    const int parent = openParent(staging, name, false, leaf);
    if (parent < 0) return false;
    const int fd = openat(parent, leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    close(parent);
    if (fd < 0) return false;
    struct stat status;
    const bool ok = fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && fsync(fd) == 0;
    close(fd);
    return ok;
}

}  // namespace

bool OutputSet::take(const std::string& folderName, const std::string& toolName) {
    // A write past the file-size limit fails with EFBIG and is reported, instead of
    // the signal ending the tool without a word.
    signal(SIGXFSZ, SIG_IGN);
    tool = toolName;
    folder = folderName.empty() ? "." : folderName;
    stagingLeaf = "." + tool + "-writing";
    staging = folder + "/" + stagingLeaf;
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
    const mode_t kind = kindAt(lock, stagingLeaf.c_str());
    if (kind == 0) return true;
    const int stagingFd = openFolder(lock, stagingLeaf.c_str());
    if (stagingFd < 0) {
        error = staging + " is not a folder this tool made (" + (S_ISLNK(kind) ? "a symbolic link" : "not a folder") +
                "); it is left as it is: remove it to write here";
        return false;
    }
    if (kindAt(stagingFd, kMarker) != 0) {
        const mode_t oldKind = kindAt(stagingFd, kOld);
        if (oldKind != 0 && !S_ISDIR(oldKind)) {
            close(stagingFd);
            error = staging + "/" + kOld + " is not a folder this tool made (" +
                    (S_ISLNK(oldKind) ? "a symbolic link" : "not a folder") + "); it is left as it is: remove " +
                    staging + " to write here";
            return false;
        }
        std::vector<std::string> finished;
        std::string why;
        if (!markerNames(stagingFd, finished, why) || !moveIn(lock, folder, stagingFd, finished, why) ||
            !removeStale(lock, folder, stagingFd, why)) {
            close(stagingFd);
            error = "cannot finish the interrupted run in " + staging + ": " + why + "; it is left as it is";
            return false;
        }
        fprintf(stderr, "%s: %s: finished putting in place the files of a run that was stopped\n", tool.c_str(),
                staging.c_str());
    } else {
        fprintf(stderr, "%s: %s: removed the unfinished files of a run that was stopped\n", tool.c_str(),
                staging.c_str());
    }
    close(stagingFd);
    removeTreeAt(lock, stagingLeaf.c_str());
    return true;
}

bool OutputSet::begin() {
    struct stat status;
    if (stat(folder.c_str(), &status) != 0 && mkdir(folder.c_str(), 0777) != 0) {
        error = "cannot make the folder " + folder + ": " + strerror(errno);
        return false;
    }
    if (!take(folder, tool)) return false;
    if (lock < 0) {
        error = "cannot use the folder " + folder;
        return false;
    }
    int stagingFd = -1;
    if (mkdirat(lock, stagingLeaf.c_str(), 0777) != 0 || (stagingFd = openFolder(lock, stagingLeaf.c_str())) < 0 ||
        mkdirat(stagingFd, kOld, 0777) != 0 || mkdirat(stagingFd, kScratch, 0777) != 0) {
        error = "cannot make " + staging + ": " + strerror(errno);
        if (stagingFd >= 0) close(stagingFd);
        removeTreeAt(lock, stagingLeaf.c_str());
        return false;
    }
    close(stagingFd);
    return true;
}

std::string OutputSet::path(const std::string& name, bool listed) {
    names.push_back(name);
    if (!listed) unlisted.push_back(name);
    if (lock >= 0 && plainName(name)) {
        const int stagingFd = openFolder(lock, stagingLeaf.c_str());
        std::string leaf;
        const int parent = stagingFd >= 0 ? openParent(stagingFd, name, true, leaf) : -1;
        if (parent >= 0) close(parent);
        if (stagingFd >= 0) close(stagingFd);
    }
    return staging + "/" + name;
}

std::string OutputSet::scratch(const std::string& name) { return staging + "/" + kScratch + "/" + name; }

bool OutputSet::commit() {
    if (lock < 0) {
        error = "cannot use the folder " + folder;
        return false;
    }
    const int stagingFd = openFolder(lock, stagingLeaf.c_str());
    if (stagingFd < 0) {
        error = "cannot write into " + staging + ": it is missing or not a folder";
        return false;
    }
    for (const std::string& name : names) {
        const std::string target = folder + "/" + name;
        if (!plainName(name)) {
            close(stagingFd);
            error = "'" + name + "' is not a plain file name (or is a staging folder's); nothing is written";
            return false;
        }
        std::string leaf;
        const int parent = openParent(lock, name, false, leaf);
        const mode_t kind = parent >= 0 ? kindAt(parent, leaf.c_str()) : 0;
        if (parent >= 0) close(parent);
        if (parent < 0 && errno != ENOENT) {
            close(stagingFd);
            error = target + " lies in a folder that is a link or not a folder; it is left as it is";
            return false;
        }
        if (kind != 0 && !S_ISREG(kind) && !S_ISLNK(kind)) {
            close(stagingFd);
            error = target + " is not a file (a folder?); it is left as it is";
            return false;
        }
        if (!flushFile(stagingFd, name)) {
            close(stagingFd);
            error = "cannot write " + target + ": " + strerror(errno);
            return false;
        }
    }
    if (keepList) {
        // This run's list, put in place with its files, and the last run's files it
        // does not write, staged for removal before the marker makes the run count.
        const std::string listName = "." + tool + "-files";
        auto among = [](const std::vector<std::string>& list, const std::string& name) {
            for (const std::string& n : list)
                if (n == name) return true;
            return false;
        };
        std::vector<std::string> listed, stale;
        for (const std::string& name : names)
            if (listableName(name) && !among(unlisted, name)) listed.push_back(name);
        for (const std::string& name : listedNames(lock, listName.c_str()))
            if (!among(names, name)) stale.push_back(name);
        names.push_back(listName);
        if (!writeNames(stagingFd, listName.c_str(), listed) || !writeNames(stagingFd, kRemovals, stale)) {
            error = "cannot write into " + staging + ": " + strerror(errno);
            close(stagingFd);
            return false;
        }
    }
    step();
    if (!writeMarker(stagingFd, names)) {
        error = "cannot write into " + staging + ": " + strerror(errno);
        close(stagingFd);
        return false;
    }
    // Stopped from here on, the next run finishes the moves and the removals.
    const bool moved = moveIn(lock, folder, stagingFd, names, error) && removeStale(lock, folder, stagingFd, error);
    close(stagingFd);
    if (!moved) return false;  // the next run finishes it
    committed = true;
    step();
    removeTreeAt(lock, stagingLeaf.c_str());
    fsync(lock);
    return true;
}

void OutputSet::abandon() {
    if (lock >= 0 && !staging.empty() && !committed) {
        const int stagingFd = openFolder(lock, stagingLeaf.c_str());
        if (stagingFd >= 0) {
            const bool marked = kindAt(stagingFd, kMarker) != 0;
            close(stagingFd);
            if (!marked) removeTreeAt(lock, stagingLeaf.c_str());
        }
    }
    if (lock >= 0) close(lock);
    lock = -1;
}
