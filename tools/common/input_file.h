// The tools' reading of their input files within a bound: only a regular file is
// opened (a FIFO or a device is refused by its kind before any open, so nothing
// waits on it), of at most the bound its format takes; a file that changes into
// something else between the look and the open is refused too. Depends on POSIX
// (stat, open, fstat). Limits: the bound is on the file's size when opened; a file
// that grows while it is read is read no further than the bound.
#pragma once

#include <stdio.h>

#include <string>

#include "datafile/token_reader.h"     // kMaxRoomFileBytes, the game's bound of Room.txt and room files
#include "story/story.h"              // kMaxStoryFileBytes, the game's bound of story files
#include "world/world_settings.h"     // kMaxSettingsFileBytes, the game's bound of Settings.txt

// Bounds of the tools' inputs, each far over what its format can sensibly hold; a
// world's Settings.txt is read within the game's own bound, kMaxSettingsFileBytes.
const long kMaxSceneFileBytes = 4L << 20;     // a scene file
const long kMaxToolTextFileBytes = 1L << 20;   // Room.txt, a room file, a story file
static_assert(kMaxToolTextFileBytes == kMaxRoomFileBytes && kMaxToolTextFileBytes == kMaxStoryFileBytes,
              "the tools read the world's text files within the game's own bounds");
const long kMaxSoundFileBytes = 96L << 20;     // a WAV file (all the world's sounds together take no more)

// Opens name for reading ("rb") when it is a regular file of at most maxBytes; else
// nullptr with the reason in why ("it is not a regular file (a folder, a FIFO or a
// device)", "it is larger than N bytes, more than a FORMAT holds", or the system's).
FILE* openInputFile(const std::string& name, long maxBytes, std::string& why);
// Reads the whole of name into text through openInputFile; false with why.
bool readInputFile(const std::string& name, long maxBytes, std::string& text, std::string& why);
// The bound as it is written in the tools' messages and help: "4 MB", "64 KB".
std::string boundText(long maxBytes);
