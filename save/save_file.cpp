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

#ifdef _WIN32
#include "platform/platform.h"
#else
#include <sys/stat.h>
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

bool writeWholeFile(const char* path, const char* text, size_t length, char* why, size_t whySize) {
    char temporary[kSavePathSize + 8];
    snprintf(temporary, sizeof temporary, "%s.tmp", path);
    FILE* file = fopen(temporary, "wb");
    if (!file) {
        snprintf(why, whySize, "cannot write %s (%s)", temporary, strerror(errno));
        return false;
    }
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
    return true;
}
