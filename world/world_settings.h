// World settings: the optional side file "Settings.txt" in a world folder, where a
// world asks for what the game does beyond its room files (so far only the contact
// shadow under the character). Without the file every setting is off and the world
// plays and draws exactly as one made without it.
// Format: plain text, one setting a line, its name and then its value, separated by
// blanks; '#' starts a comment to the end of its line; blank lines are skipped.
// Names the game does not know are skipped quietly, so a world may carry settings
// of a later game (worldcheck warns of them); a value other than on or off is said
// on standard error and leaves the setting as it is by default.
//   shadow on|off        the soft dark ellipse under the character (default off)
//   heading_line on|off  the short red line at the feet that shows the facing
//                        (default on; only "off" turns it off)
//   title WORDS          the world's title, the rest of the line as written, for the
//                        ending card (default none; cut to kMaxWorldTitle characters)
// Depends on datafile/line_reader.h. Limits: a file of at most
// kMaxSettingsFileBytes (a longer one is ignored, said on standard error); a value
// other than "on" leaves its setting off; only a regular file is read.
#pragma once

// The settings file's name in the world folder.
const char kWorldSettingsFile[] = "Settings.txt";
// Bytes of the settings file, at most.
const long kMaxSettingsFileBytes = 64L << 10;
// Longest world title kept.
const int kMaxWorldTitle = 48;

// Every world setting, off unless the file turns it on.
struct WorldSettings {
    // A soft shadow on the floor under the character.
    bool contactShadow;
    // The red heading line at the player's feet.
    bool headingLine;
    // The world's title; empty for none.
    char title[kMaxWorldTitle + 1];

    // Everything as a world without the file has it: no shadow, the heading line, no title.
    WorldSettings() : contactShadow(false), headingLine(true), title() {}
    // Reads the settings file, replacing what was held; a missing file, or one that
    // is no regular file, leaves every setting off. A value the game does not take
    // is said on standard error ("adventure: FILE:LINE: ..."), and so, with
    // reportUnknown (worldcheck's), is a name it does not know.
    void load(const char* fileName, bool reportUnknown = false);
};
