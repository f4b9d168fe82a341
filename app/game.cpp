// The game record and the frame driver: start-up on the first call of frame(), then
// the fixed sequence of every frame: clear, room (background, objects, and the
// camera transform left on the modelview matrix), steering, scenery depth, contact
// shadow, player (its heading line, when the world shows one, tested against the
// scenery), interaction, story (doors, Tab / I, F5, F9), the scenery depth again
// where a push-out carried the character, character, fade, message, carried panel,
// ending, time scale; then sound, the replay's read-back, swap, and after the swap
// the sound device's opening, a slice of the waiting pictures and one step of
// readying the later drawing; last the quit on Escape and the key releases that
// waited for the frame. Later steps rely on what earlier steps
// leave behind, above all the camera transform that room drawing leaves. The Game
// methods here that hand a subsystem its part of the record (rooms, player, story,
// overlay, character, reach) are one line each; the work is in world/, player/,
// story/ and sound/.
#include <stdio.h>
#include <stdlib.h>  // getenv: GAME_START

#include "app/game.h"
#include "world/depth_reader.h"

#include "app/recorded_play.h"
#include "app/world_playable.h"
#include "character/placement.h"
#include "player/interaction.h"
#include "player/movement.h"
#include "sound/game_sound.h"
#include "world/contact_shadow.h"

Game game;

Game::Game() {
    currentRoom = 0;
    phase = kPhaseStartup;
    timeScale = 1;
}

Game::~Game() { stopDepthReader(); }

void Game::setProjection() { setGameProjection(); }

void Game::startClock(uint32_t tick) {
    lastTick = tick;
    lastMs = (float)tick;
}

void Game::advanceClock(uint32_t tick) {
    // Unsigned subtraction: exact whatever the uptime, and right across the wrap.
    frameMs = (float)(uint32_t)(tick - lastTick);
    lastTick = tick;
    lastMs = (float)tick;
    scaledFrameMs = timeScale * frameMs;
}

void Game::loadRoomList() { ::loadRoomList(rooms, roomCount); }

void Game::movePlayer() { ::movePlayer(room().player, room().keys, scaledFrameMs, timeScale, character); }

void Game::interact(int roomIndex) {
    if (roomIndex < 0 || roomIndex >= kMaxRooms) return;
    if (::interact(rooms[roomIndex], roomIndex, story, overlay, actionAllowed())) endingArmed = 1;
}

void Game::removeObject(int roomIndex, int objectIndex) {
    if (roomIndex < 0 || roomIndex >= kMaxRooms) return;
    ::removeObject(rooms[roomIndex], roomIndex, story, objectIndex);
}

void Game::measureCharacter() { characterReach = characterReachOf(character, kExactReachCornerPoses); }

bool Game::putViewDepth() {
    return ::putViewDepth(room(), currentRoom, story.progress[currentRoom].states, characterReach, depthCover);
}

void Game::prepareViewDepth() { ::prepareViewDepth(room()); }

void Game::coverCharacterDepth() {
    ::coverCharacterDepth(room(), story.progress[currentRoom].states, characterReach, depthCover);
}

void Game::testAgainstScenery(bool on) { ::testAgainstScenery(on); }

bool Game::screenRectAroundPlayer(bool withHeading, int32_t rect[4]) const {
    return ::screenRectAroundPlayer(rooms[currentRoom].player, characterReach, withHeading, rect);
}

void Game::makeContactShadow() { ::makeContactShadow(shadowTexture, settings.contactShadow); }

void Game::drawContactShadow() { ::drawContactShadow(shadowTexture, room().player, characterReach); }

SoundFrame Game::soundFrame() const {
    SoundFrame now = {};
    now.rooms = rooms;
    now.roomCount = roomCount;
    now.currentRoom = currentRoom;
    now.keyframe = character.currentKeyframe;
    now.moving = character.moving != 0;
    now.overlay = &overlay;
    now.tick = lastTick;
    return now;
}

void Game::pressKey(int code) {
    code &= 0xFF;
    room().keys[code] = 1;
    keysPressedSinceFrame[code] = 1;
    keysReleasedEarly[code] = 0;
}

void Game::releaseKey(int code) {
    code &= 0xFF;
    if (keysPressedSinceFrame[code]) keysReleasedEarly[code] = 1;
    else room().keys[code] = 0;
}

void Game::endFrameKeys() {
    uint8_t* keys = room().keys;
    for (int code = 0; code < 256; ++code) {
        if (keysReleasedEarly[code]) keys[code] = 0;
        keysReleasedEarly[code] = 0;
        keysPressedSinceFrame[code] = 0;
    }
}

void Game::placeCharacter() {
    const PlayerState& player = room().player;
    multiplyCharacterPlacement(player.position, player.heading);
}

