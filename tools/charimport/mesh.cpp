// The mesh stage; see mesh.h.
#include "mesh.h"

#include <math.h>
#include <stdio.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "gltf_file.h"
#include "import_limits.h"
#include "skeleton.h"

namespace {

// One primitive's vertex data, read and checked against its POSITION count.
struct PrimitiveData {
    std::vector<double> positions;
    // Two numbers per vertex, or empty when the primitive has no TEXCOORD_0.
    std::vector<double> uvs;
    std::vector<int> joint;      // per vertex, into s.joints
    std::vector<int> skinJoint;  // per vertex of a skinned primitive, into its skin's joints
    // Three to a triangle, each checked to be below vertexCount; a primitive without indices gets
    // 0, 1, 2 and so on.
    std::vector<size_t> indices;
    // colourWidth numbers per vertex (3 or 4), or empty without COLOR_0.
    std::vector<double> colours;
    int colourWidth = 0;
    // The count of POSITION. Other attributes may hold more elements than this but not fewer, so
    // one vertex number indexes them all.
    size_t vertexCount = 0;
};

// The accessor of a primitive's attribute, or -1.
int attributeOf(const tinygltf::Primitive& primitive, const char* name) {
    auto it = primitive.attributes.find(name);
    return it == primitive.attributes.end() ? -1 : it->second;
}

// The joint of each vertex's largest weight over every JOINTS_n/WEIGHTS_n set.
void readStrongestJoints(const Source& s, int skin, const tinygltf::Primitive& primitive, size_t& budget,
                         PrimitiveData& d) {
    // The skin's own joint list bounds the numbers in JOINTS_n; jointOfSkinIndex then turns such a
    // number into one of s.joints. Both are kept, since toBindSpace needs the skin's own inverse
    // bind matrix as well.
    const size_t skinJoints = s.model.skins[skin].joints.size();
    d.skinJoint.assign(d.vertexCount, 0);
    d.joint.assign(d.vertexCount, 0);
    // Starting below zero lets a weight of 0 win the first comparison, so a vertex whose weights
    // are all 0 still takes the first joint it names.
    std::vector<double> best(d.vertexCount, -1);
    for (int set = 0;; ++set) {
        const std::string suffix = std::to_string(set);
        const int joints = attributeOf(primitive, ("JOINTS_" + suffix).c_str());
        const int weights = attributeOf(primitive, ("WEIGHTS_" + suffix).c_str());
        // Sets are numbered without gaps, so the first one lacking either half ends the search.
        // readPrimitiveData has already made sure that set 0 is there.
        if (joints < 0 || weights < 0) break;
        int jw = 0, ww = 0;
        const std::vector<double> j =
            readAccessor(s.model, joints, ("JOINTS_" + suffix).c_str(), kMaxVertices, budget, jw);
        const std::vector<double> w =
            readAccessor(s.model, weights, ("WEIGHTS_" + suffix).c_str(), kMaxVertices, budget, ww);
        if (jw != 4 || ww != 4 || j.size() / 4 < d.vertexCount || w.size() / 4 < d.vertexCount)
            fail("JOINTS_" + suffix + " or WEIGHTS_" + suffix + " does not fit POSITION");
        for (size_t v = 0; v < d.vertexCount; ++v)
            for (int c = 0; c < 4; ++c) {
                // A joint number beyond an int (a 32-bit or float JOINTS_n) is named
                // as it stands; within one it is taken as the whole number below.
                const double named = j[4 * v + c];
                // Converting a double outside int's range is undefined in C++, so the range is
                // tested first and -1 stands in for a number that does not fit, which the check
                // below refuses.
                const bool fitsInt = named > -2147483648.0 && named < 2147483648.0;
                const int jointIndex = fitsInt ? (int)named : -1;
                // The strict comparison leaves a tie with the earlier slot: joints 4, 7, 2, 0 with
                // weights 0.3, 0.5, 0.5, 0 give joint 7. A joint number is checked only when its
                // weight wins, so filler in a slot that loses does not refuse the file.
                if (w[4 * v + c] > best[v]) {
                    if (jointIndex < 0 || jointIndex >= (int)skinJoints) {
                        char text[32];
                        snprintf(text, sizeof text, "%.0f", named);
                        fail("a vertex names joint " + (fitsInt ? std::to_string(jointIndex) : std::string(text)) +
                             "; the skin has " + std::to_string(skinJoints));
                    }
                    best[v] = w[4 * v + c];
                    d.joint[v] = s.jointOfSkinIndex[skin][jointIndex];
                    d.skinJoint[v] = jointIndex;
                }
            }
    }
}

// Moves the vertices into the skeleton's bind space: a skinned vertex by its
// joint's bind against its own skin's (the same where the skins agree); a vertex
// of a mesh without a skin from its node to the joint it rides on, as it stands at
// rest.
void toBindSpace(const Source& s, const tinygltf::Node& node, int nodeIndex, PrimitiveData& d) {
    // Binds are inverted on first use and kept, so a matrix that cannot be inverted stops the
    // import only when a vertex depends on it. The vector keeps its size from here on, which keeps
    // the references bindOf returns valid.
    std::vector<Matrix4d> bind(s.joints.size());
    std::vector<char> made(s.joints.size(), 0);
    auto bindOf = [&](int joint) -> const Matrix4d& {
        if (!made[joint] && !invert(s.inverseBind[joint], bind[joint]))
            fail("an inverse bind matrix cannot be inverted");
        made[joint] = 1;
        return bind[joint];
    };
    Matrix4d rigid = Matrix4d::identity();
    if (node.skin < 0) {
        Matrix4d jointRestInverse;
        const int joint = s.meshJoint[nodeIndex];
        if (!invert(s.restGlobal[s.joints[joint]], jointRestInverse))
            fail("node " + std::to_string(s.joints[joint]) + "'s transform at rest cannot be inverted");
        // Read from right to left: the node's rest transform takes the vertex to the world, the
        // joint's inverse rest takes it into the joint, and the joint's bind places it in bind
        // space. With plain shifts, a node at height 13, its joint at 12 at rest and at 10 in the
        // bind, a vertex at 1 goes to 14, then 2, then 12.
        rigid = bindOf(joint) * jointRestInverse * s.restGlobal[nodeIndex];
    }
    for (size_t v = 0; v < d.vertexCount; ++v) {
        // A skinned vertex goes into its joint through its own skin's inverse bind and out through
        // the skeleton's bind for that joint. The mesh node's own transform is left out, as glTF
        // prescribes for skinned meshes.
        const Matrix4d m = node.skin < 0 ? rigid : bindOf(d.joint[v]) * s.skinInverseBind[node.skin][d.skinJoint[v]];
        const Vec3d p = m.apply({d.positions[3 * v], d.positions[3 * v + 1], d.positions[3 * v + 2]});
        d.positions[3 * v] = p.x;
        d.positions[3 * v + 1] = p.y;
        d.positions[3 * v + 2] = p.z;
    }
}

// Positions, texture coordinates, joints, indices and vertex colours of a primitive
// of the mesh of node nodeIndex, in the skeleton's bind space.
PrimitiveData readPrimitiveData(const Source& s, int nodeIndex, const tinygltf::Primitive& primitive, size_t& budget) {
    const tinygltf::Model& model = s.model;
    const tinygltf::Node& node = model.nodes[nodeIndex];
    if (attributeOf(primitive, "POSITION") < 0) fail("a primitive has no POSITION");
    // Checked before anything is read, because readStrongestJoints would simply stop at a missing
    // set 0 and leave the vertices on joint 0.
    if (node.skin >= 0 && (attributeOf(primitive, "JOINTS_0") < 0 || attributeOf(primitive, "WEIGHTS_0") < 0))
        fail("a primitive of the skinned " + meshLabel(model, node.mesh) + " has no JOINTS_0 or WEIGHTS_0");
    PrimitiveData d;
    int width = 0;
    d.positions = readAccessor(model, attributeOf(primitive, "POSITION"), "POSITION", kMaxVertices, budget, width);
    if (width != 3) fail("POSITION is not VEC3");
    d.vertexCount = d.positions.size() / 3;
    if (attributeOf(primitive, "TEXCOORD_0") >= 0)
        d.uvs = readAccessor(model, attributeOf(primitive, "TEXCOORD_0"), "TEXCOORD_0", kMaxVertices, budget, width);
    // width holds the texture coordinates' width only if they were read just above; otherwise uvs
    // is empty and the test stops before looking at it.
    if (!d.uvs.empty() && (width != 2 || d.uvs.size() / 2 < d.vertexCount)) fail("TEXCOORD_0 does not fit POSITION");
    if (node.skin >= 0) {
        readStrongestJoints(s, node.skin, primitive, budget, d);
    } else {
        d.joint.assign(d.vertexCount, s.meshJoint[nodeIndex]);
    }
    // Needs the joints chosen just above, and changes the positions in place, so it must run
    // exactly once per primitive.
    toBindSpace(s, node, nodeIndex, d);
    if (primitive.indices >= 0) {
        // The 2 extra allow a list with one or two indices left over after its last whole
        // triangle; addTriangles drops them.
        const std::vector<double> list =
            readAccessor(model, primitive.indices, "indices", 3 * (size_t)kMaxTriangles + 2, budget, width);
        for (double v : list) {
            // Compared as a double before the cast, so a negative or oversized index never becomes
            // a size_t. addTriangles uses these numbers without a further check.
            if (v < 0 || v >= d.vertexCount) fail("an index points past the primitive's vertices");
            d.indices.push_back((size_t)v);
        }
    } else {
        for (size_t v = 0; v < d.vertexCount; ++v) d.indices.push_back(v);
    }
    // Vertex colours, used where the material has no texture.
    if (attributeOf(primitive, "COLOR_0") >= 0) {
        d.colours = readAccessor(model, attributeOf(primitive, "COLOR_0"), "COLOR_0", kMaxVertices, budget, d.colourWidth);
        if ((d.colourWidth != 3 && d.colourWidth != 4) || d.colours.size() / d.colourWidth < d.vertexCount)
            fail("COLOR_0 does not fit POSITION");
    }
    return d;
}

// The texture group a primitive's material gives: its base colour texture, or its
// colour (times the vertex colours when the primitive has them).
GroupSource groupSourceOf(const tinygltf::Model& model, const tinygltf::Primitive& primitive, bool hasColours) {
    // White is the starting colour, so a primitive without a material, or a factor with fewer than
    // four numbers, keeps 1 in the places not given.
    GroupSource source = {kPlainColour, {1, 1, 1, 1}};
    if (primitive.material >= 0) {
        if (primitive.material >= (int)model.materials.size()) fail("a primitive names a missing material");
        const tinygltf::Material& material = model.materials[primitive.material];
        const std::vector<double>& f = material.pbrMetallicRoughness.baseColorFactor;
        for (size_t c = 0; c < 4 && c < f.size(); ++c) {
            if (!std::isfinite(f[c])) fail("material " + material.name + ": a colour that is not finite");
            source.factor[c] = f[c];
        }
        const int texture = material.pbrMetallicRoughness.baseColorTexture.index;
        if (texture >= 0) {
            if (texture >= (int)model.textures.size() || model.textures[texture].source < 0 ||
                model.textures[texture].source >= (int)model.images.size())
                fail("material " + material.name + ": its texture has no image");
            source.image = model.textures[texture].source;
            const tinygltf::Image& image = model.images[source.image];
            // The bytes the picture stage will index, worked out in 64 bits with negative sizes
            // taken as 0: 1024 × 1024 with 4 components of 16 bits needs 8388608. An image holding
            // fewer is refused here, before resampledImage reads it.
            const uint64_t holds = (uint64_t)std::max(image.width, 0) * std::max(image.height, 0) *
                                   std::max(image.component, 0) * (image.bits == 16 ? 2 : 1);
            if (image.image.empty() || image.width <= 0 || image.height <= 0 || image.component <= 0 ||
                image.image.size() < holds)
                fail("image " + std::to_string(source.image) + " (" + image.uri + "): could not be read");
        }
    }
    // A texture takes precedence: vertex colours choose the palette only when the material has
    // none.
    if (source.image == kPlainColour && hasColours) source.image = kVertexColours;
    return source;
}

// Points a triangle's corners at the palette cell of their mean colour.
void usePaletteCell(Corner* t, const GroupSource& source) {
    int cell = 0;
    for (int i = 0; i < 3; ++i) {
        // Red values of 1, 0.5 and 0 have the mean 0.5, and a factor of 0.8 makes it 0.4. The
        // factor goes in here because the palette picture itself is not tinted.
        const double mean = (t[0].colour[i] + t[1].colour[i] + t[2].colour[i]) / 3 * source.factor[i];
        const int level = (int)lround(fmin(fmax(mean, 0), 1) * (kPaletteLevels - 1));
        // Red ends up as the highest digit and blue as the lowest, the order in which
        // palettePicture takes the number apart.
        cell = cell * kPaletteLevels + level;
    }
    const int x = cell % (kPaletteWidth / 2) * 2, y = cell / (kPaletteWidth / 2) * 2;
    for (int c = 0; c < 3; ++c) {
        // x + 1 is the middle of a cell two texels wide, so a bilinear sample there blends four
        // texels of the same colour and nothing from the neighbouring cells.
        t[c].uv[0] = (x + 1.0) / kPaletteWidth;
        t[c].uv[1] = 1 - (y + 1.0) / kPaletteHeight;  // glTF counts v from the top
    }
}

// Notes a primitive left out, with its triangle count (from its index or vertex
// count) and the reason, for the summary.
void leaveOut(Source& s, const tinygltf::Primitive& primitive, const std::string& mesh, const std::string& why) {
    const int list = primitive.indices >= 0 ? primitive.indices : attributeOf(primitive, "POSITION");
    size_t triangles = 0;
    // The accessor number is checked here because the primitive is left out without its accessors
    // being read; a bad one just counts as no triangles.
    const size_t count = list >= 0 && list < (int)s.model.accessors.size() ? s.model.accessors[list].count : 0;
    if (primitive.mode == TINYGLTF_MODE_TRIANGLES || primitive.mode == -1) triangles = count / 3;
    // A strip or fan adds one triangle with each vertex after the second: 12 indices make 10
    // triangles, where a list of 12 makes 4. Points and lines keep 0.
    if ((primitive.mode == TINYGLTF_MODE_TRIANGLE_STRIP || primitive.mode == TINYGLTF_MODE_TRIANGLE_FAN) && count > 2)
        triangles = count - 2;
    s.trianglesLeftOut += triangles;
    s.leftOut.push_back(std::to_string(triangles) + " triangle" + (triangles == 1 ? "" : "s") + " of " + mesh + ": " +
                        why);
}

// Refuses a primitive whose index (or vertex) count alone would take the
// character past kMaxTriangles, before any of it is read.
void refuseTooManyTriangles(const Source& s, const tinygltf::Primitive& primitive) {
    const int list = primitive.indices >= 0 ? primitive.indices : attributeOf(primitive, "POSITION");
    if (list < 0 || list >= (int)s.model.accessors.size()) return;  // refused with its reason when read
    // The subtraction cannot wrap below zero, because addTriangles fails as soon as s.corners
    // holds more than kMaxTriangles triangles.
    if (s.model.accessors[list].count / 3 > (size_t)kMaxTriangles - s.corners.size() / 3)
        fail("more than " + std::to_string(kMaxTriangles) + " triangles; the game takes at most that");
}

// Appends the primitive's triangles to s.corners in the given group.
void addTriangles(Source& s, const PrimitiveData& d, const GroupSource& source, int group) {
    // One or two indices after the last whole triangle are dropped: 8 indices give 2 triangles.
    for (size_t k = 0; k + 2 < d.indices.size(); k += 3) {
        for (int c = 0; c < 3; ++c) {
            const size_t v = d.indices[k + c];
            Corner corner;
            corner.position = {d.positions[3 * v], d.positions[3 * v + 1], d.positions[3 * v + 2]};
            corner.uv[0] = d.uvs.empty() ? 0.5 : d.uvs[2 * v];
            corner.uv[1] = d.uvs.empty() ? 0.5 : d.uvs[2 * v + 1];
            // Without an image the file's texture coordinates mean nothing, so the corner points
            // at the middle of the picture; for vertex colours usePaletteCell then replaces this.
            if (source.image < 0) corner.uv[0] = corner.uv[1] = 0.5;
            corner.joint = d.joint[v];
            corner.group = group;
            for (int i = 0; i < 3; ++i) corner.colour[i] = d.colours.empty() ? 1 : d.colours[d.colourWidth * v + i];
            s.corners.push_back(corner);
        }
        // Runs once the three corners are in, since it averages them. The pointer into s.corners
        // is used only within this call, as the next push_back may move the storage.
        if (source.image == kVertexColours) usePaletteCell(&s.corners[s.corners.size() - 3], source);
        if ((int)(s.corners.size() / 3) > kMaxTriangles)
            fail("more than " + std::to_string(kMaxTriangles) + " triangles; the game takes at most that");
    }
}

// The corners' distinct (place, joint) pairs, in the order they first appear.
void findPoints(Source& s) {
    // Places are compared exactly, with no tolerance. The joint is part of the key, so two corners
    // at one place that ride on different joints give two points.
    struct Key {
        double x, y, z;
        int joint;
        bool operator<(const Key& o) const {
            if (x != o.x) return x < o.x;
            if (y != o.y) return y < o.y;
            if (z != o.z) return z < o.z;
            return joint < o.joint;
        }
    };
    std::set<Key> seen;
    // The set only tells whether a pair is new; walking the corners is what keeps the points in
    // order of first appearance.
    for (const Corner& c : s.corners)
        if (seen.insert({c.position.x, c.position.y, c.position.z, c.joint}).second)
            s.points.push_back({c.position, c.joint});
}

}  // namespace

