// worldcheck: reads a world folder the way the game does ("Room.txt", every room
// file it names with their pictures and story file, "terror.txt" with its textures,
// "run.txt", the side files beside them: sounds, footsteps, Settings.txt) and
// reports every problem an author would want to know about, one per line on
// standard error as "file:line: error: message" or "file:line: warning: message".
// Line 0 stands for a file that is missing altogether. A summary line on standard
// output ends the run unless -q is given. Exit status 1 when there is an error, 0
// when there are only warnings or nothing at all, 2 for a bad command line.
// The stages, run here in order, live in their own files: the rooms
// (check_rooms.cpp), their story files (story_check.cpp), the side files
// (check_side_files.cpp), the character (check_character.cpp), the pictures both open
// (check_pictures.cpp), over a file reader that reads as the game does and tells
// each item's line (data_file.cpp). Depends on those, the platform layer's message
// capture and tools/common (reports, command line).
// Limits: once a file ends early or holds an item that does not convert, the rest
// of that file is not checked, since the game reads it out of step from there on.
#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "command_line.h"
#include "diagnostics.h"
#include "platform/linux/testing.h"
#include "worldcheck.h"

namespace {

// The options worldcheck takes.
const ToolOption kOptions[] = {
    {"-q", nullptr, "print nothing when all is well (problems are still reported)"},
};

// worldcheck's usage line and --help text.
const ToolUsage kUsage = {
    "worldcheck", "[FOLDER]",
    "Reads a world folder (default: the current folder) the way the game reads it:\n"
    "Room.txt, every room file it names with their pictures, terror.txt with its\n"
    "textures and run.txt, and the story, sound and footstep files beside them and\n"
    "Settings.txt, each by the game's own reader. Reports every\n"
    "problem as file:line: error|warning: message. Each file is read within the\n"
    "game's bound: Room.txt, the room files and the story files at most 1 MB each,\n"
    "the model and the animation 256 MB, regular files only (a FIFO or device is\n"
    "refused unopened), as the game refuses them.\n"
    "Exit status 1 when there is an error, 0 otherwise, 2 for a bad command line.\n",
    kOptions, 1, 0, 1};

}  // namespace

int main(int argc, char** argv) {
    CommandLine command;
    int status = 0;
    if (!readCommandLine(argc, argv, kUsage, command, status)) return status;
    const char* folder = command.operands.empty() ? "." : command.operands[0];
    if (chdir(folder) != 0) {
        report(folder, 0, kSeverityError, "cannot enter the world folder: %s", strerror(errno));
        return 2;
    }
    platformCaptureMessageBoxes(true);
    Tally tally = {};
    checkRoomList(tally);
    const int stories = checkStories(tally.shapes);
    checkSideFiles(tally.shapes);
    checkAnimation(checkModel());
    if (!command.has("-q") || reportedErrors() > 0)
        printf("worldcheck: %s: %s, %s, %s, %s%s; %s\n", folder, counted(tally.rooms, "room", "rooms").c_str(),
               counted(tally.views, "view", "views").c_str(),
               counted(tally.triggers, "trigger box", "trigger boxes").c_str(),
               counted(tally.objects, "object", "objects").c_str(),
               stories ? (", " + counted(stories, "story file", "story files")).c_str() : "", reportCounts().c_str());
    return reportedErrors() ? 1 : 0;
}
