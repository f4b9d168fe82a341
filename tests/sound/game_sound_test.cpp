// The game's sound through real frames: the game record runs start-up and frames on
// a real GL window, its sound goes through our wave output to SDL's disk audio
// driver, and the file that driver writes is what a player would hear. A scripted
// stand, walk, stand and Space in a small world: every frame at which the walk
// reaches a keyframe that run.steps marks, and the frame that shows the message,
// starts its sound at the very place in the stream written to the device that the
// frame had reached, and that place is at most 50 ms of queued sound ahead of the
// device's own position at that frame; no other sound starts, none while standing.
// This is judged on the stream the game wrote (copied from the device's buffers
// after each frame) and the positions the device reported, never on the clock, so
// a device that runs dry on a loaded machine changes nothing.
// The sound of the floor follows the player's place; taking an object plays its
// own sound instead of the chime; the M key and GAME_MUTE silence it; an ambience
// is heard and loops with no jump; and a world without sound files opens no device
// and says nothing. Frames are paced by the layer's own swap pacing; nothing here
// waits to place the player.
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "sound/game_sound.h"
#include "platform/linux/testing.h"  // the gate on waveOutOpen, the swap count
#include "support/gl_context.h"
#include "wave_write.h"

namespace {

const int kRate = 44100;
const int kWithin = kRate * 50 / 1000;  // 50 ms in frames

// A sound the detector finds at once: a tone of hz at amplitude for ms, fading out.
void writeTone(const char* name, float hz, int amplitude, int ms) {
    const int frames = kRate * ms / 1000;
    std::vector<int16_t> s((size_t)frames);
    for (int i = 0; i < frames; ++i)
        s[(size_t)i] = (int16_t)(amplitude * (1.0f - (float)i / frames) * sinf(6.2831853f * hz * i / kRate));
    ASSERT_TRUE(writeWave16(name, kRate, 1, s.data(), s.size()));
}

// The sample character (model, texture, walk) linked into the working folder.
void linkCharacter() {
    for (const char* name : {"terror.txt", "terror.bmp", "run.txt"}) {
        unlink(name);
        ASSERT_EQ(symlink((std::string(GAME_SAMPLE_WORLD_DIR "/") + name).c_str(), name), 0) << name;
    }
}

// One room with no views, a message box everywhere and one object whose zone is far
// to the west; the player starts at the origin facing +x.
void writeWorld(const char* soundFile) {
    writeTextFile("Room.txt", "1 room.txt\n");
    writeTextFile("room.txt",
                  "0\n"
                  "1\n0 0 0  100 10 100  3 Hello\n"
                  "1\n-40 -1 -1 -39 1 -1 none.bmp 1 1 1 1 0 0  -40 0 0 2 10 2 A_thing\n");
    unlink("room.sound");
    if (soundFile) writeTextFile("room.sound", soundFile);
    writeTextFile("run.steps", "steps 1\nland 5\nland 13\n");
}

// The left channel of the capture.
std::vector<int16_t> captured(const char* name) {
    std::vector<int16_t> left;
    FILE* f = fopen(name, "rb");
    if (!f) return left;
    int16_t frame[2];
    while (fread(frame, sizeof frame, 1, f) == 1) left.push_back(frame[0]);
    fclose(f);
    return left;
}

// What the test saw of one frame.
struct FrameSeen {
    uint32_t position;
    uint32_t written;  // frames written to the device before the frame
    bool landing;  // the walk reached a marked keyframe
    bool standing;
    bool messageShown;
};

class GameSoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", "heard.raw", 1);
        // The driver takes a 256-frame buffer every 6 ms, a little slower than it
        // would be played (5.8 ms), as a real device's clock keeps pace with the
        // frames; at its default 5 ms it runs 16% fast and the queue runs dry.
        setenv("SDL_DISKAUDIODELAY", "6", 1);
        unsetenv("GAME_MUTE");
        unlink("heard.raw");
        linkCharacter();
        writeTone("step.wav", 1000, 12000, 30);
        writeTone("rug.wav", 500, 12000, 30);
        writeTone("chime.wav", 2000, 12000, 60);
        writeTone("take.wav", 3000, 12000, 60);
    }

    void TearDown() override {
        platformHoldWaveOutOpens(false);
        gameSound.stop();
        gameSound.active = 0;
        unsetenv("SDL_AUDIODRIVER");
    }

    // Runs start-up on the game's window.
    void startGame() {
        HWND window = testGameWindow();
        resetGame();
        game.window = window;
        game.frame();
        tick = 1000;
        game.startClock(tick);
    }

    // One frame with the keys as they are, 16 ms of game time on.
    FrameSeen step() {
        const int before = game.character.currentKeyframe;
        const bool wasVisible = game.overlay.visible;
        tick += 16;
        game.advanceClock(tick);
        game.frame();
        FrameSeen seen;
        // Where the device was when the frame started its sounds (the swap's wait
        // for the next frame time comes after).
        seen.position = gameSound.framePosition;
        seen.written = gameSound.frameWritten;
        seen.landing = game.character.moving && game.character.currentKeyframe != before &&
                       (game.character.currentKeyframe == 5 || game.character.currentKeyframe == 13);
        seen.standing = !game.character.moving;
        seen.messageShown = game.overlay.visible && !wasVisible;
        takeWritten();
        return seen;
    }

    // Waits for the device's opening and takes what its first buffers hold, so
    // that the next frame's writing is judged on its own.
    void waitForDevice() {
        gameSound.waitForDevice();
        takeWritten();
    }

    // Copies (the left channel of) what the frame wrote to the device onto written:
    // the buffers go to the device in the order of the ring, from its first at the
    // open, and stay as they were written until a later frame refills them.
    void takeWritten() {
        const SoundOutput& out = gameSound.output;
        if (!out.open) return;
        ASSERT_LE(out.written - written.size(), (size_t)(kOutputBuffers * kOutputFrames))
            << "a frame wrote more than the ring holds";
        while (written.size() < out.written) {
            const size_t at = written.size();
            written.push_back(out.buffers[(at / kOutputFrames) % kOutputBuffers][(at % kOutputFrames) * kMixChannels]);
        }
    }

    uint32_t tick = 0;
    // The stream written to the device since it opened, one sample a frame.
    std::vector<int16_t> written;
};