void readMesh(Source& s) {
    const tinygltf::Model& model = s.model;
    // Maps an image and material pair to its place in s.groups, so primitives with the same look
    // share one group.
    std::map<std::pair<int, int>, int> groupOfSource;
    // One budget for the whole mesh stage: each accessor read lowers it, so many small primitives
    // are bounded just as one large one is.
    size_t budget = kMeshValueBudget;
    // The walk goes over nodes, not meshes, so a mesh that two nodes use is brought in twice, each
    // time placed by its own node.
    for (size_t i = 0; i < model.nodes.size(); ++i) {
        const tinygltf::Node& node = model.nodes[i];
        if (node.mesh < 0) continue;
        if (node.mesh >= (int)model.meshes.size()) fail("mesh " + std::to_string(node.mesh) + " does not exist");
        const std::string name = meshLabel(model, node.mesh);
        const size_t before = s.corners.size();
        for (const tinygltf::Primitive& primitive : model.meshes[node.mesh].primitives) {
            if (primitive.mode != TINYGLTF_MODE_TRIANGLES && primitive.mode != -1) {
                leaveOut(s, primitive, name, "a primitive of mode " + std::to_string(primitive.mode) +
                                                 " (points, lines, a strip or a fan), not a triangle list");
                continue;
            }
            // Must come before the primitive is read, as the joints of a skin that was not kept
            // have no use in this skeleton.
            if (node.skin >= 0 && !s.skinKept[node.skin]) {
                leaveOut(s, primitive, name, "its skin's joints are in another node tree than the skeleton's");
                continue;
            }
            // Only noted: the triangles are still brought in, in the mesh's base shape.
            if (!primitive.targets.empty()) s.ignored.push_back("morph targets of " + name);
            refuseTooManyTriangles(s, primitive);
            const PrimitiveData d = readPrimitiveData(s, (int)i, primitive, budget);
            const GroupSource source = groupSourceOf(model, primitive, !d.colours.empty());
            // The material is in the key because two materials may share an image yet tint it
            // differently. The image is in it because one material can give both a plain colour
            // and a palette group, depending on whether the primitive has vertex colours.
            const std::pair<int, int> key(source.image, primitive.material);
            if (!groupOfSource.count(key)) {
                groupOfSource[key] = (int)s.groups.size();
                s.groups.push_back(source);
                if ((int)s.groups.size() > kMaxGroups)
                    fail("more than " + std::to_string(kMaxGroups) + " materials on the character");
            }
            addTriangles(s, d, source, groupOfSource[key]);
        }
        // Counts mesh nodes that added at least one corner, so a node whose primitives were all
        // left out is not counted.
        if (s.corners.size() > before) ++s.meshesKept;
    }
    if (s.corners.empty()) fail("no triangles to bring: the file's meshes have none the game can draw");
    // Runs last, since it needs the corners of every node.
    findPoints(s);
}
