// Save files: the user's data folder, the file of one world in it, and writing a
// file whole or not at all (a temporary file beside it, flushed to the disk, then
// renamed over the old one). Depends on the C library, and for the folders and the
// rename on POSIX calls on Linux and on the Win32 calls on Windows. Limits: paths
// up to 4095 characters; a relative $XDG_DATA_HOME is ignored, as the XDG rules say.
#include "save/save_file.h"

#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <fcntl.h>     // open's flags: a temporary made new, a save read without waiting
#include <sys/stat.h>  // what kind of file a save is

#include "platform/regular_file.h"  // F9 reads only a regular file

#ifdef _WIN32
#include <io.h>       // _open, _close: the temporary made new
#include <process.h>  // _getpid: the temporary's own name
#include "platform/platform.h"
#else
#include <unistd.h>
#endif

void (*saveMidwayHook)() = nullptr;

namespace {

const char kGameFolder[] = "adventure";

// Makes folder and the folders above it that are missing; false with errno's reason.
bool makeFolders(char* folder, char* why, size_t whySize) {
    const size_t length = strlen(folder);
    for (size_t i = 1; i <= length; ++i) {
        if (folder[i] != '/' && folder[i] != '\\' && folder[i] != 0) continue;
        const char was = folder[i];
        folder[i] = 0;
#ifdef _WIN32
        const bool made = CreateDirectoryA(folder, nullptr) || GetLastError() == ERROR_ALREADY_EXISTS ||
                          (i == 2 && folder[1] == ':');
        if (!made) snprintf(why, whySize, "cannot make the folder %s", folder);
#else
        struct stat status;
        bool made = mkdir(folder, 0700) == 0 || (errno == EEXIST && stat(folder, &status) == 0 && S_ISDIR(status.st_mode));
        if (!made) snprintf(why, whySize, "cannot make the folder %s (%s)", folder, strerror(errno == EEXIST ? ENOTDIR : errno));
#endif
        folder[i] = was;
        if (!made) return false;
    }
    return true;
}

}  // namespace

bool worldFolder(char* folder, size_t size) {
#ifdef _WIN32
    const DWORD got = GetCurrentDirectoryA((DWORD)size, folder);
    return got > 0 && got < size;
#else
    return getcwd(folder, size) != nullptr;
#endif
}

bool saveFilePath(const char* worldFolderName, bool make, char* path, size_t size, char* why, size_t whySize) {
    char base[kSavePathSize];
#ifdef _WIN32
    const char* appData = getenv("APPDATA");
    if (!appData || !appData[0]) {
        snprintf(why, whySize, "there is no %%APPDATA%% folder");
        return false;
    }
    snprintf(base, sizeof base, "%s\\%s", appData, kGameFolder);
    const char separator = '\\';
#else
    const char* dataHome = getenv("XDG_DATA_HOME");
    const char* home = getenv("HOME");
    if (dataHome && dataHome[0] == '/') {
        snprintf(base, sizeof base, "%s/%s", dataHome, kGameFolder);
    } else if (home && home[0]) {
        snprintf(base, sizeof base, "%s/.local/share/%s", home, kGameFolder);
    } else {
        snprintf(why, whySize, "neither XDG_DATA_HOME nor HOME names a folder");
        return false;
    }
    const char separator = '/';
#endif
    if (make && !makeFolders(base, why, whySize)) return false;

    // The world folder's last part (letters, digits, - and _ kept) and a hash of the
    // whole path: readable, and two worlds of the same name in different places differ.
    uint64_t hash = 14695981039346656037ull;
    for (const char* c = worldFolderName; *c; ++c) hash = (hash ^ (unsigned char)*c) * 1099511628211ull;
    const char* last = worldFolderName;
    for (const char* c = worldFolderName; *c; ++c)
        if ((*c == '/' || *c == '\\') && c[1]) last = c + 1;
    char stem[48] = {};
    size_t n = 0;
    for (const char* c = last; *c && n < sizeof stem - 1; ++c) {
        const char k = *c;
        if ((k >= 'a' && k <= 'z') || (k >= 'A' && k <= 'Z') || (k >= '0' && k <= '9') || k == '-' || k == '_')
            stem[n++] = k;
    }
    const int written = snprintf(path, size, "%s%c%s%s%016llx.save", base, separator, stem, n ? "-" : "",
                                 (unsigned long long)hash);
    if (written < 0 || (size_t)written >= size) {
        snprintf(why, whySize, "the save file's name is too long");
        return false;
    }
    return true;
}

