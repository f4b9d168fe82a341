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

// Every node's global transform at rest.
void findRestGlobals(Source& s) {
    const size_t n = s.model.nodes.size();
    s.restGlobal.assign(n, Matrix4d::identity());
    std::vector<char> done(n, 0);
    std::vector<int> chain;
    for (size_t i = 0; i < n; ++i) {
        chain.clear();
        for (int at = (int)i; at >= 0 && !done[at]; at = s.parentNode[at]) chain.push_back(at);
        for (size_t k = chain.size(); k-- > 0;) {
            const int node = chain[k], parent = s.parentNode[node];
            s.restGlobal[node] = parent >= 0 ? s.restGlobal[parent] * s.rest[node].local() : s.rest[node].local();
            done[node] = 1;
        }
    }
}

// The root of the tree a node is in.
int treeRoot(const Source& s, int node) {
    while (s.parentNode[node] >= 0) node = s.parentNode[node];
    return node;
}

// A skin's joints, checked; refuses one that names a missing node or one twice.
const std::vector<int>& checkedJoints(const Source& s, int skin) {
    if (skin < 0 || skin >= (int)s.model.skins.size()) fail("skin " + std::to_string(skin) + " does not exist");
    const std::vector<int>& joints = s.model.skins[skin].joints;
    if (joints.empty()) fail("skin " + std::to_string(skin) + " has no joints");
    std::vector<int> sorted = joints;
    std::sort(sorted.begin(), sorted.end());
    for (size_t j = 0; j < sorted.size(); ++j)
        if (sorted[j] < 0 || sorted[j] >= (int)s.model.nodes.size() || (j > 0 && sorted[j] == sorted[j - 1]))
            fail("skin " + std::to_string(skin) + " names a joint node that does not exist, or one twice");
    return joints;
}

// The mesh's name for messages: its own, or its index.
std::string meshName(const tinygltf::Model& model, int mesh) {
    if (mesh >= 0 && mesh < (int)model.meshes.size() && !model.meshes[mesh].name.empty())
        return "mesh \"" + model.meshes[mesh].name + "\"";
    return "mesh " + std::to_string(mesh);
}

// The skeleton's joints: the joints of every skin a mesh uses whose joints lie in
// the first such skin's node tree (skins over another tree are left out, named),
// and, for every mesh without a skin, the node it rides on: the first of itself and
// its ancestors that is a joint or that an animation moves, else its tree's root.
// Returns, per node, whether it is a joint.
std::vector<char> chooseJoints(Source& s) {
    const tinygltf::Model& model = s.model;
    const size_t nodeCount = model.nodes.size();
    if (model.animations.empty()) fail("no animation: the character would never move");
    std::vector<char> animated(nodeCount, 0), isJoint(nodeCount, 0);
    for (const tinygltf::Animation& a : model.animations)
        for (const tinygltf::AnimationChannel& c : a.channels)
            if (c.target_node >= 0 && c.target_node < (int)nodeCount &&
                (c.target_path == "translation" || c.target_path == "rotation" || c.target_path == "scale"))
                animated[c.target_node] = 1;
    s.skinKept.assign(model.skins.size(), 0);
    int tree = -1;
    for (size_t i = 0; i < nodeCount; ++i) {
        const tinygltf::Node& node = model.nodes[i];
        if (node.mesh < 0 || node.skin < 0) continue;
        const std::vector<int>& joints = checkedJoints(s, node.skin);
        if (s.skinKept[node.skin]) continue;
        if (tree < 0) tree = treeRoot(s, joints[0]);
        bool sameTree = true;
        for (int joint : joints) sameTree = sameTree && treeRoot(s, joint) == tree;
        if (!sameTree) continue;  // its meshes are left out, with the reason, by the mesh stage
        s.skinKept[node.skin] = 1;
        for (int joint : joints) isJoint[joint] = 1;
    }
    s.meshJoint.assign(nodeCount, -1);
    std::vector<int> rides(nodeCount, -1);
    for (size_t i = 0; i < nodeCount; ++i) {
        if (model.nodes[i].mesh < 0 || model.nodes[i].skin >= 0) continue;
        int at = (int)i;
        while (at >= 0 && !isJoint[at] && !animated[at]) at = s.parentNode[at];
        rides[i] = at >= 0 ? at : treeRoot(s, (int)i);
    }
    for (size_t i = 0; i < nodeCount; ++i)
        if (rides[i] >= 0) isJoint[rides[i]] = 1;
    return isJoint;
}

