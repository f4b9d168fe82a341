// The skeleton stage: the node tree (parents, rest transforms, no loops), the
// character's skin and its joints put parents first, each joint's parent joint and
// inverse bind matrix; and the global transforms of a set of local ones.
// Depends on source.h and gltf_file.h. Limits: the first node with both a mesh and
// a skin names the character's skin; at most kMaxBones − 1 joints.
#pragma once

#include <vector>

#include "source.h"

// Fills s's node tree, skin, joints and inverse binds from s.model.
void readSkeleton(Source& s);

// The global transform of every node, from the given local transforms.
std::vector<Matrix4d> nodeGlobals(const Source& s, const std::vector<NodeTransform>& local);
