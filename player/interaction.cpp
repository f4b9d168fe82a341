// The interaction pass: once per frame the player's box against every trigger box
// and then every object zone of a room. Solid boxes push the player out, camera
// boxes switch the view, message boxes offer their text to the overlay while the
// action key is held, and an object touched with the action key held shows its
// text and leaves the room. Depends on the box test, the room and story records and
// the message overlay, all given by the caller. A camera box naming a view the room never
// loaded is ignored, so the view in use always indexes a loaded view. With story
// files, message boxes and objects may need a thing carried and give things
// (story/story_rules.cpp), show an after-text once they have given all they give,
// and one may close the story; without them they act as they always did. Space does
// nothing here while the carried panel is open or after the ending.
#include "player/interaction.h"

#include "player/box_test.h"

#include <string.h>

// Shown instead of an object's text when what it gives would not fit.
static const char kCarryingTooMuch[] = "You cannot carry any more.";

bool interact(Room& r, int roomIndex, Story& story, MessageOverlay& overlay, bool actionAllowed) {
    if (roomIndex < 0 || roomIndex >= kMaxRooms) return false;
    PlayerState& player = r.player;
    const bool actionHeld = r.keys[VK_SPACE] != 0 && actionAllowed;
    bool ends = false;

    Vec3 push(0, 0, 0);
    bool messageTried = false;

    const int triggerCount = r.triggerCount < kMaxTriggers ? r.triggerCount : kMaxTriggers;
    for (int i = 0; i < triggerCount; ++i) {
        const TriggerBox& trigger = r.triggers[i];
        if (!boxesOverlap(player.box, trigger, push)) continue;
        if (trigger.kind == kTriggerSolid) {
            player.position += push;
        } else if (trigger.kind == kTriggerCamera) {
            if (r.hasView(trigger.targetView)) r.currentView = trigger.targetView;
        } else if (trigger.kind == kTriggerMessage) {
            if (actionHeld && !messageTried) {
                // A box that needs a thing not carried shows its other text; one whose
                // own text goes up now meets its needs and gives.
                // One that has given all it gives shows its after-text, when it has one.
                const char* refusal = nullptr;
                const char* after = story.afterText(roomIndex, kStoryMessage, i);
                if (after) {
                    overlay.show(after, false);
                } else if (story.needsMet(roomIndex, kStoryMessage, i, &refusal)) {
                    overlay.show(trigger.text, false);
                    if (overlay.visible && overlay.sinceShownMs == 0 && strcmp(overlay.text, trigger.text) == 0) {
                        story.meetNeeds(roomIndex, kStoryMessage, i, overlay);
                        story.doGives(roomIndex, kStoryMessage, i);
                        if (story.ends(roomIndex, kStoryMessage, i)) ends = true;
                    }
                } else {
                    overlay.show(refusal, false);
                }
                messageTried = true;
            }
        }
    }

    // The count is read again before each object: a taken object pulls the rest down,
    // and the one that moves into its slot is first tested in the next frame.
    for (int i = 0; i < r.objectCount && i < kMaxObjects; ++i) {
        if (boxesOverlap(player.box, r.objects[i].zone, push) && actionHeld) {
            // An object that needs a thing not carried, or whose things would not fit
            // among those carried, shows why and stays.
            const int original = story.originalObject(roomIndex, i);
            const char* refusal = nullptr;
            const char* after = story.afterText(roomIndex, kStoryObject, original);
            if (after) {
                overlay.show(after, false);
                continue;
            }
            if (!story.needsMet(roomIndex, kStoryObject, original, &refusal)) {
                overlay.show(refusal, false);
                continue;
            }
            if (!story.givesFit(roomIndex, kStoryObject, original)) {
                overlay.show(kCarryingTooMuch, false);
                continue;
            }
            overlay.show(r.objects[i].zone.text, true);
            story.meetNeeds(roomIndex, kStoryObject, original, overlay);
            story.doGives(roomIndex, kStoryObject, original);
            if (story.ends(roomIndex, kStoryObject, original)) ends = true;
            removeObject(r, roomIndex, story, i);
        }
    }
    return ends;
}

void removeObject(Room& r, int roomIndex, Story& story, int objectIndex) {
    if (roomIndex < 0 || roomIndex >= kMaxRooms) return;
    const int count = r.objectCount < kMaxObjects ? r.objectCount : kMaxObjects;
    if (objectIndex < 0 || objectIndex >= count) return;
    // The story remembers it by its number in the room file, for the save.
    if (story.present) story.progress[roomIndex].taken |= 1u << story.originalObject(roomIndex, objectIndex);
    for (int j = objectIndex; j < count - 1; ++j) r.objects[j] = r.objects[j + 1];
    r.objectCount = count - 1;
}