TEST_F(GameSoundTest, FootstepsAndTheChimeStartWithinFiftyMillisecondsOfTheirFrames) {
    writeWorld("sound 1\nsteps step.wav 1\non message chime.wav 1\n");
    startGame();
    EXPECT_FALSE(gameSound.output.open) << "the device opens once the first frame is shown";
    EXPECT_TRUE(gameSound.active) << "the sounds are read at start-up";
    std::vector<FrameSeen> frames;
    frames.push_back(step());
    waitForDevice();
    ASSERT_TRUE(gameSound.output.open) << "the disk driver gives a device";
    Room& room = game.rooms[0];
    for (int i = 0; i < 19; ++i) frames.push_back(step());
    room.keys[VK_UP] = 1;
    for (int i = 0; i < 90; ++i) frames.push_back(step());
    room.keys[VK_UP] = 0;
    for (int i = 0; i < 30; ++i) frames.push_back(step());
    room.keys[VK_SPACE] = 1;
    frames.push_back(step());
    room.keys[VK_SPACE] = 0;
    for (int i = 0; i < 30; ++i) frames.push_back(step());
    gameSound.stop();
    ASSERT_FALSE(HasFatalFailure());

    ASSERT_FALSE(written.empty());
    const SoundClip* stepClip = gameSound.bank.clip(gameSound.bank.find("step.wav"));
    const SoundClip* chimeClip = gameSound.bank.clip(gameSound.bank.find("chime.wav"));
    ASSERT_TRUE(stepClip && chimeClip);
    // What the stream must hold: each frame's sound from the place the frame had
    // reached in it (the first buffer mixed after the frame), at volume 1, summed,
    // and silence everywhere else.
    std::vector<int32_t> expected(written.size(), 0);
    std::vector<int> startedBy(written.size(), -1);  // the frame whose sound begins at a place
    // The device's position counts the silence it played while nothing was queued;
    // the most of it seen so far is taken off, so what is left is where the device
    // stood in the written stream (or later): what was queued is never overstated.
    uint32_t silence = 0;
    int landings = 0, chimes = 0;
    uint32_t mostQueued = 0;
    for (size_t n = 0; n < frames.size(); ++n) {
        const FrameSeen& f = frames[n];
        if (f.position > f.written + silence) silence = f.position - f.written;
        if (!f.landing && !f.messageShown) continue;
        (f.landing ? landings : chimes)++;
        const SoundClip* clip = f.landing ? stepClip : chimeClip;
        for (int k = 0; k < clip->frameCount && f.written + k < expected.size(); ++k)
            expected[f.written + k] += clip->samples[k * kMixChannels];
        if (f.written < startedBy.size()) startedBy[f.written] = (int)n;
        // Ahead of it in the device: what was written and not yet played.
        const uint32_t played = f.position - silence;
        const uint32_t queued = f.written > played ? f.written - played : 0;
        mostQueued = std::max(mostQueued, queued);
        EXPECT_LE(queued, (uint32_t)kWithin) << (f.landing ? "footstep" : "chime") << " of the frame at device position "
                                             << f.position << " is heard " << queued * 1000.0 / kRate << " ms later";
    }
    EXPECT_GE(landings, 5) << "90 frames of walking, a keyframe every two, a marked one every eight";
    EXPECT_EQ(chimes, 1);
    printf("the most sound queued ahead of a frame's own: %.1f ms\n", mostQueued * 1000.0 / kRate);
    size_t differ = 0, first = 0;
    for (size_t i = 0; i < written.size(); ++i) {
        const int32_t want = std::min(32767, std::max(-32768, expected[i]));
        if (written[i] != want && differ++ == 0) first = i;
    }
    if (differ) {
        // The latest sound's place at or before the first difference.
        int by = -1;
        size_t place = first + 1;
        while (place > 0 && by < 0) by = startedBy[--place];
        ADD_FAILURE() << differ << " samples of the stream differ from the frames' sounds at their places, the first at "
                      << first << " (" << written[first] << " for " << expected[first] << "), "
                      << (by < 0 ? std::string("before any frame's sound")
                                 : std::to_string(first - place) + " samples after the place of the " +
                                       (frames[(size_t)by].landing ? "footstep" : "chime") + " of frame " +
                                       std::to_string(by));
    }
}

