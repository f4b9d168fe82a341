// Room drawing: the current view's background picture over the whole screen, then
// the room's patches (its objects and changed scenery as pictured in that view) or,
// without a patch file, after the view's camera transform the room's objects as
// flat quads in the world;
// and each of those drawn once with no area ahead of need (the driver readies a
// drawing on its first use, which takes it milliseconds).
// Depends on OpenGL 1.1 immediate mode and Texture::bind.
// Limits: expects the identity modelview matrix and blending, texturing, depth test
// and culling off on entry; leaves the camera transform on the modelview matrix and
// blending and texturing off. Nothing is pushed or popped.
#include "world/room.h"

#include "platform/platform.h"

void Room::draw(uint32_t states) {
    // The interaction pass keeps currentView in range; a stray value shows view 0.
    const int v = (currentView >= 0 && currentView < kMaxViews) ? currentView : 0;
    CameraView& view = views[v];
    view.background.draw();
    const bool patched = patches.present();
    if (patched) patches.draw(v, presentObjects(), states);
    glRotatef(view.rotation.x, 1, 0, 0);
    glRotatef(view.rotation.y, 0, 1, 0);
    glRotatef(view.rotation.z, 0, 0, 1);
    glTranslatef(view.position.x, view.position.y, view.position.z);
    const int count = objectCount < kMaxObjects ? objectCount : kMaxObjects;
    for (int i = 0; i < count; ++i)
        if (!patched || !patches.hasObject(objects[i].number)) objects[i].draw();
}

uint32_t Room::presentObjects() const {
    uint32_t bits = 0;
    const int count = objectCount < kMaxObjects ? objectCount : kMaxObjects;
    for (int i = 0; i < count; ++i)
        if (objects[i].number >= 0 && objects[i].number < 32) bits |= 1u << objects[i].number;
    return bits;
}

void TexturedQuad::draw() {
    if (blend) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    if (textured) {
        glEnable(GL_TEXTURE_2D);
        texture.bind();
    }
    const float z = bottomLeft.z;
    glBegin(GL_QUADS);
    glColor4f(colour[0], colour[1], colour[2], colour[3]);
    glTexCoord2f(0, 0);
    glVertex3f(bottomLeft.x, bottomLeft.y, z);
    glTexCoord2f(0, 1);
    glVertex3f(bottomLeft.x, topRight.y, z);
    glTexCoord2f(1, 1);
    glVertex3f(topRight.x, topRight.y, z);
    glTexCoord2f(1, 0);
    glVertex3f(topRight.x, bottomLeft.y, z);
    glEnd();
    if (textured) glDisable(GL_TEXTURE_2D);
    if (blend) glDisable(GL_BLEND);
}

void RoomObject::draw() { sprite.draw(); }

void TexturedQuad::prepare() const {
    TexturedQuad point = *this;
    point.topRight = point.bottomLeft;
    point.draw();
}

void Room::prepare() const {
    for (int v = 0; v < kMaxViews; ++v)
        if (hasView(v)) views[v].background.prepare();
    const int count = objectCount < kMaxObjects ? objectCount : kMaxObjects;
    patches.prepare();
    for (int i = 0; i < count; ++i)
        if (!patches.present() || !patches.hasObject(objects[i].number)) objects[i].sprite.prepare();
}

bool TexturedQuad::coversScreen() const {
    return !blend && colour[3] >= 1 && bottomLeft.z == -1 && bottomLeft.x <= -1 && bottomLeft.y <= -1 &&
           topRight.x >= 1 && topRight.y >= 1;
}

bool Room::backgroundCoversScreen() const {
    const int v = (currentView >= 0 && currentView < kMaxViews) ? currentView : 0;
    return views[v].background.coversScreen();
}
