// The stages of worldcheck, each reporting what it finds as it goes: the room list
// with its rooms and their pictures (check_rooms.cpp), the character model and its
// animation (check_character.cpp), the story files beside the room files
// (story_check.cpp), and the picture checks the first two use (check_pictures.cpp).
// Depends on data_file.h and story_check.h.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "data_file.h"
#include "player_sight.h"
#include "story_check.h"

// What the world holds: counts for the summary line, and what each room file holds
// that the story files point at (story_check.cpp), in the room list's order.
struct Tally {
    int rooms, views, triggers, objects;
    std::vector<RoomShape> shapes;
};

// What a room file holds that its views are judged by, as it was read.
struct RoomSight {
    struct View {
        std::string picture;
        SightCamera camera;
    };
    struct Trigger {
        float centre[3], size[3];
        int kind, target, line;
    };
    struct Object {
        float corners[6];  // the sprite's two corners
        float box[6];      // the examination box: centre and size
        int line;
    };
    std::vector<View> views;
    std::vector<Trigger> triggers;
    std::vector<Object> objects;
    int triggerCountLine;
};

// Judges what a room's views show of the player and of its objects' sprites, from
// the room file and the views' depth pictures (check_sight.cpp).
void checkRoomSight(const std::string& file, const RoomSight& room);

// Checks "Room.txt" and every room it names, adding what they hold to tally.
void checkRoomList(Tally& tally);
// Checks "terror.txt"; returns the model's bone count, or -1 when it is unknown.
int checkModel();
// Checks "run.txt" against a model of modelBones bones (-1 when unknown).
void checkAnimation(int modelBones);

// Checks the side files the game reads beside the rooms' and the character's files
// (each room's ".sound" file and its WAV files, "run.steps", "Settings.txt") with the
// game's own readers, reporting what they print (check_side_files.cpp).
void checkSideFiles(const std::vector<RoomShape>& rooms);

// The texture bytes of all the pictures together above which worldcheck warns:
// half the most the game takes (world/texture.h).
const int64_t kWarnPictureBytes = int64_t(512) << 20;

// Opens a picture as the game would; reports the bitmap reader's message if it
// fails, at the line of `from` read last; adds it to the world's pictures and
// reports when they go past the game's bound or worldcheck's smaller one.
void checkPicture(const char* picture, const DataFile& from, const char* what);
// Reads a view's depth picture, when it has one, as the game would; reports why the
// game would go without it.
void checkDepthPicture(const char* picture, const DataFile& from, int view);
// Reads a room's patch file, when it has one, as the game would; reports why the
// game would go without it, and patches of views or objects the room lacks.
void checkPatchFile(const char* roomFile, int views, int objects);