// The device opens on a thread of its own, begun after the first swap: held at its
// opening, the frames go on being drawn and shown, silent, and once it lets go the
// next frame's sound reaches the device.
TEST_F(GameSoundTest, TheFramesGoOnWhileTheDeviceOpens) {
    writeWorld("sound 1\nambience chime.wav 1\n");
    platformHoldWaveOutOpens(true);
    const int opensBefore = platformWaveOutOpensBegun();
    startGame();
    const int swapsAtStart = platformSwapCount();
    EXPECT_EQ(platformWaveOutOpensBegun(), opensBefore) << "start-up opens nothing";
    for (int i = 0; i < 6; ++i) step();
    EXPECT_EQ(platformSwapCount(), swapsAtStart + 6) << "six frames were shown while the device was held";
    EXPECT_FALSE(gameSound.output.open) << "held, no device is open";
    EXPECT_EQ(gameSound.output.position(), 0u);
    platformHoldWaveOutOpens(false);
    waitForDevice();
    ASSERT_TRUE(gameSound.output.open) << "let go, the disk driver gives a device";
    EXPECT_GT(gameSound.output.written, 0u) << "the first buffers went to the device";
    EXPECT_EQ(platformWaveOutOpensBegun(), opensBefore + 1) << "one opening";
    EXPECT_GT(platformSwapCountAtLatestWaveOutOpen(), swapsAtStart) << "it began after the first swap";
    step();
    EXPECT_EQ(platformWaveOutOpensBegun(), opensBefore + 1) << "still one opening";
}

