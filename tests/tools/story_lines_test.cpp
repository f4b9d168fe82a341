// The story lines of scene files (thing, carry, door, need, give, say, state, hide,
// look): mistakes in
// one line are refused at their line; the scenes of a world are checked together by
// roombuild run as the program it is (doors to rooms it does not build, arrivals
// that are blocked or off camera, needs nothing gives, things given twice
// or never declared, doors the player cannot get to), each reported at its
// file:line; and the story file written for a sound world holds exactly the lines
// the game reads, with rooms numbered as Room.txt lists them and message boxes as
// the room file does.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <string>
#include <utility>
#include <vector>

#include "run_tool.h"
#include "scene.h"
#include "support/gl_context.h"

namespace {

// A room of 10 by 10 inside its four walls (lines 4-7), one view from high above its
// south side, a camera area over the whole floor (line 8). The room file and picture
// are named by ROOM and PIC.
std::string walledRoom(const char* room, const char* picture) {
    return std::string("room ") + room + "\nmaterial m plain 1 1 1\nview " + picture + " 0 12 6 0 -1 0\n" +  // 1-3
           "box m -5 -1 -5 5 2 -4.6 solid\nbox m -5 -1 4.6 5 2 5 solid\n"                               // 4-5
           "box m -5 -1 -5 -4.6 2 5 solid\nbox m 4.6 -1 -5 5 2 5 solid\n"                               // 6-7
           "camera 0 -4.6 -4.6 4.6 4.6\n";                                                              // 8
}

void writeFile(const std::string& path, const std::string& text) { writeTextFile(path.c_str(), text.c_str()); }

TEST(StoryLines, MistakesAreRefusedAtTheirLine) {
    const std::string top = "room r.txt\nmaterial m plain 1 1 1\n";  // lines 1-2
    const std::string door = "door 0 0 1 1 b.txt 0 0 0 walk\n";
    const std::string object = "object o.bmp +z\npart m 0 -1 0 1 0 0.2\nzone 0 0 1 1\ntext A box.\n";  // 4 lines
    std::string manyDoors;
    for (int i = 0; i <= kMaxSceneDoors; ++i) manyDoors += door;
    struct Case {
        std::string text;  // after the two top lines
        int line;
        const char* error;
    } cases[] = {
        {"carry key\n", 3, "carry before any object"},
        {"need key keep Locked.\n", 3, "need before any door, message or object"},
        {"give key\n", 3, "give before any door, message or object"},
        {"say Hello.\n", 3, "say belongs after a door line"},
        {"message 0 0 1 1 A note.\nsay Hello.\n", 4, "say belongs after a door line"},
        {door + "say One.\nsay Two.\n", 5, "the door already says something (line 4)"},
        {"door 0 0 1 1 b.txt 0 0 walk\n", 3, "door needs X0 Z0 X1 Z1 ROOM X Z HEADING walk|space; the line has 8 items"},
        {"door 0 0 1 1 b.txt 0 0 0 wallk\n", 3, "door: 'wallk' is neither walk nor space; did you mean 'walk'?"},
        {"door 0 0 1 1 b.txt 0 0 east walk\n", 3, "door HEADING: \"east\" is not a number"},
        {"door 0 0 1,5 1 b.txt 0 0 0 walk\n", 3, "door X1: \"1,5\" is not a number"},
        {door + "need key kep Shut.\n", 4, "need: 'kep' is neither keep nor use; did you mean 'keep'?"},
        {door + "need key keep\n", 4, "need needs NAME, keep or use, and the words shown without it"},
        {door + "need key keep Shut.\nneed gem use Shut.\n", 5, "this door already needs key (line 4); it can need one thing"},
        {door + "give Key\n", 4, "give: 'Key' is not a thing's name (1 to 31 of a-z, 0-9, _ and -)"},
        {"thing key\n", 3, "thing needs NAME and the words the carried list names it by"},
        {"thing a-very-long-name-of-thirty-two-c a thing\n", 3, "thing: 'a-very-long-name-of-thirty-two-c' is not a thing's name"},
        {"thing key a key\nthing key another key\n", 4, "thing key is already declared at line 3"},
        {object + "carry key\ncarry gem\n", 8, "the object of line 3 already carries key (line 7)"},
        {object + "carry\n", 7, "carry needs one thing's name"},
        {manyDoors, 3 + kMaxSceneDoors, "more than 16 doors in one room"},
        {"dor 0 0 1 1 b.txt 0 0 0 walk\n", 3, "unknown line 'dor'; did you mean 'door'?"},
        {"state lid_open\n", 3, "state belongs after a door or message line"},
        {object + "state lid_open\n", 7, "state belongs after a door or message line"},
        {door + "state Lid\n", 4, "state: 'Lid' is not a name"},
        {door + "state lid\nstate lid\n", 5, "state lid is already declared at line 4"},
        {door + "state\n", 4, "state needs one name"},
        {"hide 0 0 0 1 1 1\n", 3, "hide before any state"},
        {door + "state lid\nhide 0 0 0 1 1\n", 5, "hide needs"},
        {"look m 0 0 0 1 1 1\n", 3, "look before any thing"},
        {"thing key a key\nlook velvet 0 0 0 1 1 1\n", 4, "unknown material velvet"},
        {"after Empty.\n", 3, "after belongs after a message or object line"},
        {door + "after Empty.\n", 4, "after belongs after a message or object line"},
        {"message 0 0 1 1 A note.\nafter\n", 4, "after needs words"},
        {"message 0 0 1 1 A note.\nafter Empty.\nafter Still empty.\n", 5, "already has an after text (line 4)"},
        {"end\n", 3, "end belongs after a message or object line"},
        {object + "end now\n", 7, "end takes no words"},
        {object + "end\nmessage 0 0 1 1 A note.\nend\n", 9, "the room already has an end (line 7)"},
        {"heading_line maybe\n", 3, "heading_line needs one word: on or off"},
        {"title\n", 3, "title needs words"},
    };
    static Scene scene;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 120));
        SceneMessage error = {};
        EXPECT_FALSE(scene.parse((top + c.text).c_str(), error));
        EXPECT_EQ(error.line, c.line) << error.text;
        EXPECT_NE(strstr(error.text, c.error), nullptr) << "got: " << error.text;
    }
}

