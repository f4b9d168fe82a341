// The sample world's adventure played from its start to its ending card through
// real frames of the game, steered only by the arrow keys and Space in the key table,
// with frame times chosen so that each turn or walk ends where it is aimed (at most
// 100 ms, so no frame walks further than the game lets one frame walk), so every run
// walks the same path: the candlestick and the lantern in the hall, a walk along the
// west wall past the closet door (which must not take the player), the closet behind
// that door, which needs the lantern, the small key there, F5 on the walk back (whose
// notice must not stop the walk), the chest in the hall that the key opens ("You use
// the small brass key.") and that gives the iron key and then shows its after-text,
// the notice board read by a tap of Space shorter than a frame, the study door that
// needs the iron key, the wool in the study's armchair and the recipe, the carried
// panel with all five things, and the ending card once the closing message is down. Each room, once entered, must show a picture that is not black;
// the chest, once the small key turns, must look open and nothing else change; a
// save is made there.
// The route's waypoints are places of the sample world's scenes (sample-world/); the
// steering turns toward each, walks, and stops when it is there or walls stop it.
// Skips when the sample world has no story files. With GAME_ADVENTURE_RECORD=FILE it
// also writes the keys and frame times it played as recorded play (the replay
// format: "down KEY", "up KEY", "tick MS", "shot FILE"), with a shot in each room and
// at each point above, and F5 and Escape on the card at the end, for the real
// executable to play back (tests/e2e/test_adventure.sh).
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <array>
#include <string>
#include <vector>

#include "app/recorded_play.h"  // the kept frame of the closing message
#include "replay/screenshot.h"
#include "platform/linux/testing.h"
#include "support/gl_context.h"

