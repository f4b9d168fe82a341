// The path tracer: the scene's drawn boxes as Embree triangles (twelve a box, two
// a face, in the order the faces are numbered below), pixels rendered in tiles that
// the threads take in turn, every pixel's random numbers from the seed and the
// pixel alone, then the denoiser and the 8-bit picture.
#include "path_trace.h"

#include <embree3/rtcore.h>  // the ray-tracing kernel
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <atomic>
#include <chrono>  // the progress line's time left (never the picture)
#include <mutex>
#include <thread>

#include "denoise.h"
#include "material_pattern.h"
#include "image_material.h"  // image materials' pictures
#include "mesh_model.h"  // the mesh lines' models
#include "world/depth_picture.h"  // kDepthFar, the distance of nothing at all

namespace {

const int kTileSide = 32;
// Shadow and bounce rays start this far off the surface, so a face does not shade itself.
const float kSurfaceOffset = 1e-3f;
const float kPi = 3.14159265358979f;

// A counter-based random stream: each pixel's samples start from a hash of the seed,
// the pixel and the sample, so nothing depends on which thread renders it.
struct Random {
    uint64_t state;
    // Starts the stream of one sample of one pixel.
    void start(uint32_t seed, uint32_t pixel, uint32_t sample) {
        state = ((uint64_t)seed << 32 | pixel) * 0x9E3779B97F4A7C15ull ^ ((uint64_t)sample * 0xD1B54A32D192ED03ull);
        next();
    }
    // The next number, 0 (inclusive) to 1 (exclusive).
    float next() {
        state += 0x9E3779B97F4A7C15ull;
        uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        return (float)(z >> 40) * (1.0f / 16777216.0f);
    }
};

// Whether a material is a sky, which shadow rays pass through.
bool isSky(const Scene& s, int box) { return s.materials[s.boxes[box].material].pattern == kPatternSky; }

// The scene as Embree holds it: every drawn box's faces, and which scene box each
// triangle comes from; and for shadow rays the same without the skies.
struct TraceScene {
    RTCDevice device;
    RTCScene scene;
    RTCScene occluders;
    std::vector<int> boxOfTriangle;
    // The mesh lines' models, and for each of their triangles its model and number.
    std::vector<MeshModel> models;
    std::vector<int> modelOfTriangle, triangleInModel;
    // Each material's picture (empty but for image materials).
    std::vector<MaterialImage> images;

