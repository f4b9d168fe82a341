// The game's sound, frame by frame. Every decision is taken from what the game hands
// it of the frame (SoundFrame) as the frame left it: the character's keyframe and
// walking flag, the overlay's timer, the room's object count and the player's place.
// Depends on the rooms, the overlay and the sound modules. Nothing is allocated
// after start-up.
#include "sound/game_sound.h"

#include <stdlib.h>
#include <string.h>

#include "sound/side_file.h"

GameSound gameSound;

namespace {

// Indexed by SoundEvent for the trace, so the order must follow that enumeration.
const char* const kEventNames[kSoundEventCount] = {"message", "take", "door", "locked"};
const char kAnimationFile[] = "run.txt";
// The virtual-key code of the M key, which turns sound off and on.
const int kMuteKey = 0x4D;

}  // namespace

void GameSound::start(const SoundFrame& game) {
    waitForDevice();
    output.stop();
    mixer.stopAll();
    bank.clear();
    if (trace) fclose(trace);
    trace = nullptr;
    active = 0;
    bool any = false;
    for (int i = 0; i < kMaxRooms; ++i) {
        rooms[i] = RoomSounds();
        char name[sizeof game.rooms[i].fileName + 8];
        if (i < game.roomCount && game.rooms[i].fileName[0] &&
            sideFileName(game.rooms[i].fileName, ".sound", name, sizeof name))
            any = rooms[i].read(name, bank) || any;
        else
            rooms[i].read(nullptr, bank);
    }
    char stepsName[64];
    if (sideFileName(kAnimationFile, ".steps", stepsName, sizeof stepsName)) steps.read(stepsName);
    const char* mute = getenv("GAME_MUTE");
    mixer.muted = mute && strcmp(mute, "1") == 0;
    soundRoom = -1;
    for (int i = 0; i < kMaxAmbiences; ++i) ambienceVoices[i] = -1;
    lastKeyframe = game.keyframe;
    lastPlace = game.rooms[game.currentRoom].player.position;
    lastPlaceRoom = game.currentRoom;
    lastVisible = game.overlay->visible;
    lastSinceShown = game.overlay->sinceShownMs;
    lastObjectCount = game.rooms[game.currentRoom].objectCount;
    muteKeyDown = 0;
    deviceDue = 0;
    if (!any) return;
    active = 1;
    deviceDue = 1;
    startAmbience(game);
    const char* traceName = getenv("GAME_SOUND_TRACE");
    if (traceName && traceName[0]) trace = fopen(traceName, "w");
}

namespace {

// The device-opening thread: only waveOutOpen, which touches nothing the game's
// thread uses meanwhile (the output stays shut to it until the opening is finished).
DWORD WINAPI openOnItsThread(LPVOID parameter) {
    GameSound& sound = *(GameSound*)parameter;
    sound.openResult = sound.output.openWave();
    InterlockedExchange(&sound.openerDone, 1);
    return 0;
}

}  // namespace

void GameSound::openDevice() {
    if (opener) {
        if (InterlockedCompareExchange(&openerDone, 0, 0)) waitForDevice();
        return;
    }
    // Muted, nothing is to be heard: the device waits until the M key turns sound on.
    if (!deviceDue || mixer.muted) return;
    deviceDue = 0;
    openerDone = 0;
    opener = CreateThread(nullptr, 0, openOnItsThread, this, 0, nullptr);
    if (opener) return;
    openOnItsThread(this);
    waitForDevice();
}

void GameSound::waitForDevice() {
    if (opener) {
        WaitForSingleObject(opener, INFINITE);
        CloseHandle(opener);
        opener = nullptr;
    } else if (!InterlockedCompareExchange(&openerDone, 0, 0)) {
        return;
    }
    openerDone = 0;
    if (openResult == MMSYSERR_NOERROR && output.device) {
        output.beginPlaying(mixer);
        return;
    }
    fprintf(stderr, "adventure: no sound: no audio device could be opened (wave output error %u); the game "
                    "plays on silent\n", (unsigned)openResult);
}

