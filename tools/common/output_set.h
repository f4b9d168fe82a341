// OutputSet: a tool's files for one folder that appear there together or not at
// all. Each file is written into a staging folder inside the target folder,
// FOLDER/.TOOL-writing; commit then writes a marker naming every file, moves each
// old file aside and each new one in, and removes the staging folder. A run stopped
// before the marker leaves the folder as it was; one stopped after it is finished
// by the tool's next run, which says so (as it says when it clears a staging folder
// left without a marker). While one run of any tool holds a folder (a lock on the
// folder itself), another waits for it. The names never change, so nothing piles
// up. Nothing found in the folder is trusted: the staging folder and its .old
// folder are opened without following links and everything in them is named
// relative to their descriptors, a marker may name only plain file names (no "..",
// nothing absolute), and a staging folder that is a link, an .old that is not a
// folder or a marker naming anything else is refused in one line and left alone.
// Depends on POSIX (openat, renameat, unlinkat, flock, fsync). Limits: the target
// of each name must be absent, a file or a symbolic link (a folder there is
// refused, never removed; a link is replaced, never followed); a name may not be
// a staging folder's (".TOOL-writing");
// without keepList, files of an earlier run that this run does not write stay; the
// marker is the only point of truth, so another program writing the same names at
// the same time is not guarded against.
// With keepList, the set also keeps the list of the files it put in place,
// FOLDER/.TOOL-files (one name a line), and a commit removes each file the last
// run's list names that this run does not write (a file renamed in the tool's
// input leaves no stale copy); the removals are staged in ".remove" before the
// marker, so a run stopped halfway is finished by the next. The list is a marker
// too: only plain names in the folder itself are listed and removed (no '/', no
// dot-file, no "..", no control character), only regular files (a symbolic link is
// neither followed nor removed), the list is read without following a link and
// within a bound, and a name the run writes unlisted (a file the tool shares with
// others, such as Settings.txt) is never removed.
// For tests, GAME_OUTPUT_SET_STOP=N stops the process by SIGKILL just before the
// Nth step of a commit (each move and each removal is a step).
#pragma once

#include <string>
#include <vector>

struct OutputSet {
    std::string tool;
    std::string folder;
    std::string staging;             // folder/.TOOL-writing
    std::string stagingLeaf;         // .TOOL-writing
    std::vector<std::string> names;  // the files to put in place, in order
    std::string error;               // why the last call failed
    int lock = -1;                   // the folder, held locked
    bool committed = false;
    bool keepList = false;           // keep FOLDER/.TOOL-files and remove what it names that is not written
    std::vector<std::string> unlisted;  // names written but left out of the list

    // Takes the folder for tool, early in a run: when it exists, locks it and
    // finishes or clears what an interrupted run left there (one line on standard
    // error); makes nothing. False with error set.
    bool take(const std::string& folder, const std::string& tool);
    // Makes the folder when it is missing (and takes it) and a fresh staging
    // folder, once the run is about to write. False with error set.
    bool begin();
    // Where to write the file that commit puts at folder/name; with listed false, the
    // name is kept out of the kept list (the file is shared, never removed).
    std::string path(const std::string& name, bool listed = true);
    // A scratch file in the staging folder, removed with it and never put in place.
    std::string scratch(const std::string& name);
    // Puts every file written at a path() in place; false with error when one
    // cannot be (before the marker is written the folder is left as it was; after
    // it, the next run finishes the moves).
    bool commit();
    // Removes the staging folder and what is in it, and lets the folder go.
    void abandon();

    ~OutputSet() { abandon(); }
};