TEST_F(GameSoundTest, TheFloorUnderThePlayerChoosesTheFootstep) {
    // The rug lies ahead of the start; elsewhere the room's own footstep is heard.
    // The footsteps last longer than the device's buffers hold, so the one started
    // in a frame still plays once that frame has mixed whatever the device took.
    writeTone("stone.wav", 1000, 12000, 200);
    writeTone("carpet.wav", 500, 12000, 200);
    writeWorld("sound 1\nsteps stone.wav 1\nfloor 1.5 -5 100 5 carpet.wav 0.5\n");
    startGame();
    const SoundClip* plain = gameSound.bank.clip(gameSound.bank.find("stone.wav"));
    const SoundClip* rug = gameSound.bank.clip(gameSound.bank.find("carpet.wav"));
    ASSERT_TRUE(plain && rug);
    game.rooms[0].keys[VK_UP] = 1;
    int onStep = 0, onRug = 0;
    for (int i = 0; i < 200; ++i) {
        const FrameSeen f = step();
        if (!f.landing) continue;
        const float x = game.rooms[0].player.position.x;
        // The voice started this frame is the one nearest the start of its clip.
        const SoundClip* started = nullptr;
        int nearest = 1 << 30;
        for (const SoundVoice& v : gameSound.mixer.voices)
            if (v.active && v.position < nearest) nearest = v.position, started = v.clip;
        EXPECT_EQ(started, x >= 1.5f ? rug : plain) << "at x " << x;
        (x >= 1.5f ? onRug : onStep)++;
    }
    EXPECT_GT(onStep, 0);
    EXPECT_GT(onRug, 0);
}

TEST_F(GameSoundTest, TakingAnObjectPlaysItsOwnSoundAndNotTheChime) {
    writeWorld("sound 1\non message chime.wav 1\non take take.wav 0.8\n");
    startGame();
    const SoundClip* take = gameSound.bank.clip(gameSound.bank.find("take.wav"));
    const SoundClip* chime = gameSound.bank.clip(gameSound.bank.find("chime.wav"));
    game.rooms[0].player.position.set(-40, 0, 0);
    game.rooms[0].keys[VK_SPACE] = 1;
    step();
    EXPECT_EQ(game.rooms[0].objectCount, 0) << "the object was taken";
    int takes = 0, chimes = 0;
    for (const SoundVoice& v : gameSound.mixer.voices) {
        takes += v.active && v.clip == take;
        chimes += v.active && v.clip == chime;
    }
    EXPECT_EQ(takes, 1);
    EXPECT_EQ(chimes, 0);
}

// How many playing voices play a clip.
int voicesOf(const SoundClip* clip) {
    int count = 0;
    for (const SoundVoice& v : gameSound.mixer.voices) count += v.active && v.clip == clip;
    return count;
}

TEST_F(GameSoundTest, DoorsSoundAsUsedOrLockedAndTheNextRoomBringsItsOwnAir) {
    // Room 0: a door walked into at x 3..5 to room 1, and a locked one (Space) at
    // x -5..-3 that needs a key nobody has. Each room has an ambience of its own.
    // Each sound outlasts what the device's buffers hold, so it still plays when its
    // frame is over.
    writeTone("door.wav", 300, 12000, 200);
    writeTone("lock.wav", 700, 12000, 200);
    writeWorld("sound 1\nambience take.wav 0.5\non message chime.wav 1\non door door.wav 1\n"
               "on locked lock.wav 1\n");
    writeTextFile("Room.txt", "2 room.txt other.txt\n");
    writeTextFile("other.txt", "0\n0\n0\n");
    writeTextFile("other.sound", "sound 1\nambience chime.wav 0.5\n");
    writeTextFile("room.story", "story 1\nthing key a_key\n"
                                "door 3 -1 5 1 1 0 0 0 walk\n"
                                "door -5 -1 -3 1 1 0 0 0 space\n"
                                "need door 1 key keep The_door_is_locked.\n");
    unlink("other.story");
    startGame();
    const SoundClip* air = gameSound.bank.clip(gameSound.bank.find("take.wav"));
    const SoundClip* otherAir = gameSound.bank.clip(gameSound.bank.find("chime.wav"));
    const SoundClip* used = gameSound.bank.clip(gameSound.bank.find("door.wav"));
    const SoundClip* locked = gameSound.bank.clip(gameSound.bank.find("lock.wav"));
    ASSERT_TRUE(air && otherAir && used && locked);
    EXPECT_EQ(voicesOf(air), 1) << "the first room's air plays from the start";

    game.rooms[0].player.position.set(-4, 0, 0);
    game.rooms[0].keys[VK_SPACE] = 1;
    step();
    game.rooms[0].keys[VK_SPACE] = 0;
    EXPECT_EQ(game.currentRoom, 0);
    EXPECT_EQ(voicesOf(locked), 1) << "the locked door rattles";
    EXPECT_EQ(voicesOf(otherAir), 0) << "its refusal gets no chime of its own";
    step();

    // Walked into, facing +x, the way into a door on the room's +x side, once the
    // refusal is down (a message holds the player still).
    game.overlay.visible = 0;
    step();
    game.rooms[0].player.position.set(4, 0, 0);
    game.rooms[0].keys[VK_UP] = 1;
    step();
    game.rooms[1].keys[VK_UP] = 0;
    ASSERT_EQ(game.currentRoom, 1) << "the door was walked through";
    EXPECT_EQ(voicesOf(used), 1) << "the door sounds";
    EXPECT_EQ(voicesOf(air), 0) << "the first room's air stops";
    EXPECT_EQ(voicesOf(otherAir), 1) << "the next room's starts";
}

