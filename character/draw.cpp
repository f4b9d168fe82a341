// Character drawing: steps the keyframe clock, poses and skins the mesh (when the
// pose is not the one skinned last), then draws
// each texture group's triangles in immediate mode, textured, depth-tested and
// back-face culled. Depends on the pose code, Texture::bind and OpenGL 1.1; the
// placement at the player is already on the modelview matrix. Limits: a model
// without keyframes is drawn in its bind pose; a current keyframe out of range is
// put back to 0 first. Allocates nothing.
#include "character/skinned_model.h"
#include "platform/platform.h"

static_assert(sizeof(Vec3) == 3 * sizeof(float), "corners are handed to glVertex3fv");

void SkinnedModel::draw(float frameMs) {
    stepClock(frameMs);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glColor4f(1, 1, 1, 1);

    const Bone* pose = bones;
    if (keyframeCount > 0) {
        if (currentKeyframe < 0 || currentKeyframe >= keyframeCount) currentKeyframe = 0;
        pose = keyframes[currentKeyframe].bones;
    }
    // Standing still, and between keyframes, the corners are where the last frame
    // left them.
    if (pose != skinnedPose) skin(pose);

    for (int32_t g = 0; g < groupCount; ++g) {
        TextureGroup& group = groups[g];
        group.texture.bind();
        glBegin(GL_TRIANGLES);
        for (int32_t i = 0; i < group.triangleCount; ++i) {
            const int32_t triangle = group.triangles[i];
            if (triangle < 0 || triangle >= triangleCount) continue;
            for (int32_t k = 0; k < 3; ++k) {
                const int32_t corner = 3 * triangle + k;
                glTexCoord2fv(vertices[corner].uv);
                glVertex3fv(&skinnedPositions[corner].x);
            }
        }
        glEnd();
    }

    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
}