namespace {

uint32_t tick = 1000;

// Milliseconds of turning per radian and of walking per unit, as steering does them.
const float kMsPerRadian = 1 / 0.005f;
const float kMsPerUnit = 1 / 0.003f;

// The recorded play, and the keys it has down.
std::string record;
bool recordedDown[256];

const char* keyName(int key) {
    switch (key) {
    case VK_UP: return "Up";
    case VK_LEFT: return "Left";
    case VK_RIGHT: return "Right";
    case VK_SPACE: return "Space";
    case VK_F5: return "F5";
    case VK_TAB: return "Tab";
    case VK_ESCAPE: return "Escape";
    default: return "?";
    }
}

const int kRecordedKeys[] = {VK_UP, VK_LEFT, VK_RIGHT, VK_SPACE, VK_F5, VK_TAB, VK_ESCAPE};

void frameOf(float ms) {
    const uint32_t step = ms < 1 ? 1 : (uint32_t)ms;
    for (int key : kRecordedKeys) {
        const bool down = game.room().keys[key] != 0;
        if (down == recordedDown[key]) continue;
        record += std::string(down ? "down " : "up ") + keyName(key) + "\n";
        recordedDown[key] = down;
    }
    record += "tick " + std::to_string(step) + "\n";
    tick += step;
    game.advanceClock(tick);
    game.frame();
}

void frame16() { frameOf(16); }

// A press and release of key both before one frame, as the window procedure gets
// them from a quick tap: the frame must still see the key held.
void tapWithinFrame(int key) {
    record += std::string("down ") + keyName(key) + "\nup " + keyName(key) + "\n";
    game.pressKey(key);
    game.releaseKey(key);
    frame16();
}

// Presses key for one frame and lets go of it in the next.
void pressKey(int key) {
    game.room().keys[key] = 1;
    frame16();
    game.room().keys[key] = 0;
    frame16();
}

// Turns to heading (radians) on the spot.
void face(float heading) {
    for (int guard = 0; guard < 100; ++guard) {
        float turn = heading - game.room().player.heading;
        while (turn > (float)M_PI) turn -= 2 * (float)M_PI;
        while (turn < -(float)M_PI) turn += 2 * (float)M_PI;
        if (fabsf(turn) <= 0.02f) break;
        game.room().keys[VK_RIGHT] = turn > 0;
        game.room().keys[VK_LEFT] = turn < 0;
        const float ms = fabsf(turn) * kMsPerRadian;
        frameOf(ms < 100 ? ms : 100);
    }
    game.room().keys[VK_RIGHT] = game.room().keys[VK_LEFT] = 0;
    frame16();
}

void setKey(int key, bool down) { game.room().keys[key] = down ? 1 : 0; }

void releaseAll() {
    for (int key : {VK_UP, VK_LEFT, VK_RIGHT, VK_SPACE, VK_TAB}) setKey(key, false);
}

// Takes a message down with Space once it has been up long enough; false when it
// would not go.
bool dismiss() {
    for (int i = 0; i < 20 && game.overlay.visible; ++i) {
        setKey(VK_SPACE, true);
        frameOf(100);
    }
    setKey(VK_SPACE, false);
    frame16();
    return !game.overlay.visible;
}

// Presses Space for one frame; returns the message it put up ("" for none).
std::string pressSpace() {
    setKey(VK_SPACE, true);
    frame16();
    setKey(VK_SPACE, false);
    const std::string text = game.overlay.visible ? game.overlay.text : "";
    frame16();
    return text;
}

// Turns toward (x, z) and walks there; stops when within 0.05, when the player has
// gone through a door, or when something has stopped the walk for 3 frames.
void walkTo(float x, float z) {
    const int room = game.currentRoom;
    int still = 0;
    for (int guard = 0; guard < 300; ++guard) {
        if (game.overlay.visible) {
            releaseAll();
            dismiss();
        }
        const PlayerState& p = game.room().player;
        const float dx = x - p.position.x, dz = z - p.position.z;
        const float distance = sqrtf(dx * dx + dz * dz);
        if (distance < 0.05f) break;
        float turn = atan2f(dz, dx) - p.heading;
        while (turn > (float)M_PI) turn -= 2 * (float)M_PI;
        while (turn < -(float)M_PI) turn += 2 * (float)M_PI;
        const bool turning = fabsf(turn) > 0.02f;
        setKey(VK_RIGHT, turning && turn > 0);
        setKey(VK_LEFT, turning && turn < 0);
        setKey(VK_UP, !turning);
        const float ms = turning ? fabsf(turn) * kMsPerRadian : distance * kMsPerUnit;
        const Vec3 before = p.position;
        frameOf(ms < 100 ? ms : 100);
        if (game.currentRoom != room) break;
        const Vec3 after = game.room().player.position;
        const bool moved = fabsf(after.x - before.x) + fabsf(after.z - before.z) > 0.005f;
        still = !turning && !moved ? still + 1 : 0;
        if (still > 3) break;
    }
    releaseAll();
    frame16();
}

std::string carried() {
    std::string names;
    for (int i = 0; i < game.story.carriedCount; ++i)
        names += std::string(i ? " " : "") + game.story.things[game.story.carried[i]].name;
    return names;
}

// After the fade: how many pixels of the frame are lit. The recording takes a shot.
long litPixels() {
    for (int i = 0; i < 4; ++i) frameOf(100);
    record += "shot room-" + std::to_string(game.currentRoom) + ".ppm\n";
    long lit = 0;
    for (uint8_t v : readFrame()) lit += v > 24;
    return lit;
}

TEST(SampleAdventure, PlaysFromTheStartToTheEndingCard) {
#ifndef GAME_SAMPLE_WORLD_DIR
    GTEST_SKIP() << "built without the tools, so without the sample world";
#else
    const char* world = getenv("GAME_ADVENTURE_WORLD") ? getenv("GAME_ADVENTURE_WORLD") : GAME_SAMPLE_WORLD_DIR;
    if (access((std::string(world) + "/hall.story").c_str(), F_OK) != 0)
        GTEST_SKIP() << "the sample world has no story files";
    HWND window = testGameWindow();
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    // Saves go to the test's own folder; the game plays in the world's, as the real
    // executable does (depth pictures and sounds are read when first needed).
    setenv("XDG_DATA_HOME", here, 1);
    ASSERT_EQ(chdir(world), 0) << world;
    struct Back {
        const char* folder;
        ~Back() {
            if (chdir(folder) != 0) perror(folder);
            unsetenv("XDG_DATA_HOME");
        }
    } back = {here};
    platformCaptureMessageBoxes(true);
    resetGame();
    game.window = window;
    game.frame();
    game.startClock(tick);
    ASSERT_TRUE(game.story.present);
    const long hallLit = litPixels();
    EXPECT_GT(hallLit, 100000);

    // The hall: the candlestick by the dining table, the lantern on the east side.
    walkTo(-3.0f, 0.0f);
    EXPECT_EQ(pressSpace(), "A candlestick. Someone left in a hurry.");
    walkTo(3.0f, 2.4f);
    walkTo(7.0f, 2.4f);
    EXPECT_EQ(pressSpace(), "A brass lantern, still warm.");
    EXPECT_EQ(carried(), "candlestick lantern");

    // North along the west wall past the closet door: walking along its wall, it
    // does not take the player.
    walkTo(-6.6f, 2.6f);
    walkTo(-7.5f, 4.0f);
    face(-(float)M_PI / 2);
    walkTo(-7.5f, 1.9f);
    EXPECT_EQ(game.currentRoom, 0) << "the closet door took a player walking along the wall";
    EXPECT_NEAR(game.room().player.position.z, 1.9f, 0.15f) << "the walk did not get past the door";
    record += "shot west-wall.ppm\n";
    // Standing in it, turned along the wall, it waits; walked into, it takes the player.
    walkTo(-7.4f, 2.6f);
    EXPECT_EQ(game.currentRoom, 0);
    walkTo(-7.9f, 2.6f);
    ASSERT_EQ(game.currentRoom, 1) << "not in the closet";
    EXPECT_GT(litPixels(), 100000);

    // The closet: the small key on its nail, then back through the door.
    walkTo(0.0f, -0.9f);
    EXPECT_EQ(pressSpace(), "A small brass key, hung on a nail.");
    EXPECT_EQ(carried(), "candlestick lantern small_key");
    walkTo(2.9f, 0.0f);
    ASSERT_EQ(game.currentRoom, 0) << "not back in the hall";

    // The chest in the south-east corner, round the table's west end; F5 on the way
    // says "Game saved." without stopping the walk.
    walkTo(-2.0f, 2.6f);
    face(-(float)M_PI / 2);
    game.room().keys[VK_UP] = 1;
    frame16();
    game.room().keys[VK_F5] = 1;
    frame16();
    game.room().keys[VK_F5] = 0;
    EXPECT_EQ(std::string(game.overlay.text), "Game saved.");
    record += "shot saved-1.ppm\n";
    const float savedAt = game.room().player.position.z;
    for (int i = 0; i < 10; ++i) frame16();
    record += "shot saved-2.ppm\n";
    EXPECT_TRUE(game.overlay.visible);
    EXPECT_LT(game.room().player.position.z, savedAt - 0.4f) << "the notice stopped the walk";
    game.room().keys[VK_UP] = 0;
    for (int i = 0; i < 30; ++i) frameOf(100);
    EXPECT_FALSE(game.overlay.visible) << "the notice did not go by itself";
    walkTo(-2.0f, -3.0f);
    walkTo(6.7f, -3.9f);
    walkTo(6.7f, -4.4f);
    frame16();
    record += "shot chest-closed.ppm\n";
    const std::vector<uint8_t> closed = readFrame();
    EXPECT_EQ(pressSpace(), "The key turns. Inside lies a heavy iron key.");
    EXPECT_STREQ(game.overlay.note, "You use the small brass key.");
    record += "shot chest.ppm\n";
    EXPECT_EQ(carried(), "candlestick lantern iron_key");
    record += "shot chest-open.ppm\n";
    // The chest stands open from now on: the frame differs from the one before only
    // inside the chest's patch in the view in use, and on the message line.
    const std::vector<uint8_t> open = readFrame();
    EXPECT_EQ(game.story.progress[0].states, 3u) << "the closet door and the chest are not shown open";
    const RoomPatch* chest = nullptr;
    const RoomPatches& patches = game.room().patches;
    for (int i = 0; i < patches.count; ++i)
        if (patches.patches[i].kind == kPatchState && patches.patches[i].index == 0 &&
            (int)patches.patches[i].view == game.room().currentView)
            chest = &patches.patches[i];
    if (patches.present()) {
        ASSERT_NE(chest, nullptr) << "no patch of the open chest in view " << game.room().currentView;
        int inside = 0, outside = 0;
        for (int y = 168; y < 768; ++y)
            for (int x = 0; x < 1024; ++x) {
                const size_t at = ((size_t)y * 1024 + x) * 3;
                int d = 0;
                for (int k = 0; k < 3; ++k) d += abs((int)open[at + k] - (int)closed[at + k]);
                if (d == 0) continue;
                const bool in = x >= chest->x && x < chest->x + chest->width && y >= chest->y &&
                                y < chest->y + chest->height;
                (in ? inside : outside) += 1;
            }
        EXPECT_GT(inside, 500) << "the chest does not look open";
        EXPECT_EQ(outside, 0) << "pixels outside the chest's rectangle changed";
    }
    dismiss();
    for (int i = 0; i < 35; ++i) frame16();
    EXPECT_EQ(pressSpace(), "The chest is empty.");
    record += "shot chest-after.ppm\n";
    EXPECT_EQ(carried(), "candlestick lantern iron_key");

    // Saved here, the chest open: tests/e2e/test_adventure.sh quits, starts again and
    // loads it.
    dismiss();
    setKey(VK_F5, true);
    frame16();
    setKey(VK_F5, false);
    frame16();
    EXPECT_EQ(std::string(game.overlay.text), "Game saved.");
    record += "shot chest-saved.ppm\n";
    for (int i = 0; i < 30; ++i) frameOf(100);

    // The notice board, read by a tap of Space that is down and up before one frame.
    walkTo(7.0f, -3.0f);
    walkTo(7.4f, 0.0f);
    face(0);
    for (int i = 0; i < 35; ++i) frame16();
    tapWithinFrame(VK_SPACE);
    EXPECT_EQ(std::string(game.overlay.visible ? game.overlay.text : ""), "Notice: dinner is cancelled. Again.");
    record += "shot notice-tap.ppm\n";
    frame16();

    // The study door in the north wall, opened with Space.
    walkTo(1.7f, -4.3f);
    walkTo(1.7f, -5.7f);
    EXPECT_EQ(pressSpace(), "The iron key turns. The door creaks open.");
    ASSERT_EQ(game.currentRoom, 2) << "not in the study";
    EXPECT_GT(litPixels(), 100000);

    // The study: wool in the armchair, then the recipe on the desk ends it.
    walkTo(-2.7f, 2.4f);
    EXPECT_EQ(pressSpace(), "A sheep-shaped dent in the cushion, and wool.");
    walkTo(0.0f, -1.6f);
    EXPECT_EQ(pressSpace(), "The lost pie recipe! Dinner is saved. The end.");
    EXPECT_EQ(carried(), "candlestick lantern iron_key wool recipe");
    // One more frame with the closing message up, kept as this process drew it: the
    // picture of the message line that the replay's end.ppm must hold (written beside
    // the recording as FILE.end.ppm).
    recordedPlay.keepNextFrame = true;
    recordedPlay.keptFrame = nullptr;
    frame16();
    recordedPlay.keepNextFrame = false;
    ASSERT_NE(recordedPlay.keptFrame, nullptr);
    EXPECT_EQ(std::string(game.overlay.text), "The lost pie recipe! Dinner is saved. The end.");
    if (const char* file = getenv("GAME_ADVENTURE_RECORD"))
        EXPECT_TRUE(writeScreenshot((std::string(file) + ".end.ppm").c_str(), recordedPlay.keptFrame));
    record += "shot end.ppm\n";

    // The carried panel over the closing message: all five things; Tab closes it.
    pressKey(VK_TAB);
    EXPECT_TRUE(game.panel.open);
    record += "shot panel.ppm\n";
    pressKey(VK_TAB);
    EXPECT_FALSE(game.panel.open);
    record += "shot panel-closed.ppm\n";
    EXPECT_FALSE(game.finished) << "the ending waits for the closing message to be taken down";

    // The closing message taken down: the fade, then the ending card.
    for (int i = 0; i < 35; ++i) frame16();
    EXPECT_TRUE(dismiss());
    for (int i = 0; i < 80; ++i) frame16();
    EXPECT_TRUE(game.finished);
    record += "shot ending.ppm\n";
    EXPECT_EQ(game.thingsFound(), 6) << "every thing of the story, the small key used up among them";
    platformCaptureMessageBoxes(false);

    if (const char* file = getenv("GAME_ADVENTURE_RECORD")) {
        // F5 on the card keeps the game finished; Escape then leaves.
        pressKey(VK_F5);
        EXPECT_EQ(std::string(game.overlay.text), "Game saved.");
        game.room().keys[VK_ESCAPE] = 1;
        frame16();
        MSG message = {};
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {}
        FILE* out = fopen(file, "w");
        ASSERT_NE(out, nullptr) << file;
        fputs("# The sample adventure from its start to its ending card, then F5 and Escape.\nstep 16\n", out);
        fputs(record.c_str(), out);
        fclose(out);
    }

#endif
}

}  // namespace

