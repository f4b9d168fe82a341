// The check of a result before it is called a success: the character posed as the
// game will pose it, from the bind pose and keyframe 0 as written (through the
// game's own skinning), against the size it was scaled to, and the posed mesh's
// extent against its skeleton's. A file whose mesh and skeleton disagree, in a way
// the importer cannot explain, is refused with the measured figures.
// Depends on the game's SkinnedModel (character/), source.h, bone_records.h and
// placement.h. Limits: keyframe 0 alone is measured (the standing pose).
#pragma once

#include <string>
#include <vector>

#include "bone_records.h"
#include "placement.h"
#include "source.h"

// How far the game's pose may stray from the size the character was scaled to,
// and the posed mesh's extent from its joints' spread, as a factor either way.
const double kMostSizeFactor = 3;
const double kMostSpreadFactor = 10;

// What the check measured, in world units (kModelPerUnitUp model units each).
struct ResultSizes {
    double intended;     // the height (or length) asked for
    double posed;        // the same extent of keyframe 0 as the game poses it
    double meshExtent;   // the largest extent of the posed mesh
    double jointSpread;  // the largest extent of its joints (0 with one joint)
};

// Measures keyframe 0 of the written bind pose and keyframes; along is the file's
// axis the size was asked along (up for a height, forward for a length).
ResultSizes measureResult(const Source& s, const Placement& place, const std::vector<BoneRecord>& bind,
                          const std::vector<BoneRecord>& keyframe0, Vec3d along, double intended);

// The refusal of what was measured, with the figures and what to try; empty when
// the result holds together.
std::string resultRefusal(const ResultSizes& sizes);
