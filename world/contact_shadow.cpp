// The contact shadow: a soft dark round patch on the floor under the character, so a
// player can tell where on the floor it stands, from the high cameras above all. Its
// picture is made once at start-up (only when the world's settings ask for it) as a
// small alpha texture, darkest in the middle and fading to nothing at its rim; each
// frame draws it as one textured quad flat on the floor the player stands on, its
// half-width a share of the character's measured reach, after the view's depth
// picture is in the depth buffer and before the heading line and the character.
// It is depth-tested against the scenery with the heading line's pull towards the
// viewer (so it shows on the floor and on a rug, and hides behind a table's top
// standing in front of it) and writes no depth, so the character is drawn over it.
// From an oblique camera the round patch shows as an ellipse.
// Depends on the player's state and the character's reach as the game hands them,
// the scenery depth's testAgainstScenery, Texture::bind and OpenGL 1.1 (an alpha
// texture, blending). Limits: the floor under the player is
// the plane of the character's feet (the rooms have no raised floors);
// without a depth picture the patch is drawn over the whole background, as the
// character is; a character with no measured reach casts none.
#include <math.h>

#include "world/contact_shadow.h"

#include "character/placement.h"

namespace {

// Texels along each side of the shadow's picture (a power of two: every OpenGL takes it).
const int kShadowTexels = 64;
// How dark the middle of the shadow is: the share of the floor's light it takes away.
const float kShadowDarkness = 0.5f;
// The shadow's half-width as a share of the character's reach around its feet.
const float kShadowReachShare = 0.8f;

// The shadow's opacity at distance r from its middle, r = 1 at the rim: darkest in
// the middle, falling smoothly to 0 with no edge.
float shadowAlpha(float r) {
    if (r >= 1) return 0;
    const float fall = 1 - r * r;
    return kShadowDarkness * fall * fall;
}

}  // namespace

void makeContactShadow(Texture& shadowTexture, bool wanted) {
    shadowTexture.id = 0;
    if (!wanted) return;
    static unsigned char texels[kShadowTexels * kShadowTexels];
    for (int j = 0; j < kShadowTexels; ++j) {
        for (int i = 0; i < kShadowTexels; ++i) {
            // Texel centres, -1 .. 1 across the picture.
            const float u = 2.0f * ((float)i + 0.5f) / kShadowTexels - 1.0f;
            const float v = 2.0f * ((float)j + 0.5f) / kShadowTexels - 1.0f;
            texels[j * kShadowTexels + i] = (unsigned char)lrintf(255.0f * shadowAlpha(sqrtf(u * u + v * v)));
        }
    }
    GLuint id = 0;
    glGenTextures(1, &id);
    if (!id) return;
    glBindTexture(GL_TEXTURE_2D, id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, kShadowTexels, kShadowTexels, 0, GL_ALPHA, GL_UNSIGNED_BYTE, texels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
    shadowTexture.id = id;
}

void drawContactShadow(Texture& shadowTexture, const PlayerState& player, const CharacterReach& characterReach) {
    const float half = kShadowReachShare * characterReach.radius;
    if (!shadowTexture.id || !(half > 0) || !isfinite(half)) return;
    const Vec3& p = player.position;
    const float floor = characterFeetHeight(p.y);
    glEnable(GL_TEXTURE_2D);
    shadowTexture.bind();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    testAgainstScenery(true);
    glBegin(GL_QUADS);
    glColor4f(0, 0, 0, 1);
    glTexCoord2f(0, 0);
    glVertex3f(p.x - half, floor, p.z - half);
    glTexCoord2f(0, 1);
    glVertex3f(p.x - half, floor, p.z + half);
    glTexCoord2f(1, 1);
    glVertex3f(p.x + half, floor, p.z + half);
    glTexCoord2f(1, 0);
    glVertex3f(p.x + half, floor, p.z - half);
    glEnd();
    testAgainstScenery(false);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
}
