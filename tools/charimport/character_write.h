// Writing the files: the model "terror.txt" (corners in model space, texture
// groups, bind bones), a bitmap per texture group ("terror.bmp", "terror-2.bmp" …)
// the walk "run.txt" and its footstep keyframes "run.steps", as one set of files that appears in the world folder
// whole or not at all. Depends on source.h, bone_records.h, group_picture.h and
// the bitmap writer and output set in tools/common. Limits: numbers are written to six significant digits.
#pragma once

#include <string>
#include <vector>

#include "bone_records.h"
#include "output_set.h"
#include "placement.h"
#include "source.h"

// Writes the character's files into the folder files has taken (made when missing).
// landings are the keyframes where a foot is set down.
void writeCharacter(const Source& s, const Placement& place, const std::vector<BoneRecord>& bind,
                    const std::vector<std::vector<BoneRecord>>& keyframes, const std::vector<int>& landings,
                    OutputSet& files);
