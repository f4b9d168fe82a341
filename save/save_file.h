// Where a world's saved game lives and how it is written: one file per world in the
// user's data folder ($XDG_DATA_HOME, else ~/.local/share, on Linux; %APPDATA% on
// Windows), in a folder "adventure" of the game's own, named after the world folder.
// A save is written to a temporary file of its own beside it (NAME.PID.tmp, made
// new, never through a link), flushed, renamed over the old one and the folder
// flushed, so a save cut off midway leaves the previous save whole and two games
// saving at once each put a whole save in place. A save carries a checksum of its
// own text. Limits: a temporary left by a game killed midway stays (one small file
// per kill).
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

// The checksum a save carries of its text (FNV-1a, 64 bits): any one changed byte
// changes it.
unsigned long long saveChecksum(const char* text, size_t length);
// Reads the file at path into buffer (at most size bytes, then a NUL: the buffer
// holds size + 1) when it is a
// regular file, never opening anything else (a FIFO or a device is refused without
// waiting); got is how many bytes it holds. False with the reason in why; missing
// set when there is no file at all.
bool readSaveFile(const char* path, char* buffer, size_t size, size_t& got, bool& missing, char* why,
                  size_t whySize);

// For tests: called once half of a save's bytes are in the temporary file.
extern void (*saveMidwayHook)();
