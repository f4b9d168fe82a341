// The skeleton stage; see skeleton.h.
#include "skeleton.h"

#include <algorithm>
#include <string>

#include "gltf_file.h"
#include "limits.h"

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
    for (size_t i = 0; i < nodeCount; ++i) {
        int steps = 0;
        for (int at = s.parentNode[i]; at >= 0; at = s.parentNode[at])
            if (++steps > (int)nodeCount) fail("the nodes' parents form a loop");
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
    auto depth = [&](int node) {
        int d = 0;
        for (int at = s.parentNode[node]; at >= 0; at = s.parentNode[at]) ++d;
        return d;
    };
    std::vector<int> order(theSkin.joints.size());
    for (size_t j = 0; j < order.size(); ++j) order[j] = (int)j;
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return depth(theSkin.joints[a]) < depth(theSkin.joints[b]); });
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
        const std::vector<double> m = readAccessor(s.model, theSkin.inverseBindMatrices, "inverse bind matrices", width);
        if (width != 16 || m.size() / 16 < theSkin.joints.size())
            fail("the inverse bind matrices are fewer than the joints");
        for (size_t j = 0; j < theSkin.joints.size(); ++j)
            for (int i = 0; i < 16; ++i) bySkinIndex[j].m[i % 4][i / 4] = m[16 * j + i];
    }
    s.inverseBind.assign(s.joints.size(), Matrix4d::identity());
    for (size_t j = 0; j < bySkinIndex.size(); ++j) s.inverseBind[s.jointOfSkinIndex[j]] = bySkinIndex[j];
}

}  // namespace

void readSkeleton(Source& s) {
    readNodeTree(s);
    s.skin = findSkin(s);
    orderJoints(s);
    readInverseBinds(s);
}

std::vector<Matrix4d> nodeGlobals(const Source& s, const std::vector<NodeTransform>& local) {
    const size_t n = s.model.nodes.size();
    std::vector<Matrix4d> out(n);
    std::vector<int> done(n, 0);
    for (size_t i = 0; i < n; ++i) {
        // Walk up to the first finished ancestor, then down again.
        std::vector<int> chain;
        for (int at = (int)i; at >= 0 && !done[at]; at = s.parentNode[at]) chain.push_back(at);
        for (size_t k = chain.size(); k-- > 0;) {
            const int node = chain[k];
            const int parent = s.parentNode[node];
            out[node] = parent >= 0 ? out[parent] * local[node].local() : local[node].local();
            done[node] = 1;
        }
    }
    return out;
}
