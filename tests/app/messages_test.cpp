// The window procedure and the message loop, through the platform's real message
// path: SDL key events become WM_KEYDOWN / WM_KEYUP and reach the key table.
#include <SDL.h>
#include <gtest/gtest.h>

#include "support/gl_context.h"

namespace {

// Only queues the event: the key table stays as it was until a later loop turn takes the message
// and dispatches it.
void pushKey(SDL_Keycode key, bool down, Uint16 mod = KMOD_NONE, bool repeat = false) {
    SDL_Event event = {};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.type = event.type;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat;
    event.key.keysym.sym = key;
    event.key.keysym.mod = mod;
    // The window id comes from the current GL context's window, so a context must be current
    // before a key is pushed; the fixture's start-up frame sees to that.
    event.key.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
    SDL_PushEvent(&event);
}

// Handles every pending message.
void runUntilIdle(int maxIterations = 1000) {
    for (int i = 0; i < maxIterations; ++i) {
        MSG message = {};
        // Peeking without removing leaves the message for runLoopIteration to take, and stopping
        // on an empty queue keeps the loop from going on to run frames.
        if (!PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE)) break;
        runLoopIteration(message);
        if (message.message == WM_QUIT) break;
    }
}

class Messages : public ::testing::Test {
protected:
    void SetUp() override {
        // The handle is fetched first and stored after the reset, since the game record starts
        // afresh there.
        HWND window = testGameWindow();
        resetGame();
        game.window = window;
        game.frame();  // start-up: context current
        MSG m;
        // Drops what start-up left queued, so the first message a test sees is its own.
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {}
    }
};

TEST_F(Messages, WindowProcedureFillsTheKeyTableAndQuitsOnDestroy) {
    HWND w = game.window;
    EXPECT_EQ(windowProc(w, WM_KEYDOWN, VK_UP, 0), 0);
    EXPECT_EQ(game.rooms[0].keys[VK_UP], 1);
    windowProc(w, WM_KEYDOWN, VK_UP, 1 << 30);  // auto-repeat
    EXPECT_EQ(game.rooms[0].keys[VK_UP], 1);
    game.endFrameKeys();  // a frame has seen the press
    EXPECT_EQ(windowProc(w, WM_KEYUP, VK_UP, 0), 0);
    EXPECT_EQ(game.rooms[0].keys[VK_UP], 0);

    windowProc(w, WM_DESTROY, 0, 0);
    MSG m = {};
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, (UINT)WM_QUIT);
    EXPECT_EQ(m.wParam, 0u);
}

TEST_F(Messages, RealKeyEventsReachTheKeyTableAsVirtualKeys) {
    const struct { SDL_Keycode sdl; int vk; } keys[] = {
        {SDLK_ESCAPE, 27}, {SDLK_SPACE, 32}, {SDLK_LEFT, 37}, {SDLK_UP, 38},
        {SDLK_RIGHT, 39}, {SDLK_DOWN, 40}, {SDLK_a, 'A'}, {SDLK_z, 'Z'}, {SDLK_0, '0'}, {SDLK_9, '9'},
    };
    for (const auto& k : keys) {
        pushKey(k.sdl, true);
        runUntilIdle();
        EXPECT_EQ(game.rooms[0].keys[k.vk], 1) << k.vk;
        game.endFrameKeys();  // a frame has seen the press
        pushKey(k.sdl, false);
        runUntilIdle();
        EXPECT_EQ(game.rooms[0].keys[k.vk], 0) << k.vk;
    }
    // Auto-repeat arrives as further key-downs and leaves the entry set.
    pushKey(SDLK_UP, true);
    pushKey(SDLK_UP, true, KMOD_NONE, true);
    runUntilIdle();
    EXPECT_EQ(game.rooms[0].keys[VK_UP], 1);
}

TEST_F(Messages, KeysWithAltAndF10AreSystemKeysAndNeverReachTheTable) {
    // The modifier on the event alone makes this a system key; no Alt press is queued.
    pushKey(SDLK_a, true, KMOD_LALT);
    pushKey(SDLK_F10, true);
    runUntilIdle();
    EXPECT_EQ(game.rooms[0].keys['A'], 0);
    EXPECT_EQ(game.rooms[0].keys[VK_F10], 0);
}

// Unlike a bare key table, where such a press would never be seen by any frame.
TEST_F(Messages, KeyPressedAndReleasedBetweenFramesIsHeldForTheNextFrame) {
    pushKey(SDLK_SPACE, true);
    pushKey(SDLK_SPACE, false);
    // The first turns take the messages; frames run only once the queue is empty.
    MSG message = {};
    runLoopIteration(message);
    EXPECT_EQ(message.message, (UINT)WM_KEYDOWN);
    EXPECT_EQ(game.rooms[0].keys[VK_SPACE], 1);
    runLoopIteration(message);
    EXPECT_EQ(message.message, (UINT)WM_KEYUP);
    EXPECT_EQ(game.rooms[0].keys[VK_SPACE], 1) << "the release waits for a frame";
    // The next turn runs a frame, which sees Space held; after it the key is up.
    message = {};
    runLoopIteration(message);
    EXPECT_EQ(message.message, 0u);
    EXPECT_EQ(game.rooms[0].keys[VK_SPACE], 0);
    // A key held across frames is released at once.
    pushKey(SDLK_LEFT, true);
    runUntilIdle();
    runLoopIteration(message);  // a frame
    pushKey(SDLK_LEFT, false);
    runUntilIdle();
    EXPECT_EQ(game.rooms[0].keys[VK_LEFT], 0);
}

TEST_F(Messages, QuitIsTakenOnlyOnceNothingElseIsPendingAndEndsTheLoop) {
    // Posted before the key, yet taken after it: WM_QUIT waits until the queue holds nothing else.
    PostQuitMessage(0);
    pushKey(SDLK_UP, true);
    MSG message = {};
    runLoopIteration(message);
    EXPECT_EQ(message.message, (UINT)WM_KEYDOWN);
    runLoopIteration(message);
    EXPECT_EQ(message.message, (UINT)WM_QUIT);  // dispatched too, then the loop test ends it
    MSG next = {};
    EXPECT_FALSE(PeekMessageA(&next, nullptr, 0, 0, PM_NOREMOVE));
}

}  // namespace