// After and end lines go into the story file as the game reads them: a message area
// by its trigger box's number (after the solid boxes), an object by its own.
TEST(StoryLines, AfterAndEndAreWrittenForTheGame) {
    static Scene scene;
    SceneMessage error = {};
    ASSERT_TRUE(scene.parse((walledRoom("r.txt", "r.bmp") +
                             "message 1 1 2 2 A chest.\ngive key\nafter The chest is empty.\n"
                             "thing key a_key\nobject o.bmp +z\npart m 0 -1 0 1 0 0.2\nzone 0 0 1 1\ntext The end.\nend\n"
                             "heading_line off\ntitle A Small World\n").c_str(),
                            error))
        << error.line << ": " << error.text;
    EXPECT_EQ(scene.headingLine, kShadowOff);
    EXPECT_STREQ(scene.title, "A Small World");
    ASSERT_TRUE(scene.writeStoryFile("r.story", {"r.txt"}));
    const std::string story = readWholeFile("r.story");
    // Four solid walls, then the camera area (trigger 4): the message is trigger 5.
    EXPECT_NE(story.find("\ngive message 5 key\nafter message 5 The_chest_is_empty.\n"), std::string::npos) << story;
    EXPECT_NE(story.find("\nend object 0\n"), std::string::npos) << story;
}

