// roombuild run as the program it is: a table of command lines and scenes, each with
// the exact report it must print ("file:line: error|warning: ..."), its summary and
// exit status, and what the world folder holds afterwards: the finished room, or
// exactly what it held before when the run fails.
#include <gtest/gtest.h>

#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "run_tool.h"
#include "support/gl_context.h"

namespace {

// A small sound room: one view, one camera area over the start, a floor.
const char* const kSound =
    "room r.txt\n"                  // 1
    "material m plain 0.5 0.5 0.5\n"  // 2
    "view v.bmp 0 5 5 0 -1 0\n"     // 3
    "camera 0 -1 -1 1 1\n"          // 4
    "box m -1 -1.2 -1 1 -1 1\n";    // 5

// A sound walled room of 10 by 10, its floor covered by one camera area, seen from
// above the south wall (line 8).
const char* const kWalled =
    "room r.txt\n"                                 // 1
    "material floor plain 0.5 0.5 0.5\n"           // 2
    "material wall plain 0.7 0.7 0.6\n"            // 3
    "material velvet plain 0.6 0.1 0.2\n"          // 4
    "view v.bmp 0 6 8 0 -1 0\n"                    // 5
    "box floor -5 -1.2 -5 5 -1 5\n"                // 6
    "box wall -5 -1 -5 5 1 -4.6 solid\n"           // 7
    "box wall -5 -1 4.6 5 1 5 solid\n"             // 8
    "box wall -5 -1 -5 -4.6 1 5 solid\n"           // 9
    "box velvet 4.6 -1 -5 5 1 5 solid\n"           // 10
    "camera 0 -4.6 -4.6 4.6 4.6\n";                // 11

// The text with the first of `line` put another way.
std::string replaced(std::string text, const std::string& line, const std::string& instead) {
    const size_t at = text.find(line);
    return at == std::string::npos ? "" : text.replace(at, line.size(), instead);
}

// The walled room with one of its lines put another way.
std::string walledWith(const std::string& line, const std::string& instead) { return replaced(kWalled, line, instead); }

// The file names in a folder, sorted, one per line ("" for none or no folder).
std::string listing(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d))
            if (strcmp(e->d_name, ".") && strcmp(e->d_name, "..")) names.push_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    std::string all;
    for (const std::string& n : names) all += n + "\n";
    return all;
}

// A scene with this many solid boxes and message areas after the sound room.
std::string crowded(int solids, int messages) {
    std::string text = kSound;
    for (int i = 0; i < solids; ++i) text += "box m " + std::to_string(i - 30) + " -1 -20 " + std::to_string(i - 29) + " 1 -19 solid\n";
    for (int i = 0; i < messages; ++i)
        text += "message " + std::to_string(2 * i - 12) + " 3 " + std::to_string(2 * i - 11) + " 4 Note " + std::to_string(i) + ".\n";
    return text;
}

// Declarations of count things, t0 to t(count-1).
std::string thingLines(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "thing t" + std::to_string(i) + " thing " + std::to_string(i) + "\n";
    return text;
}

