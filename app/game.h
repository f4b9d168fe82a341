// Game: the one record that holds all state of the running game (window and
// rendering handles, the ten rooms, frame times, the message overlay, the character,
// the story, the scenery depth and the fade) and the frame driver that runs start-up
// once and then one frame per idle turn of the message loop: clear, room, steering,
// scenery depth, contact shadow, player, interaction, story, the push-out's scenery
// depth, character, fade, message, carried panel, ending, sound, swap (see
// app/game.cpp). Depends on every subsystem and on the platform; no subsystem
// depends on it.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "app/carried_panel.h"
#include "character/skinned_model.h"
#include "platform/platform.h"
#include "sound/game_sound.h"
#include "story/story.h"
#include "text/message_overlay.h"
#include "world/projection.h"
#include "world/room.h"
#include "world/scenery_depth.h"
#include "world/texture.h"
#include "world/world_settings.h"

static_assert(kMaxRooms == kMaxRoomsInStory, "the story keeps one record per room");
const int kPhaseStartup = 1;
const int kPhaseRunning = 2;
// The ending's fade from the game to the card.
const float kEndingFadeMs = 1000.0f;
// The steps of Game::prepareLaterDrawing done, as bits.
const uint8_t kPreparedDepth = 1;
const uint8_t kPreparedFade = 2;
const uint8_t kPreparedText = 4;
const uint8_t kPreparedRooms = 8;
const uint8_t kPreparedAll = kPreparedDepth | kPreparedFade | kPreparedText | kPreparedRooms;

// Bytes of a waiting picture that each frame puts into its texture after the swap:
// some 42 rows of a 1024 x 768 background (a few tenths of a millisecond with
// llvmpipe), so the sample world's eight other views are in after some 150 frames.
const int kPictureUploadSliceBytes = 128 * 1024;

struct Game {
    int32_t phase;
    HGLRC renderContext;
    HDC deviceContext;
    HWND window;
    Room rooms[kMaxRooms];
    int32_t roomCount;
    int32_t currentRoom;
    float frameMs;
    float lastMs;
    float timeScale;
    float scaledFrameMs;
    MessageOverlay overlay;
    SkinnedModel character;
    // The tick count at which the latest frame began, exactly: frame times are the
    // unsigned 32-bit difference of two ticks, right at any uptime and across the wrap.
    uint32_t lastTick;
    // The character's reach, for the part of the depth picture each frame needs.
    CharacterReach characterReach;
    // What this frame put into the depth buffer from the view's depth picture.
    DepthCover depthCover;
    // Which of the drawings that only later moments use have been done once
    // (kPreparedDepth, kPreparedFade, kPreparedText, kPreparedRooms).
    uint8_t laterDrawingPrepared;
    // What the world's optional settings file asks for.
    WorldSettings settings;
    // The contact shadow's soft round picture; 0 while the world asks for none.
    Texture shadowTexture;
    // The room whose pictures the frames fill before the others (see fillPictures).
    int32_t fillingRoom;

    // Sets the phase to start-up, the time scale to 1 and the current room to 0;
    // everything else keeps the zero its storage starts with.
    Game();
    // Stops the depth reader's worker, which reads into the rooms.
    ~Game();

    // Start-up on the first call; one frame on every later call. Posts the quit
    // request while Escape is held in the current room.
    void frame();
    // The steps of every frame after start-up in their fixed order, all but the swap:
    // clear, room, steering, scenery depth, contact shadow, player (heading line),
    // interaction, story, the scenery depth at the place a push-out left, character,
    // fade, message, carried panel, ending (and the time scale they set). Tests and
    // benchmarks draw frames through it.
    void drawFrame();
    // After a swap, until all is done: draws, showing nothing, what only later
    // moments draw. The driver readies each kind of drawing the first time it is
    // done, which takes milliseconds, so it is done ahead, one step a frame from the
    // first frame on: depth rectangles of every shape, a door's fade, a message, and
    // once no picture waits for its texture, every room's views and objects.
    void prepareLaterDrawing();
    // The game's projection (world/projection.h).
    void setProjection();
    // Starts the frame clock at the tick count read before the message loop.
    void startClock(uint32_t tick);
    // Times the frame that begins at tick: frameMs, lastMs and scaledFrameMs.
    void advanceClock(uint32_t tick);

    // After the swap: fills the next slice of the pictures start-up left waiting,
    // those of the room in play first (its view in use first of all) since it was
    // entered, the rest in the order they were read.
    void fillPictures();
    // Reads "Room.txt" and every room file it names (loadRoomList, world/room_file.cpp).
    void loadRoomList();
    // The arrow keys of the current room turn and walk its player (player/movement.h).
    void movePlayer();
    // The player's box against the room's boxes and objects (player/interaction.h).
    void interact(int roomIndex);
    // Takes an object out of the room, keeping the others in order.
    void removeObject(int roomIndex, int objectIndex);
    // What the game's sound reads of this frame (sound/game_sound.h).
    SoundFrame soundFrame() const;
    // Multiplies the character's placement at the player onto the modelview matrix.
    void placeCharacter();