// Two rooms, a.txt (A.scene) and b.txt (B.scene), each walled with the lines above; a
// case adds lines to each from line 9 on and names what roombuild must report.
struct WorldCase {
    const char* name;
    std::string a, b;    // lines added to each scene
    const char* report;  // a line the run must print on standard error; nullptr: a sound world
    // The camera area of each room when not the whole floor (line 8 all the same).
    const char* cameraA = nullptr;
    const char* cameraB = nullptr;
};

void PrintTo(const WorldCase& c, std::ostream* os) { *os << c.name; }

const char* const kDoorAB = "door -1 -4.6 1 -3.8 b.txt 0 0 90 walk\n";
const char* const kDoorBA = "door -1 -4.6 1 -3.8 a.txt 0 2 -90 walk\n";

const char* const kWestOfAWall = "camera 0 -4.6 -4.6 2 4.6\nbox m 2 -1 -5 2.4 2 5 solid\n";

const WorldCase kWorldCases[] = {
    {"DoorsBothWays", kDoorAB, kDoorBA, nullptr},
    {"DoorToARoomNotBuilt", "door -1 -4.6 1 -3.8 c.txt 0 0 90 walk\n", "", 
     "A.scene:9: error: the door leads to room file c.txt, which no scene of this world makes (its rooms are a.txt, b.txt)"},
    {"ArrivalInsideASolidBox", "door -1 -4.6 1 -3.8 b.txt 2.5 2.5 90 walk\n", "box m 2 -1 2 3 1 3 solid\n",
     "A.scene:9: error: the door's arrival place 2.5 2.5 in b.txt is inside the solid box of line 9 there"},
    {"ArrivalOutsideEveryCameraArea", "door -1 -4.6 1 -3.8 b.txt 7 0 90 walk\n", "",
     "A.scene:9: error: the door's arrival place 7 0 in b.txt is outside every camera area there"},
    // The room arrived in is the one whose boxes and camera areas count, not the door's
    // own: each place is covered in one room of the two and not in the other (a wall
    // at x 2 shuts off the floor east of it, which no camera area covers).
    {"ArrivalInACameraAreaOfTheRoomArrivedIn", "door -1 -4.6 1 -3.8 b.txt 3 0 90 walk\n", "", nullptr,
     kWestOfAWall},
    {"ArrivalInACameraAreaOfTheDoorsRoomOnly", "door -1 -4.6 1 -3.8 b.txt 3 0 90 walk\n", kDoorBA,
     "A.scene:9: error: the door's arrival place 3 0 in b.txt is outside every camera area there", nullptr,
     kWestOfAWall},
    {"ArrivalInASolidBoxOfTheDoorsRoomOnly", "door -1 -4.6 1 -3.8 b.txt 2.5 2.5 90 walk\nbox m 2 -1 2 3 1 3 solid\n", "",
     nullptr},
    // Arriving inside a door there is no fault: it acts once the player steps out and in.
    {"ArrivalInsideADoorThere", "door -1 -4.6 1 -3.8 b.txt 0 -4 90 walk\n",
     kDoorBA, nullptr},
    // A door acts where the player's middle stands, half a unit from the wall at best.
    {"DoorOnlyTheBoxReaches", "door -1 -4.6 1 -4.2 b.txt 0 0 90 walk\n", "",
     "A.scene:9: error: the middle of the player never gets inside the door, which is where it acts (the player's box "
     "keeps the middle 0.5 from walls)"},
    {"DoorNoFloorReaches", "door 6 0 7 1 b.txt 0 0 0 walk\n", "",
     "A.scene:9: error: the player cannot get to the door from the start: it is outside the walls or shut off"},
    {"DoorInsideASolidBox", "box m 2 -1 2 4 1 4 solid\ndoor 2.5 2.5 3.5 3.5 b.txt 0 0 0 walk\n", "",
     "A.scene:10: error: the door lies inside the solid box of line 9, where the player never gets"},
    {"FlatDoor", "door 1 1 1 2 b.txt 0 0 0 walk\n", "", "A.scene:9: error: the door has no size in x (from 1 to 1)"},
    {"NeedNothingGives", "thing key a small key\nmessage 1 1 2 2 Open.\nneed key keep Locked.\n", "",
     "A.scene:11: error: nothing in the world gives key (no give or carry line names it), so this need is never met"},
    {"NeedMetInTheOtherRoom", std::string(kDoorAB) + "thing key a small key\nmessage 1 1 2 2 Open.\nneed key keep Locked.\n",
     "object k.bmp +z\npart m 0 -1 0 0.3 0 0.2\nzone -0.5 -0.5 0.5 0.5\ntext A key.\ncarry key\n", nullptr},
    {"GivenTwice",
     "thing key a small key\nmessage 1 1 2 2 Open.\ngive key\n",
     "object k.bmp +z\npart m 0 -1 0 0.3 0 0.2\nzone -0.5 -0.5 0.5 0.5\ntext A key.\ncarry key\n",
     "B.scene:13: error: key is given twice: also at line 11 of the scene of a.txt"},
    {"ThingNeverDeclared", "message 1 1 2 2 Open.\ngive gem\n", "",
     "A.scene:10: error: give names gem, which no thing line of the world declares"},
    {"NeedOfAThingNeverDeclared", "message 1 1 2 2 Open.\nneed gem use Shut.\n", "",
     "A.scene:10: error: need names gem, which no thing line of the world declares"},
    {"ThingDeclaredInBothRooms", "thing key a small key\n", "thing key a small key\n",
     "B.scene:9: error: thing key is also declared at line 9 of the scene of a.txt"},
    {"NeedWordsTooLong", "thing key a key\nmessage 1 1 2 2 Open.\ngive key\nneed key keep " + std::string(50, 'x') + "\n", "",
     "A.scene:12: error: the need's text is 50 characters long; the line on screen holds 48"},
    {"DoorWordsWithUnderscore", std::string(kDoorAB) + "say Mind_the_step.\n", "",
     "A.scene:10: error: the game shows '_' as a space"},
};

