// The game's sound: reads the world's sound side files at start-up, opens the
// device once the first frame is on the screen when there is anything to play, on
// a thread of its own (a device can take tens of milliseconds to be found, and no
// frame waits for it: the frames before it is open mix nothing and are silent), and
// once a frame starts what the frame
// calls for (a footstep when the walk reaches a keyframe where a foot lands and the
// player's place has changed since the frame before, with the sound of the floor
// under the player; a sound when a message goes up, when an
// object is taken, when a door is used or is locked), keeps the room's ambiences
// looping at the volume the player's place gives them, and refills the device.
// Depends on the rooms, the message overlay, the sound modules and the platform's
// waveOut calls; the game hands it what it reads of a frame (SoundFrame).
// A world without sound side files opens no device and plays exactly as before;
// with no device the game plays on silent after one line on standard error.
// GAME_MUTE=1 starts it muted, and no device is opened until the M key turns
// sound on (muted, the mixer gives silence without summing anything); the M key
// turns sound off and on. GAME_SOUND_TRACE
// names a file that gets one line a frame (tick, device position, keyframe,
// walking, message up, frames written to the device before the frame, whether the
// player's place changed) and one a
// sound started, for tests to line sound up with frames.
#pragma once

#include <stdint.h>
#include <stdio.h>

#include "text/message_overlay.h"
#include "world/room.h"
#include "sound/bank.h"
#include "sound/mixer.h"
#include "sound/output.h"
#include "sound/room_sounds.h"
#include "sound/steps_file.h"

// What the game's sound reads of the game: the rooms and the one in play, the walk's
// keyframe and whether the character walks, the message overlay and the tick at
// which the frame began.
struct SoundFrame {
    const Room* rooms;
    int32_t roomCount;
    int32_t currentRoom;
    int32_t keyframe;
    bool moving;
    const MessageOverlay* overlay;
    uint32_t tick;
};

struct GameSound {
    SoundBank bank;
    RoomSounds rooms[kMaxRooms];
    StepKeyframes steps;
    SoundMixer mixer;
    SoundOutput output;
    // The world has sounds and they are being mixed (on a device, or on none).
    uint8_t active;
    // The room whose ambiences play, and the voices they play on.
    int32_t soundRoom;
    int32_t ambienceVoices[kMaxAmbiences];
    // What the previous frame left, to see what this one changed.
    int32_t lastKeyframe;
    // Where the player stood in the frame before, and in which room: a step sounds
    // only when the place has changed (not when turning on the spot or walking into
    // a wall).
    Vec3 lastPlace;
    int32_t lastPlaceRoom;
    uint8_t lastVisible;
    float lastSinceShown;
    int32_t lastObjectCount;
    uint8_t muteKeyDown;
    // The world has sounds and the device is still to be opened.
    uint8_t deviceDue;
    // The thread that opens the device (null when none is under way), set to 1 by
    // it once waveOutOpen has answered, and that answer.
    HANDLE opener;
    volatile LONG openerDone;
    MMRESULT openResult;
    // An event's own sound (a take, a door) started this frame: a message that
    // goes up with it gets no chime of its own.
    uint8_t eventThisFrame;
    // The device's position when the latest frame started its sounds, and the
    // frames written to it by then.
    uint32_t framePosition;
    uint32_t frameWritten;
    FILE* trace;

    // Reads every room's side file and the walk's footstep keyframes, and starts the
    // room's ambiences if any room has sounds. Runs at the game's start-up, after
    // the rooms and the character are read; a second call starts over.
    void start(const SoundFrame& game);
    // Starts opening the device on its own thread if start found sounds, sound is
    // not muted and it is not open yet, and once that thread has opened it, queues
    // the first buffers (on no device, one line on standard error, from the
    // caller's thread); runs after every swap. Where no thread can be started the
    // device is opened here.
    void openDevice();
    // Waits for an opening under way to end and finishes it as openDevice would:
    // afterwards the device is open or known to be missing (tests; start).
    void waitForDevice();
    // Waits for an opening under way and closes the device: the game's end, before
    // the platform's audio goes away.
    void stop();
    // The sounds of one frame; runs after the frame is drawn, before it is shown.
    void frame(const SoundFrame& game);
    // Starts room's sound for an event.
    void play(int room, SoundEvent event);
    // The ambiences of the room the game is in, started afresh.
    void startAmbience(const SoundFrame& game);
};

// The game's sound, beside the game record.
extern GameSound gameSound;

// Hooks for the rooms' doors: the sound of a door of room used, and of a locked one.
void soundDoorUsed(int room);
void soundDoorLocked(int room);
