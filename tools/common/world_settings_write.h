// Writing a world's settings file ("Settings.txt", read by the game as
// world/world_settings.h describes): each tool sets the settings it owns and keeps
// every other line of the file as it was, so roombuild and chargen can both write
// on one world's file. Depends on the C library and input_file.h. Limits: the file
// is read whole, a regular file of at most kMaxSettingsFileBytes (a settings file
// is a few lines; a FIFO or device is refused unopened); lines are compared by
// their first word.
#pragma once

#include <string>

// The settings text with setting name given value: every line whose first word is
// name is dropped, every other line kept in order, and "name value" added last.
std::string withWorldSetting(const std::string& text, const char* name, const char* value);

// The text of folder's settings file into text (empty when there is none); false,
// with the reason in why, when one is there that is not a regular file within its
// bound.
bool readWorldSettings(const std::string& folder, std::string& text, std::string& why);

// Writes text to path (whole, as one write and close); false when it cannot be written.
bool writeSettingsText(const std::string& path, const std::string& text);