class StoryWorld : public ::testing::TestWithParam<WorldCase> {};

TEST_P(StoryWorld, RoombuildReportsTheWorldsMistakesAtTheirLine) {
    const WorldCase& c = GetParam();
    const std::string world = std::string("story-") + c.name;
    mkdir(world.c_str(), 0777);
    std::string a = walledRoom("a.txt", "v.bmp"), b = walledRoom("b.txt", "w.bmp");
    const std::string wholeFloor = "camera 0 -4.6 -4.6 4.6 4.6\n";
    if (c.cameraA) a.replace(a.find(wholeFloor), wholeFloor.size(), c.cameraA);
    if (c.cameraB) b.replace(b.find(wholeFloor), wholeFloor.size(), c.cameraB);
    writeFile(world + "/A.scene", a + c.a);
    writeFile(world + "/B.scene", b + c.b);
    const ToolRun run = runTool("(cd " + world + " && " + GAME_ROOMBUILD_PATH + " --strict -q . A.scene B.scene)");
    if (!c.report) {
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(readWholeFile(world + "/Room.txt"), "2\na.txt\nb.txt\n");
        return;
    }
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(std::string(c.report) + "\n"), std::string::npos) << "got: " << run.err;
    // Nothing is written when the world has a mistake.
    EXPECT_EQ(readWholeFile(world + "/Room.txt"), "");
}

INSTANTIATE_TEST_SUITE_P(Story, StoryWorld, ::testing::ValuesIn(kWorldCases),
                         [](const ::testing::TestParamInfo<WorldCase>& info) { return info.param.name; });

