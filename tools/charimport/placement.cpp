// Placement; see placement.h.
#include "placement.h"

#include <math.h>

#include "gltf_file.h"
#include "import_limits.h"

namespace {

// An axis given as "+y", "-z", "x" …: false when it is not one.
bool parseAxis(const std::string& text, Vec3d& axis) {
    // A lone sign is refused as well, since the name left after it is empty. axis is written only
    // on success.
    if (text.empty()) return false;
    double sign = 1;
    std::string name = text;
    if (name[0] == '+' || name[0] == '-') {
        sign = name[0] == '-' ? -1 : 1;
        name = name.substr(1);
    }
    if (name == "x" || name == "X") axis = {sign, 0, 0};
    else if (name == "y" || name == "Y") axis = {0, sign, 0};
    else if (name == "z" || name == "Z") axis = {0, 0, sign};
    else return false;
    return true;
}

}  // namespace

void chooseAxes(const std::string& upText, const std::string& forwardText, const std::vector<Vec3d>& corners,
                Vec3d& up, Vec3d& forward) {
    if (upText.empty()) {
        up = {0, 1, 0};  // as glTF defines it; exporters turn their own axes to it through the nodes
    } else if (upText != "auto") {
        if (!parseAxis(upText, up)) fail("--up " + upText + ": not an axis (+x, -y, z … or auto)");
    } else {
        // Starting beyond any real coordinate lets the first corner set both ends of the box.
        Vec3d lo = {1e300, 1e300, 1e300}, hi = {-1e300, -1e300, -1e300};
        for (const Vec3d& p : corners) {
            lo = {fmin(lo.x, p.x), fmin(lo.y, p.y), fmin(lo.z, p.z)};
            hi = {fmax(hi.x, p.x), fmax(hi.y, p.y), fmax(hi.z, p.z)};
        }
        const double ex = hi.x - lo.x, ey = hi.y - lo.y, ez = hi.z - lo.z;
        // The longest side of the box is taken as up; on a tie y goes before z, and z before x. A
        // box of 1 × 2 × 2 gives +y. The result always points the positive way.
        up = ey >= ex && ey >= ez ? Vec3d{0, 1, 0} : (ez >= ex ? Vec3d{0, 0, 1} : Vec3d{1, 0, 0});
    }
    if (!forwardText.empty()) {
        if (!parseAxis(forwardText, forward)) fail("--forward " + forwardText + ": not an axis");
    } else if (fabs(up.z) > 0.5) {
        // With z up the character is taken to face -y, and with z down +y; otherwise it faces +z.
        forward = {0, -up.z, 0};
    } else {
        forward = {0, 0, 1};
    }
    // Both are unit axes, so their dot product is 0, 1 or -1, and opposite directions such as +y
    // and -y are refused too.
    if (fabs(dot(up, forward)) > 0.5) fail("--up and --forward name the same axis");
}

Placement turnedPlacement(Vec3d up, Vec3d forward) {
    Placement place;
    // For perpendicular unit axes the rows form a pure rotation without mirroring. Up +y and
    // forward +z give (1, 0, 0), (0, 0, -1) and (0, 1, 0).
    place.rows[0] = cross(up, forward);
    place.rows[1] = {-forward.x, -forward.y, -forward.z};
    place.rows[2] = up;
    place.scale = 1;
    place.origin = {0, 0, 0};
    return place;
}

void standOnFloor(const std::vector<Vec3d>& corners, Vec3d up, Vec3d along, double size, Placement& place) {
    double lowest = 1e300, highest = -1e300, first = 1e300, last = -1e300;
    for (const Vec3d& p : corners) {
        lowest = fmin(lowest, dot(up, p));
        highest = fmax(highest, dot(up, p));
        first = fmin(first, dot(along, p));
        last = fmax(last, dot(along, p));
    }
    // Written as a negated comparison so that a NaN fails too, as does an empty list of corners.
    if (!(highest - lowest > 0)) fail("the character has no height");
    if (!(last - first > 0)) fail("the character has no length");
    // The scale comes from the extent along "along", which need not be up: an extent of 2 and a
    // size of 3 give 1.5 × kModelPerUnitUp.
    place.scale = size * kModelPerUnitUp / (last - first);
    // Only the part along up is set, in the file's own units: a lowest corner at -0.2 with +y up
    // gives (0, -0.2, 0).
    place.origin = {up.x * lowest, up.y * lowest, up.z * lowest};
}