TEST_F(GameSoundTest, TheMKeyAndGameMuteSilenceTheSound) {
    writeWorld("sound 1\nambience chime.wav 1\n");
    startGame();
    EXPECT_FALSE(gameSound.mixer.muted);
    Room& room = game.rooms[0];
    room.keys['M'] = 1;
    step();
    EXPECT_TRUE(gameSound.mixer.muted);
    step();
    EXPECT_TRUE(gameSound.mixer.muted) << "held down, the key counts once";
    room.keys['M'] = 0;
    step();
    room.keys['M'] = 1;
    step();
    EXPECT_FALSE(gameSound.mixer.muted);
    gameSound.stop();

    // Started muted, the game opens no device until the M key turns sound on.
    setenv("GAME_MUTE", "1", 1);
    startGame();
    EXPECT_TRUE(gameSound.mixer.muted);
    for (int i = 0; i < 10; ++i) step();
    EXPECT_FALSE(gameSound.output.open) << "muted, a device was opened";
    room.keys['M'] = 0;
    step();
    room.keys['M'] = 1;
    step();
    EXPECT_FALSE(gameSound.mixer.muted);
    step();
    waitForDevice();
    EXPECT_TRUE(gameSound.output.open) << "sound turned on, the device is still shut";
    unsetenv("GAME_MUTE");
    gameSound.stop();
}

TEST_F(GameSoundTest, TheAmbienceIsHeardAndLoopsWithoutAJump) {
    // Exactly 30 periods of 441 Hz: the loop's end meets its start smoothly.
    std::vector<int16_t> loop(3000);
    for (int i = 0; i < 3000; ++i) loop[(size_t)i] = (int16_t)(8000 * sinf(6.2831853f * i / 100.0f));
    ASSERT_TRUE(writeWave16("loop.wav", kRate, 1, loop.data(), loop.size()));
    writeWorld("sound 1\nambience loop.wav 1\n");
    startGame();
    for (int i = 0; i < 60; ++i) step();
    gameSound.stop();
    const std::vector<int16_t> heard = captured("heard.raw");
    ASSERT_GT(heard.size(), 3u * 3000) << "the capture holds several loops";
    // Past the first buffers, the tone with its loop points: no step between two
    // samples beyond the tone's own largest (8000 * 2 pi / 100 = 503), except into or
    // out of a stretch of silence the device played while nothing was queued.
    int loud = 0, gaps = 0;
    for (size_t i = 1; i < heard.size(); ++i) {
        loud += abs(heard[i]) > 4000;
        const int jump = abs(heard[i] - heard[i - 1]);
        if (jump <= 520) continue;
        const bool silenceNext = heard[i] == 0 && (i + 1 >= heard.size() || heard[i + 1] == 0);
        const bool silenceBefore = heard[i - 1] == 0 && (i < 2 || heard[i - 2] == 0);
        if (silenceNext || silenceBefore) {
            ++gaps;
            continue;
        }
        ADD_FAILURE() << "a jump of " << jump << " at sample " << i;
        break;
    }
    EXPECT_GT(loud, (int)heard.size() / 4) << "the ambience is heard";
    if (gaps) printf("the device played %d stretches of silence while nothing was queued\n", gaps);
}

TEST_F(GameSoundTest, AWorldWithoutSoundFilesOpensNoDevice) {
    writeWorld(nullptr);
    unlink("run.steps");
    startGame();
    EXPECT_FALSE(gameSound.active);
    EXPECT_FALSE(gameSound.output.open);
    game.rooms[0].keys[VK_UP] = 1;
    for (int i = 0; i < 5; ++i) step();
    EXPECT_EQ(access("heard.raw", F_OK), -1) << "nothing was played";
}

}  // namespace
