// Whether a name is a regular file, asked before a reader opens it: FIFOs, devices
// and folders would block start-up or never end, so every data-file and picture
// reader refuses them as files it cannot open. Depends on <sys/stat.h>, which the
// C libraries of Linux, mingw-w64 and Visual Studio all have. Limits: the name is
// looked at once; a file swapped for a FIFO between the look and the open is not
// caught. Also whether a name read from a world's file stays inside the world
// folder.
#pragma once

#include <sys/stat.h>

// True when fileName names an existing regular file (following symbolic links).
inline bool isRegularFile(const char* fileName) {
    struct stat status;
    if (!fileName || stat(fileName, &status) != 0) return false;
    return (status.st_mode & S_IFMT) == S_IFREG;
}

// True when a file name read from one of a world's files stays inside the world
// folder: not empty, not absolute (no leading slash or backslash, no drive such
// as "C:"), and no ".." part between slashes or backslashes. The game reads no
// other name a world gives.
inline bool staysInWorld(const char* name) {
    if (!name || !name[0] || name[0] == '/' || name[0] == '\\') return false;
    if (((name[0] >= 'a' && name[0] <= 'z') || (name[0] >= 'A' && name[0] <= 'Z')) && name[1] == ':') return false;
    for (const char* part = name; *part;) {
        const char* end = part;
        while (*end && *end != '/' && *end != '\\') ++end;
        if (end - part == 2 && part[0] == '.' && part[1] == '.') return false;
        part = *end ? end + 1 : end;
    }
    return true;
}
