// Where a world's saved game lives and how it is written: one file per world in the
// user's data folder ($XDG_DATA_HOME, else ~/.local/share, on Linux; %APPDATA% on
// Windows), in a folder "adventure" of the game's own, named after the world folder.
// A save is written to a temporary file beside it and renamed over the old one, so a
// save cut off midway leaves the previous save whole.
#pragma once

#include <stddef.h>

const int kSavePathSize = 4096;

// The world folder (the working folder) as an absolute path into folder; false when
// it cannot be told.
bool worldFolder(char* folder, size_t size);
// The save file of the world in worldFolderName into path, making the folders it
// lies in when makeFolders is set; false, with the reason in why, when there is no
// data folder or it cannot be made.
bool saveFilePath(const char* worldFolderName, bool makeFolders, char* path, size_t size, char* why,
                  size_t whySize);
// Writes text to path whole or not at all; false, with the reason in why.
bool writeWholeFile(const char* path, const char* text, size_t length, char* why, size_t whySize);

// For tests: called once half of a save's bytes are in the temporary file.
extern void (*saveMidwayHook)();