void Game::drawFrame() {
    // A background over the whole screen paints every pixel: only depth needs clearing.
    glClear(room().backgroundCoversScreen() ? GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    room().draw(story.progress[currentRoom].states);
    movePlayer();
    const bool scenery = putViewDepth();
    drawContactShadow();
    if (scenery) testAgainstScenery(true);
    if (settings.headingLine) room().player.update();
    else room().player.place();
    if (scenery) testAgainstScenery(false);
    interact(currentRoom);
    playStory();
    if (scenery) coverCharacterDepth();
    placeCharacter();
    character.draw(frameMs);
    drawFade();
    const bool shown = overlay.draw(frameMs, room().keys[VK_SPACE] != 0 && !spaceSwallowed);
    panel.draw(story, overlay.font);
    drawEnding();
    if (!finished) playedMs += frameMs;
    // A notice holds nobody still; the panel and the ending do.
    timeScale = (shown && !overlay.notice) || panel.open || finished ? 0.0f : 1.0f;
}

void Game::fillPictures() {
    if (texturePendingUploads() == 0) return;
    if (fillingRoom != currentRoom) {
        fillingRoom = currentRoom;
        const Room& r = room();
        for (int i = (r.objectCount < kMaxObjects ? r.objectCount : kMaxObjects) - 1; i >= 0; --i)
            textureUploadSoon(r.objects[i].sprite.texture.id);
        for (int v = (r.viewCount < kMaxViews ? r.viewCount : kMaxViews) - 1; v >= 0; --v)
            textureUploadSoon(r.views[v].background.texture.id);
        if (r.currentView >= 0 && r.currentView < kMaxViews)
            textureUploadSoon(r.views[r.currentView].background.texture.id);
    }
    textureUploadPending(kPictureUploadSliceBytes);
}

void Game::prepareLaterDrawing() {
    // One step a frame: each can take the driver milliseconds.
    if (!(laterDrawingPrepared & kPreparedDepth)) {
        prepareViewDepth();
        laterDrawingPrepared |= kPreparedDepth;
    } else if (!(laterDrawingPrepared & kPreparedFade)) {
        prepareFade();
        laterDrawingPrepared |= kPreparedFade;
    } else if (!(laterDrawingPrepared & kPreparedText)) {
        overlay.prepare();
        laterDrawingPrepared |= kPreparedText;
    } else if (texturePendingUploads() == 0) {
        // Not before: a quad drawn with a texture whose picture waits would put all
        // of the picture in at once.
        for (int r = 0; r < roomCount && r < kMaxRooms; ++r) rooms[r].prepare();
        laterDrawingPrepared |= kPreparedRooms;
    }
}

void Game::frame() {
    if (phase == kPhaseStartup) {
        deviceContext = GetDC(window);

        setGamePixelFormat(deviceContext);

        renderContext = wglCreateContext(deviceContext);
        wglMakeCurrent(deviceContext, renderContext);

        setProjection();
        phase = kPhaseRunning;

        // Each picture is read and checked now; its texture is filled when first
        // drawn or, a slice a frame, by the frames before that.
        textureDeferUploads(true);
        loadRoomList();
        // A world with no room to play says why in one box and ends with status 1.
        char why[512];
        if (!worldPlayable(rooms, roomCount, why, sizeof why)) {
            MessageBoxA(nullptr, why, "Error", MB_OK);
            textureDeferUploads(false);
            PostQuitMessage(1);
            return;
        }
        settings.load(kWorldSettingsFile);
        // The depth pictures are read on a worker from here on, the first view's first.
        if (startDepthReader(rooms, roomCount)) followDepthReader(currentRoom, room().currentView);
        loadStories();
        if (story.present) panel.loadPictures(story);

        PlayerState& player = room().player;
        player.box.centre.set(0, 0, 0);
        player.box.size.set(kPlayerBoxSize[0], kPlayerBoxSize[1], kPlayerBoxSize[2]);
        player.speed = 0.003f;
        // An author's start elsewhere: GAME_START, else a replay's start line; a
        // recording writes it down, so its replay starts there too.
        const char* place = getenv("GAME_START");
        if (!place || !place[0]) place = recordedPlay.replaying ? recordedPlay.script.startPlace() : nullptr;
        if (place && place[0] && startAt(place) && recordedPlay.record) {
            char line[1100];
            snprintf(line, sizeof line, "start %s", place);
            recordedPlay.recordLine(line);
        }

        overlay.font.setDeviceContext(deviceContext);
        overlay.font.create("Courier", kMessageFontWidth, kMessageFontHeight);

        textureDeferUploads(false);
        character.loadModel("terror.txt");
        character.loadAnimation("run.txt");
        character.setKeyframe(0, 22);
        measureCharacter();
        makeContactShadow();
        gameSound.start(soundFrame());
        startWatch();
    } else if (phase == kPhaseRunning) {
        watchWorld();
        drawFrame();
        gameSound.frame(soundFrame());
        recordedPlay.beforeSwap();
        SwapBuffers(deviceContext);
        // With the frame on the screen: what start-up left for later.
        gameSound.openDevice();
        fillPictures();
        if (laterDrawingPrepared != kPreparedAll) prepareLaterDrawing();
    }

    // Escape that closed the panel does not also quit.
    if (room().keys[VK_ESCAPE] && !escapeSwallowed) PostQuitMessage(0);
    endFrameKeys();
}
