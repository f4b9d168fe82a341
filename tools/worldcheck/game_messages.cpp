// Catching what a game reader prints and reporting it as worldcheck's own. Depends on
// game_messages.h and the C library.
#include "game_messages.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

std::vector<std::string> gameMessagesOf(const std::function<void()>& read) {
    std::vector<std::string> lines;
    fflush(stderr);
    FILE* caught = tmpfile();
    const int saved = caught ? dup(2) : -1;
    if (saved < 0 || dup2(fileno(caught), 2) < 0) {
        // Nothing to catch with: the reader's lines go out as the game writes them.
        if (saved >= 0) close(saved);
        if (caught) fclose(caught);
        read();
        return lines;
    }
    read();
    fflush(stderr);
    dup2(saved, 2);
    close(saved);
    rewind(caught);
    char text[2048];
    while (fgets(text, sizeof text, caught)) {
        size_t n = strlen(text);
        while (n && (text[n - 1] == '\n' || text[n - 1] == '\r')) text[--n] = 0;
        if (n) lines.push_back(text);
    }
    fclose(caught);
    return lines;
}

void reportGameMessage(const std::string& message, Severity severity, const std::string& wavFile,
                       const std::vector<std::pair<std::string, int>>& wavLines) {
    std::string text = message;
    const std::string prefix = "adventure: ";
    if (text.compare(0, prefix.size(), prefix) == 0) text = text.substr(prefix.size());
    // "sound WAV: reason": at the side file's line that names WAV.
    if (text.compare(0, 6, "sound ") == 0 && !wavFile.empty()) {
        const size_t colon = text.find(": ", 6);
        const std::string wav = colon == std::string::npos ? "" : text.substr(6, colon - 6);
        int line = 0;
        for (const auto& named : wavLines)
            if (named.first == wav && !line) line = named.second;
        report(wavFile.c_str(), line, severity, "%s", text.c_str());
        return;
    }
    // "FILE:LINE: reason" or "FILE: reason".
    const size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 0) {
        report(wavFile.empty() ? "?" : wavFile.c_str(), 0, severity, "%s", text.c_str());
        return;
    }
    const std::string file = text.substr(0, colon);
    char* end = nullptr;
    const long line = strtol(text.c_str() + colon + 1, &end, 10);
    if (end != text.c_str() + colon + 1 && *end == ':') {
        const char* rest = end + 1;
        while (*rest == ' ') ++rest;
        report(file.c_str(), (int)line, severity, "%s", rest);
        return;
    }
    const char* rest = text.c_str() + colon + 1;
    while (*rest == ' ') ++rest;
    report(file.c_str(), 0, severity, "%s", rest);
}
