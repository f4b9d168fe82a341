// The shading stage; see shading.h.
#include "shading.h"

#include <math.h>

#include "character_light.h"
#include "mesh.h"

// Multiplies the corner colours of every triangle in a group without an image by the light on its
// model-space normal. A second loop then gives those triangles to usePaletteCell, so it sees
// shaded colours. Run it once: another call would apply the light again.
void shadePlainColours(Source& s, const Placement& place) {
    for (size_t k = 0; k + 2 < s.corners.size(); k += 3) {
        Corner* t = &s.corners[k];
        GroupSource& group = s.groups[t[0].group];
        // Both markers for groups without an image are negative, so later triangles still pass
        // after the first one marks their group.
        if (group.image >= 0) continue;
        const Vec3d a = place.toModel(t[0].position), b = place.toModel(t[1].position),
                    c = place.toModel(t[2].position);
        const Vec3d n = cross(Vec3d{b.x - a.x, b.y - a.y, b.z - a.z}, Vec3d{c.x - a.x, c.y - a.y, c.z - a.z});
        const double length = sqrt(dot(n, n));
        // A triangle with no area faces no way: it keeps its colour unlit.
        if (length > 0 && std::isfinite(length)) {
            const float light = characterLight(Vec3((float)(n.x / length), (float)(n.y / length), (float)(n.z / length)));
            for (int i = 0; i < 3; ++i)
                for (int ch = 0; ch < 3; ++ch) t[i].colour[ch] *= light;
        }
        group.image = kVertexColours;
    }
    for (size_t k = 0; k + 2 < s.corners.size(); k += 3)
        if (s.groups[s.corners[k].group].image == kVertexColours) usePaletteCell(&s.corners[k], s.groups[s.corners[k].group]);
}
