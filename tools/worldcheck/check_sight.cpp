// What a room's views show of the player, judged from the room file and each view's
// depth picture as the game reads them: a player at places of each camera box's
// floor hidden by the pictured scenery, floor the player gets to (from the start at
// the origin, through the solid boxes) that no camera box covers, and an object's
// sprite behind the scenery of a view that shows its examination box. Views
// without a depth picture are not judged. Depends on tools/common (player_sight.h,
// floor_reach.h), world/depth_picture.h and world/room.h (trigger kinds).
#include <math.h>

#include <memory>
#include <string>
#include <vector>

#include "character_figure.h"
#include "floor_reach.h"
#include "player_sight.h"
#include "world/depth_picture.h"
#include "world/room.h"
#include "worldcheck.h"

namespace {

// Whether the view's depth picture holds scenery nearer than the point at its pixel.
bool hiddenByDepth(const void* context, const float*, float px, float py, float distance, int* blocker) {
    const DepthPicture& picture = *static_cast<const DepthPicture*>(context);
    int x = (int)px, y = (int)py;
    x = x < 0 ? 0 : (x >= kDepthPictureWidth ? kDepthPictureWidth - 1 : x);
    y = y < 0 ? 0 : (y >= kDepthPictureHeight ? kDepthPictureHeight - 1 : y);
    const float scenery = distanceOfWindowDepth(picture.windowDepthAt((size_t)y * kDepthPictureWidth + x));
    *blocker = -1;
    return scenery < distance - kSightMargin;
}

// The box of a centre and a size, as the room file gives trigger boxes.
SightBox boxAround(const float centre[3], const float size[3]) {
    SightBox box;
    for (int k = 0; k < 3; ++k) box.min[k] = centre[k] - size[k] * 0.5f, box.max[k] = centre[k] + size[k] * 0.5f;
    return box;
}

// A trigger's box.
SightBox boxOf(const RoomSight::Trigger& t) { return boxAround(t.centre, t.size); }

// The floor rectangle of a box.
FloorRect rectOf(const SightBox& box) { return FloorRect{box.min[0], box.min[2], box.max[0], box.max[2]}; }

// Reports the place of a camera box's floor where its view hides the player the most,
// when that is more than kHiddenShare of the character.
void checkCameraBox(const std::string& file, const RoomSight::Trigger& camera, const RoomSight::View& view,
                    const DepthPicture& depth, const std::vector<SightBox>& solids, const FloorReach* reach,
                    const SightFigure& figure) {
    const SightBox box = boxOf(camera);
    const float step = 0.5f;
    const int nx = std::min(80, std::max(1, (int)floorf((box.max[0] - box.min[0]) / step)));
    const int nz = std::min(80, std::max(1, (int)floorf((box.max[2] - box.min[2]) / step)));
    SightCount worst = {0, 0, 0, -1};
    float at[2] = {0, 0};
    for (int k = 0; k < nz; ++k)
        for (int i = 0; i < nx; ++i) {
            const float x = nx == 1 ? camera.centre[0] : box.min[0] + step * (i + 0.5f);
            const float z = nz == 1 ? camera.centre[2] : box.min[2] + step * (k + 0.5f);
            if (!standsClear(solids.data(), (int)solids.size(), x, z) || (reach && !reach->reachedAt(x, z))) continue;
            const SightCount seen = countCharacterSight(view.camera, x, z, figure, hiddenByDepth, &depth);
            if (seen.hiddenByScenery() && seen.hiddenPercent() > worst.hiddenPercent()) worst = seen, at[0] = x, at[1] = z;
        }
    if (worst.total == 0) return;
    reportWarning(file, camera.line,
                  "a player at %g -1 %g is hidden by scenery in view %d (%d%% of the character, by its depth picture); "
                  "move the camera, or keep the camera box off that floor",
                  at[0], at[1], camera.target, worst.hiddenPercent());
}

// Reports an object whose sprite a view showing its examination box draws over
// scenery that stands in front of it (more than a quarter of the sprite).
void checkSprite(const std::string& file, const RoomSight::Object& object, int view, const RoomSight::View& seen,
                 const DepthPicture& depth) {
    const int across = 6, up = 6;
    float points[across * up][3];
    for (int r = 0; r < up; ++r)
        for (int c = 0; c < across; ++c) {
            float* p = points[r * across + c];
            for (int k = 0; k < 3; ++k) {
                const float u = (c + 0.5f) / across, v = (r + 0.5f) / up;
                // Across along x (and z), up along y, between the two corners.
                p[k] = object.corners[k] + (object.corners[k + 3] - object.corners[k]) * (k == 1 ? v : u);
            }
        }
    const SightCount count = countPointsSight(seen.camera, points, across * up, hiddenByDepth, &depth);
    if (count.onScreen == 0 || count.hidden * 4 <= count.onScreen) return;
    reportWarning(file, object.line,
                  "view %d shows the sprite of this object over scenery in front of it (%d%% of the sprite, by the "
                  "view's depth picture); the game draws sprites over the picture, so move the object",
                  view, count.hiddenPercent());
}

}  // namespace

