// Box overlap. (Arrives with the interaction pass.)
#include "player/box_test.h"

bool boxesOverlap(TriggerBox, TriggerBox, Vec3&) { return false; }