struct Case {
    const char* name;
    std::string scene;  // written to NAME.scene; "" writes none
    const char* args;   // W stands for the world folder, S for the scene file
    int status;
    std::string out;    // exact standard output
    std::string err;    // exact standard error
    bool written;       // the world folder then holds the room, else only what it held
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const std::string kNothing = "roombuild: nothing written to W; ";

const Case kCases[] = {
    {"Sound", kSound, "--strict W S", 0,
     "roombuild: W: 1 room, 1 view, 1 trigger box, 0 objects; 1 picture and 1 depth picture written; 0 errors, 0 warnings\n", "", true},
    {"Quiet", kSound, "-q --strict W S", 0, "", "", true},
    // The room file lists the 46 solid boxes (lines 6-51) first, then the camera area
    // (line 4) and the 8 message areas (lines 52-59): the 51st is the fourth message.
    {"FiftyFiveTriggers", crowded(46, 8), "W S", 1, "",
     "S:55: error: this is trigger box 51 of 55; a room holds at most 50 (solid boxes and blocks count first, then "
     "camera and message areas)\n" + kNothing + "1 error, 0 warnings\n", false},
    {"FiftyTriggers", crowded(46, 3), "-q W S", 0, "", "", true},
    {"PictureInASubfolder",
     std::string(kSound) + "view w.bmp 5 5 5 0 -1 0\nview pics/x.bmp 0 5 -5 0 -1 0\n", "W S", 1, "",
     "S:6: warning: no camera area switches to view 1, so the game never shows it; add a camera area for it, or drop the view\n"
     "S:7: warning: no camera area switches to view 2, so the game never shows it; add a camera area for it, or drop the view\n"
     "S:7: error: 'pics/x.bmp' names a folder; roombuild writes every file straight into the world folder, so give a "
     "plain name\n" + kNothing + "1 error, 2 warnings\n", false},
    {"TwoViewsOnePicture", std::string(kSound) + "view v.bmp 5 5 5 0 -1 0\n", "W S", 1, "",
     "S:6: warning: no camera area switches to view 1, so the game never shows it; add a camera area for it, or drop the view\n"
     "S:6: error: 'v.bmp' is also written by S:3; every file needs a name of its own\n" + kNothing +
         "1 error, 1 warning\n", false},
    // Two backgrounds of one base name would share a depth picture.
    {"TwoViewsOneDepthPicture", std::string(kSound) + "view v.png 5 5 5 0 -1 0\n", "W S", 1, "",
     "S:6: warning: no camera area switches to view 1, so the game never shows it; add a camera area for it, or drop the view\n"
     "S:6: error: 'v.depth' is also written by S:3; every file needs a name of its own\n" + kNothing +
         "1 error, 1 warning\n", false},
    // A sprite is always written as a bitmap: one named like a depth picture becomes
    // v.bmp, which the view's background already is.
    {"ASpriteNamedLikeADepthPicture", std::string(kSound) + "object v.depth +z\npart m -0.2 -1 -0.2 0.2 0 0.2\nzone -1 -1 1 1\ntext A thing.\n", "W S", 1, "",
     "S:6: warning: the sprite is written as v.bmp, not v.depth: the game reads bitmaps only; name it v.bmp\n"
     "S:6: error: 'v.bmp' is also written by S:3; every file needs a name of its own\n" + kNothing +
         "1 error, 1 warning\n", false},
    {"ARoomNamedLikeTheCharacter", "room terror.txt\nview v.bmp 0 5 5 0 -1 0\n", "W S", 1, "",
     "S:1: error: 'terror.txt' is a file the game reads for itself; choose another name\n" + kNothing +
         "1 error, 0 warnings\n", false},
    {"WarningWithoutStrict", std::string(kSound) + "message 1 1 1 2 Flat.\n", "W S", 0,
     "roombuild: W: 1 room, 1 view, 2 trigger boxes, 0 objects; 1 picture and 1 depth picture written; 0 errors, 1 warning\n",
     "S:6: warning: the message area has no size in x (from 1 to 1)\n", true},
    {"WarningIsAnErrorWithStrict", std::string(kSound) + "message 1 1 1 2 Flat.\n", "--strict W S", 1, "",
     "S:6: error: the message area has no size in x (from 1 to 1)\n" + kNothing + "1 error, 0 warnings\n", false},
    {"MisspeltSolid", std::string(kSound) + "box m 3 -1 3 4 1 4 sold\n", "W S", 1, "",
     "S:6: error: box: unknown word 'sold' after the corners; did you mean 'solid'?\n" + kNothing +
         "1 error, 0 warnings\n", false},
    {"DecimalComma", std::string(kSound) + "lamp 0 2 0 1,5 1\n", "W S", 1, "",
     "S:6: error: lamp RANGE: \"1,5\" is not a number; decimals take a point, as in 1.5\n" + kNothing +
         "1 error, 0 warnings\n", false},
    {"LongMessage", std::string(kSound) + "message 1 1 2 2 " + std::string(68, 'a') + "\n", "W S", 0,
     "roombuild: W: 1 room, 1 view, 2 trigger boxes, 0 objects; 1 picture and 1 depth picture written; 0 errors, 1 warning\n",
     "S:6: warning: the message is 68 characters long; the line on screen holds 48\n", true},
    // An author's mistakes, each with what roombuild says of it.
    {"AWalledRoom", kWalled, "--strict W S", 0,
     "roombuild: W: 1 room, 1 view, 5 trigger boxes, 0 objects; 1 picture and 1 depth picture written; 0 errors, 0 warnings\n",
     "", true},
    // The south wall 2.6 high, the camera further back and lower: the wall hides a
    // player standing near it.
    {"CamerasBehindAHighWall",
     replaced(walledWith("box wall -5 -1 4.6 5 1 5", "box wall -5 -1 4.6 5 1.6 5"), "view v.bmp 0 6 8", "view v.bmp 0 4 10"),
     "W S", 0,
     "roombuild: W: 1 room, 1 view, 5 trigger boxes, 0 objects; 1 picture and 1 depth picture written; 0 errors, 1 warning\n",
     "S:11: warning: a player at -4.1 -1 2.6 is hidden by scenery in view 0 (100% of the character, behind the box of "
     "line 8); move the camera, or keep the area off that floor\n", true},
    {"NoCameraAreaOverTheEastHalf", walledWith("camera 0 -4.6 -4.6 4.6 4.6", "camera 0 -4.6 -4.6 0 4.6"), "W S", 0,
     "roombuild: W: 1 room, 1 view, 5 trigger boxes, 0 objects; 1 picture and 1 depth picture written; 0 errors, 1 warning\n",
     "S:1: warning: the player gets to floor around 2.3 0.0 that no camera area covers, so the view there stays whichever "
     "was shown last; add a camera area over it\n", true},
    {"ACameraInsideAWall", walledWith("view v.bmp 0 6 8", "view v.bmp 0 0 4.8"), "W S", 1, "",
     "S:5: error: view: the camera's eye 0 0 4.8 is inside the box of line 8; move the eye out of the box, or the picture "
     "shows the box from within\n" + kNothing + "1 error, 0 warnings\n", false},
    {"ASpriteBehindACupboard",
     std::string(kWalled) + "box wall -1 -1 -2 1 1 -1.5 solid\nobject chest.bmp +z\npart velvet -0.3 -1 -3.2 0.3 -0.5 -2.8\n"
     "zone -0.5 -4 0.5 -3.4\ntext A small chest.\n", "W S", 0,
     "roombuild: W: 1 room, 1 view, 6 trigger boxes, 1 object; 2 pictures and 1 depth picture written; 0 errors, 2 warnings\n",
     "S:11: warning: a player at -0.9 -1 -2.6 is hidden by scenery in view 0 (100% of the character, behind the box of "
     "line 12); move the camera, or keep the area off that floor\n"
     "S:13: warning: view 0 shows the object's sprite over the box of line 12, which stands in front of it (100% of the "
     "sprite); the game draws sprites over the picture, so move the object or that box\n", true},
    {"Veiw", std::string(kWalled) + "veiw w.bmp 0 6 -8 0 -1 0\n", "W S", 1, "",
     "S:12: error: unknown line 'veiw'; did you mean 'view'?\n" + kNothing + "1 error, 0 warnings\n", false},
    {"Bxo", std::string(kWalled) + "bxo wall 0 -1 0 1 1 1\n", "W S", 1, "",
     "S:12: error: unknown line 'bxo'; did you mean 'box'?\n" + kNothing + "1 error, 0 warnings\n", false},
    {"Ligth", std::string(kWalled) + "ligth 0.3 -1 -0.5 0.5\n", "W S", 1, "",
     "S:12: error: unknown line 'ligth'; did you mean 'light'?\n" + kNothing + "1 error, 0 warnings\n", false},
    // Reading goes on after the bad line, and the object is then judged whole.
    {"Prat", std::string(kWalled) + "object a.bmp +z\nprat velvet 0 -1 0 1 1 1\n", "W S", 1, "",
     "S:12: error: object needs at least one part, a zone and a text; this one has no part and no zone and no text: add "
     "'part MATERIAL X0 Y0 Z0 X1 Y1 Z1', 'zone X0 Z0 X1 Z1', 'text TEXT' after the object line\n"
     "S:13: error: unknown line 'prat'; did you mean 'part'?\n" + kNothing + "2 errors, 0 warnings\n", false},
    // Every mistake of a scene in one run, each once, by line: three typos and an
    // object without its zone.
    {"ThreeTyposAndAMissingZone",
     std::string(kWalled) + "ligth 0.3 -1 -0.5 0.5\nbox velvt 0 -1 0 1 1 1\nobject a.bmp +z\n"
     "part velvet 1 -1 1 1.5 -0.5 1.5\ntext A thing.\nlamp 0 2 0 1,5 1\n", "W S", 1, "",
     "S:12: error: unknown line 'ligth'; did you mean 'light'?\n"
     "S:13: error: unknown material velvt; did you mean 'velvet' (the material of line 4)?\n"
     "S:14: error: object needs at least one part, a zone and a text; this one has no zone: add 'zone X0 Z0 X1 Z1' after "
     "the object line\n"
     "S:17: error: lamp RANGE: \"1,5\" is not a number; decimals take a point, as in 1.5\n" + kNothing +
         "4 errors, 0 warnings\n", false},
    // The lines of an object line that did not read are not blamed on the object
    // before it.
    {"ABadObjectLine",
     std::string(kWalled) + "object a.bmp +z\npart velvet 1 -1 1 1.5 -0.5 1.5\nzone 0.5 0.5 2 2\ntext A.\n"
     "object b.bmp sideways\npart velvet 2 -1 2 2.5 -0.5 2.5\nzone 1 1 3 3\ntext B.\n", "W S", 1, "",
     "S:16: error: object needs SPRITE and +z or -z\n" + kNothing +
         "1 error, 0 warnings\n", false},
    // A strip 0.2 deep between the north wall and a high wall before it, where the
    // player's middle can stand only at z -4.1 to -3.9: tried, and found hidden.
    {"AStripBehindAHighWall", std::string(kWalled) + "box wall -3 -1 -3.4 3 2.5 -3 solid\n", "W S", 0,
     "roombuild: W: 1 room, 1 view, 6 trigger boxes, 0 objects; 1 picture and 1 depth picture written; 0 errors, 1 warning\n",
     "S:11: warning: a player at -3 -1 -4.1 is hidden by scenery in view 0 (100% of the character, behind the box of "
     "line 12); move the camera, or keep the area off that floor\n", true},
    {"AViewNoCameraAreaUses", std::string(kWalled) + "view w.bmp 0 6 -8 0 -1 0\n", "W S", 0,
     "roombuild: W: 1 room, 2 views, 5 trigger boxes, 0 objects; 2 pictures and 2 depth pictures written; 0 errors, 1 warning\n",
     "S:12: warning: no camera area switches to view 1, so the game never shows it; add a camera area for it, or drop "
     "the view\n", true},
    {"MessageAreasCloseTogether", std::string(kWalled) + "message 1 1 2 2 One.\nmessage 2.2 1 3 2 Two.\n", "W S", 0,
     "roombuild: W: 1 room, 1 view, 7 trigger boxes, 0 objects; 1 picture and 1 depth picture written; 0 errors, 1 warning\n",
     "S:13: warning: the message area is 0.2 from the message area of line 12: a player's box touches both at once (it "
     "reaches half a unit out), so keep them at least 1 apart\n", true},
    {"MessageAreasAUnitApart", std::string(kWalled) + "message 1 1 2 2 One.\nmessage 3 1 4 2 Two.\n", "-q --strict W S", 0,
     "", "", true},
    // A misspelt material line: each line that uses the right name is told which line
    // declares the near one (the misspelt one).
    {"AMisspeltMaterialLine", replaced(kWalled, "material velvet", "material velvt") + "box velvet 0 -1 0 1 1 1\n", "W S", 1,
     "", "S:10: error: unknown material velvet; did you mean 'velvt' (the material of line 4)?\nS:12: error: unknown "
     "material velvet; did you mean 'velvt' (the material of line 4)?\n" + kNothing + "2 errors, 0 warnings\n", false},
    {"AMaterialNeverUsed", replaced(kWalled, "material velvet plain 0.6 0.1 0.2\n", "material velvet plain 0.6 0.1 0.2 # 4\n") +
     "material silk plain 0.9 0.9 0.9\n", "W S", 0,
     "roombuild: W: 1 room, 1 view, 5 trigger boxes, 0 objects; 1 picture and 1 depth picture written; 0 errors, 1 warning\n",
     "S:12: warning: material silk is never used\n", true},
    // 40 characters fit the message line, but not a row of the carried panel.
    {"AThingTooLongForTheCarriedLine", std::string(kWalled) + "thing t " + std::string(40, 'x') + "\n", "W S", 0,
     "roombuild: W: 1 room, 1 view, 5 trigger boxes, 0 objects; 1 picture and 1 depth picture written; 0 errors, 1 warning\n",
     "S:12: warning: the thing's words are 40 characters long; a row of the carried panel shows 36, the rest is cut\n",
     true},
    // The camera turned west: the view names the edge the player is past, and what
    // its heights are.
    {"APlayerPastTheEdge", walledWith("view v.bmp 0 6 8 0 -1 0", "view v.bmp -3 2 8 -6 -1 0"), "W S", 0,
     "roombuild: W: 1 room, 1 view, 5 trigger boxes, 0 objects; 1 picture and 1 depth picture written; 0 errors, 2 warnings\n",
     "S:11: warning: view 0 does not show the player standing at 0 4.1: its feet (0 -1 4.1) are past the right edge of "
     "the picture\n"
     "S:11: warning: a player at 0.2 -1 2 is hidden by scenery in view 0 (100% of the character, behind the box of line "
     "8); move the camera, or keep the area off that floor\n", true},
    // The thirty-third thing of a room is over the limit, not a second declaration.
    {"ThirtyThreeThings", std::string(kSound) + thingLines(33), "W S", 1, "",
     "S:38: error: more than 32 things in one room\n" + kNothing + "1 error, 0 warnings\n", false},
    {"Velvt", std::string(kWalled) + "box velvt 0 -1 0 1 1 1\n", "W S", 1, "",
     "S:12: error: unknown material velvt; did you mean 'velvet' (the material of line 4)?\n" + kNothing + "1 error, 0 warnings\n", false},
    {"UpperCaseLine", std::string(kWalled) + "VIEW w.bmp 0 6 -8 0 -1 0\n", "W S", 1, "",
     "S:12: error: unknown line 'VIEW'; did you mean 'view'?\n" + kNothing + "1 error, 0 warnings\n", false},
    {"AnObjectWithoutAZone", std::string(kWalled) + "object a.bmp +z\npart velvet 1 -1 1 1.5 -0.5 1.5\ntext A thing.\n",
     "W S", 1, "",
     "S:12: error: object needs at least one part, a zone and a text; this one has no zone: add 'zone X0 Z0 X1 Z1' after "
     "the object line\n" + kNothing + "1 error, 0 warnings\n", false},
    {"AnObjectWithNothing", std::string(kWalled) + "object a.bmp +z\n", "W S", 1, "",
     "S:12: error: object needs at least one part, a zone and a text; this one has no part and no zone and no text: add "
     "'part MATERIAL X0 Y0 Z0 X1 Y1 Z1', 'zone X0 Z0 X1 Z1', 'text TEXT' after the object line\n" + kNothing +
         "1 error, 0 warnings\n", false},
    {"ASpriteNamedPng",
     std::string(kWalled) + "object watch.png +z\npart velvet 1 -1 1 1.3 -0.8 1.3\nzone 0.5 0.5 2 2\ntext A watch.\n", "W S",
     0,
     "roombuild: W: 1 room, 1 view, 5 trigger boxes, 1 object; 2 pictures and 1 depth picture written; 0 errors, 1 warning\n",
     "S:12: warning: the sprite is written as watch.bmp, not watch.png: the game reads bitmaps only; name it watch.bmp\n",
     true},
    {"ViewNamedLikeAStagingFolder", std::string(kSound) + "view .charimport-writing 0 5 -5 0 -1 0\n", "W S", 1, "",
     "S:6: warning: no camera area switches to view 1, so the game never shows it; add a camera area for it, or drop "
     "the view\n"
     "S:6: error: '.charimport-writing' is the name of a tool's staging folder; choose another name\n" + kNothing +
         "1 error, 1 warning\n", false},
    {"ElevenScenes", kSound, "W S S S S S S S S S S S", 1, "",
     "S:0: error: a world holds at most 10 rooms, and this is scene 11; build fewer scenes into one world\n" +
         kNothing + "1 error, 0 warnings\n", false},
    {"SwappedArguments", kSound, "S W", 2, "",
     "roombuild: error: 'S' is a scene file and 'W' a folder: the world folder comes first (roombuild W S)\n"
     "usage: roombuild [--strict] [-q] [--sounds FOLDER] [--models FOLDER] [--draft] [--seed N] [--threads N] [--no-patches] OUT_FOLDER SCENE...\n(roombuild --help says more)\n", false},
    {"NoSceneFile", "", "W gone.scene", 1, "",
     "gone.scene:0: error: cannot open the scene file: No such file or directory\n" + kNothing + "1 error, 0 warnings\n",
     false},
    {"NoWorldFolder", kSound, "nowhere S", 1, "",
     "nowhere:0: error: the world folder does not exist; make it first (mkdir nowhere)\nroombuild: nothing written to "
     "nowhere; 1 error, 0 warnings\n", false},
    {"UnknownOption", kSound, "--strcit W S", 2, "",
     "roombuild: error: unknown option '--strcit'; did you mean '--strict'?\nusage: roombuild [--strict] [-q] "
     "[--sounds FOLDER] [--models FOLDER] [--draft] [--seed N] [--threads N] [--no-patches] OUT_FOLDER SCENE...\n(roombuild --help says more)\n", false},
    {"NoThreads", kSound, "--threads 0 W S", 2, "",
     "roombuild: error: --seed takes a whole number up to 4294967295, --threads one from 1 to 1024\nusage: roombuild "
     "[--strict] [-q] [--sounds FOLDER] [--models FOLDER] [--draft] [--seed N] [--threads N] [--no-patches] OUT_FOLDER SCENE...\n"
     "(roombuild --help says more)\n", false},
    {"DraftAndSeed", kSound, "--draft --seed 7 --threads 2 W S", 0,
     "roombuild: W: 1 room, 1 view, 1 trigger box, 0 objects; 1 picture and 1 depth picture written; 0 errors, 0 "
     "warnings\n", "", true},
    {"TooFewArguments", kSound, "W", 2, "",
     "roombuild: error: too few arguments\nusage: roombuild [--strict] [-q] [--sounds FOLDER] [--models FOLDER] [--draft] [--seed N] "
     "[--threads N] [--no-patches] OUT_FOLDER "
     "SCENE...\n(roombuild --help "
     "says more)\n", false},
};

// Replaces every W and S word of the pattern.
std::string fill(std::string text, const std::string& world, const std::string& scene) {
    std::string result;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool alone = (i == 0 || !isalnum((unsigned char)text[i - 1])) &&
                           (i + 1 == text.size() || !isalnum((unsigned char)text[i + 1]));
        if (alone && text[i] == 'W') result += world;
        else if (alone && text[i] == 'S') result += scene;
        else result += text[i];
    }
    return result;
}

