// Writing every file a checked roombuild plan holds, whole or not at all.
// Depends on world_plan.h.
#pragma once

#include "world_plan.h"

// Writes every output under its temporary name, scene by scene, then renames them
// all into place; on any failure removes what it wrote. False on failure (reported).
bool writeAll(const Build& build);
