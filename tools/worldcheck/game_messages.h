// What the game's own readers say of a file: worldcheck runs the reader the game
// runs and catches the lines it writes on standard error, then reports each as one
// of its own problems ("file:line: error|warning: ..."), the game's words unchanged.
// The readers print "adventure: FILE:LINE: reason", "FILE:LINE: reason" or
// "adventure: FILE: reason"; the sound bank's "adventure: sound WAV: reason" names
// no line, so its line is the first of the side file that names that WAV.
// Depends on tools/common's reports and the C library (a temporary file stands in
// for standard error while a reader runs). Limits: Linux and other POSIX systems.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "diagnostics.h"

// Runs read with standard error caught; returns the lines it wrote, in order.
std::vector<std::string> gameMessagesOf(const std::function<void()>& read);

// Reports one line a game reader printed, at the file and line it names (line 0 when
// it names none); a sound bank's line is put at the line of wavLines naming its WAV
// (file wavFile).
void reportGameMessage(const std::string& message, Severity severity, const std::string& wavFile = "",
                       const std::vector<std::pair<std::string, int>>& wavLines = {});