// The story file of a room with every kind of line, and none for a room without;
// the room's patch file and the pictures of its things.
TEST(StoryFile, HoldsWhatTheGameReads) {
    const std::string world = "story-written";
    mkdir(world.c_str(), 0777);
    const std::string a = walledRoom("a.txt", "v.bmp") +
                          "message 1.5 1 2.5 2 A note.\n"                                           // 9: box 5
                          "thing lamp a brass lamp\n"                                               // 10
                          "thing key a small key\n"                                                 // 11
                          "message -2.5 1 -1.5 2 The lid opens. A key!\n"                           // 12: box 6
                          "need lamp keep Too dark to see the lid.\n"                               // 13
                          "give key\n"                                                              // 14
                          "object l.bmp +z\npart m 0 -1 0 0.3 0 0.2\nzone -0.5 -0.5 0.5 0.5\n"     // 15-17
                          "text A lamp.\ncarry lamp\n"                                              // 18-19
                          "door -1 -4.6 1 -3.8 b.txt 0 0.5 -90 space\n"                            // 20
                          "need key use The door is locked.\n"                                      // 21
                          "say The key turns.\n"                                                    // 22
                          "state door_open\n"                                                       // 23
                          "hide -1 -1 -4.7 1 1.2 -4.5\n"                                            // 24
                          "part m -1 -1 -4.55 -0.9 1 -3.5\n";                                       // 25
    writeFile(world + "/A.scene", a);
    writeFile(world + "/B.scene", walledRoom("b.txt", "w.bmp"));
    const ToolRun run = runTool("(cd " + world + " && " + GAME_ROOMBUILD_PATH + " --strict -q . A.scene B.scene)");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // a.txt is room 0, b.txt room 1, as the command line lists them.
    EXPECT_EQ(readWholeFile(world + "/Room.txt"), "2\na.txt\nb.txt\n");
    EXPECT_EQ(readWholeFile(world + "/a.story"),
              "# The story of a.txt, written by roombuild from its scene.\n"
              "story 1\n"
              "thing lamp a_brass_lamp\n"
              "thing key a_small_key\n"
              "carry 0 lamp\n"
              "door -1 -4.6 1 -3.8 1 0 0.5 -90 space\n"
              "need message 6 lamp keep Too_dark_to_see_the_lid.\n"
              "need door 0 key use The_door_is_locked.\n"
              "give message 6 key\n"
              "say door 0 The_key_turns.\n"
              "state door 0 door_open\n");
    // The lamp's picture (the object that carries it); the key, which nothing
    // carries and no look line shows, has none.
    const std::string lamp = readWholeFile(world + "/lamp.thing.bmp");
    ASSERT_EQ(lamp.size(), 54u + 64 * 64 * 3);
    EXPECT_EQ(lamp.substr(0, 2), "BM");
    EXPECT_EQ(lamp[18], 64);
    EXPECT_EQ(lamp[22], 64);
    EXPECT_EQ(lamp[28], 24);
    long magenta = 0;
    for (size_t i = 54; i + 2 < lamp.size(); i += 3)
        magenta += (uint8_t)lamp[i] == 255 && (uint8_t)lamp[i + 1] == 0 && (uint8_t)lamp[i + 2] == 255;
    EXPECT_GT(magenta, 64 * 64 / 4) << "no transparent surround";
    EXPECT_LT(magenta, 64 * 64 * 19 / 20) << "no lamp";
    struct stat thing;
    EXPECT_NE(stat((world + "/key.thing.bmp").c_str(), &thing), 0);
    // The patch file: the lamp's patch, and the open door's, in the one view.
    const std::string patches = readWholeFile(world + "/a.patch");
    ASSERT_GE(patches.size(), 12u);
    EXPECT_EQ(patches.substr(0, 8), "PATCH v1");
    EXPECT_EQ(patches[8], 2);
    struct stat info;
    EXPECT_NE(stat((world + "/b.story").c_str(), &info), 0) << "a room without story lines has no story file";
    // The message box numbers are those of the room file: after the 4 solid walls,
    // the camera area is box 4 and the two messages boxes 5 and 6.
    const std::string room = readWholeFile(world + "/a.txt");
    EXPECT_NE(room.find("3 A_note.\n"), std::string::npos);
    EXPECT_NE(room.find("3 The_lid_opens._A_key!\n"), std::string::npos);
    EXPECT_LT(room.find("3 A_note.\n"), room.find("3 The_lid_opens._A_key!\n"));
}

}  // namespace

