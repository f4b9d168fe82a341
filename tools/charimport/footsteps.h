// The footsteps stage: the keyframes of the walk at which a foot is set down, for
// the game's footstep side file "run.steps". A foot is a joint named for a foot or
// an ankle (else, the two lowest joints with no joint below them, one on each side);
// it is set down at the keyframe where it comes to its lowest (within 5% of
// its rise) and stays there into the next keyframe, the cycle wrapping round.
// Depends on source.h, placement.h and walk.h. Limits: a foot that never rises by
// more than 1% of the character's height sets down nowhere.
#pragma once

#include <string>
#include <vector>

#include "placement.h"
#include "source.h"
#include "walk.h"

// The keyframes at which a foot is set down, in order, each once.
std::vector<int> footLandings(const Source& s, const Placement& place, const SampledWalk& walk);
// The side file's text for those keyframes.
std::string stepsText(const std::vector<int>& landings);
