// What a view of the scene shows of the character or of any points: each sample
// point (tools/common/player_sight.h) is hidden when a ray from the view's eye meets
// a drawn box or a mesh line's model before it, as the view's depth picture would
// say. Depends on tools/common/player_sight.h and Embree 3 (model_sight.h).
#include <string.h>  // memcpy

#include <string>
#include <vector>

#include "mesh_model.h"  // MeshModel: the models read and placed
#include "model_sight.h"
#include "player_sight.h"
#include "scene.h"

bool ModelSight::build(const Scene& from) {
    release();
    bool any = false;
    for (int i = 0; i < from.meshCount; ++i) any = any || from.meshes[i].path[0];
    if (!any) return true;
    device = rtcNewDevice(nullptr);
    if (!device) return false;
    scene = rtcNewScene(device);
    rtcSetSceneFlags(scene, RTC_SCENE_FLAG_ROBUST);
    for (int i = 0; i < from.meshCount; ++i) {
        const SceneMesh& mesh = from.meshes[i];
        if (!mesh.path[0]) continue;  // not placed (a scene parsed from memory)
        MeshModel model;
        std::string problem;
        if (!model.load(mesh.path, mesh.place, mesh.heading, mesh.scale, problem)) continue;
        const size_t triangles = model.triangleColour.size();
        RTCGeometry geometry = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_TRIANGLE);
        float* vertices = (float*)rtcSetNewGeometryBuffer(geometry, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3,
                                                          3 * sizeof(float), triangles * 3);
        unsigned* indices = (unsigned*)rtcSetNewGeometryBuffer(geometry, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3,
                                                               3 * sizeof(unsigned), triangles);
        memcpy(vertices, model.positions.data(), model.positions.size() * sizeof(float));
        for (size_t k = 0; k < triangles * 3; ++k) indices[k] = (unsigned)k;
        rtcCommitGeometry(geometry);
        rtcAttachGeometryByID(scene, geometry, (unsigned)count);
        rtcReleaseGeometry(geometry);
        lines[count++] = mesh.line;
    }
    rtcCommitScene(scene);
    return true;
}

void ModelSight::release() {
    if (scene) rtcReleaseScene(scene);
    if (device) rtcReleaseDevice(device);
    scene = nullptr;
    device = nullptr;
    count = 0;
}

float ModelSight::firstSurface(const float from[3], const float to[3], float nearest, int* line) const {
    *line = -1;
    if (!scene || count == 0) return 2;
    RTCIntersectContext context;
    rtcInitIntersectContext(&context);
    RTCRayHit rh;
    rh.ray.org_x = from[0], rh.ray.org_y = from[1], rh.ray.org_z = from[2];
    rh.ray.dir_x = to[0] - from[0], rh.ray.dir_y = to[1] - from[1], rh.ray.dir_z = to[2] - from[2];
    rh.ray.tnear = nearest;
    rh.ray.tfar = 1;
    rh.ray.time = 0;
    rh.ray.mask = 0xFFFFFFFFu;
    rh.ray.id = 0;
    rh.ray.flags = 0;
    rh.hit.geomID = RTC_INVALID_GEOMETRY_ID;
    rh.hit.instID[0] = RTC_INVALID_GEOMETRY_ID;
    rtcIntersect1(scene, &context, &rh);
    if (rh.hit.geomID == RTC_INVALID_GEOMETRY_ID || rh.hit.geomID >= (unsigned)count) return 2;
    *line = lines[rh.hit.geomID];
    return rh.ray.tfar;
}

namespace {

// What hides what stands behind it, seen from one eye: the scene's drawn boxes, which
// its pictures show, with their lines, and its models.
struct SceneRays {
    float eye[3];
    std::vector<SightBox> boxes;
    std::vector<int> lines;
    const ModelSight* models;

    SceneRays(const Scene& scene, int view, const ModelSight* meshes) : models(meshes) {
        for (int k = 0; k < 3; ++k) eye[k] = scene.views[view].eye[k];
        for (int i = 0; i < scene.boxCount; ++i) {
            if (scene.boxes[i].material < 0) continue;
            SightBox box;
            for (int k = 0; k < 3; ++k) box.min[k] = scene.boxes[i].min[k], box.max[k] = scene.boxes[i].max[k];
            boxes.push_back(box);
            lines.push_back(scene.boxes[i].line);
        }
    }
};

// Whether a drawn box or a model stands in front of the point; names it by its line.
bool hiddenByScenery(const void* context, const float point[3], float, float, float distance, int* blocker) {
    const SceneRays& rays = *static_cast<const SceneRays*>(context);
    int which = -1;
    float t = firstSurface(rays.eye, point, 1.0f / distance, rays.boxes.data(), (int)rays.boxes.size(), &which);
    int line = which >= 0 ? rays.lines[which] : -1;
    if (rays.models && !rays.models->empty()) {
        int modelLine = -1;
        const float m = rays.models->firstSurface(rays.eye, point, 1.0f / distance, &modelLine);
        if (modelLine >= 0 && m < t) t = m, line = modelLine;
    }
    if (t >= 1 - kSightMargin / distance) return false;
    *blocker = line;
    return true;
}

// The view's camera as the room file holds it.
SightCamera sightCamera(const Scene& scene, int view) {
    SightCamera camera;
    scene.viewTransform(view, camera.rotation, camera.position);
    return camera;
}

}  // namespace

SightCount Scene::playerSight(int viewIndex, float x, float z, const SightFigure& figure,
                              const ModelSight* models) const {
    ModelSight own;
    if (!models) own.build(*this), models = &own;
    const SceneRays rays(*this, viewIndex, models);
    return countCharacterSight(sightCamera(*this, viewIndex), x, z, figure, hiddenByScenery, &rays);
}

SightCount Scene::pointsSight(int viewIndex, const float (*points)[3], int count, const ModelSight* models) const {
    ModelSight own;
    if (!models) own.build(*this), models = &own;
    const SceneRays rays(*this, viewIndex, models);
    return countPointsSight(sightCamera(*this, viewIndex), points, count, hiddenByScenery, &rays);
}

const char* Scene::sceneryKind(int line) const {
    for (int i = 0; i < meshCount; ++i)
        if (meshes[i].line == line) return "model";
    return "box";
}