namespace {

// Runs roombuild --strict on scenes (name, text) in a new world folder; its report.
ToolRun buildScenes(const std::string& world, const std::vector<std::pair<std::string, std::string>>& scenes) {
    mkdir(world.c_str(), 0777);
    std::string names;
    for (const auto& scene : scenes) {
        writeFile(world + "/" + scene.first, scene.second);
        names += " " + scene.first;
    }
    // roombuild draws through Mesa: no leak check under the sanitizer build.
    return runTool("(cd " + world + " && ASAN_OPTIONS=detect_leaks=0 " + GAME_ROOMBUILD_PATH + " --strict -q ." + names + ")");
}

}  // namespace

// The rooms of a world the player can get to: room 0 and what doors lead to from
// there; any other room is an error at its room line, and two scenes of one room
// file name are one, not a door's fault.
TEST(StoryWorldRooms, RoomsNoDoorReachesAndRoomsMadeTwice) {
    const struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> scenes;
        const char* report;  // the whole standard error
    } cases[] = {
        {"Reached", {{"A.scene", walledRoom("a.txt", "v.bmp") + kDoorAB}, {"B.scene", walledRoom("b.txt", "w.bmp")}}, ""},
        // B leads to A, but nothing leads to B.
        {"OnlyOutOf", {{"A.scene", walledRoom("a.txt", "v.bmp")}, {"B.scene", walledRoom("b.txt", "w.bmp") + kDoorBA}},
         "B.scene:1: error: the player never gets to this room: no door leads here from a.txt (room 0, where the game "
         "starts) or from a room its doors lead to\nroombuild: nothing written to .; 1 error, 0 warnings\n"},
        {"NoDoors", {{"A.scene", walledRoom("a.txt", "v.bmp")}, {"B.scene", walledRoom("b.txt", "w.bmp")}},
         "B.scene:1: error: the player never gets to this room: the world has no door, so the game plays a.txt (room 0) "
         "alone; add a door line that leads here\nroombuild: nothing written to .; 1 error, 0 warnings\n"},
        // A later room without a start line is checked from its first arrival: a solid
        // box over its origin is no fault, a message area the arrival is walled off
        // from is, and the message says where the checks began.
        {"StartsAtTheFirstArrival",
         {{"A.scene", walledRoom("a.txt", "v.bmp") + "door -1 -4.6 1 -3.8 b.txt 2 2 90 walk\n"},
          {"B.scene", walledRoom("b.txt", "w.bmp") + "box m -0.5 -1 -0.5 0.5 1 0.5 solid\n"}},
         ""},
        {"WalledOffFromTheFirstArrival",
         {{"A.scene", walledRoom("a.txt", "v.bmp") + "door -1 -4.6 1 -3.8 b.txt 0 2 90 walk\n"},
          {"B.scene", walledRoom("b.txt", "w.bmp") + "block -5 -1 -0.2 5 2 0.2\nmessage -1 -3 1 -2 North.\n"}},
         "B.scene:10: error: the player cannot get to the message area from the start (the room's first arrival, 0 2, "
         "as it has no start line): it is outside the walls or shut off\nroombuild: nothing written to .; 1 error, 0 "
         "warnings\n"},
        {"OneNameTwice", {{"A.scene", walledRoom("a.txt", "v.bmp")}, {"B.scene", walledRoom("a.txt", "w.bmp")}},
         "B.scene:1: error: room file a.txt is also made by scene 1 of this run (its room line 1); give each room a "
         "file name of its own\nroombuild: nothing written to .; 1 error, 0 warnings\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun run = buildScenes(std::string("rooms-") + c.name, c.scenes);
        EXPECT_EQ(run.err, c.report);
        EXPECT_EQ(run.status, c.report[0] ? 1 : 0);
    }
}