    // Builds from the scene's drawn boxes, without those leaveOut flags; false when
    // Embree cannot start.
    bool build(const Scene& s, const bool* leaveOut) {
        scene = occluders = nullptr;
        device = rtcNewDevice(nullptr);
        if (!device) return false;
        std::vector<int> boxes, solid;
        for (int i = 0; i < s.boxCount; ++i) {
            if (s.boxes[i].material < 0 || (leaveOut && leaveOut[i])) continue;
            boxes.push_back(i);
            if (!isSky(s, i)) solid.push_back(i);
        }
        images.resize(s.materialCount);
        for (int i = 0; i < s.materialCount; ++i) {
            std::string problem;
            if (s.materials[i].pattern == kPatternImage && s.materials[i].imagePath[0])
                images[i].read(s.materials[i].imagePath, problem);
        }
        for (int i = 0; i < s.meshCount; ++i) {
            const SceneMesh& mesh = s.meshes[i];
            if (!mesh.path[0]) continue;  // not placed (a scene parsed from memory)
            MeshModel model;
            std::string problem;
            if (!model.load(mesh.path, mesh.place, mesh.heading, mesh.scale, problem)) continue;
            for (size_t t = 0; t < model.triangleColour.size(); ++t) {
                modelOfTriangle.push_back((int)models.size());
                triangleInModel.push_back((int)t);
            }
            models.push_back(std::move(model));
        }
        scene = makeScene(s, boxes);
        occluders = makeScene(s, solid);
        for (int b : boxes)
            for (int t = 0; t < 12; ++t) boxOfTriangle.push_back(b);
        return true;
    }
    // Attaches every model's triangles to a scene as geometry 1.
    void attachModels(RTCScene made) {
        if (modelOfTriangle.empty()) return;
        RTCGeometry geometry = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_TRIANGLE);
        const size_t count = modelOfTriangle.size();
        float* vertices = (float*)rtcSetNewGeometryBuffer(geometry, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3,
                                                          3 * sizeof(float), count * 3);
        unsigned* indices = (unsigned*)rtcSetNewGeometryBuffer(geometry, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3,
                                                               3 * sizeof(unsigned), count);
        size_t at = 0;
        for (const MeshModel& model : models) {
            memcpy(&vertices[at * 9], model.positions.data(), model.positions.size() * sizeof(float));
            at += model.triangleColour.size();
        }
        for (size_t i = 0; i < count * 3; ++i) indices[i] = (unsigned)i;
        rtcCommitGeometry(geometry);
        rtcAttachGeometryByID(made, geometry, 1);
        rtcReleaseGeometry(geometry);
    }
    // An Embree scene of these boxes, twelve triangles each in their order.
    RTCScene makeScene(const Scene& s, const std::vector<int>& boxes) {
        RTCScene made = rtcNewScene(device);
        rtcSetSceneFlags(made, RTC_SCENE_FLAG_ROBUST);
        rtcSetSceneBuildQuality(made, RTC_BUILD_QUALITY_HIGH);
        if (!boxes.empty()) {
            RTCGeometry geometry = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_TRIANGLE);
            float* vertices = (float*)rtcSetNewGeometryBuffer(geometry, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3,
                                                              3 * sizeof(float), boxes.size() * 8);
            unsigned* indices = (unsigned*)rtcSetNewGeometryBuffer(geometry, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3,
                                                                   3 * sizeof(unsigned), boxes.size() * 12);
            for (size_t n = 0; n < boxes.size(); ++n) {
                const SceneBox& box = s.boxes[boxes[n]];
                // Corner c has bit k set where it takes the box's maximum along axis k.
                for (int c = 0; c < 8; ++c)
                    for (int k = 0; k < 3; ++k) vertices[(n * 8 + c) * 3 + k] = (c >> k & 1) ? box.max[k] : box.min[k];
                for (int face = 0; face < 6; ++face) {
                    const int axis = face / 2, side = face % 2;
                    const int a = axis == 0 ? 2 : 0, b = axis == 1 ? 2 : 1;
                    unsigned corner[4];
                    for (int c = 0; c < 4; ++c) {
                        const int inA = (c == 1 || c == 2), inB = c >= 2;
                        corner[c] = (unsigned)(n * 8) + (side << axis | inA << a | inB << b);
                    }
                    unsigned* t = &indices[(n * 12 + face * 2) * 3];
                    t[0] = corner[0], t[1] = corner[1], t[2] = corner[2];
                    t[3] = corner[0], t[4] = corner[2], t[5] = corner[3];
                }
            }
            rtcCommitGeometry(geometry);
            rtcAttachGeometryByID(made, geometry, 0);
            rtcReleaseGeometry(geometry);
        }
        attachModels(made);
        rtcCommitScene(made);
        return made;
    }
    void release() {
        if (scene) rtcReleaseScene(scene);
        if (occluders) rtcReleaseScene(occluders);
        if (device) rtcReleaseDevice(device);
    }
};

// What a ray met: the scene box (-1 for a model's triangle: then the model, the
// triangle and its texture point), the point, the face's normal turned towards the
// ray, and a box face's axis (which picks the pattern's two in-plane axes).
struct Hit {
    int box;
    int model, triangle;
    float u, v;
    float t;
    float point[3];
    float normal[3];
    int axis;
};

