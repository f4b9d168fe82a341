// Room files and the room list on a real GL context (pictures become textures while
// a file is read). Missing pictures are recorded as message boxes, which is how the
// tests see which pictures were loaded and under which names.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/linux/testing.h"
#include "platform/regular_file.h"
#include "support/gl_context.h"

namespace {

// The box text for a picture whose name is empty, which is what a view gets when the file ends
// before naming its picture.
const char kEmptyNameMessage[] = "Failed to open DIB file .\n";

// Joins the copies with nothing between them, so the text passed in has to carry its own leading
// or trailing space.
std::string repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

// How many recorded boxes have exactly this text.
int messagesWithText(const std::string& text) {
    int n = 0;
    for (int i = 0; i < platformCapturedMessageBoxCount(); ++i)
        if (text == platformCapturedMessageBoxText(i)) ++n;
    return n;
}

// How many recorded boxes mention this picture name.
int messagesNaming(const std::string& picture) {
    // The wording has to match the loader's box to the last character, newline included. With a
    // mismatch, the checks that expect 0 boxes would pass whatever was loaded.
    return messagesWithText("Failed to open DIB file " + picture + ".\n");
}

// A room file gives a view only its picture name, rotation and position. The quad, its white
// colour and its two flags are the same for each view, even one whose block is missing from the
// file.
void expectFixedBackground(const CameraView& view) {
    const TexturedQuad& q = view.background;
    EXPECT_EQ(q.bottomLeft.x, -1.0f);
    EXPECT_EQ(q.bottomLeft.y, -1.0f);
    EXPECT_EQ(q.bottomLeft.z, -1.0f);
    EXPECT_EQ(q.topRight.x, 1.0f);
    EXPECT_EQ(q.topRight.y, 1.0f);
    EXPECT_EQ(q.topRight.z, -1.0f);
    for (int c = 0; c < 4; ++c) EXPECT_EQ(q.colour[c], 1.0f);
    EXPECT_EQ(q.blend, 0);
    EXPECT_EQ(q.textured, 1);
}

// Gives each test a reset game and an empty record of message boxes. The picture names in these
// tests have no files behind them, so a box in the record stands for one attempt to load a
// picture.
class RoomFile : public ::testing::Test {
protected:
    void SetUp() override {
        testGLContext();
        resetGame();
        // Capture has to be on before a test loads anything, and the record is cleared because
        // checks compare total counts that boxes from an earlier test would upset.
        platformCaptureMessageBoxes(true);
        platformClearCapturedMessageBoxes();
    }
    void TearDown() override { platformCaptureMessageBoxes(false); }

