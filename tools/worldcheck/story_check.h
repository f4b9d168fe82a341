// worldcheck's check of the story files beside the room files (doors between rooms,
// things carried, needs and gives), read by the game's own story reader: what the
// game refuses in a file (it then plays that room as if it had none) and what it
// reports as pointing nowhere, in its own words, and what the game would take but
// that plays wrong: an arrival place inside a solid box or outside every camera box,
// a door no floor reaches, a text too long for its line, a need nothing gives, a
// thing given twice. Depends on tools/common's reports and message-line width.
// Limits: where the player can get to is judged from the boxes alone (a spot inside
// the door where the player's box stands clear), not walked from the start.
#pragma once

#include <string>
#include <vector>

// A box of a room file, as the story check needs it: centre, full size and kind.
struct ShapeBox {
    float centre[3];
    float size[3];
    int kind;
};

// What one room file holds that story lines point at.
struct RoomShape {
    std::string file;          // the room file's name as Room.txt gives it
    std::vector<ShapeBox> boxes;  // every trigger box, in the room file's order
    int objectCount = 0;
    bool read = false;         // the room file was read to its end
};

// Checks the story file of every room that has one, and the world's things across
// them; reports each problem at its story file's line. Returns how many story files
// were found.
int checkStories(const std::vector<RoomShape>& rooms);
