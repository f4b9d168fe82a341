// The size of an open file, 64-bit on every platform, for the readers that bound
// what they read by the file's real size (pictures, sounds). Depends on the C
// library (and _fseeki64 / _ftelli64 on Windows). Limits: the file must be seekable;
// the read position is put back at the start.
#pragma once

#include <stdint.h>
#include <stdio.h>

// Size of an open file in bytes, or -1; the file is rewound.
inline int64_t openFileSize(FILE* file) {
#ifdef _WIN32
    if (_fseeki64(file, 0, SEEK_END) != 0) return -1;
    const int64_t size = _ftelli64(file);
#else
    if (fseeko(file, 0, SEEK_END) != 0) return -1;
    const int64_t size = ftello(file);
#endif
    rewind(file);
    return size;
}