    // Writes text as a room file of this test's own and loads it into room 0.
    Room& load(const std::string& text) {
        // Naming the file after the running test keeps tests from overwriting each other's files.
        // A second load within one test does reuse the file.
        const std::string name =
            std::string("room_file_") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
        writeTextFile(name.c_str(), text.c_str());
        // Loading does not reset the room first, so a test that loads twice calls resetGame() in
        // between. The returned reference is to room 0 each time, so a later load changes what an
        // earlier reference shows.
        game.rooms[0].load(name.c_str());
        return game.rooms[0];
    }
};

// One room text and the checks on the room it gives. The check is a plain function pointer, so its
// lambda cannot capture anything; it can still use constants at namespace scope such as
// kLongMessage.
struct RoomCase {
    const char* what;
    std::string text;
    void (*check)(const Room& room);
};

// These two strings must stay above kRoomCases, whose texts are built from them: objects in one
// source file are initialised in the order they are defined.
const std::string kLongMessage(255, 'm');
// 300 characters, with the letter changing exactly at the cut: a message cut too late would show a
// 'b', one cut too early would lack an 'a'.
const std::string kTooLong = std::string(255, 'a') + std::string(45, 'b');

// The texts follow one order: view count and views (picture, rotation, position), trigger count
// and triggers (centre, size, kind, then an item that depends on the kind), object count and
// objects. An object is 20 items: two corners, picture, four colour values, blend, textured, zone
// centre and size, and a message.
const RoomCase kRoomCases[] = {
    {"one view, all on one line", "1 bg_one.bmp 0 90 0 1 2 3 0 0",
     [](const Room& r) {
         EXPECT_EQ(r.viewCount, 1);
         EXPECT_EQ(r.views[0].rotation.y, 90.0f);
         EXPECT_EQ(r.views[0].rotation.x, 0.0f);
         EXPECT_EQ(r.views[0].position.x, 1.0f);
         EXPECT_EQ(r.views[0].position.y, 2.0f);
         EXPECT_EQ(r.views[0].position.z, 3.0f);
         expectFixedBackground(r.views[0]);
         // A bit mask with one bit per view: view 0 alone gives 1, views 0 and 1 give 3.
         EXPECT_EQ(r.loadedViews, 1u);
         EXPECT_EQ(r.triggerCount, 0);
         EXPECT_EQ(r.objectCount, 0);
         // The picture name keeps its underscore.
         EXPECT_EQ(messagesNaming("bg_one.bmp"), 1);
         EXPECT_EQ(platformCapturedMessageBoxCount(), 1);
     }},
    {"one view, one item per line", "1\nbg_one.bmp\n0\n90\n0\n1\n2\n3\n0\n0\n",
     [](const Room& r) {
         EXPECT_EQ(r.viewCount, 1);
         EXPECT_EQ(r.views[0].rotation.y, 90.0f);
         EXPECT_EQ(r.views[0].position.z, 3.0f);
         expectFixedBackground(r.views[0]);
         EXPECT_EQ(messagesNaming("bg_one.bmp"), 1);
     }},
    {"trigger kinds 1 and 4 read no extra item, 2 one integer, 3 one word",
     "0 5  1 2 3 4 5 6 1  7 8 9 10 11 12 4  0 0 0 1 1 1 2 7  0 0 0 1 1 1 3 Mind_the__gap  9 0 0 1 1 1 1  0",
     [](const Room& r) {
         // Nothing marks where a trigger ends, so reading one item too many or too few would shift
         // all that follow. The centres 7 and 9 of later triggers show that the reader stayed in
         // step.
         ASSERT_EQ(r.triggerCount, 5);
         EXPECT_EQ(r.triggers[0].centre.x, 1.0f);
         EXPECT_EQ(r.triggers[0].size.z, 6.0f);
         EXPECT_EQ(r.triggers[0].kind, 1);
         EXPECT_EQ(r.triggers[1].centre.x, 7.0f);
         EXPECT_EQ(r.triggers[1].size.z, 12.0f);
         EXPECT_EQ(r.triggers[1].kind, 4);
         EXPECT_EQ(r.triggers[2].kind, 2);
         EXPECT_EQ(r.triggers[2].targetView, 7);
         EXPECT_STREQ(r.triggers[2].text, "");
         EXPECT_EQ(r.triggers[3].kind, 3);
         // Each underscore becomes one space, so the double underscore gives two. Messages are
         // changed this way, picture names are not.
         EXPECT_STREQ(r.triggers[3].text, "Mind the  gap");
         EXPECT_EQ(r.triggers[3].targetView, 0);
         EXPECT_EQ(r.triggers[4].centre.x, 9.0f);
         EXPECT_EQ(r.objectCount, 0);
     }},
    {"an object block", "0 0 1  -1 -2 -3 4 5 6 spr_ite.bmp 0.5 0.25 1 0.75 1 0  7 8 9 1 2 3 Old_brass_key",
     [](const Room& r) {
         ASSERT_EQ(r.objectCount, 1);
         const RoomObject& o = r.objects[0];
         EXPECT_EQ(o.sprite.bottomLeft.x, -1.0f);
         EXPECT_EQ(o.sprite.bottomLeft.z, -3.0f);
         EXPECT_EQ(o.sprite.topRight.x, 4.0f);
         EXPECT_EQ(o.sprite.topRight.z, 6.0f);
         EXPECT_EQ(o.sprite.colour[0], 0.5f);
         EXPECT_EQ(o.sprite.colour[1], 0.25f);
         EXPECT_EQ(o.sprite.colour[2], 1.0f);
         EXPECT_EQ(o.sprite.colour[3], 0.75f);
         EXPECT_EQ(o.sprite.blend, 1);
         EXPECT_EQ(o.sprite.textured, 0);
         EXPECT_EQ(o.zone.centre.x, 7.0f);
         EXPECT_EQ(o.zone.size.z, 3.0f);
         // An object block has no kind item, so the zone keeps the 0 it had after the reset.
         EXPECT_EQ(o.zone.kind, 0);
         EXPECT_STREQ(o.zone.text, "Old brass key");
         EXPECT_EQ(messagesNaming("spr_ite.bmp"), 1);
     }},
    {"counts 010 and 0x0A", "0 010 " + repeat("0 0 0 1 1 1 1 ", 7) + "8 0 0 1 1 1 1 0x0A" +
                                repeat(" 0 0 0 0 0 0 s.bmp 1 1 1 1 0 0 0 0 0 0 0 0 m", 9) +
                                " 0 0 0 0 0 0 s.bmp 1 1 1 1 0 0 0 0 0 0 0 0 last",
     [](const Room& r) {
         // Counts follow C's integer prefixes: 010 is octal 8 and 0x0A is 10. Read as decimal, 010
         // would ask for ten triggers and run on into the object block.
         EXPECT_EQ(r.triggerCount, 8);
         EXPECT_EQ(r.triggers[7].centre.x, 8.0f);
         EXPECT_EQ(r.objectCount, 10);
         EXPECT_STREQ(r.objects[9].zone.text, "last");
     }},
    {"a 255-character message is read whole, a longer one is cut and its rest skipped",
     "0 3 0 0 0 1 1 1 3 " + kLongMessage + " 0 0 0 1 1 1 3 " + kTooLong + " 5 0 0 1 1 1 1 0",
     [](const Room& r) {
         ASSERT_EQ(r.triggerCount, 3);
         EXPECT_EQ(std::string(r.triggers[0].text), kLongMessage);
         EXPECT_EQ(std::string(r.triggers[1].text), std::string(255, 'a'));
         // Had the 45 surplus characters stayed in the stream, they would have been taken for this
         // trigger's centre and stopped the reading there.
         EXPECT_EQ(r.triggers[2].centre.x, 5.0f);
         EXPECT_EQ(r.triggers[2].kind, 1);
     }},
    {"counts 0 and negative give no entries", "-3 -1 0",
     [](const Room& r) {
         EXPECT_EQ(r.viewCount, 0);
         EXPECT_EQ(r.triggerCount, 0);
         EXPECT_EQ(r.objectCount, 0);
         EXPECT_EQ(r.loadedViews, 0u);
         EXPECT_EQ(platformCapturedMessageBoxCount(), 0);
     }},
    {"a second view cut short loads an empty picture name once", "2 first.bmp 10 20 30 4 5 6",
     [](const Room& r) {
         EXPECT_EQ(r.viewCount, 2);
         // The mask counts views whose loading was attempted: both bits are set although neither
         // picture could be opened.
         EXPECT_EQ(r.loadedViews, 3u);
         EXPECT_EQ(r.views[0].rotation.z, 30.0f);
         EXPECT_EQ(r.views[0].position.z, 6.0f);
         expectFixedBackground(r.views[1]);
         EXPECT_EQ(r.views[1].rotation.x, 0.0f);
         EXPECT_EQ(r.views[1].position.z, 0.0f);
         EXPECT_EQ(messagesWithText(kEmptyNameMessage), 1);
         EXPECT_EQ(messagesNaming("first.bmp"), 1);
         EXPECT_EQ(platformCapturedMessageBoxCount(), 2);
         EXPECT_EQ(r.triggerCount, 0);
         EXPECT_EQ(r.objectCount, 0);
     }},
    {"an unconvertible item keeps the field and stops the stream there", "1 v.bmp 1 2 oops 4 5 6 0 0",
     [](const Room& r) {
         EXPECT_EQ(r.viewCount, 1);
         // The items before "oops" are kept. From rotation.z on, each field keeps its 0 from the
         // reset.
         EXPECT_EQ(r.views[0].rotation.y, 2.0f);
         EXPECT_EQ(r.views[0].rotation.z, 0.0f);
         EXPECT_EQ(r.views[0].position.x, 0.0f);
         // The counts that follow cannot read past "oops" either.
         EXPECT_EQ(r.triggerCount, 0);
         EXPECT_EQ(r.objectCount, 0);
     }},
};

TEST_F(RoomFile, ReadsEachCaseOfTheTable) {
    for (const RoomCase& c : kRoomCases) {
        SCOPED_TRACE(c.what);
        // Fields that a text does not reach keep their old values, and several checks count every
        // box, so both the game and the record must start afresh for each case.
        resetGame();
        platformClearCapturedMessageBoxes();
        c.check(load(c.text));
    }
}

TEST_F(RoomFile, AMissingFileLeavesTheRoomAsItWas) {
    Room& room = game.rooms[0];
    // Marks set by hand: a load that cleared the room before finding the file missing would wipe
    // them.
    room.viewCount = 1;
    room.views[0].rotation.x = 7;
    room.load("room_file_no_such_file.txt");
    EXPECT_EQ(room.viewCount, 1);
    EXPECT_EQ(room.views[0].rotation.x, 7.0f);
    EXPECT_EQ(platformCapturedMessageBoxCount(), 0);
}

// A room file that names more than a record holds: the surplus is read and dropped,
// its pictures are not loaded, and what follows each block is still read right.
TEST_F(RoomFile, OverCapacityBlocksAreDroppedInStep) {
    std::string text = "12";
    // The index is both the first and the last number of the block, so checking rotation.x and
    // position.z of view 9 covers both ends of it.
    for (int i = 0; i < 12; ++i)
        text += " view" + std::to_string(i) + ".bmp " + std::to_string(i) + " 0 0 0 0 " + std::to_string(i);
    text += " 60";
    // The kinds rotate with i % 3, so the surplus triggers differ in length and can only be
    // skipped by reading each one's kind. Trigger 47 is kind 3 with "note_47", 48 is kind 1, and
    // 49 is kind 2 with target 49 % 10 = 9.
    for (int i = 0; i < 60; ++i) {
        const std::string box = " " + std::to_string(i) + " 0 0 1 1 1 ";
        if (i % 3 == 0) text += box + "1";
        if (i % 3 == 1) text += box + "2 " + std::to_string(i % 10);
        if (i % 3 == 2) text += box + "3 note_" + std::to_string(i);
    }
    text += " 11";
    for (int i = 0; i < 11; ++i)
        text += " 0 0 " + std::to_string(i) + " 1 1 0 sprite" + std::to_string(i) +
                ".bmp 1 1 1 1 1 1 0 0 0 1 1 1 object_" + std::to_string(i);

    Room& room = load(text);
    EXPECT_EQ(room.viewCount, kMaxViews);
    // All of the lowest kMaxViews bits are set, and none for the two surplus views.
    EXPECT_EQ(room.loadedViews, (1u << kMaxViews) - 1);
    EXPECT_EQ(room.views[9].rotation.x, 9.0f);
    EXPECT_EQ(room.views[9].position.z, 9.0f);
    ASSERT_EQ(room.triggerCount, kMaxTriggers);
    EXPECT_EQ(room.triggers[48].kind, 1);
    EXPECT_EQ(room.triggers[49].kind, 2);
    EXPECT_EQ(room.triggers[49].targetView, 9);
    EXPECT_EQ(room.triggers[49].centre.x, 49.0f);
    EXPECT_EQ(room.triggers[47].kind, 3);
    EXPECT_STREQ(room.triggers[47].text, "note 47");
    ASSERT_EQ(room.objectCount, kMaxObjects);
    EXPECT_EQ(room.objects[9].sprite.bottomLeft.z, 9.0f);
    EXPECT_STREQ(room.objects[9].zone.text, "object 9");
    // The fields after the arrays are untouched.
    EXPECT_EQ(room.currentView, 0);
    EXPECT_EQ(room.player.position.x, 0.0f);
    for (int k = 0; k < 256; ++k) ASSERT_EQ(room.keys[k], 0) << k;
    // Surplus entries must not spill into the neighbouring room either.
    EXPECT_EQ(game.rooms[1].viewCount, 0);

    // Ten backgrounds and ten sprites were loaded, none of the surplus.
    EXPECT_EQ(platformCapturedMessageBoxCount(), 2 * 10);
    EXPECT_EQ(messagesNaming("view9.bmp"), 1);
    EXPECT_EQ(messagesNaming("view10.bmp"), 0);
    EXPECT_EQ(messagesNaming("sprite9.bmp"), 1);
    EXPECT_EQ(messagesNaming("sprite10.bmp"), 0);
}

// Counts far beyond capacity finish at once: the surplus stops where the file ends or
// where an item no longer converts.
TEST_F(RoomFile, HugeCountsStopWhenTheFileGivesNoMore) {
    Room& room = load("2000000000 a.bmp 1 2 3 4 5 6");
    EXPECT_EQ(room.viewCount, kMaxViews);
    EXPECT_EQ(room.views[0].rotation.x, 1.0f);
    // Views 1 to 9 are within capacity and load their (empty) picture names.
    EXPECT_EQ(messagesWithText(kEmptyNameMessage), 9);
    EXPECT_EQ(room.triggerCount, 0);

    resetGame();
    platformClearCapturedMessageBoxes();
    Room& stuck = load("0 2000000000 stuck 2000000000");
    // The count is the file's number cut to capacity, not the number of triggers actually read,
    // which is none here.
    EXPECT_EQ(stuck.triggerCount, kMaxTriggers);
    // The object count never converts past "stuck" and keeps its 0.
    EXPECT_EQ(stuck.objectCount, 0);

    resetGame();
    // Twelve whole blocks: the first ten are kept, two are read and dropped, and then the end of
    // the file stops the loop long before the count does.
    Room& objects = load("0 0 2000000000" + repeat(" 0 0 0 0 0 0 s.bmp 1 1 1 1 0 0 0 0 0 0 0 0 m", 12));
    EXPECT_EQ(objects.objectCount, kMaxObjects);
    EXPECT_STREQ(objects.objects[9].zone.text, "m");
}

// The room list is always "Room.txt" in the working directory, so each case runs in
// a fresh folder of its own.
class RoomList : public RoomFile {
protected:
    void SetUp() override {
        RoomFile::SetUp();
        ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/room_list_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        ASSERT_EQ(chdir(folder.c_str()), 0);
    }
    void TearDown() override {
        // Goes back before the folder is deleted, so that the process is not left in a removed
        // directory and later tests find their relative paths again.
        EXPECT_EQ(chdir(previous), 0);
        std::string command = "rm -rf " + folder;
        EXPECT_EQ(system(command.c_str()), 0);
        RoomFile::TearDown();
    }

