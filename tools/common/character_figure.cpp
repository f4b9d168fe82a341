// The world's character as an outline; see character_figure.h.
#include "character_figure.h"

#include <fcntl.h>
#include <math.h>
#include <sys/stat.h>
#include <unistd.h>

#include "character/placement.h"
#include "character/skinned_model.h"

namespace {

// Whether path is a regular file (a link or anything else is not read).
bool isPlainFile(const std::string& path) {
    struct stat status;
    return lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

bool worldSightFigure(const std::string& folder, SightFigure& figure) {
    if (!isPlainFile(folder + "/terror.txt")) return false;
    // The model names its pictures from the world folder, as the game reads it
    // from there. No GL context is made for it: without one the textures are read
    // and checked but nothing is put into GL.
    const int here = open(".", O_RDONLY | O_DIRECTORY);
    if (here < 0 || chdir(folder.c_str()) != 0) {
        if (here >= 0) close(here);
        return false;
    }
    SkinnedModel model;
    model.loadModel("terror.txt");
    if (isPlainFile("run.txt")) model.loadAnimation("run.txt");
    const bool back = fchdir(here) == 0;
    close(here);
    if (!back || model.triangleCount <= 0 || !model.skinnedPositions) return false;
    model.skin(model.keyframeCount > 0 ? model.keyframes[0].bones : model.bones);
    const int corners = 3 * model.triangleCount;
    float top = 0;
    for (int i = 0; i < corners; ++i) {
        const float up = model.skinnedPositions[i].z * kCharacterScaleUp;
        if (isfinite(up) && up > top) top = up;
    }
    if (!(top > 0.05f)) return false;
    SightFigure measured;
    measured.height = top;
    for (float& half : measured.halfWidth) half = 0;
    for (int i = 0; i < corners; ++i) {
        const Vec3& p = model.skinnedPositions[i];
        const float up = p.z * kCharacterScaleUp, x = p.x * kCharacterScaleAcross, y = p.y * kCharacterScaleAcross;
        if (!isfinite(up) || !isfinite(x) || !isfinite(y) || up < 0) continue;
        int row = (int)(up / top * kSightRows);
        if (row >= kSightRows) row = kSightRows - 1;
        const float reach = sqrtf(x * x + y * y);
        if (reach > measured.halfWidth[row]) measured.halfWidth[row] = reach;
    }
    figure = measured;
    return true;
}

SightFigure sightFigureFor(const std::string& folder) {
    SightFigure figure = sampleSightFigure();
    worldSightFigure(folder, figure);
    return figure;
}
