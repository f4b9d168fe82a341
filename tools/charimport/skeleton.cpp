// The skeleton stage; see skeleton.h.
#include "skeleton.h"

#include <algorithm>
#include <string>

#include "gltf_file.h"
#include "import_limits.h"

namespace {

NodeTransform restTransform(const tinygltf::Node& node) {
    NodeTransform n;
    if (node.matrix.size() == 16) {
        n.hasMatrix = true;
        for (int i = 0; i < 16; ++i) n.matrix.m[i % 4][i / 4] = node.matrix[i];  // columns first
        return n;
    }
    for (size_t i = 0; i < 3 && i < node.translation.size(); ++i) n.t[i] = node.translation[i];
    for (size_t i = 0; i < 4 && i < node.rotation.size(); ++i) n.q[i] = node.rotation[i];
    for (size_t i = 0; i < 3 && i < node.scale.size(); ++i) n.s[i] = node.scale[i];
    return n;
}

// Each node's parent and rest transform; refuses a child named twice and loops.
void readNodeTree(Source& s) {
    const tinygltf::Model& model = s.model;
    const size_t nodeCount = model.nodes.size();
    if (nodeCount > (size_t)kMaxNodes) fail("more than " + std::to_string(kMaxNodes) + " nodes");
    s.parentNode.assign(nodeCount, -1);
    for (size_t i = 0; i < nodeCount; ++i) {
        checkNode(model.nodes[i], (int)i);
        for (int child : model.nodes[i].children) {
            if (child < 0 || child >= (int)nodeCount || s.parentNode[child] != -1 || child == (int)i)
                fail("node " + std::to_string(i) + " has a child that does not exist or has two parents");
            s.parentNode[child] = (int)i;
        }
        s.rest.push_back(restTransform(model.nodes[i]));
    }
    // Each node has one parent at most, so a walk up either reaches a root or a
    // node met on the same walk (a loop); nodes already walked are not walked again.
    std::vector<int> walked(nodeCount, -1);  // the node whose walk first met it
    for (size_t i = 0; i < nodeCount; ++i)
        for (int at = (int)i; at >= 0 && walked[at] != (int)i; at = s.parentNode[at]) {
            if (walked[at] >= 0) break;
            walked[at] = (int)i;
            if (s.parentNode[at] >= 0 && walked[s.parentNode[at]] == (int)i) fail("the nodes' parents form a loop");
        }
}

// The skin of the first skinned mesh, checked.
int findSkin(const Source& s) {
    const tinygltf::Model& model = s.model;
    int skin = -1;
    for (size_t i = 0; i < model.nodes.size() && skin < 0; ++i)
        if (model.nodes[i].mesh >= 0 && model.nodes[i].skin >= 0) skin = model.nodes[i].skin;
    if (skin < 0) fail("no skinned mesh: the file has no node with both a mesh and a skin");
    if (skin >= (int)model.skins.size()) fail("skin " + std::to_string(skin) + " does not exist");
    if (model.animations.empty()) fail("no animation: the character would never move");
    const tinygltf::Skin& theSkin = model.skins[skin];
    if (theSkin.joints.empty()) fail("the skin has no joints");
    if ((int)theSkin.joints.size() + 1 > kMaxBones)
        fail("the skin has " + std::to_string(theSkin.joints.size()) + " joints; the game takes at most " +
             std::to_string(kMaxBones - 1) + " (one bone more is the root)");
    return skin;
}

// The skin's joints in an order where every parent comes first (by their depth in
// the tree), with each one's parent joint.
void orderJoints(Source& s) {
    const tinygltf::Skin& theSkin = s.model.skins[s.skin];
    const size_t nodeCount = s.model.nodes.size();
    std::vector<int> skinIndexOfNode(nodeCount, -1);
    for (size_t j = 0; j < theSkin.joints.size(); ++j) {
        const int node = theSkin.joints[j];
        if (node < 0 || node >= (int)nodeCount || skinIndexOfNode[node] >= 0)
            fail("the skin names a joint node that does not exist, or one twice");
        skinIndexOfNode[node] = (int)j;
    }
    std::vector<int> depth(theSkin.joints.size(), 0);
    for (size_t j = 0; j < depth.size(); ++j)
        for (int at = s.parentNode[theSkin.joints[j]]; at >= 0; at = s.parentNode[at]) ++depth[j];
    std::vector<int> order(theSkin.joints.size());
    for (size_t j = 0; j < order.size(); ++j) order[j] = (int)j;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return depth[a] < depth[b]; });
    s.jointOfSkinIndex.assign(order.size(), 0);
    for (size_t k = 0; k < order.size(); ++k) s.jointOfSkinIndex[order[k]] = (int)k;
    for (size_t k = 0; k < order.size(); ++k) {
        const int node = theSkin.joints[order[k]];
        s.joints.push_back(node);
        int parent = -1;
        for (int at = s.parentNode[node]; at >= 0 && parent < 0; at = s.parentNode[at])
            if (skinIndexOfNode[at] >= 0) parent = s.jointOfSkinIndex[skinIndexOfNode[at]];
        s.parentJoint.push_back(parent);
    }
}