void GameSound::stop() {
    waitForDevice();
    output.stop();
}

void GameSound::startAmbience(const SoundFrame& game) {
    for (int i = 0; i < kMaxAmbiences; ++i) {
        mixer.stop(ambienceVoices[i]);
        ambienceVoices[i] = -1;
    }
    soundRoom = game.currentRoom;
    const RoomSounds& sounds = rooms[soundRoom];
    const Vec3& p = game.rooms[game.currentRoom].player.position;
    for (int i = 0; i < sounds.ambienceCount; ++i) {
        const Ambience& a = sounds.ambiences[i];
        ambienceVoices[i] = mixer.play(bank.clip(a.sound.clip), a.volumeAt(p.x, p.z), true);
    }
}

void GameSound::play(int room, SoundEvent event) {
    if (!active) return;
    if (event != kSoundMessage) eventThisFrame = 1;
    if (room < 0 || room >= kMaxRooms) return;
    const SoundCue& cue = rooms[room].events[event];
    if (mixer.play(bank.clip(cue.clip), cue.volume, false) >= 0 && trace)
        fprintf(trace, "play %s %u\n", kEventNames[event], output.position());
}

void GameSound::frame(const SoundFrame& game) {
    if (!active) return;
    const uint32_t position = output.position();
    framePosition = position;
    frameWritten = output.written;
    const Room& room = game.rooms[game.currentRoom];

    const bool muteKey = room.keys[kMuteKey] != 0;
    if (muteKey && !muteKeyDown) mixer.muted = !mixer.muted;
    muteKeyDown = muteKey;

    if (game.currentRoom != soundRoom) {
        startAmbience(game);
        lastObjectCount = room.objectCount;
    }
    const RoomSounds& sounds = rooms[game.currentRoom];
    const Vec3& p = room.player.position;

    const int keyframe = game.keyframe;
    // Less than this in a frame is no walk: a push back out of a wall leaves the
    // place where it was but for rounding.
    const float kLeastStep = 1e-4f;
    const Vec3 moved = p - lastPlace;
    const bool placeChanged = game.currentRoom != lastPlaceRoom || moved.x > kLeastStep || moved.x < -kLeastStep ||
                              moved.z > kLeastStep || moved.z < -kLeastStep;
    lastPlace = p;
    lastPlaceRoom = game.currentRoom;
    if (game.moving && placeChanged && keyframe != lastKeyframe && steps.lands(keyframe)) {
        const SoundCue cue = sounds.stepAt(p.x, p.z);
        if (mixer.play(bank.clip(cue.clip), cue.volume, false) >= 0 && trace)
            fprintf(trace, "play step %u\n", position);
    }
    lastKeyframe = keyframe;

    const MessageOverlay& overlay = *game.overlay;
    const bool shown = overlay.visible && (!lastVisible || overlay.sinceShownMs < lastSinceShown);
    if (room.objectCount < lastObjectCount)
        play(game.currentRoom, kSoundTake);
    else if (shown && !eventThisFrame)
        play(game.currentRoom, kSoundMessage);
    eventThisFrame = 0;
    lastObjectCount = room.objectCount;
    lastVisible = overlay.visible;
    lastSinceShown = overlay.sinceShownMs;

    for (int i = 0; i < sounds.ambienceCount; ++i)
        mixer.setVolume(ambienceVoices[i], sounds.ambiences[i].volumeAt(p.x, p.z));

    if (trace)
        fprintf(trace, "frame %u %u %d %d %d %u %d\n", (unsigned)game.tick, position, keyframe,
                game.moving ? 1 : 0, overlay.visible ? 1 : 0, (unsigned)frameWritten, placeChanged ? 1 : 0);
    output.pump(mixer);
}

void soundDoorUsed(int room) { gameSound.play(room, kSoundDoor); }

void soundDoorLocked(int room) { gameSound.play(room, kSoundLocked); }