unsigned long long saveChecksum(const char* text, size_t length) {
    uint64_t hash = 14695981039346656037ull;
    for (size_t i = 0; i < length; ++i) hash = (hash ^ (unsigned char)text[i]) * 1099511628211ull;
    return (unsigned long long)hash;
}

namespace {

// Makes the temporary file name, new, never through a link: a name left by a game
// of the same process number (killed midway) is removed and made again once.
FILE* makeTemporary(const char* name, char* why, size_t whySize) {
    for (int attempt = 0; attempt < 2; ++attempt) {
#ifdef _WIN32
        const int fd = _open(name, _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
#else
        const int fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
#endif
        if (fd >= 0) {
            FILE* file = fdopen(fd, "wb");
            if (file) return file;
            close(fd);
            break;
        }
        // A file or link of that name goes (unlink never follows a link); a folder stays.
#ifdef _WIN32
        if (errno != EEXIST || attempt > 0 || _unlink(name) != 0) break;
#else
        if (errno != EEXIST || attempt > 0 || unlink(name) != 0) break;
#endif
    }
    snprintf(why, whySize, "cannot write %s (%s)", name, strerror(errno));
    return nullptr;
}

// Flushes the folder a renamed file lies in, so the rename itself is on the disk.
void flushFolderOf(const char* path) {
#ifndef _WIN32
    char folder[kSavePathSize];
    snprintf(folder, sizeof folder, "%s", path);
    char* slash = strrchr(folder, '/');
    if (!slash) return;
    *slash = 0;
    const int fd = open(folder[0] ? folder : "/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
#else
    (void)path;
#endif
}

}  // namespace

bool writeWholeFile(const char* path, const char* text, size_t length, char* why, size_t whySize) {
    char temporary[kSavePathSize + 32];
#ifdef _WIN32
    snprintf(temporary, sizeof temporary, "%s.%d.tmp", path, (int)_getpid());
#else
    snprintf(temporary, sizeof temporary, "%s.%d.tmp", path, (int)getpid());
#endif
    FILE* file = makeTemporary(temporary, why, whySize);
    if (!file) return false;
    const size_t half = length / 2;
    bool good = fwrite(text, 1, half, file) == half && fflush(file) == 0;
    if (good && saveMidwayHook) saveMidwayHook();
    good = good && fwrite(text + half, 1, length - half, file) == length - half && fflush(file) == 0;
#ifndef _WIN32
    good = good && fsync(fileno(file)) == 0;
#endif
    const int error = errno;
    good = fclose(file) == 0 && good;
    if (!good) {
        snprintf(why, whySize, "cannot write %s (%s)", temporary, strerror(error ? error : EIO));
        remove(temporary);
        return false;
    }
#ifdef _WIN32
    const bool renamed = MoveFileExA(temporary, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
#else
    const bool renamed = rename(temporary, path) == 0;
#endif
    if (!renamed) {
        snprintf(why, whySize, "cannot put the save in place at %s (%s)", path, strerror(errno));
        remove(temporary);
        return false;
    }
    flushFolderOf(path);
    return true;
}

bool readSaveFile(const char* path, char* buffer, size_t size, size_t& got, bool& missing, char* why,
                  size_t whySize) {
    got = 0;
    struct stat status;
    missing = stat(path, &status) != 0 && errno == ENOENT;
    if (missing) {
        snprintf(why, whySize, "%s", path);
        return false;
    }
    if (!isRegularFile(path)) {
        snprintf(why, whySize, "%s (not a file)", path);
        return false;
    }
#ifdef _WIN32
    FILE* file = fopen(path, "rb");
#else
    // Without waiting, should a FIFO take the file's place after the look.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    FILE* file = nullptr;
    if (fd >= 0 && fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) file = fdopen(fd, "rb");
    else if (fd >= 0) close(fd);
#endif
    if (!file) {
        snprintf(why, whySize, "%s (%s)", path, strerror(errno ? errno : EIO));
        return false;
    }
    got = fread(buffer, 1, size, file);
    fclose(file);
    buffer[got] = 0;
    return true;
}