    char previous[4096];
    std::string folder;
};

TEST_F(RoomList, AMissingListLoadsNothingAndSaysNothing) {
    writeTextFile("r0.txt", "1 v.bmp 1 0 0 0 0 0 0 0");
    game.loadRoomList();
    EXPECT_EQ(game.roomCount, 0);
    EXPECT_EQ(game.rooms[0].viewCount, 0);
    EXPECT_EQ(platformCapturedMessageBoxCount(), 0);
}

TEST_F(RoomList, CountsZeroAndNegativeLoadNoRoom) {
    writeTextFile("r0.txt", "1 v.bmp 1 0 0 0 0 0 0 0");
    // The list names a good room file, so loading it by mistake would show as a view count of 1
    // and a box for v.bmp.
    for (const char* list : {"0 r0.txt", "-2 r0.txt"}) {
        SCOPED_TRACE(list);
        resetGame();
        writeTextFile("Room.txt", list);
        game.loadRoomList();
        EXPECT_EQ(game.roomCount, 0);
        EXPECT_EQ(game.rooms[0].viewCount, 0);
        EXPECT_EQ(platformCapturedMessageBoxCount(), 0);
    }
}

TEST_F(RoomList, EachNamedRoomIsLoadedInOrderAndTheSurplusDropped) {
    std::string list = "12";
    for (int i = 0; i < 12; ++i) {
        const std::string name = "r" + std::to_string(i) + ".txt";
        list += " " + name;
        // For i = 3 this is "1 pic3.bmp 3 0 0 0 0 0 0 0": one view turned by 3 about x, then no
        // triggers and no objects. The rotation tells which file ended up in which room.
        const std::string room = "1 pic" + std::to_string(i) + ".bmp " + std::to_string(i) + " 0 0 0 0 0 0 0";
        writeTextFile(name.c_str(), room.c_str());
    }
    writeTextFile("Room.txt", list.c_str());
    game.loadRoomList();
    EXPECT_EQ(game.roomCount, kMaxRooms);
    for (int i = 0; i < kMaxRooms; ++i) {
        EXPECT_EQ(game.rooms[i].viewCount, 1) << i;
        EXPECT_EQ(game.rooms[i].views[0].rotation.x, (float)i) << i;
    }
    EXPECT_EQ(game.currentRoom, 0);
    EXPECT_EQ(platformCapturedMessageBoxCount(), kMaxRooms);
    EXPECT_EQ(messagesNaming("pic10.bmp"), 0);
}

TEST_F(RoomList, AShortListWithAHugeCountEndsAtOnce) {
    writeTextFile("r0.txt", "1 v.bmp 3 0 0 0 0 0 0 0");
    writeTextFile("Room.txt", "2000000000 r0.txt");
    game.loadRoomList();
    // As with the blocks in a room file, the count is cut to capacity and does not shrink when the
    // names run out.
    EXPECT_EQ(game.roomCount, kMaxRooms);
    EXPECT_EQ(game.rooms[0].views[0].rotation.x, 3.0f);
    EXPECT_EQ(game.rooms[1].viewCount, 0);
    // Rooms 1 to 9 get empty names, whose files cannot be opened: nothing is shown.
    EXPECT_EQ(platformCapturedMessageBoxCount(), 1);
}

// FIFOs, devices and folders are refused as files that cannot be opened, before
// anything waits on them: as the room list, and as room files the list names.
TEST_F(RoomList, FifosDevicesAndFoldersAreNotRead) {
    ASSERT_EQ(mkfifo("fifo.txt", 0644), 0);
    ASSERT_EQ(mkdir("folder.txt", 0755), 0);
    // The link's own name looks ordinary, so the refusal has to go by what it points to. Reading
    // /dev/zero would never reach an end.
    ASSERT_EQ(symlink("/dev/zero", "zero.txt"), 0);
    writeTextFile("good.txt", "1 v.bmp 3 0 0 0 0 0 0 0");
    // A reader that opened the FIFO would wait for a writer for ever.
    alarm(60);
    for (const char* odd : {"fifo.txt", "folder.txt", "zero.txt", "/dev/null"}) {
        SCOPED_TRACE(odd);
        resetGame();
        // The good file stands between two refused ones, so the test shows that a refusal neither
        // stops the list nor shifts the rooms after it.
        const std::string list = std::string("3 ") + odd + " good.txt " + odd;
        writeTextFile("Room.txt", list.c_str());
        game.loadRoomList();
        EXPECT_EQ(game.roomCount, 3);
        EXPECT_EQ(game.rooms[0].viewCount, 0);
        EXPECT_EQ(game.rooms[1].viewCount, 1);
        EXPECT_EQ(game.rooms[2].viewCount, 0);

        resetGame();
        remove("Room.txt");
        // Now the list itself is the odd file. A relative target is resolved from the link's own
        // folder, which is the working directory here.
        ASSERT_EQ(symlink(odd, "Room.txt"), 0);
        game.loadRoomList();
        EXPECT_EQ(game.roomCount, 0);
        // Removes the link and not its target. It has to go before the next round writes Room.txt,
        // or the write would follow the link into the odd file.
        remove("Room.txt");
    }
    alarm(0);
    // Only good.txt's picture was looked for, once per round.
    EXPECT_EQ(platformCapturedMessageBoxCount(), 4);
}

}  // namespace