// Traces a ray; false when it meets nothing before far.
bool intersect(const TraceScene& ts, const float from[3], const float dir[3], float far, Hit& hit) {
    RTCIntersectContext context;
    rtcInitIntersectContext(&context);
    RTCRayHit rh;
    rh.ray.org_x = from[0], rh.ray.org_y = from[1], rh.ray.org_z = from[2];
    rh.ray.dir_x = dir[0], rh.ray.dir_y = dir[1], rh.ray.dir_z = dir[2];
    rh.ray.tnear = 0;
    rh.ray.tfar = far;
    rh.ray.time = 0;
    rh.ray.mask = 0xFFFFFFFFu;
    rh.ray.id = 0;
    rh.ray.flags = 0;
    rh.hit.geomID = RTC_INVALID_GEOMETRY_ID;
    rh.hit.instID[0] = RTC_INVALID_GEOMETRY_ID;
    rtcIntersect1(ts.scene, &context, &rh);
    if (rh.hit.geomID == RTC_INVALID_GEOMETRY_ID) return false;
    hit.t = rh.ray.tfar;
    if (rh.hit.geomID == 1) {
        hit.box = -1;
        hit.model = ts.modelOfTriangle[rh.hit.primID];
        hit.triangle = ts.triangleInModel[rh.hit.primID];
        const float* uv = &ts.models[hit.model].uvs[(size_t)hit.triangle * 6];
        const float b0 = 1 - rh.hit.u - rh.hit.v;
        hit.u = b0 * uv[0] + rh.hit.u * uv[2] + rh.hit.v * uv[4];
        hit.v = b0 * uv[1] + rh.hit.u * uv[3] + rh.hit.v * uv[5];
        const float n[3] = {rh.hit.Ng_x, rh.hit.Ng_y, rh.hit.Ng_z};
        float length = sqrtf(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        if (length <= 0) length = 1;
        const float facing = n[0] * dir[0] + n[1] * dir[1] + n[2] * dir[2] > 0 ? -1.0f : 1.0f;
        for (int k = 0; k < 3; ++k) {
            hit.point[k] = from[k] + dir[k] * hit.t;
            hit.normal[k] = facing * n[k] / length;
        }
        hit.axis = 0;
        return true;
    }
    hit.box = ts.boxOfTriangle[rh.hit.primID];
    hit.t = rh.ray.tfar;
    hit.axis = (int)(rh.hit.primID % 12) / 4;
    const float sign = (rh.hit.primID % 4) >= 2 ? 1.0f : -1.0f;
    for (int k = 0; k < 3; ++k) {
        hit.point[k] = from[k] + dir[k] * hit.t;
        hit.normal[k] = k == hit.axis ? sign : 0.0f;
    }
    // Seen from inside a box, its face looks the other way.
    if (dir[hit.axis] * hit.normal[hit.axis] > 0) hit.normal[hit.axis] = -hit.normal[hit.axis];
    return true;
}

// Whether anything stands on the ray before far.
bool occluded(const TraceScene& ts, const float from[3], const float dir[3], float far) {
    RTCIntersectContext context;
    rtcInitIntersectContext(&context);
    RTCRay ray;
    ray.org_x = from[0], ray.org_y = from[1], ray.org_z = from[2];
    ray.dir_x = dir[0], ray.dir_y = dir[1], ray.dir_z = dir[2];
    ray.tnear = 0;
    ray.tfar = far;
    ray.time = 0;
    ray.mask = 0xFFFFFFFFu;
    ray.id = 0;
    ray.flags = 0;
    rtcOccluded1(ts.occluders, &context, &ray);
    return ray.tfar < 0;
}

// Two unit vectors that make a right-handed frame with the unit vector n.
void frameAround(const float n[3], float u[3], float v[3]) {
    const float sign = n[2] >= 0 ? 1.0f : -1.0f;
    const float a = -1.0f / (sign + n[2]), b = n[0] * n[1] * a;
    u[0] = 1 + sign * n[0] * n[0] * a, u[1] = sign * b, u[2] = -sign * n[0];
    v[0] = b, v[1] = sign + n[1] * n[1] * a, v[2] = -n[1];
}

// The surface colour of a material at a point of a face across `axis`: its pattern,
// or its picture (an image material; its mean colour if the picture is missing).
void albedoAt(const Material& m, const MaterialImage& image, const float p[3], int axis, float out[3]) {
    const int a = axis == 0 ? 2 : 0, b = axis == 1 ? 2 : 1;
    const float u = p[a] / m.size, v = p[b] / m.size;
    if (m.pattern == kPatternImage && !image.rgb.empty()) image.texel(u - floorf(u), v - floorf(v), out);
    else patternTexel(m, u - floorf(u), v - floorf(v), out);
}

// A view's camera: its eye, and the cosines and sines of its pitch and yaw.
struct Camera {
    float eye[3];
    double cosPitch, sinPitch, cosYaw, sinYaw;
    int width, height;

    // Sets the camera of view i for a width × height picture.
    void set(const Scene& s, int viewIndex, int w, int h) {
        float rotation[3], position[3];
        s.viewTransform(viewIndex, rotation, position);
        for (int k = 0; k < 3; ++k) eye[k] = -position[k];
        const double pitch = rotation[0] * M_PI / 180.0, yaw = rotation[1] * M_PI / 180.0;
        cosPitch = cos(pitch), sinPitch = sin(pitch), cosYaw = cos(yaw), sinYaw = sin(yaw);
        width = w, height = h;
    }
    // The world direction of the ray through picture point (sx, sy) (pixels from the
    // left and bottom): the eye-space (x, y, -1) of the frustum near 1 spanning -1..1,
    // turned back by the inverse of the game's rotations (about x, then about y).
    void direction(double sx, double sy, float out[3]) const {
        const double ex = 2 * sx / width - 1, ey = 2 * sy / height - 1, ez = -1;
        const double y = cosPitch * ey + sinPitch * ez, az = -sinPitch * ey + cosPitch * ez;
        out[0] = (float)(cosYaw * ex - sinYaw * az);
        out[1] = (float)y;
        out[2] = (float)(sinYaw * ex + cosYaw * az);
    }
};

// Everything a render shares between its threads.
struct Job {
    const Scene* scene;
    const TraceScene* trace;
    RenderSettings settings;
    Camera camera;
    float sunAxis[3];
    float sunCosine;        // cosine of the sun's angular radius
    // Per pixel: the reflected light and the surface colour and glow of the first
    // hits, averaged over the samples; the irradiance's luminance variance; the centre
    // ray's guides.
    std::vector<float> reflected, albedo, emitted, variance;
    std::vector<uint8_t> hit;
    std::vector<float> normal, position, depth;
    std::atomic<int> nextTile;
    std::atomic<int> tilesDone;
    std::atomic<uint64_t> rays;
    int tileCount;
};

// The light arriving straight from the sun and the lamps at a point, each as the
// scene's lighting weighs it (the sun: 1 - ambient times the cosine; a lamp: its
// strength times the cosine over 1 + (distance / range)^2), with one shadow ray each
// towards a random point of the sun's disc and of each lamp's ball.
float directLight(const Job& job, const float p[3], const float n[3], Random& random, uint64_t& rays) {
    const Scene& s = *job.scene;
    float from[3];
    for (int k = 0; k < 3; ++k) from[k] = p[k] + n[k] * kSurfaceOffset;
    float light = 0;
    if (s.ambient < 1) {
        const float cosTheta = 1 - random.next() * (1 - job.sunCosine);
        const float sinTheta = sqrtf(fmaxf(0.0f, 1 - cosTheta * cosTheta));
        const float phi = 2 * kPi * random.next();
        float u[3], v[3], d[3];
        frameAround(job.sunAxis, u, v);
        for (int k = 0; k < 3; ++k)
            d[k] = job.sunAxis[k] * cosTheta + (u[k] * cosf(phi) + v[k] * sinf(phi)) * sinTheta;
        const float facing = d[0] * n[0] + d[1] * n[1] + d[2] * n[2];
        if (facing > 0) {
            ++rays;
            if (!occluded(*job.trace, from, d, 1e4f)) light += (1 - s.ambient) * facing;
        }
    }
    for (int i = 0; i < s.lampCount; ++i) {
        const Lamp& lamp = s.lamps[i];
        // A uniform point of the lamp's ball's surface.
        const float z = 1 - 2 * random.next(), phi = 2 * kPi * random.next();
        const float r = sqrtf(fmaxf(0.0f, 1 - z * z));
        float d[3];
        const float q[3] = {lamp.position[0] + lamp.radius * r * cosf(phi), lamp.position[1] + lamp.radius * r * sinf(phi),
                            lamp.position[2] + lamp.radius * z};
        for (int k = 0; k < 3; ++k) d[k] = q[k] - from[k];
        const float distance = sqrtf(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        if (distance <= 1e-6f) continue;
        for (int k = 0; k < 3; ++k) d[k] /= distance;
        const float towards = d[0] * n[0] + d[1] * n[1] + d[2] * n[2];
        if (towards <= 0) continue;
        ++rays;
        if (occluded(*job.trace, from, d, distance)) continue;
        const float reach = distance / lamp.range;
        light += lamp.strength * towards / (1 + reach * reach);
    }
    return light;
}

// One path from the camera along dir: its first hit's colour and glow (zero
// colour and the void's colour when it meets nothing), and the light reflected
// there (its colour multiplied in). Returns whether it hit.
bool tracePath(const Job& job, const float dir0[3], Random& random, float reflected[3], float albedo[3],
               float emitted[3], uint64_t& rays) {
    const Scene& s = *job.scene;
    float from[3] = {job.camera.eye[0], job.camera.eye[1], job.camera.eye[2]};
    float dir[3] = {dir0[0], dir0[1], dir0[2]};
    float throughput[3] = {1, 1, 1};
    for (int k = 0; k < 3; ++k) reflected[k] = albedo[k] = emitted[k] = 0;
    for (int bounce = 0; bounce <= job.settings.bounces; ++bounce) {
        Hit hit;
        ++rays;
        // The primary ray stops at the far plane, as the game's frustum does.
        if (!intersect(*job.trace, from, dir, bounce == 0 ? kDepthFar : 1e4f, hit)) {
            if (bounce == 0) {
                for (int k = 0; k < 3; ++k) emitted[k] = kVoidColour[k];
                return false;
            }
            // The open sky's light, the ambient share, from every side.
            for (int k = 0; k < 3; ++k) reflected[k] += throughput[k] * s.ambient;
            break;
        }
        static const Material kModelSurface = {};
        const Material& m = hit.box >= 0 ? s.materials[s.boxes[hit.box].material] : kModelSurface;
        float colour[3];
        if (hit.box >= 0) albedoAt(m, job.trace->images[s.boxes[hit.box].material], hit.point, hit.axis, colour);
        else job.trace->models[hit.model].colourAt(hit.triangle, hit.u, hit.v, colour);
        if (hit.box >= 0 && m.pattern == kPatternSky) {
            // A sky gives off its colour (times its glow, when it has one) and nothing more.
            const float strength = m.glow > 0 ? m.glow : 1.0f;
            for (int k = 0; k < 3; ++k) {
                if (bounce == 0) emitted[k] = colour[k] * strength;
                else reflected[k] += throughput[k] * colour[k] * strength;
            }
            break;
        }
        if (bounce == 0) {
            for (int k = 0; k < 3; ++k) {
                albedo[k] = colour[k];
                emitted[k] = colour[k] * m.glow;
            }
        } else if (m.glow > 0) {
            for (int k = 0; k < 3; ++k) reflected[k] += throughput[k] * colour[k] * m.glow;
        }
        const float direct = directLight(job, hit.point, hit.normal, random, rays);
        for (int k = 0; k < 3; ++k) {
            throughput[k] *= colour[k];
            reflected[k] += throughput[k] * direct;
        }
        if (bounce == job.settings.bounces) break;
        if (throughput[0] + throughput[1] + throughput[2] < 1e-4f) break;
        // A cosine-weighted direction about the normal: its weight is the colour alone.
        const float u1 = random.next(), u2 = random.next();
        const float r = sqrtf(u1), phi = 2 * kPi * u2, up = sqrtf(fmaxf(0.0f, 1 - u1));
        float u[3], v[3];
        frameAround(hit.normal, u, v);
        for (int k = 0; k < 3; ++k) {
            dir[k] = u[k] * r * cosf(phi) + v[k] * r * sinf(phi) + hit.normal[k] * up;
            from[k] = hit.point[k] + hit.normal[k] * kSurfaceOffset;
        }
    }
    return true;
}

float luminance(const float* c) { return 0.2126f * c[0] + 0.7152f * c[1] + 0.0722f * c[2]; }

// Sample i's point within its pixel: a rank-1 lattice (the plastic number's R2
// sequence) shifted by the pixel's own random offset; sample 0 at the centre.
void samplePoint(int i, float shiftX, float shiftY, double& x, double& y) {
    x = 0.5 + i * 0.7548776662466927 + shiftX;
    y = 0.5 + i * 0.5698402909980532 + shiftY;
    x -= floor(x);
    y -= floor(y);
}

// Renders one tile's pixels into the job's per-pixel sums.
void renderTile(Job& job, int tile) {
    const int w = job.settings.width, h = job.settings.height;
    const int across = (w + kTileSide - 1) / kTileSide;
    const int x0 = (tile % across) * kTileSide, y0 = (tile / across) * kTileSide;
    uint64_t rays = 0;
    for (int y = y0; y < y0 + kTileSide && y < h; ++y) {
        for (int x = x0; x < x0 + kTileSide && x < w; ++x) {
            const size_t p = (size_t)y * w + x;
            // The centre ray: the depth picture and the denoiser's guides.
            float dir[3];
            job.camera.direction(x + 0.5, y + 0.5, dir);
            Hit centre;
            ++rays;
            if (intersect(*job.trace, job.camera.eye, dir, kDepthFar, centre)) {
                job.hit[p] = 1;
                job.depth[p] = centre.t;  // dir is 1 along the camera's axis
                for (int k = 0; k < 3; ++k) {
                    job.normal[p * 3 + k] = centre.normal[k];
                    job.position[p * 3 + k] = centre.point[k];
                }
            } else {
                job.hit[p] = 0;
                job.depth[p] = kDepthFar;
            }
            Random random;
            random.start(job.settings.seed, (uint32_t)p, 0xFFFFFFFFu);
            const float shiftX = random.next(), shiftY = random.next();
            double sum[3] = {0, 0, 0}, colour[3] = {0, 0, 0}, glow[3] = {0, 0, 0}, lum = 0, lum2 = 0;
            const int n = job.settings.samples;
            for (int i = 0; i < n; ++i) {
                random.start(job.settings.seed, (uint32_t)p, (uint32_t)i);
                double sx, sy;
                samplePoint(i, shiftX, shiftY, sx, sy);
                job.camera.direction(x + sx, y + sy, dir);
                float reflected[3], albedo[3], emitted[3];
                tracePath(job, dir, random, reflected, albedo, emitted, rays);
                float irradiance[3];
                for (int k = 0; k < 3; ++k) {
                    sum[k] += reflected[k];
                    colour[k] += albedo[k];
                    glow[k] += emitted[k];
                    irradiance[k] = albedo[k] > 1e-3f ? reflected[k] / albedo[k] : 0.0f;
                }
                const float l = luminance(irradiance);
                lum += l;
                lum2 += (double)l * l;
            }
            for (int k = 0; k < 3; ++k) {
                job.reflected[p * 3 + k] = (float)(sum[k] / n);
                job.albedo[p * 3 + k] = (float)(colour[k] / n);
                job.emitted[p * 3 + k] = (float)(glow[k] / n);
            }
            const double mean = lum / n;
            // The variance of the mean of n samples (none is known from one).
            job.variance[p] = n > 1 ? (float)fmax(0.0, (lum2 / n - mean * mean) / (n - 1)) : 1.0f;
        }
    }
    job.rays += rays;
}

// Prints the progress line: the view, the share done and the time left.
void printProgress(const char* label, int done, int count, double seconds, bool last) {
    const int percent = (int)(100.0 * done / count);
    const double left = done > 0 ? seconds * (count - done) / done : 0;
    fprintf(stderr, "\rroombuild: rendering %s %3d%%, %.0f s left  ", label, percent, left);
    if (last) fprintf(stderr, "\n");
    fflush(stderr);
}

// A thread's work: tiles in turn until none is left; the first thread also keeps
// the progress line.
void work(Job& job, bool progress, std::chrono::steady_clock::time_point started) {
    double printed = 0;
    for (;;) {
        const int tile = job.nextTile++;
        if (tile >= job.tileCount) break;
        renderTile(job, tile);
        const int done = ++job.tilesDone;
        if (progress) {
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            if (seconds - printed >= 0.5) {
                printProgress(job.settings.label, done, job.tileCount, seconds, false);
                printed = seconds;
            }
        }
    }
}

}  // namespace

RenderSettings finalRenderSettings() {
    RenderSettings s;
    s.width = 1024;
    s.height = 768;
    s.samples = 64;
    s.bounces = 3;
    s.seed = 1;
    s.threads = 0;
    s.denoise = true;
    s.label = nullptr;
    return s;
}

RenderSettings draftRenderSettings() {
    RenderSettings s = finalRenderSettings();
    s.samples = 4;
    s.bounces = 2;
    return s;
}

void viewRay(const Scene& scene, int viewIndex, int width, int height, double sx, double sy, float eye[3],
             float direction[3]) {
    Camera camera;
    camera.set(scene, viewIndex, width, height);
    for (int k = 0; k < 3; ++k) eye[k] = camera.eye[k];
    camera.direction(sx, sy, direction);
}

bool renderSceneView(const Scene& scene, int viewIndex, const RenderSettings& settings, const bool* leaveOut,
                     ViewPictures& out) {
    TraceScene trace;
    if (!trace.build(scene, leaveOut)) return false;
    Job job;
    job.scene = &scene;
    job.trace = &trace;
    job.settings = settings;
    if (job.settings.samples < 1) job.settings.samples = 1;
    if (job.settings.bounces < 0) job.settings.bounces = 0;
    const int w = settings.width, h = settings.height;
    job.camera.set(scene, viewIndex, w, h);
    for (int k = 0; k < 3; ++k) job.sunAxis[k] = -scene.lightDirection[k];
    job.sunCosine = cosf(scene.sunSize * 0.5f * kPi / 180.0f);
    const size_t count = (size_t)w * h;
    job.reflected.assign(count * 3, 0);
    job.albedo.assign(count * 3, 0);
    job.emitted.assign(count * 3, 0);
    job.variance.assign(count, 0);
    job.hit.assign(count, 0);
    job.normal.assign(count * 3, 0);
    job.position.assign(count * 3, 0);
    job.depth.assign(count, kDepthFar);
    job.nextTile = 0;
    job.tilesDone = 0;
    job.rays = 0;
    job.tileCount = ((w + kTileSide - 1) / kTileSide) * ((h + kTileSide - 1) / kTileSide);

    int threads = settings.threads > 0 ? settings.threads : (int)std::thread::hardware_concurrency();
    if (threads < 1) threads = 1;
    const auto started = std::chrono::steady_clock::now();
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t) pool.emplace_back(work, std::ref(job), false, started);
    work(job, settings.label != nullptr, started);
    for (std::thread& t : pool) t.join();
    trace.release();

    // Irradiance: the reflected light without the surface colour, for the denoiser.
    std::vector<float> irradiance(count * 3);
    for (size_t i = 0; i < count * 3; ++i)
        irradiance[i] = job.albedo[i] > 1e-3f ? job.reflected[i] / job.albedo[i] : 0.0f;
    if (settings.denoise) {
        const DenoiseGuides guides = {w, h, job.hit.data(), job.normal.data(), job.position.data(), job.depth.data()};
        denoiseIrradiance(guides, irradiance, job.variance, threads);
    }
    out.width = w;
    out.height = h;
    out.colour.resize(count * 3);
    for (size_t i = 0; i < count * 3; ++i) {
        const float lit = job.albedo[i] > 1e-3f ? job.albedo[i] * irradiance[i] : job.reflected[i];
        const float c = lit + job.emitted[i];
        out.colour[i] = (uint8_t)lrintf((c < 0 ? 0 : (c > 1 ? 1 : c)) * 255);
    }
    out.depth.swap(job.depth);
    out.rays = job.rays;
    if (settings.label) {
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        printProgress(settings.label, job.tileCount, job.tileCount, seconds, true);
    }
    return true;
}

