// What a view of the scene shows of the character or of any points: each sample
// point (tools/common/player_sight.h) is hidden when a ray from the view's eye meets
// a drawn box before it, as the view's depth picture would say. Depends on
// tools/common/player_sight.h.
#include <vector>

#include "player_sight.h"
#include "scene.h"

namespace {

// The drawn boxes of a scene, which its pictures show and which hide what stands
// behind them, with their lines, seen from one eye.
struct SceneRays {
    float eye[3];
    std::vector<SightBox> boxes;
    std::vector<int> lines;

    SceneRays(const Scene& scene, int view) {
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

// Whether a drawn box stands in front of the point; names the box by its line.
bool hiddenByBoxes(const void* context, const float point[3], float, float, float distance, int* blocker) {
    const SceneRays& rays = *static_cast<const SceneRays*>(context);
    int which = -1;
    const float t = firstSurface(rays.eye, point, 1.0f / distance, rays.boxes.data(), (int)rays.boxes.size(), &which);
    if (t >= 1 - kSightMargin / distance) return false;
    *blocker = rays.lines[which];
    return true;
}

// The view's camera as the room file holds it.
SightCamera sightCamera(const Scene& scene, int view) {
    SightCamera camera;
    scene.viewTransform(view, camera.rotation, camera.position);
    return camera;
}

}  // namespace

SightCount Scene::playerSight(int viewIndex, float x, float z, const SightFigure& figure) const {
    const SceneRays rays(*this, viewIndex);
    return countCharacterSight(sightCamera(*this, viewIndex), x, z, figure, hiddenByBoxes, &rays);
}

SightCount Scene::pointsSight(int viewIndex, const float (*points)[3], int count) const {
    const SceneRays rays(*this, viewIndex);
    return countPointsSight(sightCamera(*this, viewIndex), points, count, hiddenByBoxes, &rays);
}