namespace {

// A place, size or angle that is not a finite number within 100000 of 0 is
// reported at its file and line on stderr and read as 0; the numbers around it
// are read as they stand.
TEST_F(RoomFile, NumbersThatAreNotFiniteOrBeyondTheBoundAreReportedAtTheirLineAndReadAsZero) {
    const struct {
        const char* number;
    } cases[] = {{"1e39"}, {"inf"}, {"-inf"}, {"nan"}, {"-nan"}, {"100001"}, {"-2e5"}, {"0x1p40"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        resetGame();
        const std::string text = std::string("1 v.bmp\n0 0 0\n1 2 3\n") +  // the view
                                 "1\n4 " + c.number + " 6\n1 1 1 0\n"       // a solid box at line 5
                                 "0\n";
        testing::internal::CaptureStderr();
        Room& room = load(text);
        const std::string err = testing::internal::GetCapturedStderr();
        const std::string name =
            std::string("room_file_") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
        EXPECT_EQ(err, name + ":5: a number that is not finite or lies beyond 100000 of 0; it is read as 0\n");
        ASSERT_EQ(room.triggerCount, 1);
        EXPECT_EQ(room.triggers[0].centre.x, 4);
        EXPECT_EQ(room.triggers[0].centre.y, 0);
        EXPECT_EQ(room.triggers[0].centre.z, 6);
        EXPECT_EQ(room.views[0].position.z, 3);
    }
    // At the bound, a number is read.
    resetGame();
    testing::internal::CaptureStderr();
    Room& room = load("1 v.bmp 0 0 0 1 2 -100000 0 0");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(room.views[0].position.z, -100000);
}

// A room list or room file larger than its reader takes (1 MB) is not read at all,
// even a 10 GB sparse one: refused as a file that cannot be opened, before any of
// it is read.
TEST_F(RoomList, FilesLargerThanTheReaderTakesAreNotRead) {
    writeTextFile("good.txt", "1 v.bmp 3 0 0 0 0 0 0 0");
    const struct {
        const char* name;
        off_t size;
    } cases[] = {{"huge.txt", off_t(10) << 30}, {"over.txt", (off_t(1) << 20) + 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FILE* f = fopen(c.name, "wb");
        ASSERT_NE(f, nullptr);
        fputs("1 v.bmp 3 0 0 0 0 0 0 0 ", f);
        fclose(f);
        ASSERT_EQ(truncate(c.name, c.size), 0);
        resetGame();
        writeTextFile("Room.txt", (std::string("2 ") + c.name + " good.txt").c_str());
        game.loadRoomList();
        EXPECT_EQ(game.roomCount, 2);
        EXPECT_EQ(game.rooms[0].viewCount, 0);
        EXPECT_EQ(game.rooms[1].viewCount, 1);
        resetGame();
        ASSERT_EQ(rename(c.name, "Room.txt"), 0);
        game.loadRoomList();
        EXPECT_EQ(game.roomCount, 0);
        remove("Room.txt");
    }
}

}  // namespace

namespace {

// Names that leave the world folder (absolute, or with a ".." part) are refused
// with a line on stderr and never opened: room files in the list, and pictures in
// a room file; a picture of the same name inside the world is read as before.
TEST_F(RoomList, NamesLeavingTheWorldFolderAreRefusedAndNotOpened) {
    ASSERT_EQ(mkdir("world", 0777), 0);
    writeTextFile("outside.txt", "1 v.bmp 3 0 0 0 0 0 0 0");
    ASSERT_EQ(chdir("world"), 0);
    const std::string outsideAbsolute = folder + "/outside.txt";
    writeTextFile("Room.txt", ("3 ../outside.txt " + outsideAbsolute + " in.txt").c_str());
    writeTextFile("in.txt",
                  "2 ../v.bmp 0 0 0 0 0 0\n"
                  "sub/../../w.bmp 0 0 0 0 0 0\n"
                  "0\n"
                  "1 0 0 0 0 0 0 /tmp/s.bmp 1 1 1 1 0 0 0 0 0 0 0 0 m\n");
    testing::internal::CaptureStderr();
    game.loadRoomList();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err,
              "Room.txt: the room file ../outside.txt leaves the world folder; it is not read\n"
              "Room.txt: the room file " + outsideAbsolute + " leaves the world folder; it is not read\n"
              "in.txt:1: the picture ../v.bmp leaves the world folder; it is not read\n"
              "in.txt:2: the picture sub/../../w.bmp leaves the world folder; it is not read\n"
              "in.txt:4: the picture /tmp/s.bmp leaves the world folder; it is not read\n");
    EXPECT_EQ(game.roomCount, 3);
    EXPECT_EQ(game.rooms[0].viewCount, 0);
    EXPECT_EQ(game.rooms[1].viewCount, 0);
    EXPECT_EQ(game.rooms[2].viewCount, 2);
    EXPECT_EQ(game.rooms[2].objectCount, 1);
    // Nothing was opened, so no picture's box.
    EXPECT_EQ(platformCapturedMessageBoxCount(), 0);
    EXPECT_EQ(chdir(".."), 0);
}

TEST(WorldNames, OnlyNamesInsideTheWorldStayInIt) {
    for (const char* in : {"a.bmp", "sounds/step.wav", "a..b.bmp", "..a", "a/..b/c", "./a.txt"})
        EXPECT_TRUE(staysInWorld(in)) << in;
    for (const char* out : {"", "/etc/passwd", "\\\\server\\x", "C:\\x.bmp", "c:x", "..", "../a", "a/../../b",
                            "a\\..\\b", "sounds/.."})
        EXPECT_FALSE(staysInWorld(out)) << out;
}

}  // namespace