namespace {

// A floor rectangle of a box.
struct Rect {
    float x0, z0, x1, z1;
};
Rect rectOf(const TriggerBox& b) {
    return {b.centre.x - b.size.x / 2, b.centre.z - b.size.z / 2, b.centre.x + b.size.x / 2, b.centre.z + b.size.z / 2};
}

// The solid box of room that the area is about: the nearest (of those touching it,
// the one it overlaps most), as roombuild judges it; -1 for none.
int thingOf(const Room& room, const Rect& a) {
    int best = -1;
    float bestGap = 1e30f, bestOverlap = -1;
    for (int i = 0; i < room.triggerCount; ++i) {
        if (room.triggers[i].kind != kTriggerSolid) continue;
        const Rect b = rectOf(room.triggers[i]);
        const float gx = fmaxf(0, fmaxf(b.x0 - a.x1, a.x0 - b.x1)), gz = fmaxf(0, fmaxf(b.z0 - a.z1, a.z0 - b.z1));
        const float gap = gx * gx + gz * gz;
        const float overlap = fmaxf(0, fminf(b.x1, a.x1) - fmaxf(b.x0, a.x0)) * fmaxf(0, fminf(b.z1, a.z1) - fmaxf(b.z0, a.z0));
        if (gap < bestGap || (gap == bestGap && overlap > bestOverlap)) bestGap = gap, bestOverlap = overlap, best = i;
    }
    return best;
}

// Whether the player's box at (x, z) stays clear of every solid box of room.
bool clearAt(const Room& room, float x, float z) {
    for (int i = 0; i < room.triggerCount; ++i) {
        if (room.triggers[i].kind != kTriggerSolid) continue;
        const Rect b = rectOf(room.triggers[i]);
        if (x + 0.5f > b.x0 + 1e-3f && x - 0.5f < b.x1 - 1e-3f && z + 0.5f > b.z0 + 1e-3f && z - 0.5f < b.z1 - 1e-3f)
            return false;
    }
    return true;
}

// Places in front of the side of thing that faces area, a gap away from it and
// facing it, along the part of that side the area lies by: (x, z, heading).
std::vector<std::array<float, 3>> placesFacing(const Rect& thing, const Rect& area, float gap) {
    const float mx = (area.x0 + area.x1) / 2, mz = (area.z0 + area.z1) / 2;
    // The side the area's middle lies furthest beyond.
    const float beyond[4] = {thing.x0 - mx, mx - thing.x1, thing.z0 - mz, mz - thing.z1};
    int side = 0;
    for (int s = 1; s < 4; ++s)
        if (beyond[s] > beyond[side]) side = s;
    std::vector<std::array<float, 3>> places;
    const float d = 0.5f + gap;
    for (int k = 0; k <= 4; ++k) {
        const float t = k / 4.0f;
        if (side < 2) {
            const float z0 = fmaxf(thing.z0, area.z0), z1 = fminf(thing.z1, area.z1);
            const float z = z0 + (z1 - z0) * t;
            places.push_back({side == 0 ? thing.x0 - d : thing.x1 + d, z, side == 0 ? 0.0f : (float)M_PI});
        } else {
            const float x0 = fmaxf(thing.x0, area.x0), x1 = fminf(thing.x1, area.x1);
            const float x = x0 + (x1 - x0) * t;
            places.push_back({x, side == 2 ? thing.z0 - d : thing.z1 + d, side == 2 ? (float)M_PI / 2 : -(float)M_PI / 2});
        }
    }
    return places;
}

// The sample world's things with a text, walked each: standing in front of the thing
// a message area, object zone or Space door is about, facing it, against it or a
// step (0.4) away, Space shows its text (or, for one that needs what is not carried,
// why not).
TEST(SampleAdventure, FacingAnyThingWithATextWithinAStepSpaceReadsIt) {
#ifndef GAME_SAMPLE_WORLD_DIR
    GTEST_SKIP() << "built without the tools, so without the sample world";
#else
    HWND window = testGameWindow();
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    ASSERT_EQ(chdir(GAME_SAMPLE_WORLD_DIR), 0);
    struct Back {
        const char* folder;
        ~Back() {
            if (chdir(folder) != 0) perror(folder);
        }
    } back = {here};
    platformCaptureMessageBoxes(true);
    auto start = [&]() {
        resetGame();
        game.window = window;
        game.frame();
        game.startClock(tick);
    };
    start();
    const int rooms = game.roomCount;
    int checked = 0;
    for (int r = 0; r < rooms; ++r) {
        // Message boxes, then objects, then the doors opened with Space.
        for (int slot = 0; slot < kMaxTriggers + kMaxObjects + kMaxDoors; ++slot) {
            // A fresh game for each room and each object (taken, it is gone).
            const bool object = slot >= kMaxTriggers && slot < kMaxTriggers + kMaxObjects;
            if (slot == 0 || object || game.currentRoom != r) {
                start();
                if (r != 0) game.enterRoom(r, 0, 0, 0);
            }
            Room& room = game.room();
            const bool door = slot >= kMaxTriggers + kMaxObjects;
            const int index = door ? slot - kMaxTriggers - kMaxObjects : object ? slot - kMaxTriggers : slot;
            Rect area;
            std::string text;
            if (door) {
                const RoomStory& s = game.story.rooms[r];
                if (index >= s.doorCount || s.doors[index].mode != kDoorSpace) continue;
                area = {s.doors[index].x0, s.doors[index].z0, s.doors[index].x1, s.doors[index].z1};
                text = "the door";
            } else {
                if (object ? index >= room.objectCount : index >= room.triggerCount) continue;
                const TriggerBox& box = object ? room.objects[index].zone : room.triggers[index];
                if (!object && box.kind != kTriggerMessage) continue;
                area = rectOf(box);
                text = box.text;
            }
            const int thing = thingOf(room, area);
            ASSERT_GE(thing, 0);
            for (float gap : {0.0f, 0.4f}) {
                for (const auto& place : placesFacing(rectOf(room.triggers[thing]), area, gap)) {
                    if (!clearAt(room, place[0], place[1])) continue;
                    SCOPED_TRACE(testing::Message() << "room " << r << ": \"" << text << "\" from " << place[0] << " "
                                                    << place[1] << ", a gap of " << gap);
                    game.overlay.visible = 0;
                    game.overlay.sinceShownMs = kMessageHoldMs;
                    game.room().player.position.set(place[0], 0, place[1]);
                    game.room().player.heading = place[2];
                    frame16();
                    game.room().keys[VK_SPACE] = 1;
                    frame16();
                    game.room().keys[VK_SPACE] = 0;
                    const std::string got = game.overlay.visible ? game.overlay.text : "";
                    EXPECT_FALSE(got.empty()) << "Space read nothing";
                    ++checked;
                    if (object && !got.empty()) break;  // taken: the next place would find it gone
                }
                if (object) break;
            }
        }
    }
    EXPECT_GT(checked, 40);
    platformCaptureMessageBoxes(false);
#endif
}

}  // namespace
