// Doors, things carried, needs and gives, played through real frames of the game on
// a real GL context, in a small two-room world written by the fixture: a hall with a
// lantern, a key and a locked chest, and a door that needs the lantern into a
// closet of two views with a door back. Also the world without story files, whose
// story keys do nothing, the story files that are refused or point nowhere, and
// saved games: F5 and F9 across a restart, bad saves, an unwritable save folder and
// a save killed midway; and the pictures of a room entered filled before the rest.
#include <errno.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <math.h>

#include <algorithm>

#include <string>
#include <utility>
#include <vector>

#include "save/save_file.h"
#include "platform/linux/testing.h"
#include "support/gl_context.h"

namespace {

// A 2 x 2 24-bit bitmap of one colour.
void writeBitmap(const char* name, uint8_t r, uint8_t g, uint8_t b) {
    uint8_t file[70] = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24};
    file[34] = 16;  // image size
    for (int row = 0; row < 2; ++row)
        for (int x = 0; x < 2; ++x) {
            uint8_t* p = file + 54 + row * 8 + x * 3;
            p[0] = b;
            p[1] = g;
            p[2] = r;
        }
    writeFile(name, file, sizeof file);
}

// The hall: one white view with a camera box over the whole floor; a message box
// (the chest) at z -5; objects 0 (the lantern, at x 5) and 1 (the key, at x -5).
const char kHall[] =
    "1 white.bmp 0 0 0 0 0 0\n"
    "2\n"
    "0 0 -5 2 4 2 3 A_heavy_chest.\n"
    "0 0 0 100 4 100 2 0\n"
    "2\n"
    "0 0 0 0 0 0 none.bmp 1 1 1 1 0 0 5 0 0 2 4 2 A_brass_lantern.\n"
    "0 0 0 0 0 0 none.bmp 1 1 1 1 0 0 -5 0 0 2 4 2 A_small_key.\n";
// The closet: views 0 (white) and 1 (grey), camera boxes for x < 0 and x > 0.
const char kCloset[] =
    "2 white.bmp 0 0 0 0 0 0 grey.bmp 0 0 0 0 0 0\n"
    "2\n"
    "-10 0 0 20 4 40 2 0\n"
    "10 0 0 20 4 40 2 1\n"
    "0\n";
const char kHallStory[] =
    "# the hall\n"
    "story 1\n"
    "thing lantern a_brass_lantern\n"
    "thing key a_small_key   # comment after a line\n"
    "\n"
    "carry 0 lantern\n"
    "carry 1 key\n"
    "door 9 -1 11 1 1 3 0 90 walk\n"
    "need door 0 lantern keep It_is_too_dark.\n"
    "need message 0 key use The_chest_is_locked.\n"
    "give message 0 map\n"
    "say door 0 You_step_into_the_closet.\n";
const char kClosetStory[] =
    "story 1\n"
    "thing map an_old_map\n"
    "door -6 -1 -4 1 0 8 0 180 walk\n"
    "door 4 -1 6 1 1 -3 0 0 space\n";

// Writes the world, with the given story files (nullptr: none).
void writeWorld(const char* hallStory, const char* closetStory) {
    writeBitmap("white.bmp", 255, 255, 255);
    writeBitmap("grey.bmp", 128, 128, 128);
    writeTextFile("Room.txt", "2 hall.txt closet.txt\n");
    writeTextFile("hall.txt", kHall);
    writeTextFile("closet.txt", kCloset);
    remove("hall.story");
    remove("closet.story");
    if (hallStory) writeTextFile("hall.story", hallStory);
    if (closetStory) writeTextFile("closet.story", closetStory);
}

uint32_t tick = 1000;

// Start-up in the world of the working folder.
void startGame() {
    HWND window = testGameWindow();
    resetGame();
    game.window = window;
    game.frame();
    MSG message = {};
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
    game.startClock(tick);
}

// One frame, ms after the last.
void runFrame(uint32_t ms = 16) {
    tick += ms;
    game.advanceClock(tick);
    game.frame();
}

// Puts the player of the current room at (x, z).
void placePlayer(float x, float z) { game.room().player.position.set(x, 0, z); }

// One frame of walking forward from (x, z) at heading (radians): a walk-in door takes
// only a player walking into it. Up stays held when keepUp.
void walkInto(float x, float z, float heading = 0, bool keepUp = false) {
    placePlayer(x, z);
    game.room().player.heading = heading;
    game.room().player.direction.set(cosf(heading), 0, sinf(heading));
    game.room().keys[VK_UP] = 1;
    runFrame();
    if (!keepUp) game.room().keys[VK_UP] = 0;
}
const float kWest = 3.14159265f;

// Presses key for one frame and lets go of it in the next.
void press(int key) {
    game.room().keys[key] = 1;
    runFrame();
    game.room().keys[key] = 0;
    runFrame();
}

std::string shown() { return game.overlay.visible ? game.overlay.text : ""; }

// Takes every message down by letting the overlay's timer run out with Space.
void clearMessage() {
    game.overlay.visible = 0;
    game.overlay.sinceShownMs = kMessageHoldMs;
}

std::string carriedNames() {
    std::string names;
    for (int i = 0; i < game.story.carriedCount; ++i)
        names += std::string(i ? " " : "") + game.story.things[game.story.carried[i]].name;
    return names;
}

class Story : public ::testing::Test {
protected:
    void SetUp() override {
        platformCaptureMessageBoxes(true);
        writeWorld(kHallStory, kClosetStory);
        startGame();
        ASSERT_TRUE(game.story.present);
        ASSERT_EQ(game.roomCount, 2);
    }
    void TearDown() override { platformCaptureMessageBoxes(false); }
};

TEST_F(Story, ADoorThatNeedsALanternStaysShutUntilTheLanternIsCarried) {
    walkInto(10, 0);
    EXPECT_EQ(game.currentRoom, 0);
    EXPECT_EQ(shown(), "It is too dark.");
    // Standing on, it does not say it again every frame; stepping out and in does.
    clearMessage();
    runFrame();
    walkInto(10, 0);
    EXPECT_EQ(shown(), "");
    placePlayer(0, 0);
    runFrame();
    walkInto(10, 0);
    EXPECT_EQ(shown(), "It is too dark.");

    // Take the lantern: it is carried under its name, and gone from the hall.
    clearMessage();
    placePlayer(5, 0);
    runFrame();
    press(VK_SPACE);
    EXPECT_EQ(shown(), "A brass lantern.");
    EXPECT_EQ(carriedNames(), "lantern");
    EXPECT_EQ(game.rooms[0].objectCount, 1);

    // Now the door takes the player to the closet, at its place and heading, in the
    // view whose camera box holds the place, with Up still held there.
    clearMessage();
    placePlayer(0, 0);
    runFrame();
    walkInto(10, 0, 0, true);
    ASSERT_EQ(game.currentRoom, 1);
    const PlayerState& player = game.rooms[1].player;
    EXPECT_FLOAT_EQ(player.position.x, 3);
    EXPECT_FLOAT_EQ(player.position.z, 0);
    EXPECT_NEAR(player.heading, 3.14159265f / 2, 1e-6);
    EXPECT_EQ(game.rooms[1].currentView, 1);
    EXPECT_EQ(game.rooms[1].keys[VK_UP], 1);
    EXPECT_EQ(game.rooms[0].keys[VK_UP], 0);
    EXPECT_EQ(player.speed, 0.003f);
    EXPECT_EQ(player.box.size.y, 5.0f);
    EXPECT_EQ(shown(), "You step into the closet.");
    // The frame of the change is black; the fade then lets the grey view through.
    EXPECT_EQ(readPixel(900, 700).r, 0);
    game.rooms[1].keys[VK_UP] = 0;
    // The fade lasts 250 ms: eight frames of 16 ms on, the black is 122/250 opaque
    // over the grey (128 × 128/250 = 65.5); past its end the grey shows whole.
    for (int i = 0; i < 8; ++i) runFrame();
    EXPECT_NEAR(readPixel(900, 700).r, 65.5, 1.5);
    for (int i = 0; i < 12; ++i) runFrame();
    EXPECT_EQ(readPixel(900, 700).r, 128);
    // The keyframe clock and the overlay are the game's, not the room's: they go on.
    EXPECT_EQ(game.currentRoom, 1);
}

