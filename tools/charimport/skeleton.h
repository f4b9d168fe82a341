// The skeleton stage: the node tree (parents, rest transforms, no loops); the
// skeleton's joints, parents first: those of every skin a mesh uses over the node
// tree of the first skinned mesh's skin (several skins are merged into one
// skeleton; skins over another tree are left out), and for each mesh without a skin
// the node it moves with (itself or its nearest ancestor that is a joint or that an
// animation moves, else its tree's root); each joint's parent joint and inverse
// bind matrix, the nodes a pose needs (joints and their ancestors); and the joints'
// global transforms from those nodes' local ones.
// Depends on source.h and gltf_file.h. Limits: at most kMaxBones − 1 joints and
// kMaxNodes nodes.
#pragma once

#include <string>
#include <vector>

#include "source.h"

// Fills s's node tree, joints and inverse binds from s.model.
void readSkeleton(Source& s);

// A mesh as messages name it: mesh "its name", or mesh N.
std::string meshLabel(const tinygltf::Model& model, int mesh);

// The global transform of every joint (in s.joints order), from the local
// transforms of s.poseNodes (one per entry).
std::vector<Matrix4d> jointGlobals(const Source& s, const std::vector<NodeTransform>& local);