class RoombuildRun : public ::testing::TestWithParam<Case> {};

TEST_P(RoombuildRun, ReportsExitsAndWritesAsItShould) {
    const Case& c = GetParam();
    const std::string world = std::string("rb-") + c.name;
    const std::string scene = world + ".scene";
    mkdir(world.c_str(), 0777);
    // Whatever the folder held before must survive a failed run untouched.
    writeTextFile((world + "/Room.txt").c_str(), "1 old.txt\n");
    if (!c.scene.empty()) writeTextFile(scene.c_str(), c.scene.c_str());
    const ToolRun run = runTool(std::string(GAME_ROOMBUILD_PATH) + " " + fill(c.args, world, scene));
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, fill(c.out, world, scene));
    EXPECT_EQ(run.err, fill(c.err, world, scene));
    if (c.written) {
        EXPECT_NE(listing(world).find("r.txt\n"), std::string::npos) << listing(world);
        // The view's depth picture beside its background, at its full size.
        struct stat depth;
        ASSERT_EQ(stat((world + "/v.depth").c_str(), &depth), 0) << listing(world);
        EXPECT_EQ(depth.st_size, 16 + 4L * 1024 * 768);
        FILE* f = fopen((world + "/Room.txt").c_str(), "r");
        ASSERT_NE(f, nullptr);
        char list[64] = "";
        fgets(list, sizeof list, f);
        fclose(f);
        EXPECT_STREQ(list, "1\n");
    } else {
        EXPECT_EQ(listing(world), "Room.txt\n");
        FILE* f = fopen((world + "/Room.txt").c_str(), "r");
        ASSERT_NE(f, nullptr);
        char list[64] = "";
        fgets(list, sizeof list, f);
        fclose(f);
        EXPECT_STREQ(list, "1 old.txt\n");
    }
}

