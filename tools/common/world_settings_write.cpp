// Writing a world's settings file: one setting replaced in the text, the rest kept.
// Depends on the C library and the game's settings file name.
#include "world_settings_write.h"

#include <errno.h>
#include <sys/stat.h>

#include "input_file.h"

#include <stdio.h>
#include <string.h>

#include "world/world_settings.h"

namespace {

// Whether line's first word is name.
bool namesSetting(const std::string& line, const char* name) {
    // Carriage returns count as blanks, so a setting alone on a line with a CRLF ending still
    // matches; a blank line names nothing and is kept.
    const size_t start = line.find_first_not_of(" \t\r");
    if (start == std::string::npos) return false;
    const size_t end = line.find_first_of(" \t\r", start);
    const std::string word = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
    return word == name;
}

}  // namespace

// With name "a" and value "5", "a 1\nb 2\na 3" becomes "b 2\na 5\n": duplicates collapse into the
// one line at the end.
std::string withWorldSetting(const std::string& text, const char* name, const char* value) {
    std::string out;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        // An unterminated last line runs to the end of the text and gains a newline, so the added
        // setting starts on its own line.
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        if (!namesSetting(line, name)) out += line + "\n";
        at = end + 1;
    }
    return out + name + " " + value + "\n";
}

bool readWorldSettings(const std::string& folder, std::string& text, std::string& why) {
    text.clear();
    const std::string name = folder + "/" + kWorldSettingsFile;
    struct stat status;
    // lstat does not follow links, so a dangling link is not taken for a missing file and goes on
    // to readInputFile.
    if (lstat(name.c_str(), &status) != 0 && errno == ENOENT) return true;
    if (!readInputFile(name, kMaxSettingsFileBytes, text, why)) {
        why = name + ": " + why;
        return false;
    }
    return true;
}

bool writeSettingsText(const std::string& path, const std::string& text) {
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) return false;
    bool ok = fwrite(text.data(), 1, text.size(), file) == text.size();
    // Buffered bytes may reach the disk only at fclose, so its failure counts as a failed write
    // too.
    if (fclose(file) != 0) ok = false;
    return ok;
}
