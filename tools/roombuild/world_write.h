// Writing every file a checked roombuild plan holds, whole or not at all.
// Depends on world_plan.h and the output set in tools/common.
#pragma once

#include "output_set.h"
#include "world_plan.h"

// Writes every output into the set's staging folder, scene by scene, then puts them
// all in place together; on any failure nothing is put in place. False on failure
// (reported).
bool writeAll(const Build& build, OutputSet& files);
