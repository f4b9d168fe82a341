// What charimport reads from the file, as one record the stages fill in turn: the
// glTF model itself, the skeleton (node tree, rest transforms, the skin's joints
// parents first, their inverse binds) and the mesh (triangle corners with their
// joint and texture group, and what each group's bitmap is made from).
// Depends on tinygltf and math/matrix4d.h. Limits: the skins of one node hierarchy
// (the first skinned mesh's) per character.
#pragma once

#include <string>
#include <vector>

#include <tiny_gltf.h>

#include "math/matrix4d.h"

// One node's local transform as translation, rotation and scale (or a matrix).
struct NodeTransform {
    double t[3] = {0, 0, 0};
    double q[4] = {0, 0, 0, 1};
    double s[3] = {1, 1, 1};
    bool hasMatrix = false;
    Matrix4d matrix = Matrix4d::identity();

    // The transform as one matrix.
    Matrix4d local() const { return hasMatrix ? matrix : fromTrs(t, q, s); }
};

// One triangle corner: place in the skeleton's bind space, texture coordinate
// (glTF's, top down), the joint (index into joints) of its largest weight or the
// one its mesh rides on, its group.
struct Corner {
    Vec3d position;
    double uv[2];
    int joint;
    int group;
    double colour[3];  // the vertex colour (white without one)
};

// A place on a joint that one or more corners share: what the extent of a pose is
// worked out from (corners sharing a vertex pose to the same point).
struct PosedPoint {
    Vec3d position;
    int joint;
};

// What a texture group's bitmap is made from.
struct GroupSource {
    int image;          // an image; kPlainColour or kVertexColours
    double factor[4];   // the material's base colour factor
};

// Group sources that are not images: the material's colour alone, or its colour
// times each triangle's vertex colours, baked into a palette of every colour at
// five bits a channel (2 × 2 texels each, 512 × 256 in all); each triangle takes
// the mean of its corners' colours.
const int kPlainColour = -1;
const int kVertexColours = -2;
const int kPaletteLevels = 32;
const int kPaletteWidth = 512;
const int kPaletteHeight = 256;

// Everything read from the file that the conversion needs.
struct Source {
    tinygltf::Model model;
    std::vector<int> parentNode;         // per node, -1 for a root
    std::vector<NodeTransform> rest;     // per node
    std::vector<int> joints;             // the skeleton's joint nodes, parents first
    std::vector<int> parentJoint;        // per entry of joints: index into joints, or -1
    std::vector<Matrix4d> inverseBind;   // per entry of joints
    std::vector<Matrix4d> restGlobal;    // per node: its global transform at rest
    // Per skin of the file: whether its meshes come along (its joints are in the
    // skeleton's hierarchy), each of its joints' index into joints, and its own
    // inverse bind matrices (which may differ from the skeleton's).
    std::vector<char> skinKept;
    std::vector<std::vector<int>> jointOfSkinIndex;
    std::vector<std::vector<Matrix4d>> skinInverseBind;
    // Per node with a mesh and no skin: the joint (index into joints) it rides on
    // rigidly, or -1.
    std::vector<int> meshJoint;
    // What the mesh stage kept and left out, for the summary.
    int meshesKept = 0;
    size_t trianglesLeftOut = 0;
    std::vector<std::string> leftOut;    // "12 triangles of mesh "arm": lines, not triangles"
    std::vector<std::string> ignored;    // "morph targets of mesh "face""
    std::vector<int> poseNodes;          // the joints and their ancestors, parents first
    std::vector<int> poseParent;         // per entry of poseNodes: its parent's entry, or -1
    std::vector<int> poseIndex;          // per node: its entry in poseNodes, or -1
    std::vector<Corner> corners;
    std::vector<GroupSource> groups;
    std::vector<PosedPoint> points;      // the corners' distinct places and joints
};
