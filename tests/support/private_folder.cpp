// Every test program works in a fresh folder of its own, made before any test runs
// and removed at exit, so that test programs running side by side never write or
// read each other's data files.
#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

char folder[] = "/tmp/adventure-test-XXXXXX";

int removeEntry(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

void removeFolder() {
    if (chdir("/tmp") == 0) nftw(folder, removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

__attribute__((constructor)) void enterPrivateFolder() {
    if (!mkdtemp(folder) || chdir(folder) != 0) {
        perror("test folder");
        return;
    }
    atexit(removeFolder);
}

}  // namespace
