// Placement: how the file's space becomes the game's model space. The up and
// forward axes (given, or found from the extent of a pose), the turn that makes
// the character stand Z up facing -Y, the scale to a height and the origin that
// stands the rest pose's lowest point on the floor.
// Depends on math/matrix4d.h and gltf_file.h (for its failures).
// Limits: axes are the six signed coordinate axes only.
#pragma once

#include <string>
#include <vector>

#include "math/matrix4d.h"

// The file's space into the game's model space: model = scale · axes · (p − origin).
struct Placement {
    Vec3d rows[3];  // model X (the character's left), Y (its back), Z (up) in file axes
    double scale;
    Vec3d origin;

    // A point of the file in model space.
    Vec3d toModel(Vec3d p) const {
        const Vec3d d = {p.x - origin.x, p.y - origin.y, p.z - origin.z};
        return {scale * dot(rows[0], d), scale * dot(rows[1], d), scale * dot(rows[2], d)};
    }
    // A direction of the file in model axes, unscaled.
    Vec3d axes(Vec3d v) const { return {dot(rows[0], v), dot(rows[1], v), dot(rows[2], v)}; }
};

// Picks the up and forward axes: given as "+y", "-z" …, +y up when not given (as
// glTF defines it), or with "auto" up found as the axis the pose's corners extend
// furthest along.
void chooseAxes(const std::string& upText, const std::string& forwardText, const std::vector<Vec3d>& corners,
                Vec3d& up, Vec3d& forward);

// The placement that turns up to model Z and forward to model -Y, unscaled.
Placement turnedPlacement(Vec3d up, Vec3d forward);

// Scales place so the pose's corners span size world units along `along` (up for
// a height, forward for a length), with the lowest of them along up on the floor.
void standOnFloor(const std::vector<Vec3d>& corners, Vec3d up, Vec3d along, double size, Placement& place);