    // The scenery depth and the contact shadow of this game's room, player and
    // character (world/scenery_depth.h, world/contact_shadow.h).
    // Measures the character's reach over its bind pose and every keyframe
    // (characterReachOf within kExactReachCornerPoses).
    void measureCharacter();
    // When the view in use has a depth picture, puts the part the character and its
    // heading line can cover into the depth buffer; false when there is none.
    bool putViewDepth();
    // Puts a few pixels of the view's depth picture down in rectangles of every kind
    // the driver treats apart, so no later frame waits for it to ready one; the frame
    // after must clear the depth buffer. Nothing without a depth picture in use.
    void prepareViewDepth();
    // Puts down the part at the character's place after the push-out too, when that
    // lies outside what putViewDepth covered.
    void coverCharacterDepth();
    // Switches depth testing against the scenery on or off for the heading line,
    // which writes no depth of its own.
    void testAgainstScenery(bool on);
    // Makes the contact shadow's picture when the world's settings ask for one.
    void makeContactShadow();
    // Draws the soft shadow on the floor under the player, hidden where the scenery
    // is nearer; nothing without its picture.
    void drawContactShadow();
    // The screen rectangle of a box around the player that holds the character in
    // any keyframe and, withHeading, the heading line; false when it is off screen.
    bool screenRectAroundPlayer(bool withHeading, int32_t rect[4]) const;

    // The current room.
    Room& room() { return rooms[currentRoom]; }

    // Keys pressed since the last frame began, and of those the ones already
    // released: a press always counts as held for at least the next frame.
    uint8_t keysPressedSinceFrame[256];
    uint8_t keysReleasedEarly[256];
    // The window procedure's key press: held in the current room's key table.
    void pressKey(int code);
    // The window procedure's key release: the key table entry is cleared, unless the
    // key was pressed since the last frame began, when it is cleared after that frame.
    void releaseKey(int code);
    // After a frame: the releases that waited for it take effect.
    void endFrameKeys();

    // Doors, things carried, needs, gives and saved games (app/story_start.cpp,
    // story/story_rules.cpp, app/room_change.cpp, app/story_keys.cpp,
    // app/saved_game.cpp). Without story files none of it acts.
    Story story;
    // Milliseconds of the fade from black left after a room change.
    float fadeMs;
    // The current room's key table as the story step last saw it, so a press acts once.
    uint8_t keysBefore[256];

    // Reads the story file beside every room file that "Room.txt" names.
    void loadStories();
    // For authors (GAME_WATCH=1, app/world_watch.cpp): takes note of the world's files
    // at start-up; without GAME_WATCH both do nothing.
    void startWatch();
    // Once roombuild has finished writing the world again, reads it again, keeping
    // the player's room, place and things where the new world still has them.
    void watchWorld();
    // For authors: starts play at place ("ROOMFILE X Z [THING...]", from GAME_START
    // or a replay's start line) with those things carried; a place the world lacks
    // is said in one line on standard error and play starts as usual. False then.
    bool startAt(const char* place);
    // The story's part of a frame: doors, then Tab / I, F5 and F9.
    void playStory();
    // Acts on the door of the current room that the player walks into or opens.
    void useDoors();
    // Takes the player into room target at (x, z) with heading, keeping the keys held,
    // showing the view whose camera box holds the place, fading in from black.
    void enterRoom(int target, float x, float z, float heading);
    // Draws the black of the fade over the frame while it lasts.
    void drawFade();
    // Draws the fade's black once with no area, so the driver readies that drawing.
    void prepareFade();
    // The carried panel (Tab or I), open over the view while the player stands still.
    CarriedPanel panel;
    // Space or Escape closed the panel and is still held: it does nothing more until
    // let go (Space reads no sign, Escape does not quit).
    uint8_t spaceSwallowed;
    uint8_t escapeSwallowed;
    // The closing message of the story is up: the ending comes once it is taken down.
    uint8_t endingArmed;
    // The story has ended: the fade to the ending card, then the card, until the
    // player leaves with Space or Escape.
    uint8_t finished;
    float endingMs;
    // Milliseconds of play, unscaled, up to the ending.
    float playedMs;

    // Whether Space may act on the world this frame: not while the panel is open,
    // while the Space that closed it is still held, or after the ending.
    bool actionAllowed() const { return !panel.open && !spaceSwallowed && !finished; }
    // The things the player has been given in this game (Story::thingsFound).
    int thingsFound() const { return story.thingsFound(); }
    // Starts the ending: the fade to the card.
    void startEnding();
    // Draws the ending's fade and card over the frame while the game is finished.
    void drawEnding();
    // F5: writes this game to the world's save file; says so or why not.
    void saveGame();
    // F9: puts back the game saved last in this world; says so or why not.
    void loadGame();
};

// The game record: one static instance, zero-filled before it is constructed.
extern Game game;

// The window procedure of the game's window class.
LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Registers the class and opens the game's hidden-until-shown popup window.
void openGameWindow();
// Longest world folder name the command line may give.
const int kMaxFolderName = 4096;
// The world folder named by the command line's first argument (quoted when it holds
// spaces) into folder; false, with folder empty, when there is none or it is too long.
bool worldFolderArgument(const char* commandLine, char* folder, size_t size);
// One turn of the message loop: handles one pending message, or runs one frame when
// none is pending.
void runLoopIteration(MSG& message);