INSTANTIATE_TEST_SUITE_P(Roombuild, RoombuildRun, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

// A view renamed in the scene: the next run removes the picture and depth picture
// the last one wrote, from the list of its files roombuild keeps in the world, and
// nothing else: not the author's own files, and none of the names planted in the
// list that are not plain names of regular files in the world folder.
TEST(RoombuildRun, RemovesWhatTheLastRunWroteAndThisOneDoesNot) {
    mkdir("stale", 0777);
    writeTextFile("stale/notes.txt", "mine\n");
    writeTextFile("stale/Settings.txt", "sound loud\n");
    writeTextFile("a.scene", std::string(kSound).c_str());
    // roombuild draws through Mesa: no leak check under the sanitizer build.
    const std::string roombuild = "ASAN_OPTIONS=detect_leaks=0 " + std::string(GAME_ROOMBUILD_PATH) + " -q stale ";
    ASSERT_EQ(runTool(roombuild + "a.scene").status, 0);
    EXPECT_EQ(listing("stale"), ".roombuild-files\nRoom.txt\nSettings.txt\nnotes.txt\nr.txt\nv.bmp\nv.depth\n");
    // Names a stranger's world might plant in the list, each with something there.
    mkdir("stale/sub", 0777);
    writeTextFile("stale/sub/x.bmp", "under\n");
    writeTextFile("outside.txt", "outside\n");
    writeTextFile("stale/.hidden", "hidden\n");
    writeTextFile("target.txt", "linked\n");
    ASSERT_EQ(symlink("../target.txt", "stale/link.bmp"), 0);
    FILE* list = fopen("stale/.roombuild-files", "a");
    ASSERT_NE(list, nullptr);
    fputs("../outside.txt\nsub/x.bmp\n.hidden\nlink.bmp\n..\n.\n\n", list);
    fclose(list);
    writeTextFile("a.scene", replaced(kSound, "view v.bmp", "view w.bmp").c_str());
    const ToolRun run = runTool(roombuild + "a.scene");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(listing("stale"),
              ".hidden\n.roombuild-files\nRoom.txt\nSettings.txt\nlink.bmp\nnotes.txt\nr.txt\nsub\nw.bmp\nw.depth\n");
    EXPECT_EQ(listing("stale/sub"), "x.bmp\n");
    struct stat info;
    EXPECT_EQ(stat("outside.txt", &info), 0);
    EXPECT_EQ(stat("target.txt", &info), 0);
    EXPECT_EQ(lstat("stale/link.bmp", &info), 0);
    // The list names this run's own files only (the settings file is the world's).
    FILE* kept = fopen("stale/.roombuild-files", "r");
    ASSERT_NE(kept, nullptr);
    char text[512] = {};
    fread(text, 1, sizeof text - 1, kept);
    fclose(kept);
    EXPECT_STREQ(text, "w.bmp\nw.depth\nr.txt\nRoom.txt\n");
}

// --help prints the usage, what the tool does and the scene lines on standard output
// and exits 0.
TEST(RoombuildHelp, AnswersHelpAndExitsZero) {
    const ToolRun run = runTool(std::string(GAME_ROOMBUILD_PATH) + " --help");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.rfind("usage: roombuild [--strict] [-q] [--sounds FOLDER] [--models FOLDER] [--draft] [--seed N] [--threads N] [--no-patches] OUT_FOLDER SCENE...\n", 0), 0u) << run.out;
    EXPECT_NE(run.out.find("--strict"), std::string::npos);
    EXPECT_EQ(run.err, "");
    // Every kind of scene line is listed with the items it takes.
    for (const char* line : {"room FILE", "light DX DY DZ AMBIENT", "lamp X Y Z RANGE STRENGTH", "material NAME PATTERN",
                             "box MATERIAL X0 Y0 Z0 X1 Y1 Z1 [solid]", "block X0 Y0 Z0 X1 Y1 Z1",
                             "view PICTURE EX EY EZ LX LY LZ", "camera VIEW X0 Z0 X1 Z1", "message X0 Z0 X1 Z1 TEXT",
                             "object SPRITE", "part MATERIAL X0 Y0 Z0 X1 Y1 Z1", "zone X0 Z0 X1 Z1", "text TEXT",
                             "start X Z"})
        EXPECT_NE(run.out.find(std::string("\n  ") + line), std::string::npos) << line;
}

}  // namespace