// The hall's door covers x 9 to 11, z -1 to 1, its way in +x (the room has no walls:
// away from the middle): it acts where the middle of the player is, edges included,
// not where the box reaches, and only for a player walking forward heading within 60
// degrees of into it (the frame's step, 0.048 along the heading, comes first).
TEST_F(Story, AWalkInDoorActsWhereTheMiddleOfAPlayerWalkingIntoItIs) {
    const float kDegree = 3.14159265f / 180;
    const struct {
        float x, z, degrees;
        bool up, down, through;
    } cases[] = {
        {8.9f, 0, 0, true, false, false}, {8.96f, 0, 0, true, false, true}, {10.95f, 0, 0, true, false, true},
        {11.1f, 0, 0, true, false, false}, {10, 1, 0, true, false, true}, {10, -1, 0, true, false, true},
        {10, 1.1f, 0, true, false, false}, {8.6f, 0.6f, 0, true, false, false},
        // Standing in it, walking backwards or holding both, along its wall, turned off.
        {10, 0, 0, false, false, false}, {10, 0, 180, false, true, false}, {10, 0, 0, true, true, false},
        {10, 0, 90, true, false, false}, {10, 0, -90, true, false, false}, {10, 0, 180, true, false, false},
        {10, 0, 59, true, false, true}, {10, 0, -59, true, false, true}, {10, 0, 61, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.z << " at " << c.degrees);
        startGame();
        game.story.addCarried(game.story.findThing("lantern"));
        placePlayer(c.x, c.z);
        game.room().player.heading = c.degrees * kDegree;
        game.room().player.direction.set(cosf(c.degrees * kDegree), 0, sinf(c.degrees * kDegree));
        game.room().keys[VK_UP] = c.up;
        game.room().keys[VK_DOWN] = c.down;
        runFrame();
        EXPECT_EQ(game.currentRoom, c.through ? 1 : 0);
    }
}

TEST_F(Story, EachRoomKeepsWhatWasTakenAndObjectsKeepTheirNumbers) {
    // The lantern (object 0) is taken first, so the key slides into slot 0: taking it
    // must still carry the key, object 1 of the room file.
    placePlayer(5, 0);
    runFrame();
    press(VK_SPACE);
    clearMessage();
    placePlayer(-5, 0);
    runFrame();
    press(VK_SPACE);
    EXPECT_EQ(shown(), "A small key.");
    EXPECT_EQ(carriedNames(), "lantern key");
    EXPECT_EQ(game.rooms[0].objectCount, 0);
    EXPECT_EQ(game.story.progress[0].taken, 3u);

    // Through the door and back: the hall is as it was left.
    clearMessage();
    runFrame();
    walkInto(10, 0);
    ASSERT_EQ(game.currentRoom, 1);
    clearMessage();  // what the door said
    runFrame();
    walkInto(-5, 0, kWest);
    ASSERT_EQ(game.currentRoom, 0);
    EXPECT_FLOAT_EQ(game.room().player.position.x, 8);
    EXPECT_EQ(game.rooms[0].objectCount, 0);
}

TEST_F(Story, AMessageBoxNeedsItsKeyUsesItAndGivesOnce) {
    placePlayer(0, -5);
    runFrame();
    game.room().keys[VK_SPACE] = 1;
    runFrame();
    EXPECT_EQ(shown(), "The chest is locked.");
    game.room().keys[VK_SPACE] = 0;
    runFrame();

    game.story.addCarried(game.story.findThing("key"));
    clearMessage();
    press(VK_SPACE);
    EXPECT_EQ(shown(), "A heavy chest.");
    EXPECT_EQ(carriedNames(), "map");  // the key is used up, the map given
    // The lock stays open, and the map is not given twice.
    game.story.dropCarried(game.story.findThing("map"));
    clearMessage();
    press(VK_SPACE);
    EXPECT_EQ(shown(), "A heavy chest.");
    EXPECT_EQ(carriedNames(), "");
}

// A thing's 64 x 64 picture: colour inside, a magenta (transparent) border of 8.
void writeThingPicture(const char* name, uint8_t r, uint8_t g, uint8_t b) {
    const int size = 64, row = size * 3;
    std::vector<uint8_t> file(54 + row * size, 0);
    const uint8_t header[] = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 64, 0, 0, 0, 64, 0, 0, 0, 1, 0, 24};
    memcpy(file.data(), header, sizeof header);
    const uint32_t total = (uint32_t)file.size();
    memcpy(&file[2], &total, 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            uint8_t* p = &file[54 + y * row + x * 3];
            const bool border = x < 8 || y < 8 || x >= size - 8 || y >= size - 8;
            p[0] = border ? 255 : b;
            p[1] = border ? 0 : g;
            p[2] = border ? 255 : r;
        }
    writeFile(name, file.data(), file.size());
}

// The carried panel: Tab or I opens it over the view, Tab, I, Escape or Space closes
// it; the player stands still meanwhile, the Space that closes it reads nothing and
// the Escape that closes it does not quit. A thing with a picture shows it (magenta
// keyed out), one without shows only its words.
TEST(CarriedPanel, OpensAndClosesWithItsKeysAndShowsThePictures) {
    platformCaptureMessageBoxes(true);
    writeWorld(kHallStory, kClosetStory);
    writeThingPicture("lantern.thing.bmp", 255, 0, 0);
    remove("key.thing.bmp");
    startGame();
    remove("lantern.thing.bmp");
    ASSERT_NE(game.panel.pictures[game.story.findThing("lantern")].id, 0u);
    EXPECT_EQ(game.panel.pictures[game.story.findThing("key")].id, 0u);
    game.story.addCarried(game.story.findThing("lantern"));
    game.story.addCarried(game.story.findThing("key"));
    placePlayer(0, -5);  // at the chest: Space there would open it
    runFrame();
    // The first row's picture: x 116 to 180, y 600 to 664.
    const struct {
        int open, close;
    } cases[] = {{VK_TAB, VK_TAB}, {'I', 'I'}, {VK_TAB, VK_ESCAPE}, {'I', VK_SPACE}, {VK_TAB, 'I'}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.open << " then " << c.close);
        press(c.open);
        ASSERT_TRUE(game.panel.open);
        const Rgb inside = readPixel(148, 632), border = readPixel(120, 604), beside = readPixel(300, 200);
        EXPECT_GT(inside.r, 200);
        EXPECT_LT(inside.g, 40);
        EXPECT_LT(border.r, 90) << "the magenta border is keyed out";
        EXPECT_LT(beside.r, 90) << "the panel darkens the white view";
        // Standing still while it is open, whatever is held.
        game.room().keys[VK_UP] = 1;
        game.room().keys[VK_LEFT] = 1;
        runFrame();
        runFrame();
        game.room().keys[VK_UP] = 0;
        game.room().keys[VK_LEFT] = 0;
        EXPECT_FLOAT_EQ(game.room().player.position.x, 0);
        EXPECT_FLOAT_EQ(game.room().player.heading, 0);
        MSG message = {};
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {}
        game.room().keys[c.close] = 1;
        runFrame();
        EXPECT_FALSE(game.panel.open);
        runFrame();  // still held
        bool quit = false;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) quit = quit || message.message == WM_QUIT;
        EXPECT_FALSE(quit) << "closing the panel does not quit";
        EXPECT_EQ(shown(), "") << "closing the panel reads nothing";
        EXPECT_FALSE(game.panel.open);
        game.room().keys[c.close] = 0;
        runFrame();
        EXPECT_GT(readPixel(300, 200).r, 200) << "the view is back";
    }
    // Space let go and pressed again opens the chest with the key, and says so.
    press(VK_SPACE);
    EXPECT_EQ(shown(), "A heavy chest.");
    EXPECT_STREQ(game.overlay.note, "You use the small key.");
    platformCaptureMessageBoxes(false);
}

// Sixteen things carried all fit in the panel, each row's words inside the screen.
TEST(CarriedPanel, SixteenThingsFit) {
    platformCaptureMessageBoxes(true);
    std::string hall = kHallStory;
    for (int i = 0; i < 14; ++i) hall += "thing extra" + std::to_string(i) + " a_thing_with_a_rather_long_name_number_" + std::to_string(i) + "\n";
    writeWorld(hall.c_str(), kClosetStory);
    startGame();
    for (int i = 0; i < game.story.thingCount && game.story.carriedCount < kMaxCarried; ++i) game.story.addCarried(i);
    ASSERT_EQ(game.story.carriedCount, 16);
    runFrame();
    press(VK_TAB);
    ASSERT_TRUE(game.panel.open);
    // Light text in every one of the 16 rows (38 pixels each below the title), and
    // nothing drawn past the panel's right edge.
    const std::vector<uint8_t> frame = readFrame();
    auto lit = [&](int x, int y) { return frame[(y * 1024 + x) * 3] > 150; };
    for (int r = 0; r < 16; ++r) {
        const int top = 736 - 56 - 10 - r * 38;
        int count = 0;
        for (int y = top - 38; y < top; ++y)
            for (int x = 96; x < 928; ++x) count += lit(x, y);
        EXPECT_GT(count, 50) << "row " << r;
    }
    int outside = 0;
    for (int y = 40; y < 700; ++y)
        for (int x = 930; x < 1024; ++x) outside += !lit(x, y) ? 0 : 1;
    // The white view shows beside the panel; nothing of the text does.
    EXPECT_EQ(outside, (700 - 40) * (1024 - 930));
    platformCaptureMessageBoxes(false);
}

