// The skeleton stage: the node tree (parents, rest transforms, no loops), the
// character's skin and its joints put parents first, each joint's parent joint and
// inverse bind matrix, the nodes a pose needs (joints and their ancestors); and
// the joints' global transforms from those nodes' local ones.
// Depends on source.h and gltf_file.h. Limits: the first node with both a mesh and
// a skin names the character's skin; at most kMaxBones − 1 joints and kMaxNodes
// nodes.
#pragma once

#include <vector>

#include "source.h"

// Fills s's node tree, skin, joints and inverse binds from s.model.
void readSkeleton(Source& s);

// The global transform of every joint (in s.joints order), from the local
// transforms of s.poseNodes (one per entry).
std::vector<Matrix4d> jointGlobals(const Source& s, const std::vector<NodeTransform>& local);
