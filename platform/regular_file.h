// Whether a name is a regular file, asked before a reader opens it: FIFOs, devices
// and folders would block start-up or never end, so every data-file and picture
// reader refuses them as files it cannot open. Depends on <sys/stat.h>, which the
// C libraries of Linux, mingw-w64 and Visual Studio all have. Limits: the name is
// looked at once; a file swapped for a FIFO between the look and the open is not
// caught.
#pragma once

#include <sys/stat.h>

// True when fileName names an existing regular file (following symbolic links).
inline bool isRegularFile(const char* fileName) {
    struct stat status;
    if (!fileName || stat(fileName, &status) != 0) return false;
    return (status.st_mode & S_IFMT) == S_IFREG;
}