// With an after line, the chest that has given its map shows the after-text from
// then on and gives nothing; saying that the key was used when it opened.
TEST(StoryAfter, AMessageBoxThatHasGivenShowsItsAfterText) {
    platformCaptureMessageBoxes(true);
    writeWorld((std::string(kHallStory) + "after message 0 The_chest_is_empty.\n").c_str(), kClosetStory);
    startGame();
    game.story.addCarried(game.story.findThing("key"));
    placePlayer(0, -5);
    runFrame();
    press(VK_SPACE);
    EXPECT_EQ(shown(), "A heavy chest.");
    EXPECT_STREQ(game.overlay.note, "You use the small key.");
    EXPECT_EQ(carriedNames(), "map");
    game.story.dropCarried(game.story.findThing("map"));
    for (int round = 0; round < 2; ++round) {
        clearMessage();
        press(VK_SPACE);
        EXPECT_EQ(shown(), "The chest is empty.");
        EXPECT_STREQ(game.overlay.note, "");
        EXPECT_EQ(carriedNames(), "");
    }
    platformCaptureMessageBoxes(false);
}

// Prints text centred on the screen as the ending card lays out its lines (20-pixel
// glyphs about x 512), with its glyphs' origin on the baseline given.
void printCardLine(const char* text, float baseline) {
    printOnScreen(game.overlay.font, 512.0f - (float)strlen(text) * 10.0f, baseline, text);
}

