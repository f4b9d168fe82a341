// The process entry point on systems without Windows: takes the optional world
// folder argument, then hands over to WinMain as Windows would start the game.
// Recorded play is started first, while the start folder is current. Depends on
// the layer (platform/linux/layer.h), recorded play and POSIX chdir. Limits: one
// argument, the folder; any further ones are ignored.
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "app/recorded_play.h"
#include "platform/linux/layer.h"

// Enters the world folder (argv[1], if given), tells the terminal when the folder
// holds no room list, and runs the game; video failures end it with status 1.
int main(int argc, char** argv) {
    platformPrepareFonts();
    // Recorded play takes its file names from the folder the game was started in.
    if (!recordedPlay.start()) return 1;
    if (argc > 1 && chdir(argv[1]) != 0) {
        fprintf(stderr, "adventure: cannot open the world folder %s: %s\n", argv[1], strerror(errno));
        return 1;
    }
    if (access("Room.txt", F_OK) != 0) {
        char folder[PATH_MAX];
        if (!getcwd(folder, sizeof folder)) snprintf(folder, sizeof folder, "%s", argc > 1 ? argv[1] : ".");
        fprintf(stderr, "adventure: no Room.txt in %s: there is no room to show (the world folder "
                        "can be given as the first argument)\n", folder);
    }
    platformExitOnVideoFailure(true);
    char commandLine[] = "";
    return WinMain(nullptr, nullptr, commandLine, SW_SHOW);
}
