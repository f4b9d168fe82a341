// openInputFile, readInputFile; see input_file.h.
#include "input_file.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

std::string boundText(long maxBytes) {
    // Only an exact multiple moves up a unit, so the number is never rounded: 1572864 gives "1536
    // KB", not "1.5 MB", and 1000 gives "1000 bytes".
    if (maxBytes % (1L << 20) == 0) return std::to_string(maxBytes >> 20) + " MB";
    if (maxBytes % (1L << 10) == 0) return std::to_string(maxBytes >> 10) + " KB";
    return std::to_string(maxBytes) + " bytes";
}

FILE* openInputFile(const std::string& name, long maxBytes, std::string& why) {
    struct stat status;
    if (stat(name.c_str(), &status) != 0) {
        why = strerror(errno);
        return nullptr;
    }
    const char* notRegular = "it is not a regular file (a folder, a FIFO or a device)";
    if (!S_ISREG(status.st_mode)) {
        why = notRegular;
        return nullptr;
    }
    const std::string larger = "it is larger than " + boundText(maxBytes) + ", more than such a file holds";
    if (status.st_size > maxBytes) {
        why = larger;
        return nullptr;
    }
    // Without waiting, should a FIFO have taken the file's place since the look.
    const int fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        why = strerror(errno);
        return nullptr;
    }
    // The descriptor is checked, not the name again, so the answer holds for the very file that
    // will be read.
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > maxBytes) {
        why = S_ISREG(status.st_mode) ? larger : notRegular;
        close(fd);
        return nullptr;
    }
    // O_NONBLOCK served only the open; the other status flags are kept as they were.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FILE* file = fdopen(fd, "rb");
    if (!file) {
        why = strerror(errno);
        // No stream took the descriptor over, so it is closed here; after success the caller's
        // fclose closes it.
        close(fd);
    }
    return file;
}

bool readInputFile(const std::string& name, long maxBytes, std::string& text, std::string& why) {
    text.clear();
    FILE* file = openInputFile(name, maxBytes, why);
    if (!file) return false;
    char buffer[65536];
    size_t got;
    while ((long)text.size() < maxBytes && (got = fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
    // A zero from fread means the end or a failure; ferror tells which, and must be asked before
    // fclose.
    const bool ok = !ferror(file);
    fclose(file);
    // The last block can overshoot: with a bound of 100000, two full reads give 131072 bytes, cut
    // back here.
    if ((long)text.size() > maxBytes) text.resize((size_t)maxBytes);
    if (!ok) why = "it cannot be read";
    return ok;
}