// The closing message taken down, the frame fades to black over a second, then shows
// the ending card with the time played: the frames' own milliseconds up to the ending
// (166 s of them in one frame), cut to whole seconds, and no more for the frames
// after it. The card's
// title, time and things found are judged by their glyphs against the same lines
// printed by the test.
TEST_F(Story, TheEndingFadesToACardWhoseTimePlayedStopsAtTheEnd) {
    writeTextFile("hall.story", "story 1\nthing lantern a_brass_lantern\ncarry 0 lantern\nend message 0\n");
    remove("closet.story");
    startGame();
    ASSERT_TRUE(game.story.present);
    const uint32_t started = tick;
    placePlayer(5, 0);
    runFrame();
    press(VK_SPACE);
    EXPECT_EQ(carriedNames(), "lantern");
    clearMessage();
    runFrame(166000);
    placePlayer(0, -5);
    runFrame();
    press(VK_SPACE);
    EXPECT_EQ(shown(), "A heavy chest.");
    for (int i = 0; i < 35; ++i) runFrame();
    EXPECT_FALSE(game.finished) << "the ending waits for the closing message to be taken down";
    game.room().keys[VK_SPACE] = 1;
    runFrame();
    game.room().keys[VK_SPACE] = 0;
    EXPECT_EQ(shown(), "");
    // Every frame up to this one is play; the next one starts the ending.
    const uint32_t played = tick - started;
    // 166.672 s: 2 min 46 s, the last second cut, not rounded.
    ASSERT_EQ(played, 166672u);
    runFrame();
    ASSERT_TRUE(game.finished);
    EXPECT_FLOAT_EQ(game.playedMs, (float)played);
    // The white view, not yet darkened; 31 frames on the black is 496/1000 opaque
    // over it (255 × 0.504 = 128.5); from 1000 ms on it is black.
    EXPECT_EQ(readPixel(900, 700).r, 255);
    for (int i = 0; i < 31; ++i) runFrame();
    EXPECT_NEAR(readPixel(900, 700).r, 128.5, 1.5);
    for (int i = 0; i < 40; ++i) runFrame();
    runFrame(30000);
    EXPECT_FLOAT_EQ(game.playedMs, (float)played) << "the time played goes on after the ending";
    EXPECT_EQ(readPixel(900, 700).r, 0);
    const std::vector<uint8_t> card = readFrame();

    // The card's title, time and things found, printed on black by the test.
    GLfloat clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    const GLboolean depth = glIsEnabled(GL_DEPTH_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glColor4f(1, 1, 1, 1);
    printCardLine("The end", 470);
    printCardLine("Time played: 2 min 46 s", 380);
    printCardLine("Things found: 1 of 1", 330);
    const std::vector<uint8_t> expected = readFrame();
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    if (depth) glEnable(GL_DEPTH_TEST);
    glLoadIdentity();
    int differ = 0, lit = 0;
    for (int y = 300; y < 520; ++y)
        for (int x = 0; x < 1024; ++x) {
            const size_t at = ((size_t)y * 1024 + (size_t)x) * 3;
            differ += card[at] != expected[at] || card[at + 1] != expected[at + 1] || card[at + 2] != expected[at + 2];
            lit += expected[at] > 128;
        }
    EXPECT_GT(lit, 500) << "the lines printed";
    EXPECT_EQ(differ, 0) << "pixels of the card's title, time and things found differ from their lines";
}

TEST_F(Story, ASpaceDoorOpensOnlyWithSpaceAndArrivingInADoorDoesNotBounce) {
    game.story.addCarried(game.story.findThing("lantern"));
    walkInto(10, 0);
    ASSERT_EQ(game.currentRoom, 1);
    placePlayer(5, 0);
    runFrame();
    runFrame();
    EXPECT_EQ(game.currentRoom, 1);
    press(VK_SPACE);
    // The space door leads to the closet itself, at (-3, 0): view 0 there.
    EXPECT_EQ(game.currentRoom, 1);
    EXPECT_FLOAT_EQ(game.room().player.position.x, -3);
    EXPECT_EQ(game.rooms[1].currentView, 0);

    // Arriving right inside the walking door back to the hall: it waits until the
    // player has stepped out and comes in again.
    game.enterRoom(1, -5, 0, kWest);
    game.room().keys[VK_UP] = 1;
    runFrame();
    runFrame();
    game.room().keys[VK_UP] = 0;
    EXPECT_EQ(game.currentRoom, 1);
    clearMessage();  // what the hall's door said
    placePlayer(-3, 0);
    runFrame();
    walkInto(-5, 0, kWest);
    EXPECT_EQ(game.currentRoom, 0);
}

// A Space door answers wherever the player's box touches its area, as a message box
// does: the closet's covers x 4 to 6, z -1 to 1, and the box reaches 0.5 round the middle.
TEST_F(Story, ASpaceDoorAnswersWithinTheReachOfThePlayersBox) {
    const struct {
        float x, z;
        bool through;
    } cases[] = {{3.5f, 0, true}, {3.4f, 0, false}, {6.5f, 0, true}, {6.6f, 0, false},
                 {5, 1.5f, true}, {5, -1.5f, true}, {5, 1.6f, false}, {3.5f, 1.5f, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.z);
        startGame();
        game.enterRoom(1, 0, 0, 0);
        runFrame();
        placePlayer(c.x, c.z);
        runFrame();
        press(VK_SPACE);
        EXPECT_FLOAT_EQ(game.room().player.position.x, c.through ? -3.0f : c.x);
    }
}

// The width of a texture's picture as filled so far (0: nothing is in yet), seen
// without binding it the game's way, which would fill it.
int filledWidth(uint32_t id) {
    glBindTexture(GL_TEXTURE_2D, id);
    GLint width = -1;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    return width;
}

TEST_F(Story, TheRoomEnteredHasItsPicturesFilledFirstItsViewInUseFirstOfAll) {
    // Start-up left the closet's two pictures waiting, view 0's first; the first frame
    // crosses into the closet, arriving in view 1.
    const uint32_t view0 = game.rooms[1].views[0].background.texture.id;
    const uint32_t view1 = game.rooms[1].views[1].background.texture.id;
    ASSERT_EQ(filledWidth(view0), 0);
    ASSERT_EQ(filledWidth(view1), 0);
    game.story.addCarried(game.story.findThing("lantern"));
    walkInto(10, 0);
    ASSERT_EQ(game.currentRoom, 1);
    ASSERT_EQ(game.rooms[1].currentView, 1);
    EXPECT_EQ(filledWidth(view1), 2) << "the view in use is filled first after the crossing";
    EXPECT_EQ(filledWidth(view0), 0);
    runFrame();
    EXPECT_EQ(filledWidth(view0), 2);
    EXPECT_EQ(texturePendingUploads(), 0);
}

TEST(StoryAbsent, AWorldWithoutStoryFilesIgnoresTheStoryKeys) {
    platformCaptureMessageBoxes(true);
    writeWorld(nullptr, nullptr);
    char data[64];
    snprintf(data, sizeof data, "%s", "story-absent-data");
    char folder[4096];
    ASSERT_TRUE(getcwd(folder, sizeof folder));
    const std::string dataHome = std::string(folder) + "/" + data;
    setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
    startGame();
    EXPECT_FALSE(game.story.present);
    for (int key : {VK_TAB, (int)'I', VK_F5, VK_F9}) {
        press(key);
        EXPECT_FALSE(game.overlay.visible) << key;
    }
    // Walking where a door would be changes nothing either.
    placePlayer(10, 0);
    runFrame();
    EXPECT_EQ(game.currentRoom, 0);
    struct stat status;
    EXPECT_NE(stat(dataHome.c_str(), &status), 0);  // no save folder made
    unsetenv("XDG_DATA_HOME");
    platformCaptureMessageBoxes(false);
}

// Story files that break the format are refused whole with one line naming
// file:line; lines that point nowhere are reported and do nothing. Play goes on.
TEST(StoryFiles, BadFilesAreReportedAndPlayGoesOn) {
    const std::string closetOk = kClosetStory;
    const struct {
        const char* what;
        std::string hall;
        std::string message;  // what stderr must hold
        bool hallRead;        // the hall's story is used
    } cases[] = {
        {"cut short", "story 1\nthing lantern a_lantern\ndoor 9 -1 11 1 1 3", "hall.story:3: door needs X0 Z0 X1 Z1 ROOM X Z HEADING MODE, 9 words after it; the line has 6",
         false},
        {"unknown kind", "story 1\nteleport 1 2\n", "hall.story:2: unknown line kind \"teleport\"", false},
        {"no header", "thing lantern a_lantern\n", "hall.story:1: the first line is not \"story 1\"", false},
        {"thing twice", "story 1\nthing map a_map\n", "hall.story:2: the thing \"map\" is declared twice", false},
        {"bad number", "story 1\ndoor 9 -1 eleven 1 1 3 0 90 walk\n", "hall.story:2: \"eleven\" is not a number", false},
        {"bad arrival", "story 1\ndoor 9 -1 11 1 1 3 0 east walk\n",
         "hall.story:2: \"east\" is not a number within 100000 of 0 (the arrival place or heading)", false},
        {"seventeen words", "story 1\n\nsay door 0 a b c d e f g h i j k l m n\n",
         "hall.story:3: the line has more than 16 words (\"n\" is the 17th)", false},
        {"no header, and which", "\nstori 1\n", "hall.story:2: the first line is not \"story 1\" (it starts \"stori\")", false},
        {"a door's box at inf", "story 1\ndoor 9 -1 inf 1 1 3 0 90 walk\n", "hall.story:2: \"inf\" is not a number",
         false},
        {"an arrival at 1e39", "story 1\ndoor 9 -1 11 1 1 1e39 0 90 walk\n",
         "hall.story:2: \"1e39\" is not a number within 100000 of 0 (the arrival place or heading)", false},
        {"an arrival at inf", "story 1\ndoor 9 -1 11 1 1 3 -inf 90 walk\n",
         "hall.story:2: \"-inf\" is not a number within 100000 of 0 (the arrival place or heading)", false},
        {"an arrival beyond the bound", "story 1\ndoor 9 -1 11 1 1 3 200000 90 walk\n",
         "hall.story:2: \"200000\" is not a number within 100000 of 0 (the arrival place or heading)", false},
        {"a heading of nan", "story 1\ndoor 9 -1 11 1 1 3 0 nan walk\n",
         "hall.story:2: \"nan\" is not a number within 100000 of 0 (the arrival place or heading)", false},
        {"door to room 37", "story 1\ndoor 9 -1 11 1 37 3 0 90 walk\n",
         "hall.story:2: door 0 leads to room 37, but the world has rooms 0 to 1", true},
        {"need names nothing", "story 1\ndoor 9 -1 11 1 1 3 0 90 walk\nneed door 0 torch keep Too_dark.\n",
         "hall.story:3: the need names \"torch\", which no story file declares", true},
        {"give names nothing", "story 1\ngive message 0 gold\n", "hall.story:2: \"gold\" is not declared", true},
        {"no such box", "story 1\nneed message 1 map keep No.\n", "hall.story:2: the room has no message box 1", true},
        {"state of an object", "story 1\nstate object 0 lid_open\n", "hall.story:2: \"object\" is not door or message",
         false},
        {"state cut short", "story 1\nstate message 0\n",
         "hall.story:2: state needs door|message INDEX NAME, 3 words after it; the line has 2", false},
        {"state of no such box", "story 1\nstate message 1 lid_open\n",
         "hall.story:2: the room has no message box 1 for this state", true},
        {"after on a door", "story 1\nafter door 0 Gone.\n", "hall.story:2: \"door\" is not message or object", false},
        {"after cut short", "story 1\nafter message 0\n", "hall.story:2: after needs message|object INDEX WORDS, 3 words after it; the line has 2", false},
        {"two ends", "story 1\nend object 0\nend object 1\n", "hall.story:3: a second end line", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The closet's file comes second; the hall's "map" clash is the hall's fault
        // only when the closet declares it first, so here the hall is room 1.
        writeWorld(nullptr, nullptr);
        writeTextFile("Room.txt", "2 closet.txt hall.txt\n");
        writeTextFile("closet.story", closetOk.c_str());
        writeTextFile("hall.story", c.hall.c_str());
        platformCaptureMessageBoxes(true);
        testing::internal::CaptureStderr();
        startGame();
        const std::string err = testing::internal::GetCapturedStderr();
        platformCaptureMessageBoxes(false);
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        // One line for the one fault.
        size_t lines = 0;
        for (char ch : err) lines += ch == '\n';
        EXPECT_EQ(lines, 1u) << err;
        EXPECT_EQ(game.story.rooms[1].file[0] != 0, c.hallRead);
        EXPECT_TRUE(game.story.present);  // the closet's file still counts
        // Play goes on: the hall's door, if any, does nothing.
        game.currentRoom = 1;
        game.rooms[1].player.speed = 0.003f;
        game.rooms[1].player.box.size.set(kPlayerBoxSize[0], kPlayerBoxSize[1], kPlayerBoxSize[2]);
        placePlayer(10, 0);
        runFrame();
        runFrame();
        EXPECT_EQ(game.currentRoom, 1);
    }
}

}  // namespace

namespace {

// The save folder of these tests: a folder of the test's own working folder.
std::string useDataFolder(const char* name) {
    char folder[4096];
    if (!getcwd(folder, sizeof folder)) return "";
    const std::string dataHome = std::string(folder) + "/" + name;
    setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
    return dataHome;
}

// The save file of the world in the working folder.
std::string savePath() {
    char folder[4096], path[4096], why[512];
    if (!getcwd(folder, sizeof folder) || !saveFilePath(folder, false, path, sizeof path, why, sizeof why)) return "";
    return path;
}

// A save's text with its checksum line made again, as the game writes it: a case
// that changes a line reaches the check of that line, not the checksum's.
std::string sealed(std::string text) {
    const size_t check = text.rfind("check ");
    if (check != std::string::npos) text.erase(check);
    char line[32];
    snprintf(line, sizeof line, "check %016llx\n", saveChecksum(text.data(), text.size()));
    return text + line;
}

// The save file's bytes.
std::string saveText() {
    FILE* f = fopen(savePath().c_str(), "rb");
    if (!f) return "";
    char buffer[8192];
    std::string text(buffer, fread(buffer, 1, sizeof buffer, f));
    fclose(f);
    return text;
}

// A temporary save of the process pid.
std::string temporaryOf(int pid) { return savePath() + "." + std::to_string(pid) + ".tmp"; }

class SavedGames : public Story {
protected:
    void SetUp() override {
        useDataFolder("data");
        Story::SetUp();
        remove(savePath().c_str());
    }
    void TearDown() override {
        unsetenv("XDG_DATA_HOME");
        Story::TearDown();
    }

    // Into the closet with the lantern and the key, the hall's two objects taken.
    void playIntoTheCloset() {
        placePlayer(5, 0);
        runFrame();
        press(VK_SPACE);
        placePlayer(-5, 0);
        runFrame();
        press(VK_SPACE);
        clearMessage();
        runFrame();
        walkInto(10, 0);
        ASSERT_EQ(game.currentRoom, 1);
        placePlayer(7.5f, 1.25f);
        game.room().player.heading = 2.5f;
        runFrame();
    }
};

TEST_F(SavedGames, F9PutsBackWhatF5SavedAfterARestart) {
    playIntoTheCloset();
    clearMessage();
    press(VK_F5);
    EXPECT_EQ(shown(), "Game saved.");

    // A new start is fresh: the hall, both objects there, nothing carried.
    startGame();
    EXPECT_EQ(game.currentRoom, 0);
    EXPECT_EQ(game.rooms[0].objectCount, 2);
    EXPECT_EQ(carriedNames(), "");
    press(VK_F9);
    EXPECT_EQ(shown(), "Game loaded.");
    EXPECT_EQ(game.currentRoom, 1);
    EXPECT_FLOAT_EQ(game.room().player.position.x, 7.5f);
    EXPECT_FLOAT_EQ(game.room().player.position.z, 1.25f);
    EXPECT_FLOAT_EQ(game.room().player.heading, 2.5f);
    EXPECT_EQ(game.room().currentView, 1);
    EXPECT_EQ(carriedNames(), "lantern key");
    EXPECT_EQ(game.rooms[0].objectCount, 0);
    EXPECT_EQ(game.story.progress[0].taken, 3u);
}

TEST_F(SavedGames, LoadingPutsTakenObjectsBackAndUndoesGives) {
    placePlayer(5, 0);
    runFrame();
    press(VK_SPACE);  // the lantern
    press(VK_F5);
    placePlayer(-5, 0);
    runFrame();
    press(VK_SPACE);  // the key, after the save
    placePlayer(0, -5);
    runFrame();
    clearMessage();
    press(VK_SPACE);  // the chest: the key used, the map given
    ASSERT_EQ(carriedNames(), "lantern map");
    press(VK_F9);
    EXPECT_EQ(carriedNames(), "lantern");
    ASSERT_EQ(game.rooms[0].objectCount, 1);
    EXPECT_STREQ(game.rooms[0].objects[0].zone.text, "A small key.");
    EXPECT_EQ(game.story.progress[0].given, 1u);  // only the lantern's carry line
    EXPECT_EQ(game.story.progress[0].needsMet, 0u);
    EXPECT_FLOAT_EQ(game.room().player.position.x, 5);
    // The key taken again is carried as the key.
    placePlayer(-5, 0);
    runFrame();
    press(VK_SPACE);
    EXPECT_EQ(carriedNames(), "lantern key");
}

// Each bad save is refused with its reason on the message line and on stderr; the
// game goes on exactly where it was.
TEST_F(SavedGames, BadSavesAreRefusedAndPlayGoesOn) {
    press(VK_F5);
    std::string good;
    {
        FILE* f = fopen(savePath().c_str(), "rb");
        ASSERT_TRUE(f);
        char buffer[4096];
        good.assign(buffer, fread(buffer, 1, sizeof buffer, f));
        fclose(f);
    }
    std::string random(3000, 0);
    uint32_t seed = 12345;
    for (char& c : random) c = (char)((seed = seed * 1103515245u + 12345u) >> 16);
    std::string otherWorld = good;
    const size_t folderAt = otherWorld.find("\nfolder ") + 8;
    otherWorld.insert(folderAt, "/elsewhere");
    otherWorld = sealed(otherWorld);
    std::string changedWorld = good;
    changedWorld[changedWorld.find("world ") + 6] ^= 1;
    changedWorld = sealed(changedWorld);
    // A save's line put in place of its own, sealed again.
    auto with = [&](const char* start, const std::string& line) {
        std::string text = good;
        const size_t at = text.find(start);
        return sealed(text.replace(at, text.find('\n', at) - at, line));
    };
    std::string first = good.substr(0, good.rfind("check "));
    first.replace(0, first.find('\n'), "adventure-save 1");
    const struct {
        const char* what;
        std::string file;  // empty: no save at all
        const char* text;
    } cases[] = {
        {"none", "", "No game of this world has been saved."},
        {"random bytes", random, "The saved game is damaged; it is not loaded."},
        {"cut short", good.substr(0, good.size() / 2), "The saved game is damaged; it is not loaded."},
        {"one line less", good.substr(0, good.rfind("end")), "The saved game is damaged; it is not loaded."},
        {"a room it lacks", sealed(std::string(good).replace(good.find("room 0"), 6, "room 7")),
         "The saved game is damaged; it is not loaded."},
        {"a thing it lacks", sealed(std::string(good).replace(good.find("carried"), 7, "carried sword")),
         "The saved game is damaged; it is not loaded."},
        {"a wrong checksum", std::string(good).replace(good.rfind("check ") + 6, 4, "0000"),
         "The saved game is damaged; it is not loaded."},
        {"no checksum", good.substr(0, good.rfind("check ")), "The saved game is damaged; it is not loaded."},
        {"a checksum in capitals", [&] {
             std::string t = sealed(good);
             for (size_t i = t.rfind("check ") + 6; i < t.size(); ++i) t[i] = (char)toupper(t[i]);
             return t;
         }(), "The saved game is damaged; it is not loaded."},
        {"place nan", with("place ", "place nan 0 2"), "The saved game is damaged; it is not loaded."},
        {"place inf", with("place ", "place inf 0 2"), "The saved game is damaged; it is not loaded."},
        {"place 1e39", with("place ", "place 1e39 0 2"), "The saved game is damaged; it is not loaded."},
        {"place far outside the room", with("place ", "place 2 0 900"), "The saved game is damaged; it is not loaded."},
        {"height nan", with("place ", "place 2 nan 3"), "The saved game is damaged; it is not loaded."},
        {"heading inf", with("heading ", "heading inf"), "The saved game is damaged; it is not loaded."},
        {"heading nan", with("heading ", "heading -nan"), "The saved game is damaged; it is not loaded."},
        {"a view it lacks", with("view ", "view 1"), "The saved game is damaged; it is not loaded."},
        {"a save of the first form", first, "The saved game is of an older game; it is not loaded."},
        {"an object it lacks taken", sealed(std::string(good).replace(good.find("state 0 0 "), 10, "state 0 4 ")),
         "The saved game is damaged; it is not loaded."},
        {"a line after the end", sealed(std::string(good).replace(good.rfind("end\n"), 4, "end\nmore\n")),
         "The saved game is damaged; it is not loaded."},
        {"another world", otherWorld, "The saved game is of another world; it is not loaded."},
        {"a changed world", changedWorld, "The saved game is of a changed world; it is not loaded."},
    };
    placePlayer(2, 3);
    game.story.addCarried(game.story.findThing("key"));
    runFrame();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        remove(savePath().c_str());
        if (!c.file.empty()) writeFile(savePath().c_str(), c.file.data(), c.file.size());
        clearMessage();
        testing::internal::CaptureStderr();
        press(VK_F9);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(shown(), c.text);
        EXPECT_EQ(err.find(c.text), 0u) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_EQ(game.currentRoom, 0);
        EXPECT_FLOAT_EQ(game.room().player.position.x, 2);
        EXPECT_EQ(carriedNames(), "key");
        EXPECT_EQ(game.rooms[0].objectCount, 2);
    }
}

// The scenery shown changed is saved with each room's line and put back by F9; a
// save written before scenery states (four numbers a room, its checksum whole)
// loads with none shown, and one that shows a state the room lacks is damaged.
TEST_F(SavedGames, SceneryStatesAreSavedAndASaveFromBeforeThemLoads) {
    game.story.rooms[0].stateCount = 2;
    game.story.progress[0].states = 2;
    clearMessage();
    press(VK_F5);
    EXPECT_EQ(shown(), "Game saved.");
    std::string saved;
    {
        FILE* f = fopen(savePath().c_str(), "rb");
        ASSERT_TRUE(f);
        char buffer[4096];
        saved.assign(buffer, fread(buffer, 1, sizeof buffer, f));
        fclose(f);
    }
    const size_t line = saved.find("\nstate 0 ");
    ASSERT_NE(line, std::string::npos) << saved;
    const size_t end = saved.find('\n', line + 1);
    const std::string roomLine = saved.substr(line + 1, end - line - 1);
    EXPECT_EQ(roomLine.substr(roomLine.rfind(' ')), " 2") << roomLine;

    game.story.progress[0].states = 0;
    clearMessage();
    press(VK_F9);
    EXPECT_EQ(shown(), "Game loaded.");
    EXPECT_EQ(game.story.progress[0].states, 2u);

    // The same save as a game without scenery states wrote it.
    std::string before = saved;
    for (size_t at = before.find("\nstate "); at != std::string::npos; at = before.find("\nstate ", at + 1)) {
        const size_t eol = before.find('\n', at + 1);
        before.erase(before.rfind(' ', eol - 1), eol - before.rfind(' ', eol - 1));
    }
    before = sealed(before);
    writeFile(savePath().c_str(), before.data(), before.size());
    clearMessage();
    press(VK_F9);
    EXPECT_EQ(shown(), "Game loaded.") << before;
    EXPECT_EQ(game.story.progress[0].states, 0u);

    std::string beyond = saved;
    beyond.replace(line + 1 + roomLine.rfind(' '), 2, " 4");
    beyond = sealed(beyond);
    writeFile(savePath().c_str(), beyond.data(), beyond.size());
    clearMessage();
    testing::internal::CaptureStderr();
    press(VK_F9);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(shown(), "The saved game is damaged; it is not loaded.");
}

TEST_F(SavedGames, AnUnwritableSaveFolderIsSaidAndTheOldSaveStays) {
    press(VK_F5);
    const std::string old = savePath();
    // A plain file where a folder must be made: refused even for root.
    writeTextFile("plain-file", "x");
    const struct {
        const char* what;
        const char* dataHome;  // under the working folder
        const char* text;
    } cases[] = {
        {"data folder is a file", "plain-file", "The game cannot be saved: no save folder."},
        {"below a file", "plain-file/deeper", "The game cannot be saved: no save folder."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        useDataFolder(c.dataHome);
        clearMessage();
        testing::internal::CaptureStderr();
        press(VK_F5);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(shown(), c.text);
        EXPECT_NE(err.find("cannot make the folder"), std::string::npos) << err;
        EXPECT_EQ(game.currentRoom, 0);
    }
    // The save file itself cannot be written: its temporary name is taken by a folder.
    useDataFolder("data");
    ASSERT_EQ(mkdir(temporaryOf(getpid()).c_str(), 0700), 0);
    clearMessage();
    testing::internal::CaptureStderr();
    press(VK_F5);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(shown(), "The game cannot be saved: the save folder cannot be written.");
    EXPECT_NE(err.find(".tmp"), std::string::npos) << err;
    rmdir(temporaryOf(getpid()).c_str());
    clearMessage();
    press(VK_F9);
    EXPECT_EQ(shown(), "Game loaded.");
}

// A save killed with SIGKILL halfway through writing leaves the previous save whole.
TEST_F(SavedGames, ASaveKilledMidwayLeavesThePreviousOne) {
    placePlayer(2, 3);
    runFrame();
    press(VK_F5);
    placePlayer(-2, -3);
    game.story.addCarried(game.story.findThing("key"));
    runFrame();
    fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        saveMidwayHook = [] { raise(SIGKILL); };
        game.saveGame();
        _exit(0);  // not reached
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    struct stat partial;
    ASSERT_EQ(stat(temporaryOf(child).c_str(), &partial), 0);  // it was cut off midway
    EXPECT_GT(partial.st_size, 0);
    clearMessage();
    press(VK_F9);
    EXPECT_EQ(shown(), "Game loaded.");
    EXPECT_FLOAT_EQ(game.room().player.position.x, 2);
    EXPECT_EQ(carriedNames(), "");
    // The next save, of a game of its own, is whole; the leftover is the killed
    // game's alone.
    press(VK_F5);
    EXPECT_EQ(shown(), "Game saved.");
    EXPECT_NE(stat(temporaryOf(getpid()).c_str(), &partial), 0);
    press(VK_F9);
    EXPECT_EQ(shown(), "Game loaded.");
}

// A world whose first room has no views plays at view 0 and saves so; its save
// loads.
TEST_F(SavedGames, ARoomWithoutViewsSavesAGameThatLoads) {
    std::string hall = kHall;
    hall.replace(0, hall.find('\n'), "0");
    writeTextFile("hall.txt", hall.c_str());
    startGame();
    ASSERT_EQ(game.rooms[0].viewCount, 0);
    placePlayer(2, 3);
    runFrame();
    press(VK_F5);
    EXPECT_EQ(shown(), "Game saved.");
    placePlayer(-2, -3);
    runFrame();
    clearMessage();
    press(VK_F9);
    EXPECT_EQ(shown(), "Game loaded.");
    EXPECT_FLOAT_EQ(game.room().player.position.x, 2);
    EXPECT_EQ(game.room().currentView, 0);
}

// Every one-byte change of a real save (each byte with its lowest bit flipped, with
// its case bit flipped, and made a digit) is refused: none loads, silently or not.
TEST_F(SavedGames, NoOneByteChangeOfASaveLoads) {
    playIntoTheCloset();
    press(VK_F5);
    const std::string good = saveText();
    ASSERT_GT(good.size(), 100u);
    placePlayer(3, 4);
    runFrame();
    const unsigned char changes[] = {0x01, 0x20, 0x00};
    int tried = 0;
    for (size_t i = 0; i < good.size(); ++i) {
        for (unsigned char change : changes) {
            std::string bad = good;
            bad[i] = change ? (char)(bad[i] ^ change) : (bad[i] == '7' ? '8' : '7');
            if (bad == good) continue;
            ++tried;
            writeFile(savePath().c_str(), bad.data(), bad.size());
            clearMessage();
            testing::internal::CaptureStderr();
            press(VK_F9);
            const std::string err = testing::internal::GetCapturedStderr();
            EXPECT_EQ(shown(), "The saved game is damaged; it is not loaded.") << "byte " << i << ": " << err;
            EXPECT_EQ(game.currentRoom, 1) << "byte " << i;
            EXPECT_FLOAT_EQ(game.room().player.position.x, 3) << "byte " << i;
        }
    }
    EXPECT_GT(tried, 2 * (int)good.size());
    printf("%d one-byte changes of a save of %d bytes tried\n", tried, (int)good.size());
    writeFile(savePath().c_str(), good.data(), good.size());
    press(VK_F9);
    EXPECT_EQ(shown(), "Game loaded.");
}

// A save that is not a file: a FIFO is refused at once (never opened for reading,
// so F9 cannot block), a folder likewise; a link planted at this game's temporary
// name is not followed: its target stays as it was.
TEST_F(SavedGames, ASaveThatIsNotAFileIsRefusedAndALinkAtTheTemporaryIsNotFollowed) {
    press(VK_F5);
    remove(savePath().c_str());
    ASSERT_EQ(mkfifo(savePath().c_str(), 0600), 0);
    clearMessage();
    testing::internal::CaptureStderr();
    press(VK_F9);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(shown(), "The saved game is damaged; it is not loaded.");
    EXPECT_NE(err.find("(not a file)"), std::string::npos) << err;
    remove(savePath().c_str());
    ASSERT_EQ(mkdir(savePath().c_str(), 0700), 0);
    clearMessage();
    testing::internal::CaptureStderr();
    press(VK_F9);
    err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(shown(), "The saved game is damaged; it is not loaded.");
    rmdir(savePath().c_str());

    writeTextFile("victim.txt", "not the save's\n");
    char here[4096];
    ASSERT_TRUE(getcwd(here, sizeof here));
    ASSERT_EQ(symlink((std::string(here) + "/victim.txt").c_str(), temporaryOf(getpid()).c_str()), 0);
    clearMessage();
    press(VK_F5);
    EXPECT_EQ(shown(), "Game saved.");
    EXPECT_EQ(readWholeFile("victim.txt"), "not the save's\n");
    clearMessage();
    press(VK_F9);
    EXPECT_EQ(shown(), "Game loaded.");
}

// Two games of one world saving at once, 400 times each (the game's own F5 code, in
// two processes): every save a third process reads meanwhile is whole, and each
// game says of every save what happened to it.
TEST_F(SavedGames, TwoGamesSavingAtOnceEachLeaveWholeSaves) {
    placePlayer(2, 3);
    runFrame();
    press(VK_F5);
    const int kSaves = 400;
    fflush(nullptr);
    pid_t games[2];
    for (int g = 0; g < 2; ++g) {
        games[g] = fork();
        ASSERT_GE(games[g], 0);
        if (games[g] == 0) {
            // Exits with the number of saves not said to be saved (none expected),
            // and 200 when a save said nothing at all.
            int unsaid = 0, failed = 0;
            for (int i = 0; i < kSaves; ++i) {
                game.overlay.visible = 0;
                game.room().player.position.x = (float)(g * 10 + i % 7);
                game.saveGame();
                if (!game.overlay.visible) ++unsaid;
                else if (strcmp(game.overlay.text, "Game saved.") != 0) ++failed;
            }
            _exit(unsaid ? 200 : failed > 100 ? 100 : failed);
        }
    }
    // Poll the save until both games are done: every read is a whole save.
    int running = 2, reads = 0, broken = 0;
    int statuses[2] = {-1, -1};
    while (running > 0) {
        const std::string text = saveText();
        if (!text.empty()) {
            ++reads;
            const size_t check = text.rfind("check ");
            char line[32] = "";
            if (check != std::string::npos)
                snprintf(line, sizeof line, "check %016llx\n", saveChecksum(text.data(), check));
            if (check == std::string::npos || text.substr(check) != line) ++broken;
        }
        for (int g = 0; g < 2; ++g) {
            int status = 0;
            if (statuses[g] < 0 && waitpid(games[g], &status, WNOHANG) == games[g]) {
                statuses[g] = WIFEXITED(status) ? WEXITSTATUS(status) : 255;
                --running;
            }
        }
    }
    EXPECT_EQ(statuses[0], 0);
    EXPECT_EQ(statuses[1], 0);
    EXPECT_GT(reads, 0);
    EXPECT_EQ(broken, 0) << "of " << reads << " reads";
    printf("two games, %d saves each: %d reads of the save meanwhile, %d not whole\n", kSaves, reads, broken);
    // What is left is one of theirs, whole, and no temporary of either.
    clearMessage();
    press(VK_F9);
    EXPECT_EQ(shown(), "Game loaded.");
    struct stat leftover;
    EXPECT_NE(stat(temporaryOf(games[0]).c_str(), &leftover), 0);
    EXPECT_NE(stat(temporaryOf(games[1]).c_str(), &leftover), 0);
}

}  // namespace

// The story's rules at their limits, in worlds that differ from the fixture's by a
// line or two.
namespace {

// The hall's story with count more things declared (t0 ... t{count-1}), each carried
// from the start but the lantern.
std::string hallWithThings(int count) {
    std::string story = kHallStory;
    for (int i = 0; i < count; ++i) story += "thing t" + std::to_string(i) + " thing_" + std::to_string(i) + "\n";
    return story;
}

TEST_F(Story, SixteenThingsAreCarriedAndASeventeenthIsRefused) {
    const struct {
        int others;       // things carried before the lantern is taken
        bool taken;       // whether the lantern then is
    } cases[] = {{14, true}, {15, true}, {16, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.others);
        writeWorld(hallWithThings(c.others).c_str(), kClosetStory);
        startGame();
        for (int i = 0; i < c.others; ++i)
            ASSERT_TRUE(game.story.addCarried(game.story.findThing(("t" + std::to_string(i)).c_str())));
        clearMessage();
        placePlayer(5, 0);
        runFrame();
        press(VK_SPACE);
        EXPECT_EQ(shown(), c.taken ? "A brass lantern." : "You cannot carry any more.");
        EXPECT_EQ(game.story.carriedCount, c.others + (c.taken ? 1 : 0));
        EXPECT_EQ(game.story.carries(game.story.findThing("lantern")), c.taken);
        EXPECT_EQ(game.rooms[0].objectCount, c.taken ? 1 : 2);
    }
    // The record's own guard: a seventeenth added is refused, one already carried is not.
    EXPECT_FALSE(game.story.addCarried(game.story.findThing("lantern")));
    EXPECT_TRUE(game.story.addCarried(game.story.findThing("t3")));
    EXPECT_EQ(game.story.carriedCount, 16);
}

TEST_F(Story, SpaceHeldIntoASpaceDoorDoesNotOpenItAPressInsideDoes) {
    game.story.addCarried(game.story.findThing("lantern"));
    walkInto(10, 0);
    ASSERT_EQ(game.currentRoom, 1);
    // Space pressed outside the space door (4..6) and held while stepping in.
    placePlayer(2, 0);
    game.room().keys[VK_SPACE] = 1;
    runFrame();
    runFrame();
    placePlayer(5, 0);
    runFrame();
    runFrame();
    EXPECT_FLOAT_EQ(game.room().player.position.x, 5) << "held Space is not a press";
    game.room().keys[VK_SPACE] = 0;
    runFrame();
    EXPECT_FLOAT_EQ(game.room().player.position.x, 5) << "nor is letting it go";
    press(VK_SPACE);
    EXPECT_FLOAT_EQ(game.room().player.position.x, -3);
}

TEST_F(Story, ADoorThatUsesItsThingTakesItOnceAndStaysOpen) {
    std::string hall = kHallStory;
    hall.replace(hall.find("lantern keep"), 12, "lantern use");
    writeWorld(hall.c_str(), kClosetStory);
    startGame();
    game.story.addCarried(game.story.findThing("lantern"));
    game.story.addCarried(game.story.findThing("key"));
    walkInto(10, 0);
    ASSERT_EQ(game.currentRoom, 1);
    EXPECT_EQ(carriedNames(), "key") << "the lantern is used up going through";
    EXPECT_EQ(game.story.progress[0].needsMet, 1u);
    // Back in the hall, the door opens again without the lantern.
    clearMessage();
    runFrame();
    walkInto(-5, 0, kWest);
    ASSERT_EQ(game.currentRoom, 0);
    placePlayer(0, 0);
    runFrame();
    walkInto(10, 0);
    EXPECT_EQ(game.currentRoom, 1);
    EXPECT_EQ(carriedNames(), "key");
}

// A message box's give that does not fit among sixteen things carried is not lost:
// it is given the next time the box is read with room for it.
TEST_F(Story, AGiveThatDoesNotFitWaitsForRoom) {
    std::string hall = hallWithThings(16);
    hall.replace(hall.find("need message 0 key use The_chest_is_locked.\n"), 44, "");
    writeWorld(hall.c_str(), kClosetStory);
    startGame();
    for (int i = 0; i < 16; ++i) ASSERT_TRUE(game.story.addCarried(game.story.findThing(("t" + std::to_string(i)).c_str())));
    placePlayer(0, -5);
    runFrame();
    press(VK_SPACE);
    EXPECT_EQ(shown(), "A heavy chest.");
    EXPECT_FALSE(game.story.carries(game.story.findThing("map")));
    game.story.dropCarried(game.story.findThing("t0"));
    clearMessage();
    press(VK_SPACE);
    EXPECT_TRUE(game.story.carries(game.story.findThing("map")));
    EXPECT_EQ(game.story.carriedCount, 16);
}

// A door whose corners are written the other way round (east before west, north
// before south) covers the same place.
TEST_F(Story, ADoorsCornersMayComeInEitherOrder) {
    for (const char* corners : {"door 11 1 9 -1", "door 9 1 11 -1", "door 11 -1 9 1"}) {
        SCOPED_TRACE(corners);
        std::string hall = kHallStory;
        hall.replace(hall.find("door 9 -1 11 1"), 14, corners);
        writeWorld(hall.c_str(), kClosetStory);
        startGame();
        game.story.addCarried(game.story.findThing("lantern"));
        walkInto(10, 0.5f);
        EXPECT_EQ(game.currentRoom, 1);
    }
}

// Two message boxes over the same place: Space reads the first alone, and only
// its needs and gives count (the second, with the same text, would give a map).
TEST_F(Story, OverlappingMessageBoxesReadTheFirstAlone) {
    std::string hallRoom = kHall;
    hallRoom.replace(hallRoom.find("2\n0 0 -5"), 2, "3\n");
    hallRoom.replace(hallRoom.find("0 0 0 100 4 100 2 0\n"), 20, "0 0 0 100 4 100 2 0\n0 0 -6 2 4 2 3 A_heavy_chest.\n");
    std::string hall = kHallStory;
    hall.replace(hall.find("need message 0 key use The_chest_is_locked.\ngive message 0 map\n"), 63,
                 "give message 2 map\n");
    writeWorld(hall.c_str(), kClosetStory);
    writeTextFile("hall.txt", hallRoom.c_str());
    startGame();
    ASSERT_EQ(game.rooms[0].triggerCount, 3);
    placePlayer(0, -5.5f);  // in both chests
    runFrame();
    press(VK_SPACE);
    EXPECT_EQ(shown(), "A heavy chest.");
    EXPECT_EQ(carriedNames(), "");
    // In the second alone, it gives.
    clearMessage();
    placePlayer(0, -6.9f);
    runFrame();
    press(VK_SPACE);
    EXPECT_EQ(carriedNames(), "map");
}

// Lines that name a door, a room, a box or an object by number, at the last one
// there is and at one past it. The hall is room 1 of 2, with one door (declared
// on the first line below), two message-box slots (0 a message box, 1 a camera
// box) and two objects.
TEST(StoryFiles, NumbersAreTakenUpToTheLastThereIsAndRefusedOnePast) {
    const std::string door = "story 1\nthing lantern a_lantern\ndoor 9 -1 11 1 ";
    auto doors = [](int n) {
        std::string lines;
        for (int i = 0; i < n; ++i) lines += "door 20 20 21 21 0 0 0 0 walk\n";
        return lines;
    };
    const struct {
        const char* what;
        std::string hall;
        const char* message;  // the one line on stderr, or "" for none
        bool hallRead;
        int doorRoom;  // the first door's room after the check
    } cases[] = {
        {"door to room 1", door + "1 3 0 90 walk\n", "", true, 1},
        {"door to room 2", door + "2 3 0 90 walk\nneed door 0 lantern keep Dark.\nsay door 0 Out.\n",
         "hall.story:3: door 0 leads to room 2, but the world has rooms 0 to 1", true, -1},
        {"door to room 0", door + "0 3 0 90 walk\n", "", true, 0},
        {"say door 0", door + "0 3 0 90 walk\nsay door 0 Out.\n", "", true, 0},
        {"say door 1", door + "0 3 0 90 walk\nsay door 1 Out.\n",
         "hall.story:4: \"1\" is not the number of a door above", false, 0},
        {"need door 0", door + "0 3 0 90 walk\nneed door 0 lantern keep Dark.\n", "", true, 0},
        {"need door 1", door + "0 3 0 90 walk\nneed door 1 lantern keep Dark.\n",
         "hall.story:4: the room has no door 1 for this need", true, 0},
        {"need message 0", door + "0 3 0 90 walk\nneed message 0 lantern keep Dark.\n", "", true, 0},
        {"give object 1", door + "0 3 0 90 walk\ngive object 1 lantern\n", "", true, 0},
        {"give object 2", door + "0 3 0 90 walk\ngive object 2 lantern\n",
         "hall.story:4: the room has no object 2 to give \"lantern\"", true, 0},
        {"16 doors", door + "0 3 0 90 walk\n" + doors(15), "", true, 0},
        {"17 doors", door + "0 3 0 90 walk\n" + doors(16), "hall.story:19: more than 16 doors", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeWorld(nullptr, nullptr);
        writeTextFile("Room.txt", "2 closet.txt hall.txt\n");
        writeTextFile("closet.story", kClosetStory);
        writeTextFile("hall.story", c.hall.c_str());
        platformCaptureMessageBoxes(true);
        testing::internal::CaptureStderr();
        startGame();
        const std::string err = testing::internal::GetCapturedStderr();
        platformCaptureMessageBoxes(false);
        if (c.message[0]) {
            EXPECT_NE(err.find(c.message), std::string::npos) << err;
            EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        } else {
            EXPECT_EQ(err, "");
        }
        EXPECT_EQ(game.story.rooms[1].file[0] != 0, c.hallRead);
        if (c.hallRead) EXPECT_EQ(game.story.rooms[1].doors[0].room, c.doorRoom);
        if (c.doorRoom >= 0) continue;
        // A door that leads nowhere does nothing at all: no message, no sound of a
        // door, the lantern it would need not looked at.
        game.currentRoom = 1;
        game.rooms[1].player.speed = 0.003f;
        game.rooms[1].player.box.size.set(1, 5, 1);
        clearMessage();
        walkInto(10, 0, 0, true);
        runFrame();
        game.room().keys[VK_UP] = 0;
        EXPECT_EQ(game.currentRoom, 1);
        EXPECT_EQ(shown(), "");
    }
}

}  // namespace

// Saves at their edges: the last room of a full world, the view in use, and the
// file synced before it takes the old one's place. The test program links the
// C library's fsync and rename through wrappers (tests/CMakeLists.txt) that note
// what they were called on.
namespace {
std::vector<std::string> fileCalls;
int failFsync = 0;

std::string pathOf(int fd) {
    char link[64], path[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, path, sizeof path - 1);
    return n > 0 ? std::string(path, (size_t)n) : "?";
}
}  // namespace

extern "C" int __real_fsync(int fd);
extern "C" int __real_rename(const char* from, const char* to);

// Notes "fsync PATH SIZE" and fails with EIO while failFsync is set.
extern "C" int __wrap_fsync(int fd) {
    struct stat status = {};
    fstat(fd, &status);
    fileCalls.push_back("fsync " + pathOf(fd) + " " + std::to_string((long long)status.st_size));
    if (failFsync) {
        errno = EIO;
        return -1;
    }
    return __real_fsync(fd);
}

// Notes "rename FROM TO".
extern "C" int __wrap_rename(const char* from, const char* to) {
    fileCalls.push_back(std::string("rename ") + from + " " + to);
    return __real_rename(from, to);
}

namespace {

TEST_F(SavedGames, TheSaveIsSyncedWholeBeforeItReplacesTheOldOneAndAFailedSyncKeepsTheOld) {
    press(VK_F5);
    const std::string path = savePath();
    const std::string temporary = path + "." + std::to_string((long)getpid()) + ".tmp";
    const std::string first = readWholeFile(path);
    placePlayer(2, 3);
    runFrame();
    fileCalls.clear();
    clearMessage();
    press(VK_F5);
    EXPECT_EQ(shown(), "Game saved.");
    const std::string second = readWholeFile(path);
    ASSERT_NE(second, first);
    // The file synced whole, renamed into place, then its folder synced.
    ASSERT_EQ(fileCalls.size(), 3u);
    EXPECT_EQ(fileCalls[0], "fsync " + temporary + " " + std::to_string(second.size()));
    EXPECT_EQ(fileCalls[1], "rename " + temporary + " " + path);
    EXPECT_EQ(fileCalls[2].rfind("fsync " + path.substr(0, path.rfind('/')) + " ", 0), 0u) << fileCalls[2];

    // A sync that fails is a failed save: the old file stays and no leftover.
    failFsync = 1;
    placePlayer(-2, -3);
    runFrame();
    clearMessage();
    testing::internal::CaptureStderr();
    press(VK_F5);
    const std::string err = testing::internal::GetCapturedStderr();
    failFsync = 0;
    EXPECT_EQ(shown(), "The game cannot be saved: the save folder cannot be written.");
    EXPECT_NE(err.find("Input/output error"), std::string::npos) << err;
    EXPECT_EQ(readWholeFile(path), second);
    struct stat status;
    EXPECT_NE(stat(temporary.c_str(), &status), 0);
}

TEST_F(SavedGames, TheViewInUseIsKeptWhereNoCameraBoxChoosesOne) {
    for (int view : {0, 1}) {
        SCOPED_TRACE(view);
        startGame();
        game.story.addCarried(game.story.findThing("lantern"));
        walkInto(10, 0);
        ASSERT_EQ(game.currentRoom, 1);
        // Just beyond the closet's camera boxes (z -20 ... 20), within the room's span
        // and the player's box, in the view asked for, at a place and heading that
        // take all nine digits to write back exactly.
        placePlayer(5.12345648f, 20.75f);
        game.room().player.position.y = 0.375f;
        game.room().player.heading = 2.71828175f;
        game.room().currentView = view;
        runFrame();
        ASSERT_EQ(game.room().currentView, view);
        clearMessage();
        press(VK_F5);
        ASSERT_EQ(shown(), "Game saved.");
        startGame();
        game.rooms[1].currentView = 1 - view;
        press(VK_F9);
        ASSERT_EQ(shown(), "Game loaded.");
        EXPECT_EQ(game.currentRoom, 1);
        EXPECT_EQ(game.room().player.position.x, 5.12345648f);
        EXPECT_EQ(game.room().player.position.z, 20.75f);
        EXPECT_EQ(game.room().player.position.y, 0.375f);
        EXPECT_EQ(game.room().player.box.centre.y, 0.375f);
        EXPECT_EQ(game.room().player.heading, 2.71828175f);
        EXPECT_EQ(game.room().currentView, view);
    }
}

// A world of ten rooms, the most there can be, saved in its last room (at view 1 of
// the two it has): the save's numbers at the last there is load, one past is
// damaged. Each case is sealed again, so it reaches the check of its own line. A
// room past the last is given view 0 and a place at the origin, which a room
// without views (as the memory past the last room is) would hold.
TEST_F(SavedGames, TheLastRoomOfTenLoadsAndTheEleventhIsDamaged) {
    std::string list = "10 hall.txt closet.txt";
    for (int r = 2; r < 10; ++r) {
        const std::string name = "room" + std::to_string(r) + ".txt";
        writeTextFile(name.c_str(), kCloset);
        list += " " + name;
    }
    writeTextFile("Room.txt", (list + "\n").c_str());
    std::string hall = kHallStory;
    hall.replace(hall.find("door 9 -1 11 1 1 3"), 18, "door 9 -1 11 1 9 3");
    writeTextFile("hall.story", hall.c_str());
    startGame();
    ASSERT_EQ(game.roomCount, 10);
    game.story.addCarried(game.story.findThing("lantern"));
    walkInto(10, 0);
    ASSERT_EQ(game.currentRoom, 9);
    placePlayer(6, 2);
    runFrame();
    clearMessage();
    press(VK_F5);
    ASSERT_EQ(shown(), "Game saved.");
    const std::string good = readWholeFile(savePath());
    ASSERT_NE(good.find("\nroom 9\n"), std::string::npos) << good;
    ASSERT_NE(good.find("\nview 1\n"), std::string::npos) << good;
    const size_t lastRoomLine = good.find("\nstate 9 ");
    ASSERT_NE(lastRoomLine, std::string::npos) << good;
    const std::string lastRoom = good.substr(lastRoomLine + 1, good.find('\n', lastRoomLine + 1) - lastRoomLine);
    const char* const damaged = "The saved game is damaged; it is not loaded.";
    const struct {
        const char* what;
        std::vector<std::pair<std::string, std::string>> lines;  // a line's start, and the line put there
        const char* text;
        int room, view;  // where the game is afterwards
    } cases[] = {
        {"room 9, the last", {}, "Game loaded.", 9, 1},
        {"room 10, one past", {{"room ", "room 10"}, {"view ", "view 0"}, {"place ", "place 0 0 0"}}, damaged, 0, 0},
        {"room -1", {{"room ", "room -1"}, {"view ", "view 0"}, {"place ", "place 0 0 0"}}, damaged, 0, 0},
        {"view 1, the last of the room", {{"view ", "view 1"}}, "Game loaded.", 9, 1},
        {"view 2, one past", {{"view ", "view 2"}}, damaged, 0, 0},
        {"the room lines of nine rooms", {{"state 9 ", ""}}, damaged, 0, 0},
        {"the room lines of eleven rooms", {{"state 9 ", lastRoom + "state 10 0 0 0 0"}}, damaged, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string file = good;
        for (const auto& [start, line] : c.lines) {
            const size_t at = file.find("\n" + start) + 1;
            ASSERT_NE(at, 0u) << start;
            const size_t end = file.find('\n', at);
            if (line.empty()) file.erase(at, end + 1 - at);
            else file.replace(at, end - at, line);
        }
        file = sealed(file);
        writeFile(savePath().c_str(), file.data(), file.size());
        startGame();
        clearMessage();
        testing::internal::CaptureStderr();
        press(VK_F9);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(shown(), c.text);
        EXPECT_EQ(game.currentRoom, c.room);
        EXPECT_EQ(game.room().currentView, c.view);
    }
}

}  // namespace
