// The carried panel and the screen drawing it shares with the ending card: see
// app/carried_panel.h. Pictures are read through the game's bitmap reader and
// texture code (magenta keyed out); a thing without one shows its words alone.
#include "app/carried_panel.h"

#include <stdio.h>
#include <string.h>

#include "platform/regular_file.h"

#ifndef _WIN32
#include <sys/stat.h>  // lstat: a link in the world folder is not followed
#endif

namespace {

// The plane the screen drawing lies on, just beyond the near plane, as the message's.
const float kScreenZ = -1.01f;
// Window size in pixels.
const float kWindowWidth = 1024.0f;
const float kWindowHeight = 768.0f;

// The panel's rectangle, its title line and its rows.
const float kPanelLeft = 96.0f;
const float kPanelRight = 928.0f;
const float kPanelTop = 736.0f;
const float kPanelBottom = 32.0f;
const float kTitleHeight = 56.0f;
const float kMargin = 20.0f;
// Rows for up to 8 things show the pictures at their size; more, at half.
const int kLargeRows = 8;
const float kLargeRow = 76.0f;
const float kSmallRow = 38.0f;
// Characters a row's words may hold after the picture (the tools warn of longer).
const int kRowCharacters = kCarriedRowCharacters;

float objectX(float px) { return (px / (kWindowWidth / 2) - 1) * -kScreenZ; }
float objectY(float py) { return (py / (kWindowHeight / 2) - 1) * -kScreenZ; }

// Whether fileName is a regular file of its own, not a link to one.
bool plainFile(const char* fileName) {
#ifndef _WIN32
    struct stat status;
    if (lstat(fileName, &status) != 0 || !S_ISREG(status.st_mode)) return false;
#endif
    return isRegularFile(fileName);
}

}  // namespace

bool thingPictureName(const char* name, char* fileName, int size) {
    if (!name || !name[0] || strchr(name, '/') || strchr(name, '\\') || strstr(name, "..")) return false;
    const int written = snprintf(fileName, (size_t)size, "%s%s", name, kThingPictureEnding);
    return written > 0 && written < size;
}

void CarriedPanel::loadPictures(const Story& story) {
    for (int i = 0; i < story.thingCount && i < kMaxStoryThings; ++i) {
        pictures[i].id = 0;
        char fileName[kThingNameSize + sizeof kThingPictureEnding];
        if (!thingPictureName(story.things[i].name, fileName, sizeof fileName) || !plainFile(fileName)) continue;
        if (!pictures[i].loadMagentaKeyTexture(fileName, kThingPictureSize, kThingPictureSize)) pictures[i].id = 0;
    }
}

void drawScreenRect(float x0, float y0, float x1, float y1, float r, float g, float b, float a) {
    glLoadIdentity();
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(r, g, b, a);
    glBegin(GL_QUADS);
    glVertex3f(objectX(x0), objectY(y0), kScreenZ);
    glVertex3f(objectX(x1), objectY(y0), kScreenZ);
    glVertex3f(objectX(x1), objectY(y1), kScreenZ);
    glVertex3f(objectX(x0), objectY(y1), kScreenZ);
    glEnd();
    glDisable(GL_BLEND);
    glColor4f(1, 1, 1, 1);
}

void printOnScreen(BitmapFont& font, float x, float y, const char* text) {
    glLoadIdentity();
    font.print(objectX(x), objectY(y), kScreenZ, "%s", text);
}

void CarriedPanel::draw(const Story& story, BitmapFont& font) const {
    if (!open) return;
    const GLboolean depth = glIsEnabled(GL_DEPTH_TEST);
    glDisable(GL_DEPTH_TEST);
    drawScreenRect(kPanelLeft, kPanelBottom, kPanelRight, kPanelTop, 0.05f, 0.04f, 0.03f, 0.88f);
    glColor4f(1, 1, 1, 1);
    const float titleBase = kPanelTop - kMargin - 24;
    printOnScreen(font, kPanelLeft + kMargin, titleBase,
                  story.carriedCount ? "You carry:" : "You carry nothing.");

    const int count = story.carriedCount < kMaxCarried ? story.carriedCount : kMaxCarried;
    const float row = count <= kLargeRows ? kLargeRow : kSmallRow;
    const float picture = count <= kLargeRows ? (float)kThingPictureSize : kThingPictureSize / 2.0f;
    float top = kPanelTop - kTitleHeight - kMargin / 2;
    for (int i = 0; i < count; ++i, top -= row) {
        const int thing = story.carried[i];
        if (thing < 0 || thing >= story.thingCount || thing >= kMaxStoryThings) continue;
        const float x0 = kPanelLeft + kMargin;
        const float y0 = top - (row + picture) / 2;
        const Texture& texture = pictures[thing];
        if (texture.id) {
            Texture bound = texture;
            glLoadIdentity();
            glEnable(GL_TEXTURE_2D);
            bound.bind();
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glColor4f(1, 1, 1, 1);
            glBegin(GL_QUADS);
            glTexCoord2f(0, 0);
            glVertex3f(objectX(x0), objectY(y0), kScreenZ);
            glTexCoord2f(1, 0);
            glVertex3f(objectX(x0 + picture), objectY(y0), kScreenZ);
            glTexCoord2f(1, 1);
            glVertex3f(objectX(x0 + picture), objectY(y0 + picture), kScreenZ);
            glTexCoord2f(0, 1);
            glVertex3f(objectX(x0), objectY(y0 + picture), kScreenZ);
            glEnd();
            glDisable(GL_BLEND);
            glDisable(GL_TEXTURE_2D);
        }
        char words[kRowCharacters + 1];
        snprintf(words, sizeof words, "%s", story.things[thing].words);
        glColor4f(1, 1, 1, 1);
        // The words' baseline a little below the row's middle, as a 30-pixel line sits.
        printOnScreen(font, x0 + picture + kMargin, top - row / 2 - 9, words);
    }
    glLoadIdentity();
    if (depth) glEnable(GL_DEPTH_TEST);
}