namespace {

// A world written under a file-size limit smaller than a background: the write
// fails with its reason said, instead of SIGXFSZ ending roombuild silently, and
// the world is left as it was.
TEST(RoombuildLimits, AFileSizeLimitIsReportedWithItsReason) {
    mkdir("rb-limit", 0777);
    writeTextFile("rb-limit/Room.txt", "1 old.txt\n");
    writeTextFile("rb-limit.scene", kSound);
    // roombuild draws through Mesa: under the sanitizer build it runs without the
    // leak check, as the test command runs roombuild's other runs.
    const char* asan = getenv("ASAN_OPTIONS");
    const std::string leaks = "ASAN_OPTIONS='" + std::string(asan ? asan : "") + ":detect_leaks=0' ";
    const ToolRun run =
        runTool("ulimit -f 200; " + leaks + std::string(GAME_ROOMBUILD_PATH) + " rb-limit rb-limit.scene");
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.err, "rb-limit.scene:3: error: cannot write 'v.bmp': File too large\n"
                       "roombuild: nothing written to rb-limit; 1 error, 0 warnings\n");
    EXPECT_EQ(readWholeFile("rb-limit/Room.txt"), "1 old.txt\n");
    EXPECT_EQ(listing("rb-limit"), "Room.txt\n");
}

}  // namespace