// The joints in an order where every parent comes first (by their depth in the
// tree), each one's parent joint, its inverse bind and each kept skin's mapping.
// The skeleton's bind pose is its rest pose, in the scene's space: a skin's
// inverse binds take its vertices from the space the file binds them in (the
// armature's or the mesh's, which exporters may scale or turn) to each joint, and
// the rest pose takes them on into the scene, so the corners, the bind pose and
// every keyframe are in the one space whatever transforms stand above the joints
// and meshes. Each corner follows one joint rigidly, so any bind pose gives the
// same posed character; the file's own inverse binds are kept per skin.
void orderJoints(Source& s, const std::vector<char>& isJoint) {
    const size_t nodeCount = s.model.nodes.size();
    std::vector<int> depth(nodeCount, 0);
    for (size_t i = 0; i < nodeCount; ++i)
        for (int at = s.parentNode[i]; at >= 0; at = s.parentNode[at]) ++depth[i];
    for (size_t i = 0; i < nodeCount; ++i)
        if (isJoint[i]) s.joints.push_back((int)i);
    if (s.joints.empty()) fail("no mesh to bring: the file has no mesh");
    if ((int)s.joints.size() + 1 > kMaxBones)
        fail("the skeleton has " + std::to_string(s.joints.size()) + " joints; the game takes at most " +
             std::to_string(kMaxBones - 1) + " (one bone more is the root)");
    std::stable_sort(s.joints.begin(), s.joints.end(), [&](int a, int b) { return depth[a] < depth[b]; });
    std::vector<int> indexOfNode(nodeCount, -1);
    for (size_t k = 0; k < s.joints.size(); ++k) indexOfNode[s.joints[k]] = (int)k;
    for (int node : s.joints) {
        int parent = -1;
        for (int at = s.parentNode[node]; at >= 0 && parent < 0; at = s.parentNode[at]) parent = indexOfNode[at];
        s.parentJoint.push_back(parent);
    }
    s.inverseBind.assign(s.joints.size(), Matrix4d::identity());
    s.jointOfSkinIndex.assign(s.model.skins.size(), {});
    s.skinInverseBind.assign(s.model.skins.size(), {});
    for (size_t k = 0; k < s.model.skins.size(); ++k) {
        if (!s.skinKept[k]) continue;
        const tinygltf::Skin& skin = s.model.skins[k];
        std::vector<Matrix4d>& inverse = s.skinInverseBind[k];
        inverse.assign(skin.joints.size(), Matrix4d::identity());
        if (skin.inverseBindMatrices >= 0) {
            int width = 0;
            size_t budget = 16 * (size_t)kMaxBones;
            const std::vector<double> m =
                readAccessor(s.model, skin.inverseBindMatrices, "inverse bind matrices", kMaxBones, budget, width);
            if (width != 16 || m.size() / 16 < skin.joints.size())
                fail("the inverse bind matrices are fewer than the joints");
            for (size_t j = 0; j < skin.joints.size(); ++j)
                for (int i = 0; i < 16; ++i) inverse[j].m[i % 4][i / 4] = m[16 * j + i];
        }
        for (size_t j = 0; j < skin.joints.size(); ++j) s.jointOfSkinIndex[k].push_back(indexOfNode[skin.joints[j]]);
    }
    for (size_t k = 0; k < s.joints.size(); ++k)
        if (!invert(s.restGlobal[s.joints[k]], s.inverseBind[k]))
            fail("node " + std::to_string(s.joints[k]) + "'s transform at rest cannot be inverted");
}

// Each mesh without a skin: the joint it rides on.
void findMeshJoints(Source& s) {
    std::vector<int> indexOfNode(s.model.nodes.size(), -1);
    for (size_t k = 0; k < s.joints.size(); ++k) indexOfNode[s.joints[k]] = (int)k;
    for (size_t i = 0; i < s.model.nodes.size(); ++i) {
        if (s.model.nodes[i].mesh < 0 || s.model.nodes[i].skin >= 0) continue;
        int at = (int)i;
        while (at >= 0 && indexOfNode[at] < 0) at = s.parentNode[at];
        s.meshJoint[i] = at >= 0 ? indexOfNode[at] : -1;
    }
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
    findRestGlobals(s);
    orderJoints(s, chooseJoints(s));
    findMeshJoints(s);
    findPoseNodes(s);
}

std::string meshLabel(const tinygltf::Model& model, int mesh) { return meshName(model, mesh); }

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