// Inverse bind matrices in joint order (the identity when the skin gives none).
void readInverseBinds(Source& s) {
    const tinygltf::Skin& theSkin = s.model.skins[s.skin];
    std::vector<Matrix4d> bySkinIndex(theSkin.joints.size(), Matrix4d::identity());
    if (theSkin.inverseBindMatrices >= 0) {
        int width = 0;
        size_t budget = 16 * (size_t)kMaxBones;
        const std::vector<double> m =
            readAccessor(s.model, theSkin.inverseBindMatrices, "inverse bind matrices", kMaxBones, budget, width);
        if (width != 16 || m.size() / 16 < theSkin.joints.size())
            fail("the inverse bind matrices are fewer than the joints");
        for (size_t j = 0; j < theSkin.joints.size(); ++j)
            for (int i = 0; i < 16; ++i) bySkinIndex[j].m[i % 4][i / 4] = m[16 * j + i];
    }
    s.inverseBind.assign(s.joints.size(), Matrix4d::identity());
    for (size_t j = 0; j < bySkinIndex.size(); ++j) s.inverseBind[s.jointOfSkinIndex[j]] = bySkinIndex[j];
}

// The nodes a pose needs, the joints and their ancestors, parents first.
void findPoseNodes(Source& s) {
    const size_t nodeCount = s.model.nodes.size();
    std::vector<int> depth(nodeCount, -1);
    std::vector<int> chain;
    for (int joint : s.joints) {
        chain.clear();
        for (int at = joint; at >= 0 && depth[at] < 0; at = s.parentNode[at]) chain.push_back(at);
        for (size_t k = chain.size(); k-- > 0;) {
            const int parent = s.parentNode[chain[k]];
            depth[chain[k]] = parent >= 0 ? depth[parent] + 1 : 0;
            s.poseNodes.push_back(chain[k]);
        }
    }
    std::stable_sort(s.poseNodes.begin(), s.poseNodes.end(), [&](int a, int b) { return depth[a] < depth[b]; });
    s.poseIndex.assign(nodeCount, -1);
    for (size_t i = 0; i < s.poseNodes.size(); ++i) s.poseIndex[s.poseNodes[i]] = (int)i;
    for (int node : s.poseNodes) {
        const int parent = s.parentNode[node];
        s.poseParent.push_back(parent >= 0 ? s.poseIndex[parent] : -1);
    }
}

}  // namespace

void readSkeleton(Source& s) {
    readNodeTree(s);
    s.skin = findSkin(s);
    orderJoints(s);
    readInverseBinds(s);
    findPoseNodes(s);
}

std::vector<Matrix4d> jointGlobals(const Source& s, const std::vector<NodeTransform>& local) {
    std::vector<Matrix4d> global(s.poseNodes.size());
    for (size_t i = 0; i < s.poseNodes.size(); ++i) {
        const int parent = s.poseParent[i];
        global[i] = parent >= 0 ? global[parent] * local[i].local() : local[i].local();
    }
    std::vector<Matrix4d> out;
    for (int node : s.joints) out.push_back(global[s.poseIndex[node]]);
    return out;
}
