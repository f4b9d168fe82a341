// Drawing scenes into pictures: views by the path tracer; sprites with procedural
// material textures with their own mipmaps, per-vertex lighting over finely cut box
// faces, through an orthographic projection onto the sprite's plane. Depends on the
// path tracer, OpenGL 1.1, the game library (world/projection.h) and
// tools/common/tool_gl.h.
#include "render.h"

#include <math.h>
#include <string.h>

#include "world/projection.h"  // the game's projection, pixel format and viewport
#include "platform/platform.h"
#include "material_pattern.h"  // patternTexel, the texels of a material
#include "tool_gl.h"

namespace {

const int kTextureSide = 128;
// Faces are cut into cells no larger than this, so lamps and shadows fall smoothly.
const float kCellSize = 0.25f;

// Number of cells a face side of this length is cut into: at least 1, at most 400.
int cellCount(float length) {
    const float n = ceilf(length / kCellSize);
    return n < 1 ? 1 : (n > 400 ? 400 : (int)n);
}

// Uploads one material's tile with every mipmap level, made by averaging 2 × 2 texels.
unsigned int makeMaterialTexture(const Material& m) {
    std::vector<uint8_t> level((size_t)kTextureSide * kTextureSide * 3);
    for (int y = 0; y < kTextureSide; ++y) {
        for (int x = 0; x < kTextureSide; ++x) {
            float c[3];
            patternTexel(m, (x + 0.5f) / kTextureSide, (y + 0.5f) / kTextureSide, c);
            for (int k = 0; k < 3; ++k) level[((size_t)y * kTextureSide + x) * 3 + k] = (uint8_t)lrintf(c[k] * 255);
        }
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    int side = kTextureSide;
    for (int lod = 0; side >= 1; ++lod) {
        glTexImage2D(GL_TEXTURE_2D, lod, GL_RGB, side, side, 0, GL_RGB, GL_UNSIGNED_BYTE, level.data());
        if (side == 1) break;
        const int half = side / 2;
        std::vector<uint8_t> next((size_t)half * half * 3);
        for (int y = 0; y < half; ++y)
            for (int x = 0; x < half; ++x)
                for (int k = 0; k < 3; ++k) {
                    const int sum = level[((size_t)(2 * y) * side + 2 * x) * 3 + k] +
                                    level[((size_t)(2 * y) * side + 2 * x + 1) * 3 + k] +
                                    level[((size_t)(2 * y + 1) * side + 2 * x) * 3 + k] +
                                    level[((size_t)(2 * y + 1) * side + 2 * x + 1) * 3 + k];
                    next[((size_t)y * half + x) * 3 + k] = (uint8_t)((sum + 2) / 4);
                }
        level.swap(next);
        side = half;
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    return name;
}

// Draws a box's six faces in flat white, for telling an object's pixels from the surround.
void drawFlatBox(const SceneBox& flat) {
    glBegin(GL_QUADS);
    for (int axis = 0; axis < 3; ++axis) {
        const int a = axis == 0 ? 2 : 0;
        const int b = axis == 1 ? 2 : 1;
        for (int s = 0; s < 2; ++s) {
            float p0[3], p1[3], p2[3], p3[3];
            float* corners[4] = {p0, p1, p2, p3};
            for (int c = 0; c < 4; ++c) {
                corners[c][axis] = s ? flat.max[axis] : flat.min[axis];
                corners[c][a] = (c == 1 || c == 2) ? flat.max[a] : flat.min[a];
                corners[c][b] = (c >= 2) ? flat.max[b] : flat.min[b];
            }
            glColor3f(1, 1, 1);
            for (int c = 0; c < 4; ++c) glVertex3f(corners[c][0], corners[c][1], corners[c][2]);
        }
    }
    glEnd();
}

// Blacks out the sprite's pixels outside the object's mask (RGB, white inside) and
// lifts the object's dark pixels, which would vanish under the game's brightness key,
// to a sum of at least 160.
void keyOutSurround(std::vector<uint8_t>& colour, const std::vector<uint8_t>& mask) {
    for (size_t i = 0; i < colour.size() / 3; ++i) {
        uint8_t* c = &colour[i * 3];
        if (mask[i * 3] < 128) {
            c[0] = c[1] = c[2] = 0;
            continue;
        }
        const int sum = c[0] + c[1] + c[2];
        if (sum < 160) {
            if (sum == 0) {
                c[0] = c[1] = c[2] = 54;
            } else {
                for (int k = 0; k < 3; ++k) {
                    const int lifted = (c[k] * 160 + sum - 1) / sum;
                    c[k] = (uint8_t)(lifted > 255 ? 255 : lifted);
                }
            }
        }
    }
}

}  // namespace

bool shadowed(const Scene& scene, const float from[3], const float towards[3], float reach) {
    for (int i = 0; i < scene.boxCount; ++i) {
        const SceneBox& box = scene.boxes[i];
        if (box.material < 0) continue;
        // Slab test: the ray from + t·towards, 0 < t < reach, against the box.
        float near = 0, far = reach;
        bool hit = true;
        for (int k = 0; k < 3 && hit; ++k) {
            if (fabsf(towards[k]) < 1e-9f) {
                hit = from[k] > box.min[k] && from[k] < box.max[k];
                continue;
            }
            float t0 = (box.min[k] - from[k]) / towards[k], t1 = (box.max[k] - from[k]) / towards[k];
            if (t0 > t1) {
                const float t = t0;
                t0 = t1;
                t1 = t;
            }
            near = t0 > near ? t0 : near;
            far = t1 < far ? t1 : far;
            hit = near < far;
        }
        if (hit) return true;
    }
    return false;
}

float sceneLight(const Scene& scene, const float point[3], const float normal[3]) {
    // Shadow rays start a hair off the surface, so a face does not shade itself.
    float from[3];
    for (int k = 0; k < 3; ++k) from[k] = point[k] + normal[k] * 1e-3f;
    const float* l = scene.lightDirection;
    const float facing = -(normal[0] * l[0] + normal[1] * l[1] + normal[2] * l[2]);
    float light = scene.ambient;
    if (facing > 0) {
        const float back[3] = {-l[0], -l[1], -l[2]};
        if (!shadowed(scene, from, back, 1e4f)) light += (1 - scene.ambient) * facing;
    }
    for (int i = 0; i < scene.lampCount; ++i) {
        const Lamp& lamp = scene.lamps[i];
        float d[3];
        for (int k = 0; k < 3; ++k) d[k] = lamp.position[k] - point[k];
        const float distance = sqrtf(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        if (distance <= 0) continue;
        const float towards = (d[0] * normal[0] + d[1] * normal[1] + d[2] * normal[2]) / distance;
        if (towards <= 0) continue;
        const float unit[3] = {d[0] / distance, d[1] / distance, d[2] / distance};
        if (shadowed(scene, from, unit, distance)) continue;
        const float reach = distance / lamp.range;
        light += lamp.strength * towards / (1 + reach * reach);
    }
    return light > 1 ? 1 : light;
}

bool SceneRenderer::begin(const Scene& s) {
    scene = &s;
    memset(textures, 0, sizeof textures);
    settings = finalRenderSettings();
    lastView = -1;
    haveGL = triedGL = false;
    return true;
}

bool SceneRenderer::readyGL() {
    if (triedGL) return haveGL;
    triedGL = true;
    haveGL = toolGLContext();
    if (!haveGL) return false;
    for (int i = 0; i < scene->materialCount; ++i) textures[i] = makeMaterialTexture(scene->materials[i]);
    return true;
}

void SceneRenderer::end() {
    if (!haveGL) return;
    for (int i = 0; i < scene->materialCount; ++i)
        if (textures[i]) glDeleteTextures(1, &textures[i]);
    memset(textures, 0, sizeof textures);
}

void SceneRenderer::drawBox(const SceneBox& box) {
    const Material* material = box.material >= 0 ? &scene->materials[box.material] : nullptr;
    if (material) {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, textures[box.material]);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    }
    const float tile = material ? material->size : 1;
    glBegin(GL_QUADS);
    for (int axis = 0; axis < 3; ++axis) {
        // The face's two in-plane axes, as texture u and v.
        const int a = axis == 0 ? 2 : 0;
        const int b = axis == 1 ? 2 : 1;
        const int cellsA = cellCount(box.max[a] - box.min[a]);
        const int cellsB = cellCount(box.max[b] - box.min[b]);
        for (int side = 0; side < 2; ++side) {
            float normal[3] = {0, 0, 0};
            normal[axis] = side ? 1.0f : -1.0f;
            auto corner = [&](int i, int j) {
                float p[3];
                p[axis] = side ? box.max[axis] : box.min[axis];
                p[a] = box.min[a] + (box.max[a] - box.min[a]) * i / cellsA;
                p[b] = box.min[b] + (box.max[b] - box.min[b]) * j / cellsB;
                const float light = sceneLight(*scene, p, normal);
                glColor3f(light, light, light);
                glTexCoord2f(p[a] / tile, p[b] / tile);
                glVertex3f(p[0], p[1], p[2]);
            };
            for (int i = 0; i < cellsA; ++i) {
                for (int j = 0; j < cellsB; ++j) {
                    corner(i, j);
                    corner(i + 1, j);
                    corner(i + 1, j + 1);
                    corner(i, j + 1);
                }
            }
        }
    }
    glEnd();
    if (material) glDisable(GL_TEXTURE_2D);
}

std::vector<uint8_t> SceneRenderer::renderView(int viewIndex) {
    lastView = -1;
    if (!renderSceneView(*scene, viewIndex, settings, nullptr, last)) return std::vector<uint8_t>();
    lastView = viewIndex;
    return last.colour;
}

std::vector<uint8_t> SceneRenderer::renderSprite(int objectIndex, int& width, int& height) {
    if (!readyGL()) {
        width = height = 0;
        return std::vector<uint8_t>();
    }
    const SceneObject& object = scene->objects[objectIndex];
    const SpriteQuad q = scene->spriteQuad(objectIndex);
    auto side = [](float units) {
        int n = (int)lrintf(units * kSpritePixelsPerUnit);
        n = (n + 3) & ~3;
        return n < 4 ? 4 : (n > kMaxSpriteSide ? kMaxSpriteSide : n);
    };
    width = side(q.x1 - q.x0);
    height = side(q.y1 - q.y0);

    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Looking along -z from the +z side; for an object seen from -z, z is turned round
    // so its -z side is nearest, while x stays as the sprite quad maps it.
    glOrtho(q.x0, q.x1, q.y0, q.y1, -100, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    if (object.facing < 0) glScalef(1, 1, -1);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);

    std::vector<uint8_t> colour((size_t)width * height * 3), mask((size_t)width * height * 3);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (int p = 0; p < object.partCount; ++p) drawBox(object.parts[p]);
    glFinish();
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, colour.data());

    // The same parts in flat white tell the object's pixels from the surround.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (int p = 0; p < object.partCount; ++p) drawFlatBox(object.parts[p]);
    glFinish();
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, mask.data());
    glDisable(GL_DEPTH_TEST);

    keyOutSurround(colour, mask);
    setGameProjection();
    return colour;
}
