// Recorded play: the replay file's commands read into steps (and what the reader
// refuses, with its line), key names both ways, the replay run through the real
// message loop on the game's window (frames timed by the file, keys before the
// frames they belong to, shots after theirs, the run's end, the recording of the
// same run), and screenshots holding the back buffer in PPM and BMP.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include <SDL.h>

#include "app/recorded_play.h"
#include "replay/screenshot.h"
#include "platform/linux/layer.h"
#include "platform/linux/testing.h"
#include "support/gl_context.h"

namespace {

// The steps as text: "d38" key down, "u38" key up, "f3x16" three frames of 16 ms,
// "s:name" a shot; separated by blanks.
std::string describe(const ReplayScript& script) {
    std::string out;
    for (int32_t i = 0; i < script.stepCount; ++i) {
        const ReplayStep& s = script.steps[i];
        if (!out.empty()) out += ' ';
        if (s.kind == kReplayKeyDown) out += "d" + std::to_string(s.value);
        if (s.kind == kReplayKeyUp) out += "u" + std::to_string(s.value);
        if (s.kind == kReplayFrames) out += "f" + std::to_string(s.value) + "x" + std::to_string(s.ms);
        if (s.kind == kReplayShot) out += std::string("s:") + script.shotName(s);
    }
    return out;
}

TEST(ReplayScript, ReadsEachCommandAsItsSteps) {
    const struct {
        const char* text;
        const char* steps;
    } cases[] = {
        {"", ""},
        {"# only a comment\n\n   \n", ""},
        {"wait 3", "f3x16"},
        {"step 10\nwait 2\nstep 33\nwait 1\n", "f2x10 f1x33"},
        {"down Up\nwait 2\nup Up\n", "d38 f2x16 u38"},
        {"hold Right 5", "d39 f5x16 u39"},
        {"hold Space 0", "d32 u32"},
        {"tap Space", "d32 f1x16 u32 f1x16"},
        {"step 20\ntap Escape", "d27 f1x20 u27 f1x20"},
        {"tick 7\ntick 0\n", "f1x7 f1x0"},
        {"wait 0\nwait 1\nshot a.ppm\nshot b.bmp\n", "f1x16 s:a.ppm s:b.bmp"},
        {"wait 1 # one frame\r\nshot x.ppm\r\n", "f1x16 s:x.ppm"},
        {"WAIT 1\nHold up 2\ndown tab\nup i\ndown f5\ndown F9\ndown m\n", "f1x16 d38 f2x16 u38 d9 u73 d116 d120 d77"},
        {"down 65\nup 255\n", "d65 u255"},
        {"\tdown   Left  \n", "d37"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ReplayScript script = {};
        ASSERT_TRUE(script.parse(c.text, strlen(c.text))) << script.errorLine << ": " << script.error;
        EXPECT_EQ(describe(script), c.steps);
        script.release();
    }
}

TEST(ReplayScript, RefusesWhatTheFormatDoesNotKnowAtItsLine) {
    const struct {
        const char* text;
        size_t size;  // 0: the text's length
        int line;
        const char* error;
    } cases[] = {
        {"walk 3", 0, 1, "unknown command"},
        {"wait 1\n\nwait", 0, 3, "expected one number"},
        {"wait -1", 0, 1, "expected one number"},
        {"wait 1000001", 0, 1, "expected one number"},
        {"wait 99999999999999999999", 0, 1, "expected one number"},
        {"step 1.5", 0, 1, "expected one number"},
        {"tick 3 4", 0, 1, "expected one number"},
        {"down", 0, 1, "expected one key"},
        {"down Enter", 0, 1, "unknown key"},
        {"down 0", 0, 1, "unknown key"},
        {"down 256", 0, 1, "unknown key"},
        {"hold Up", 0, 1, "expected a key and a number"},
        {"hold Up x", 0, 1, "expected a number"},
        {"tap Up 3", 0, 1, "expected one key"},
        {"shot a.ppm", 0, 1, "shot before any frame"},
        {"wait 1\nshot", 0, 2, "expected one file name"},
        {"wait 1\nshot a b", 0, 2, "expected one file name"},
        {"a b c d e", 0, 1, "too many words"},
        {"wait 1\nwait\0 2\n", 15, 2, "not text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ReplayScript script = {};
        EXPECT_FALSE(script.parse(c.text, c.size ? c.size : strlen(c.text)));
        EXPECT_EQ(script.errorLine, c.line);
        EXPECT_NE(strstr(script.error, c.error), nullptr) << script.error;
        script.release();
    }
    // A shot name longer than the format allows.
    std::string text = "wait 1\nshot " + std::string(kMaxReplayName + 1, 'a') + ".ppm\n";
    ReplayScript script = {};
    EXPECT_FALSE(script.parse(text.data(), text.size()));
    EXPECT_EQ(script.errorLine, 2);
    script.release();
}

TEST(ReplayScript, KeyNamesReadAndWriteTheSameCodes) {
    const struct {
        const char* name;
        int code;
    } keys[] = {{"Up", VK_UP},     {"Down", VK_DOWN},     {"Left", VK_LEFT}, {"Right", VK_RIGHT},
                {"Space", VK_SPACE}, {"Escape", VK_ESCAPE}, {"Tab", VK_TAB},   {"I", 'I'},
                {"F5", 0x74},      {"F9", 0x78},          {"M", 'M'}};
    char buffer[8];
    for (const auto& k : keys) {
        EXPECT_EQ(replayKeyCode(k.name), k.code) << k.name;
        EXPECT_STREQ(replayKeyName(k.code, buffer), k.name);
    }
    // Keys without a name are written as their code and read back as it.
    for (int code : {1, 65, 0x70, 200, 255}) {
        const char* name = replayKeyName(code, buffer);
        EXPECT_EQ(replayKeyCode(name), code) << name;
    }
    EXPECT_EQ(replayKeyCode(""), 0);
    EXPECT_EQ(replayKeyCode("Upp"), 0);
}

// Starts recorded play from the environment as the game's entry does, with the
// game's window and a fresh game record.
void startRecordedPlay(const char* replay, const char* record, const char* screenshot) {
    recordedPlay.finish();
    recordedPlay = RecordedPlay();
    replay ? setenv("GAME_REPLAY", replay, 1) : unsetenv("GAME_REPLAY");
    record ? setenv("GAME_RECORD", record, 1) : unsetenv("GAME_RECORD");
    screenshot ? setenv("GAME_SCREENSHOT", screenshot, 1) : unsetenv("GAME_SCREENSHOT");
    platformCaptureMessageBoxes(true);
    platformClearCapturedMessageBoxes();
    const bool started = recordedPlay.start();
    unsetenv("GAME_REPLAY");
    unsetenv("GAME_RECORD");
    unsetenv("GAME_SCREENSHOT");
    ASSERT_TRUE(started) << platformCapturedMessageBoxText(0);
    HWND window = testGameWindow();
    resetGame();
    game.window = window;
    game.startClock(recordedPlay.clockStart());
}

// In a world with no files the player starts at the origin with speed 0.003, facing
// +x from its first frame on: each later frame with Up held walks 0.003 × its
// milliseconds.
TEST(RecordedPlay, AReplayRunsTheFilesFramesWithItsTicksAndEnds) {
    writeTextFile("walk.replay", "step 10\nhold Up 5\ntick 7\nshot one.ppm\nhold Right 2\nwait 1\n");
    startRecordedPlay("walk.replay", "walk.record", "last.bmp");
    EXPECT_EQ(recordedPlay.clockStart(), 0u);
    MSG message = {};
    int frames = 0;
    for (int i = 0; i < 100 && message.message != WM_QUIT; ++i) {
        const bool running = game.phase == kPhaseRunning;
        const uint32_t tick = game.lastTick;
        runLoopIteration(message);
        if (running && game.lastTick != tick) ++frames;
    }
    ASSERT_EQ(message.message, (UINT)WM_QUIT);
    // Start-up, then 5 + 1 + 2 + 1 frames; the tick count is what the file adds up.
    EXPECT_EQ(frames, 9);
    EXPECT_EQ(game.lastTick, 5u * 10 + 7 + 3u * 10);
    EXPECT_EQ(game.room().keys[VK_UP], 0);
    EXPECT_EQ(game.room().keys[VK_RIGHT], 0);
    // Five 10 ms frames with Up held: the first sets the facing direction, the
    // other four walk.
    float expected = 0;
    for (int i = 0; i < 4; ++i) expected += 0.003f * 10;
    EXPECT_NEAR(game.room().player.position.x, expected, 1e-6f);
    // Two 10 ms frames of turning right at 0.005 a millisecond.
    EXPECT_NEAR(game.room().player.heading, 2 * 10 * 0.005f, 1e-6f);
    EXPECT_EQ(platformCapturedMessageBoxCount(), 0) << platformCapturedMessageBoxText(0);
    recordedPlay.finish();

    EXPECT_EQ(readWholeFile("one.ppm").size(), 16u + 1024 * 768 * 3);
    EXPECT_EQ(readWholeFile("one.ppm").substr(0, 15), "P6\n1024 768\n255");
    EXPECT_EQ(readWholeFile("last.bmp").size(), 54u + 1024 * 768 * 3);
    // The recording: each key message before the frame it reached, and each frame's time.
    const std::string record = readWholeFile("walk.record");
    const std::string body = record.substr(record.find('\n') + 1);
    EXPECT_EQ(body,
              "down Up\ntick 10\ntick 10\ntick 10\ntick 10\ntick 10\nup Up\ntick 7\n"
              "down Right\ntick 10\ntick 10\nup Right\ntick 10\n");
}

// Recorded play refuses to start, saying why, when its files cannot be used.
TEST(RecordedPlay, FilesThatCannotBeUsedStopTheStartWithAMessage) {
    writeTextFile("bad.replay", "wait 1\nfly 3\n");
    writeTextFile("badshot.replay", "wait 1\nshot a.png\n");
    const struct {
        const char* replay;
        const char* record;
        const char* screenshot;
        const char* message;
    } cases[] = {
        {"missing.replay", nullptr, nullptr, "GAME_REPLAY missing.replay cannot be opened."},
        {"bad.replay", nullptr, nullptr, "GAME_REPLAY bad.replay line 2: unknown command (\"fly\")."},
        {"badshot.replay", nullptr, nullptr, "GAME_REPLAY badshot.replay line 2: a shot must end in .ppm or .bmp."},
        {nullptr, nullptr, "end.png", "GAME_SCREENSHOT end.png must end in .ppm or .bmp."},
        {nullptr, "no-such-folder/run.txt", nullptr, "GAME_RECORD no-such-folder/run.txt cannot be written."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        recordedPlay.finish();
        recordedPlay = RecordedPlay();
        c.replay ? setenv("GAME_REPLAY", c.replay, 1) : unsetenv("GAME_REPLAY");
        c.record ? setenv("GAME_RECORD", c.record, 1) : unsetenv("GAME_RECORD");
        c.screenshot ? setenv("GAME_SCREENSHOT", c.screenshot, 1) : unsetenv("GAME_SCREENSHOT");
        platformCaptureMessageBoxes(true);
        platformClearCapturedMessageBoxes();
        EXPECT_FALSE(recordedPlay.start());
        ASSERT_EQ(platformCapturedMessageBoxCount(), 1);
        EXPECT_STREQ(platformCapturedMessageBoxText(0), c.message);
        EXPECT_STREQ(platformCapturedMessageBoxCaption(0), "Error");
    }
    unsetenv("GAME_REPLAY");
    unsetenv("GAME_RECORD");
    unsetenv("GAME_SCREENSHOT");
    recordedPlay.finish();
    recordedPlay = RecordedPlay();
}

// A back buffer with three marked corners comes out of both files with each corner
// where a picture viewer shows it.
TEST(Screenshot, PpmAndBmpHoldTheBackBufferTheRightWayUp) {
    testGLContext();
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    const struct {
        int x, y;
        float r, g, b;
    } marks[] = {{0, 0, 1, 0, 0}, {1023, 767, 0, 1, 0}, {1023, 0, 1, 1, 1}};
    for (const auto& m : marks) {
        glScissor(m.x, m.y, 1, 1);
        glClearColor(m.r, m.g, m.b, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glDisable(GL_SCISSOR_TEST);
    const uint8_t* rgb = readBackBuffer();
    ASSERT_TRUE(writeScreenshot("frame.ppm", rgb));
    ASSERT_TRUE(writeScreenshot("FRAME.BMP", rgb));
    EXPECT_FALSE(writeScreenshot("frame.png", rgb));
    const std::string ppm = readWholeFile("frame.ppm"), bmp = readWholeFile("FRAME.BMP");
    ASSERT_EQ(ppm.size(), 16u + 1024 * 768 * 3);
    ASSERT_EQ(bmp.size(), 54u + 1024 * 768 * 3);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    // (x, y from the bottom) → RGB in the PPM (rows from the top) and BGR in the BMP
    // (rows from the bottom).
    for (const auto& m : marks) {
        SCOPED_TRACE(testing::Message() << m.x << ", " << m.y);
        const size_t p = 16 + ((size_t)(767 - m.y) * 1024 + m.x) * 3;
        const size_t b = 54 + ((size_t)m.y * 1024 + m.x) * 3;
        const int want[3] = {(int)(m.r * 255), (int)(m.g * 255), (int)(m.b * 255)};
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ((uint8_t)ppm[p + k], want[k]);
            EXPECT_EQ((uint8_t)bmp[b + 2 - k], want[k]);
        }
    }
    // Elsewhere the clear colour.
    EXPECT_EQ((uint8_t)ppm[16 + 2], 255);
    EXPECT_EQ((uint8_t)ppm[16 + 0], 0);
}

}  // namespace

namespace {

// A key event from SDL for the game's window, as a real keyboard gives it.
void pushRealKey(Uint32 type, SDL_Keycode key, Uint16 mod) {
    SDL_Event event = {};
    event.type = type;
    event.key.type = type;
    event.key.windowID = game.window->sdlId;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = key;
    event.key.keysym.mod = mod;
    SDL_PushEvent(&event);
}

// During a replay the keyboard is ignored: real key presses and releases (plain and
// with Alt) that arrive in the middle of a held key change nothing of the walk and
// are not recorded. Without a replay the same real key reaches the game.
TEST(RecordedPlay, RealKeysDuringAReplayAreIgnoredAndReachTheGameWithoutOne) {
    const struct {
        const char* what;
        Uint32 type;
        SDL_Keycode key;
        Uint16 mod;
    } cases[] = {
        {"Up released", SDL_KEYUP, SDLK_UP, 0},
        {"Left pressed", SDL_KEYDOWN, SDLK_LEFT, 0},
        {"Alt+Up released", SDL_KEYUP, SDLK_UP, KMOD_LALT},
        {"Alt+Left pressed", SDL_KEYDOWN, SDLK_LEFT, KMOD_LALT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeTextFile("held.replay", "step 10\ndown Up\nwait 6\n");
        startRecordedPlay("held.replay", "held.record", nullptr);
        MSG message = {};
        int frames = 0;
        for (int i = 0; i < 100 && message.message != WM_QUIT; ++i) {
            const uint32_t tick = game.lastTick;
            runLoopIteration(message);
            if (game.phase == kPhaseRunning && game.lastTick != tick && ++frames == 3) pushRealKey(c.type, c.key, c.mod);
        }
        ASSERT_EQ(message.message, (UINT)WM_QUIT);
        recordedPlay.finish();
        // Six frames of 10 ms with Up held, the first setting the facing: five walk.
        EXPECT_NEAR(game.room().player.position.x, 5 * 0.003f * 10, 1e-6f);
        EXPECT_EQ(game.room().player.heading, 0.0f);
        EXPECT_EQ(game.room().keys[VK_UP], 1);
        EXPECT_EQ(game.room().keys[VK_LEFT], 0);
        const std::string record = readWholeFile("held.record");
        EXPECT_EQ(record.substr(record.find('\n') + 1), "down Up\ntick 10\ntick 10\ntick 10\ntick 10\ntick 10\ntick 10\n");
    }
    // Recording only: the real key is the game's, and written down.
    startRecordedPlay(nullptr, "real.record", nullptr);
    pushRealKey(SDL_KEYDOWN, SDLK_LEFT, 0);
    MSG message = {};
    for (int i = 0; i < 3; ++i) runLoopIteration(message);
    EXPECT_EQ(game.room().keys[VK_LEFT], 1);
    recordedPlay.finish();
    EXPECT_NE(readWholeFile("real.record").find("down Left\n"), std::string::npos);
}

}  // namespace

namespace {

std::vector<std::pair<UINT, LPARAM>> keyMessages;
WNDPROC gameProcedure = nullptr;

// Notes each key message and hands everything on to the game's own procedure.
LRESULT CALLBACK notingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_KEYDOWN || message == WM_KEYUP) keyMessages.push_back({message, lParam});
    return gameProcedure(window, message, wParam, lParam);
}

// The key messages a replay sends carry the lParam the system would: a count of 1,
// bit 30 when the key was down before (a second press while held), bit 31 on release.
TEST(RecordedPlay, ReplayedKeysCarryTheSystemsFlags) {
    writeTextFile("flags.replay", "down Up\ndown Up\nwait 1\nup Up\nwait 1\n");
    startRecordedPlay("flags.replay", nullptr, nullptr);
    gameProcedure = game.window->procedure;
    game.window->procedure = notingProcedure;
    keyMessages.clear();
    MSG message = {};
    for (int i = 0; i < 50 && message.message != WM_QUIT; ++i) runLoopIteration(message);
    game.window->procedure = gameProcedure;
    recordedPlay.finish();
    ASSERT_EQ(message.message, (UINT)WM_QUIT);
    const std::vector<std::pair<UINT, LPARAM>> expected = {
        {WM_KEYDOWN, 1}, {WM_KEYDOWN, 1 | (LPARAM)1 << 30}, {WM_KEYUP, 1 | (LPARAM)1 << 30 | (LPARAM)1 << 31}};
    ASSERT_EQ(keyMessages.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(keyMessages[i].first, expected[i].first) << i;
        EXPECT_EQ((uint32_t)keyMessages[i].second, (uint32_t)expected[i].second) << i;
    }
}

}  // namespace