void checkRoomSight(const std::string& file, const RoomSight& room) {
    // The world's own character's outline (worldcheck runs in the world folder),
    // measured once.
    static const SightFigure figure = sightFigureFor(".");
    std::vector<std::unique_ptr<DepthPicture>> depths;
    for (const RoomSight::View& view : room.views) {
        char name[kDepthFileNameSize];
        depths.emplace_back(new DepthPicture());
        if (depthFileName(view.picture.c_str(), name, sizeof name)) depths.back()->load(name);
    }
    std::vector<SightBox> solids;
    std::vector<FloorRect> extents, covers;
    for (const RoomSight::Trigger& t : room.triggers) {
        if (t.kind == kTriggerSolid) solids.push_back(boxOf(t));
        else extents.push_back(rectOf(boxOf(t)));
        if (t.kind == kTriggerCamera) covers.push_back(rectOf(boxOf(t)));
    }
    for (const RoomSight::Object& o : room.objects) extents.push_back(rectOf(boxAround(o.box, o.box + 3)));
    FloorReach reach;
    const bool reachKnown = standsClear(solids.data(), (int)solids.size(), 0, 0) &&
                            reach.build(solids.data(), (int)solids.size(), extents.data(), (int)extents.size(), 0, 0);
    for (const RoomSight::Trigger& t : room.triggers) {
        if (t.kind != kTriggerCamera || t.target < 0 || t.target >= (int)room.views.size()) continue;
        if (!depths[t.target]->loaded()) continue;
        checkCameraBox(file, t, room.views[t.target], *depths[t.target], solids, reachKnown ? &reach : nullptr,
                       figure);
    }
    for (const RoomSight::Object& o : room.objects)
        for (const RoomSight::Trigger& t : room.triggers) {
            if (t.kind != kTriggerCamera || t.target < 0 || t.target >= (int)room.views.size()) continue;
            const SightBox box = boxOf(t);
            if (o.box[0] < box.min[0] || o.box[0] > box.max[0] || o.box[2] < box.min[2] || o.box[2] > box.max[2]) continue;
            if (depths[t.target]->loaded()) checkSprite(file, o, t.target, room.views[t.target], *depths[t.target]);
        }
    if (!reachKnown || !reach.closed()) return;
    float places[3][2];
    const int found = reach.uncovered(covers.data(), (int)covers.size(), places, 3);
    for (int i = 0; i < found; ++i)
        reportWarning(file, room.triggerCountLine,
                      "the player gets to floor around %.1f %.1f that no camera box covers, so the view there stays "
                      "whichever was shown last; add a camera box over it",
                      places[i][0] + 0.0, places[i][1] + 0.0);
}