uint64_t traceFloorRays(const Scene& scene, int viewIndex, int width, int height, int passes, int threads) {
    TraceScene trace;
    if (!trace.build(scene, nullptr)) return 0;
    Camera camera;
    camera.set(scene, viewIndex, width, height);
    if (threads < 1) threads = (int)std::thread::hardware_concurrency();
    if (threads < 1) threads = 1;
    auto rows = [&](int t) {
        for (int pass = 0; pass < passes; ++pass)
            for (int y = t; y < height; y += threads)
                for (int x = 0; x < width; ++x) {
                    float dir[3];
                    camera.direction(x + 0.5, y + 0.5, dir);
                    RTCIntersectContext context;
                    rtcInitIntersectContext(&context);
                    RTCRayHit rh;
                    rh.ray.org_x = camera.eye[0], rh.ray.org_y = camera.eye[1], rh.ray.org_z = camera.eye[2];
                    rh.ray.dir_x = dir[0], rh.ray.dir_y = dir[1], rh.ray.dir_z = dir[2];
                    rh.ray.tnear = 0, rh.ray.tfar = kDepthFar, rh.ray.time = 0;
                    rh.ray.mask = 0xFFFFFFFFu, rh.ray.id = 0, rh.ray.flags = 0;
                    rh.hit.geomID = RTC_INVALID_GEOMETRY_ID;
                    rtcIntersect1(trace.scene, &context, &rh);
                }
    };
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) pool.emplace_back(rows, t);
    for (std::thread& t : pool) t.join();
    trace.release();
    return (uint64_t)passes * width * height;
}
