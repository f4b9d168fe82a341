// The footsteps stage. Depends on source.h, placement.h and walk.h.
#include "footsteps.h"

#include <ctype.h>

#include <algorithm>

namespace {

// Whether a joint's name says it is a foot or an ankle (toes are left out).
bool namedFoot(std::string name) {
    for (char& c : name) c = (char)tolower((unsigned char)c);
    return (name.find("foot") != std::string::npos || name.find("ankle") != std::string::npos) &&
           name.find("toe") == std::string::npos;
}

// The joints that are the feet, as indices into s.joints.
std::vector<int> feet(const Source& s, const Placement& place, const SampledWalk& walk) {
    std::vector<int> named;
    for (size_t j = 0; j < s.joints.size(); ++j)
        if (namedFoot(s.model.nodes[(size_t)s.joints[j]].name)) named.push_back((int)j);
    if (!named.empty()) return named;
    // No names to go by: the lowest joint with no joint below it, and the lowest
    // such on the other side of the middle.
    std::vector<bool> hasChild(s.joints.size(), false);
    for (size_t j = 0; j < s.joints.size(); ++j)
        if (s.parentJoint[j] >= 0) hasChild[(size_t)s.parentJoint[j]] = true;
    std::vector<std::pair<double, int>> leaves;
    for (size_t j = 0; j < s.joints.size(); ++j)
        if (!hasChild[j]) leaves.push_back({place.toModel(walk.poses[0][j].apply({0, 0, 0})).z, (int)j});
    std::sort(leaves.begin(), leaves.end());
    std::vector<int> found;
    if (leaves.empty()) return found;
    found.push_back(leaves[0].second);
    const double side = place.toModel(walk.poses[0][(size_t)leaves[0].second].apply({0, 0, 0})).x;
    for (size_t i = 1; i < leaves.size(); ++i) {
        const double x = place.toModel(walk.poses[0][(size_t)leaves[i].second].apply({0, 0, 0})).x;
        if ((x < 0) != (side < 0)) {
            found.push_back(leaves[i].second);
            break;
        }
    }
    return found;
}

}  // namespace

std::vector<int> footLandings(const Source& s, const Placement& place, const SampledWalk& walk) {
    std::vector<int> landings;
    const int n = (int)walk.poses.size();
    if (n < 3) return landings;
    double tallest = 0;
    for (const Vec3d& p : posedPoints(s, walk.poses[0])) tallest = std::max(tallest, place.toModel(p).z);
    for (int joint : feet(s, place, walk)) {
        std::vector<double> height((size_t)n);
        for (int k = 0; k < n; ++k) height[(size_t)k] = place.toModel(walk.poses[(size_t)k][(size_t)joint].apply({0, 0, 0})).z;
        const double low = *std::min_element(height.begin(), height.end());
        const double high = *std::max_element(height.begin(), height.end());
        if (high - low <= 0.01 * tallest) continue;
        const double down = low + (high - low) / 20;
        for (int k = 0; k < n; ++k) {
            const bool now = height[(size_t)k] <= down;
            const bool next = height[(size_t)((k + 1) % n)] <= down;
            const bool before = height[(size_t)((k + n - 1) % n)] <= down;
            if (now && next && !before) landings.push_back(k);
        }
    }
    std::sort(landings.begin(), landings.end());
    landings.erase(std::unique(landings.begin(), landings.end()), landings.end());
    return landings;
}

std::string stepsText(const std::vector<int>& landings) {
    std::string text = "steps 1\n# keyframes of run.txt at which a foot is set down\n";
    for (int k : landings) text += "land " + std::to_string(k) + "\n";
    return text;
}
