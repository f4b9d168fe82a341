// The room's sound side file, written from the scene's sound lines in the form the
// game reads (sound/room_sounds.cpp): "sound 1", the room's footsteps, the floor
// areas (a material's floor boxes in the order of the boxes, then the floorsound
// lines, so later ones win where they overlap), the ambiences and the events.
// Depends on scene.h and the C library.
#include <stdio.h>
#include <string.h>

#include "scene.h"

namespace {

// Floor boxes reach from below the floor to at most this far above it.
const float kFloorTopMost = 0.1f;

}  // namespace

std::string soundName(const char* file) {
    const char* slash = strrchr(file, '/');
    return std::string("sounds/") + (slash ? slash + 1 : file);
}

bool isFloorBox(const SceneBox& box) { return box.max[1] >= -1.0f - 1e-4f && box.max[1] <= -1.0f + kFloorTopMost; }

std::vector<SceneSound> Scene::floorSounds() const {
    std::vector<SceneSound> floors;
    for (int b = 0; b < boxCount; ++b) {
        const SceneBox& box = boxes[b];
        if (box.material < 0 || !isFloorBox(box)) continue;
        // The last materialsound line for a material is the one that counts.
        const SceneSound* chosen = nullptr;
        for (int i = 0; i < soundCount; ++i)
            if (sounds[i].kind == kSceneSoundMaterial && sounds[i].material == box.material) chosen = &sounds[i];
        if (!chosen) continue;
        SceneSound area = *chosen;
        area.area[0] = box.min[0];
        area.area[1] = box.min[2];
        area.area[2] = box.max[0];
        area.area[3] = box.max[2];
        floors.push_back(area);
    }
    for (int i = 0; i < soundCount; ++i)
        if (sounds[i].kind == kSceneSoundFloor) floors.push_back(sounds[i]);
    return floors;
}

bool Scene::writeSoundFile(const char* fileName) const {
    FILE* f = fopen(fileName, "w");
    if (!f) return false;
    fprintf(f, "sound 1\n# written by roombuild; the sounds live in the world's sounds folder\n");
    for (int i = 0; i < soundCount; ++i)
        if (sounds[i].kind == kSceneSoundEvent && !strcmp(sounds[i].event, "steps"))
            fprintf(f, "steps %s %g\n", soundName(sounds[i].file).c_str(), sounds[i].volume);
    for (const SceneSound& s : floorSounds())
        fprintf(f, "floor %g %g %g %g %s %g\n", s.area[0], s.area[1], s.area[2], s.area[3],
                soundName(s.file).c_str(), s.volume);
    for (int i = 0; i < soundCount; ++i) {
        const SceneSound& s = sounds[i];
        if (s.kind == kSceneSoundAmbience && s.fades)
            fprintf(f, "ambience %s %g %g %g %g %g\n", soundName(s.file).c_str(), s.volume, s.place[0], s.place[1],
                    s.place[2], s.place[3]);
        else if (s.kind == kSceneSoundAmbience)
            fprintf(f, "ambience %s %g\n", soundName(s.file).c_str(), s.volume);
        else if (s.kind == kSceneSoundEvent && strcmp(s.event, "steps"))
            fprintf(f, "on %s %s %g\n", s.event, soundName(s.file).c_str(), s.volume);
    }
    const bool ok = !ferror(f);
    return fclose(f) == 0 && ok;
}
