// The interaction pass on the global game record: solid boxes pushing, message
// boxes and the action key, objects taken one per frame with forced texts, camera
// boxes and views the room never loaded, and object removal keeping order.
#include <gtest/gtest.h>
#include <string.h>

#include "support/gl_context.h"

namespace {

// A box of the given centre, full size and kind.
TriggerBox box(float cx, float cy, float cz, float sx, float sy, float sz, int kind = 0) {
    TriggerBox b = {};
    b.centre.set(cx, cy, cz);
    b.size.set(sx, sy, sz);
    b.kind = kind;
    return b;
}

// A fresh game with room 0's player at the origin, its box placed as the update does.
Room& freshRoom() {
    resetGame();
    Room& r = game.room();
    r.player.position.set(0, 0, 0);
    r.player.box = box(0, 0, 0, 1, 5, 1);
    return r;
}

// Appends a trigger box to the room.
void addTrigger(Room& r, TriggerBox b) { r.triggers[r.triggerCount++] = b; }

// Appends an object whose zone covers the player at the origin.
void addObject(Room& r, const char* text) {
    RoomObject& o = r.objects[r.objectCount++];
    o.zone = box(0, 0, 0, 2, 2, 2);
    strcpy(o.zone.text, text);
}

TEST(Interaction, SolidBoxesPushOut) {
    Room& r = freshRoom();
    addTrigger(r, box(1.4f, 0, 0.2f, 2, 2, 2, kTriggerSolid));  // push -0.1 on x
    addTrigger(r, box(0.2f, 0, 1.4f, 2, 2, 2, kTriggerSolid));  // push -0.1 on z
    game.interact(0);
    EXPECT_NEAR(r.player.position.x, -0.1f, 1e-5);
    EXPECT_EQ(r.player.position.y, 0.0f);
    EXPECT_NEAR(r.player.position.z, -0.1f, 1e-5);

    // Centred in a square box: the tie pushes along +x to the face, and the next
    // frame, with the box caught up, touches face to face and stays.
    Room& s = freshRoom();
    addTrigger(s, box(0, 0, 0, 2, 2, 2, kTriggerSolid));
    game.interact(0);
    EXPECT_EQ(s.player.position.x, 1.5f);
    EXPECT_EQ(s.player.position.z, 0.0f);
    s.player.box.centre = s.player.position;
    game.interact(0);
    EXPECT_EQ(s.player.position.x, 1.5f);
    EXPECT_EQ(s.player.position.z, 0.0f);
}

// Three message boxes, 1 and 2 touched, 0 touched or not. Only the first touched box
// is offered, but no case can show it: a refused offer leaves the overlay as it was,
// and nothing between two offers of one pass changes the overlay, so a second offer
// after a refusal would be refused for the same reason, and after an acceptance
// because a message is up. The cases pin what is seen: which text goes up, if any.
struct MessageCase {
    const char* name;
    bool actionHeld;
    float timerBefore;
    bool box0Touched;
    const char* shown;  // nullptr: nothing goes up
};

const MessageCase kMessageCases[] = {
    {"both touched: the lower index goes up", true, 500, true, "zero"},
    {"lower one refused: nothing goes up", true, 499, true, nullptr},
    {"lower one apart: the next touched goes up", true, 500, false, "one"},
    {"no action key: nothing", false, 500, true, nullptr},
};

TEST(Interaction, MessageBoxesOfferOnlyTheFirstTouched) {
    for (const MessageCase& c : kMessageCases) {
        SCOPED_TRACE(c.name);
        Room& r = freshRoom();
        TriggerBox zero = box(c.box0Touched ? 0 : 10, 0, 0, 2, 2, 2, kTriggerMessage);
        strcpy(zero.text, "zero");
        TriggerBox one = box(0, 0, 0, 2, 2, 2, kTriggerMessage);
        strcpy(one.text, "one");
        TriggerBox two = box(0.5f, 0, 0, 2, 2, 2, kTriggerMessage);
        strcpy(two.text, "two");
        addTrigger(r, zero);
        addTrigger(r, one);
        addTrigger(r, two);
        r.keys[VK_SPACE] = c.actionHeld;
        game.overlay.sinceShownMs = c.timerBefore;

        game.interact(0);

        EXPECT_EQ(game.overlay.visible != 0, c.shown != nullptr);
        if (c.shown) {
            EXPECT_STREQ(game.overlay.text, c.shown);
        }
        EXPECT_EQ(r.player.position.x, 0.0f);  // message boxes never push
    }
}

TEST(Interaction, ObjectsAreTakenOnePerFrameWithForcedTexts) {
    Room& r = freshRoom();
    addObject(r, "first");
    addObject(r, "second");
    r.keys[VK_SPACE] = 1;
    // A message is already up: the object's text replaces it all the same.
    game.overlay.show("already up", false);

    game.interact(0);
    EXPECT_EQ(r.objectCount, 1);
    EXPECT_STREQ(r.objects[0].zone.text, "second");
    EXPECT_STREQ(game.overlay.text, "first");
    EXPECT_TRUE(game.overlay.visible);

    game.interact(0);
    EXPECT_EQ(r.objectCount, 0);
    EXPECT_STREQ(game.overlay.text, "second");
    EXPECT_EQ(game.overlay.sinceShownMs, 0.0f);

    // Without the action key an object is left alone.
    addObject(r, "third");
    r.keys[VK_SPACE] = 0;
    game.interact(0);
    EXPECT_EQ(r.objectCount, 1);
    EXPECT_STREQ(game.overlay.text, "second");
}

// A camera box's target view against a room that loaded views 0 to 2.
struct CameraCase {
    const char* name;
    int targetView;
    int viewAfter;  // the view starts at 1
};

const CameraCase kCameraCases[] = {
    {"a loaded view is taken", 2, 2},
    {"view 0 is taken", 0, 0},
    {"a view the file never gave is ignored", 5, 1},
    {"beyond the array is ignored", 10, 1},
    {"negative is ignored", -1, 1},
    {"far out of range is ignored", 1 << 30, 1},
};

TEST(Interaction, CameraBoxesSetLoadedViewsThatStay) {
    for (const CameraCase& c : kCameraCases) {
        SCOPED_TRACE(c.name);
        Room& r = freshRoom();
        r.viewCount = 3;
        r.loadedViews = 0x7;  // views 0, 1 and 2
        r.currentView = 1;
        TriggerBox camera = box(0, 0, 0, 2, 2, 2, kTriggerCamera);
        camera.targetView = c.targetView;
        addTrigger(r, camera);

        game.interact(0);
        EXPECT_EQ(r.currentView, c.viewAfter);

        // Stepped out of the box: the view stays.
        r.player.box.centre.set(10, 0, 0);
        game.interact(0);
        EXPECT_EQ(r.currentView, c.viewAfter);
    }
}

// Objects named "0", "1", ... and the one removed.
struct RemoveCase {
    const char* name;
    int count;
    int index;
    const char* after;  // the remaining objects' texts, in order
};

const RemoveCase kRemoveCases[] = {
    {"middle of five", 5, 2, "01" "34"},
    {"first of five", 5, 0, "1234"},
    {"last of five: only the count changes", 5, 4, "0123"},
    {"the only one", 1, 0, ""},
    {"index out of range: nothing", 3, 3, "012"},
    {"negative index: nothing", 3, -1, "012"},
};

TEST(Interaction, RemoveObjectKeepsOrder) {
    for (const RemoveCase& c : kRemoveCases) {
        SCOPED_TRACE(c.name);
        Room& r = freshRoom();
        for (int i = 0; i < c.count; ++i) {
            const char text[2] = {(char)('0' + i), 0};
            addObject(r, text);
        }
        game.removeObject(0, c.index);
        ASSERT_EQ(r.objectCount, (int)strlen(c.after));
        for (int i = 0; i < r.objectCount; ++i) {
            EXPECT_EQ(r.objects[i].zone.text[0], c.after[i]) << i;
        }
    }
}

}  // namespace
