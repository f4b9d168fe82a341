// The ending: once the story's closing message (the text of the message box or
// object its "end" line marks) is taken down, the frame fades to black over
// kEndingFadeMs and then shows the ending card: the world's title from its settings
// file, the time played and the things found. The player stands still meanwhile;
// Space or Escape leaves the game (app/story_keys.cpp). Depends on the game record,
// the screen drawing of the carried panel and OpenGL. Limits: the time played is
// the unscaled frame time from the first frame to the ending, cut to whole seconds.
#include <stdio.h>

#include "app/game.h"

namespace {

// The card's lines: their baselines in window pixels, and the glyphs' advance the
// lines are centred by.
const float kTitleBaseline = 470.0f;
const float kTimeBaseline = 380.0f;
const float kFoundBaseline = 330.0f;
const float kLeaveBaseline = 160.0f;
const float kGlyphAdvance = 20.0f;

void printCentred(BitmapFont& font, float baseline, const char* text) {
    int length = 0;
    while (text[length]) ++length;
    float x = 512.0f - length * kGlyphAdvance / 2;
    if (x < 0) x = 0;
    printOnScreen(font, x, baseline, text);
}

}  // namespace

void Game::startEnding() {
    finished = 1;
    endingArmed = 0;
    endingMs = 0;
    panel.open = 0;
}

void Game::drawEnding() {
    if (!finished) return;
    const GLboolean depth = glIsEnabled(GL_DEPTH_TEST);
    glDisable(GL_DEPTH_TEST);
    const float alpha = endingMs >= kEndingFadeMs ? 1.0f : endingMs / kEndingFadeMs;
    endingMs += frameMs;
    drawScreenRect(0, 0, 1024, 768, 0, 0, 0, alpha);
    if (alpha >= 1) {
        char line[96];
        glColor4f(1, 1, 1, 1);
        printCentred(overlay.font, kTitleBaseline, settings.title[0] ? settings.title : "The end");
        const unsigned seconds = (unsigned)(playedMs / 1000);
        snprintf(line, sizeof line, "Time played: %u min %02u s", seconds / 60, seconds % 60);
        printCentred(overlay.font, kTimeBaseline, line);
        snprintf(line, sizeof line, "Things found: %d of %d", thingsFound(), story.thingCount);
        printCentred(overlay.font, kFoundBaseline, line);
        glColor4f(0.7f, 0.7f, 0.7f, 1);
        printCentred(overlay.font, kLeaveBaseline, "Space or Escape to leave");
        glColor4f(1, 1, 1, 1);
    }
    glLoadIdentity();
    if (depth) glEnable(GL_DEPTH_TEST);
}
