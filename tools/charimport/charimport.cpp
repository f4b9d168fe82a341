// charimport: turns a rigged, animated glTF 2.0 character (.gltf with its buffers
// and images, or .glb) into the game's character files in a world folder: the
// model "terror.txt", its texture bitmaps "terror.bmp" (and "terror-2.bmp" …) and
// the walk "run.txt". Each triangle corner follows the joint of its largest
// weight (the game skins rigidly); the chosen animation is sampled every 33.3 ms,
// the time the game shows a keyframe at 60 frames a second; the character is
// turned upright (Z up, facing -Y), scaled to a height and stood on the floor;
// each material's base colour texture becomes a bitmap, and a material without one
// a small bitmap of its colour (or a palette of its triangles' vertex colours); a
// walk that travels over the floor (root motion) is made to walk on the spot.
// Depends on tinygltf (with its own PNG and JPEG decoding), Vec3 and Matrix4 from
// math/ and the bitmap writer in tools/common. Limits: the counts in the limits
// below; joint scale other than a uniform one is ignored; morph targets, sparse
// accessors and cubic-spline tangents are not read (a cubic spline is sampled
// through its values).
#include <errno.h>
#include <math.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <tiny_gltf.h>

#include "image_write.h"
#include "limits.h"
#include "math/matrix4.h"

namespace {

// ---------------------------------------------------------------- small maths

// A 4 × 4 matrix in double precision, rows first, points as column vectors.
struct M4 {
    double m[4][4];
    static M4 identity() {
        M4 r = {};
        for (int i = 0; i < 4; ++i) r.m[i][i] = 1;
        return r;
    }
    M4 operator*(const M4& o) const {
        M4 r = {};
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                for (int k = 0; k < 4; ++k) r.m[i][j] += m[i][k] * o.m[k][j];
        return r;
    }
};

struct V3 {
    double x, y, z;
};

V3 apply(const M4& a, V3 p) {
    return {a.m[0][0] * p.x + a.m[0][1] * p.y + a.m[0][2] * p.z + a.m[0][3],
            a.m[1][0] * p.x + a.m[1][1] * p.y + a.m[1][2] * p.z + a.m[1][3],
            a.m[2][0] * p.x + a.m[2][1] * p.y + a.m[2][2] * p.z + a.m[2][3]};
}

// The general inverse (by cofactors); false when the matrix is singular.
bool invert(const M4& a, M4& out) {
    const double* m = &a.m[0][0];
    double inv[16];
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
             m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
             m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
             m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
              m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
             m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
             m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
             m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
              m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
             m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
             m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
              m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
              m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
             m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
             m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
              m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
              m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
    const double det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    if (!(fabs(det) > 1e-300) || !std::isfinite(det)) return false;
    for (int i = 0; i < 16; ++i) out.m[i / 4][i % 4] = inv[i] / det;
    return true;
}

// T · R · S from a translation, a unit quaternion (x, y, z, w) and a scale.
M4 fromTrs(const double t[3], const double q[4], const double s[3]) {
    double x = q[0], y = q[1], z = q[2], w = q[3];
    const double n = sqrt(x * x + y * y + z * z + w * w);
    if (n > 0) x /= n, y /= n, z /= n, w /= n;
    const double r[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)},
                            {2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)},
                            {2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)}};
    M4 out = M4::identity();
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) out.m[i][j] = r[i][j] * s[j];
        out.m[i][3] = t[i];
    }
    return out;
}

// The nearest rotation to a matrix's 3 × 3 block whose columns may carry a scale:
// columns made unit length and square to each other, in order.
void rotationOf(const M4& a, double r[3][3]) {
    double c[3][3];
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) c[j][i] = a.m[i][j];
    auto normalise = [](double v[3]) {
        const double n = sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        if (n > 0) v[0] /= n, v[1] /= n, v[2] /= n;
    };
    normalise(c[0]);
    const double d = c[1][0] * c[0][0] + c[1][1] * c[0][1] + c[1][2] * c[0][2];
    for (int i = 0; i < 3; ++i) c[1][i] -= d * c[0][i];
    normalise(c[1]);
    // The third from the first two keeps the rotation proper.
    c[2][0] = c[0][1] * c[1][2] - c[0][2] * c[1][1];
    c[2][1] = c[0][2] * c[1][0] - c[0][0] * c[1][2];
    c[2][2] = c[0][0] * c[1][1] - c[0][1] * c[1][0];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r[i][j] = c[j][i];
}

const double kPi = 3.14159265358979323846;

// The game's three angles of a rotation: it composes them as a turn about X, then
// Y, then Z, R = Rz · Ry · Rx, whose bottom row is (−sin y, sin x cos y, cos x cos y).
V3 anglesOf(const double r[3][3]) {
    const double sy = -r[2][0];
    if (fabs(sy) < 0.999999) {
        return {atan2(r[2][1], r[2][2]), asin(sy), atan2(r[1][0], r[0][0])};
    }
    // Straight up or down: only x − z (or x + z) is fixed; z is taken as 0.
    const double y = sy > 0 ? kPi / 2 : -kPi / 2;
    return {atan2(sy * r[0][1], r[1][1]), y, 0};
}

// The angles equal to a as a rotation that lie closest to previous: the other
// solution (x + π, π − y, z + π) and whole turns added to each angle.
V3 unwrapAngles(V3 a, V3 previous) {
    auto near = [](double v, double target) {
        return v + 2 * kPi * floor((target - v) / (2 * kPi) + 0.5);
    };
    const V3 candidates[2] = {a, {a.x + kPi, kPi - a.y, a.z + kPi}};
    V3 best = a;
    double bestDistance = 1e300;
    for (const V3& c : candidates) {
        const V3 n = {near(c.x, previous.x), near(c.y, previous.y), near(c.z, previous.z)};
        const double d = (n.x - previous.x) * (n.x - previous.x) + (n.y - previous.y) * (n.y - previous.y) +
                         (n.z - previous.z) * (n.z - previous.z);
        if (d < bestDistance) bestDistance = d, best = n;
    }
    return best;
}

// ---------------------------------------------------------------- reading

// A failure with its message; the file name is put in front when it is reported.
struct Failure {
    std::string message;
};

[[noreturn]] void fail(const std::string& message) { throw Failure{message}; }

// Every element of an accessor as doubles, components per element in width;
// normalised integers are scaled to 0 .. 1 (or −1 .. 1). Refuses an accessor that
// reaches past its buffer and, for floats, any value that is not finite.
std::vector<double> readAccessor(const tinygltf::Model& model, int index, const char* what, int& width) {
    if (index < 0 || index >= (int)model.accessors.size())
        fail(std::string(what) + ": accessor " + std::to_string(index) + " does not exist");
    const tinygltf::Accessor& accessor = model.accessors[index];
    const std::string name = std::string(what) + " (accessor " + std::to_string(index) + ")";
    width = tinygltf::GetNumComponentsInType(accessor.type);
    const int componentSize = tinygltf::GetComponentSizeInBytes(accessor.componentType);
    if (width <= 0 || componentSize <= 0) fail(name + ": unknown type");
    if (accessor.sparse.isSparse) fail(name + ": sparse accessors are not read");
    std::vector<double> out((size_t)accessor.count * width, 0.0);
    if (accessor.bufferView < 0) return out;  // all zeros, as glTF says
    if (accessor.bufferView >= (int)model.bufferViews.size()) fail(name + ": its buffer view does not exist");
    const tinygltf::BufferView& view = model.bufferViews[accessor.bufferView];
    if (view.buffer < 0 || view.buffer >= (int)model.buffers.size()) fail(name + ": its buffer does not exist");
    const tinygltf::Buffer& buffer = model.buffers[view.buffer];
    const size_t elementSize = (size_t)componentSize * width;
    const size_t stride = view.byteStride ? view.byteStride : elementSize;
    const size_t start = view.byteOffset + accessor.byteOffset;
    if (accessor.count > 0) {
        const size_t end = start + stride * (accessor.count - 1) + elementSize;
        if (end > view.byteOffset + view.byteLength || end > buffer.data.size())
            fail(name + ": reaches past the end of its buffer (is the buffer missing?)");
    }
    for (size_t e = 0; e < accessor.count; ++e) {
        const uint8_t* at = buffer.data.data() + start + e * stride;
        for (int c = 0; c < width; ++c) {
            const uint8_t* p = at + (size_t)c * componentSize;
            double v = 0;
            switch (accessor.componentType) {
                case TINYGLTF_COMPONENT_TYPE_FLOAT: {
                    float f;
                    memcpy(&f, p, 4);
                    if (!std::isfinite(f)) fail(name + ": holds a number that is not finite");
                    v = f;
                    break;
                }
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                    v = accessor.normalized ? *p / 255.0 : *p;
                    break;
                case TINYGLTF_COMPONENT_TYPE_BYTE:
                    v = accessor.normalized ? fmax(*(const int8_t*)p / 127.0, -1.0) : *(const int8_t*)p;
                    break;
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                    uint16_t u;
                    memcpy(&u, p, 2);
                    v = accessor.normalized ? u / 65535.0 : u;
                    break;
                }
                case TINYGLTF_COMPONENT_TYPE_SHORT: {
                    int16_t s;
                    memcpy(&s, p, 2);
                    v = accessor.normalized ? fmax(s / 32767.0, -1.0) : s;
                    break;
                }
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
                    uint32_t u;
                    memcpy(&u, p, 4);
                    v = u;
                    break;
                }
                default:
                    fail(name + ": unknown component type");
            }
            out[e * width + c] = v;
        }
    }
    return out;
}

// Refuses a non-finite number among a node's own transform values.
void checkNode(const tinygltf::Node& node, int index) {
    for (const std::vector<double>* values : {&node.translation, &node.rotation, &node.scale, &node.matrix})
        for (double v : *values)
            if (!std::isfinite(v))
                fail("node " + std::to_string(index) + " (" + node.name + "): holds a number that is not finite");
}

// One node's local transform as translation, rotation and scale (or a matrix).
struct NodeTransform {
    double t[3] = {0, 0, 0};
    double q[4] = {0, 0, 0, 1};
    double s[3] = {1, 1, 1};
    bool hasMatrix = false;
    M4 matrix = M4::identity();

    M4 local() const { return hasMatrix ? matrix : fromTrs(t, q, s); }
};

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

// One channel of the chosen animation, its keys read.
struct Channel {
    int node;
    std::string path;
    std::string interpolation;
    std::vector<double> times;
    std::vector<double> values;
    int width;
};

// The channel's value at time t (clamped to its keys): STEP holds, LINEAR blends
// (rotations spherically along the shorter arc), CUBICSPLINE blends its values.
void sample(const Channel& c, double t, double* out) {
    const size_t keys = c.times.size();
    const bool cubic = c.interpolation == "CUBICSPLINE";
    auto value = [&](size_t k) { return &c.values[(cubic ? 3 * k + 1 : k) * c.width]; };
    if (keys == 0) return;
    if (t <= c.times[0] || keys == 1) {
        memcpy(out, value(0), sizeof(double) * c.width);
        return;
    }
    if (t >= c.times[keys - 1]) {
        memcpy(out, value(keys - 1), sizeof(double) * c.width);
        return;
    }
    size_t k = std::upper_bound(c.times.begin(), c.times.end(), t) - c.times.begin() - 1;
    const double span = c.times[k + 1] - c.times[k];
    const double u = span > 0 ? (t - c.times[k]) / span : 0;
    const double* a = value(k);
    const double* b = value(k + 1);
    if (c.interpolation == "STEP") {
        memcpy(out, a, sizeof(double) * c.width);
        return;
    }
    if (c.path != "rotation") {
        for (int i = 0; i < c.width; ++i) out[i] = a[i] * (1 - u) + b[i] * u;
        return;
    }
    // Spherical interpolation along the shorter arc, as glTF defines it.
    double d = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
    const double sign = d < 0 ? -1 : 1;
    d = fabs(d);
    double wa = 1 - u, wb = u;
    if (d < 0.9995) {
        const double angle = acos(d);
        wa = sin((1 - u) * angle) / sin(angle);
        wb = sin(u * angle) / sin(angle);
    }
    for (int i = 0; i < 4; ++i) out[i] = a[i] * wa + sign * b[i] * wb;
    const double n = sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2] + out[3] * out[3]);
    for (int i = 0; i < 4 && n > 0; ++i) out[i] /= n;
}

// ---------------------------------------------------------------- the character

// One triangle corner: place in the skin's space, texture coordinate (glTF's, top
// down), the joint (index into the skin's joints) of its largest weight, its group.
struct Corner {
    V3 position;
    double uv[2];
    int joint;
    int group;
    double colour[3];  // the vertex colour (white without one)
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

// Options of the command line.
struct Options {
    std::string file;
    std::string folder = ".";
    std::string animation;
    std::string rest;
    double height = kDefaultHeight;
    std::string up;
    std::string forward;
    bool list = false;
};

// Everything read from the file that the conversion needs.
struct Source {
    tinygltf::Model model;
    std::vector<int> parentNode;         // per node, -1 for a root
    std::vector<NodeTransform> rest;     // per node
    std::vector<int> joints;             // the skin's joint nodes, parents first
    std::vector<int> parentJoint;        // per entry of joints: index into joints, or -1
    std::vector<M4> inverseBind;         // per entry of joints
    std::vector<Corner> corners;
    std::vector<GroupSource> groups;
};

void loadFile(const std::string& file, tinygltf::Model& model) {
    tinygltf::TinyGLTF loader;
    std::string error, warning;
    FILE* f = fopen(file.c_str(), "rb");
    if (!f) fail(std::string("cannot open: ") + strerror(errno));
    char magic[4] = {0, 0, 0, 0};
    const bool binary = fread(magic, 1, 4, f) == 4 && memcmp(magic, "glTF", 4) == 0;
    fclose(f);
    const bool ok = binary ? loader.LoadBinaryFromFile(&model, &error, &warning, file)
                           : loader.LoadASCIIFromFile(&model, &error, &warning, file);
    if (!ok) {
        std::string message = error.empty() ? "not a glTF file" : error;
        while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
        for (char& c : message)
            if (c == '\n') c = ';';
        fail(message);
    }
}

// The global transform of every node, from the given local transforms.
std::vector<M4> globals(const Source& s, const std::vector<NodeTransform>& local) {
    const size_t n = s.model.nodes.size();
    std::vector<M4> out(n);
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

void readSource(const Options& options, Source& s) {
    loadFile(options.file, s.model);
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

    // The first skinned mesh, with every other node that shows a mesh on the same skin.
    int skin = -1;
    for (size_t i = 0; i < nodeCount && skin < 0; ++i)
        if (model.nodes[i].mesh >= 0 && model.nodes[i].skin >= 0) skin = model.nodes[i].skin;
    if (skin < 0) fail("no skinned mesh: the file has no node with both a mesh and a skin");
    if (skin >= (int)model.skins.size()) fail("skin " + std::to_string(skin) + " does not exist");
    if (model.animations.empty()) fail("no animation: the character would never move");
    const tinygltf::Skin& theSkin = model.skins[skin];
    if (theSkin.joints.empty()) fail("the skin has no joints");
    if ((int)theSkin.joints.size() + 1 > kMaxBones)
        fail("the skin has " + std::to_string(theSkin.joints.size()) + " joints; the game takes at most " +
             std::to_string(kMaxBones - 1) + " (one bone more is the root)");

    // Joints in an order where every parent comes first: by their depth in the tree.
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
    std::vector<int> orderOfSkinIndex(order.size());
    for (size_t k = 0; k < order.size(); ++k) orderOfSkinIndex[order[k]] = (int)k;
    for (size_t k = 0; k < order.size(); ++k) {
        const int node = theSkin.joints[order[k]];
        s.joints.push_back(node);
        int parent = -1;
        for (int at = s.parentNode[node]; at >= 0 && parent < 0; at = s.parentNode[at])
            if (skinIndexOfNode[at] >= 0) parent = orderOfSkinIndex[skinIndexOfNode[at]];
        s.parentJoint.push_back(parent);
    }

    // Inverse bind matrices (the identity when the skin gives none).
    std::vector<M4> inverseBindBySkin(theSkin.joints.size(), M4::identity());
    if (theSkin.inverseBindMatrices >= 0) {
        int width = 0;
        const std::vector<double> m = readAccessor(model, theSkin.inverseBindMatrices, "inverse bind matrices", width);
        if (width != 16 || m.size() / 16 < theSkin.joints.size())
            fail("the inverse bind matrices are fewer than the joints");
        for (size_t j = 0; j < theSkin.joints.size(); ++j)
            for (int i = 0; i < 16; ++i) inverseBindBySkin[j].m[i % 4][i / 4] = m[16 * j + i];
    }
    for (size_t k = 0; k < order.size(); ++k) s.inverseBind.push_back(inverseBindBySkin[order[k]]);

    // The triangles of every primitive of every mesh node on this skin.
    std::map<std::pair<int, int>, int> groupOfSource;
    for (size_t i = 0; i < nodeCount; ++i) {
        const tinygltf::Node& node = model.nodes[i];
        if (node.mesh < 0 || node.skin != skin) continue;
        if (node.mesh >= (int)model.meshes.size()) fail("mesh " + std::to_string(node.mesh) + " does not exist");
        for (const tinygltf::Primitive& primitive : model.meshes[node.mesh].primitives) {
            if (primitive.mode != TINYGLTF_MODE_TRIANGLES && primitive.mode != -1) continue;
            auto attribute = [&](const char* name) {
                auto it = primitive.attributes.find(name);
                return it == primitive.attributes.end() ? -1 : it->second;
            };
            if (attribute("POSITION") < 0) fail("a primitive has no POSITION");
            if (attribute("JOINTS_0") < 0 || attribute("WEIGHTS_0") < 0)
                fail("a primitive of the skinned mesh has no JOINTS_0 or WEIGHTS_0");
            int width = 0;
            const std::vector<double> positions = readAccessor(model, attribute("POSITION"), "POSITION", width);
            if (width != 3) fail("POSITION is not VEC3");
            const size_t vertexCount = positions.size() / 3;
            std::vector<double> uvs;
            if (attribute("TEXCOORD_0") >= 0) uvs = readAccessor(model, attribute("TEXCOORD_0"), "TEXCOORD_0", width);
            if (!uvs.empty() && (width != 2 || uvs.size() / 2 < vertexCount)) fail("TEXCOORD_0 does not fit POSITION");
            // The joint of each vertex's largest weight over every JOINTS_n/WEIGHTS_n set.
            std::vector<int> joint(vertexCount, 0);
            std::vector<double> best(vertexCount, -1);
            for (int set = 0;; ++set) {
                const std::string suffix = std::to_string(set);
                const int joints = attribute(("JOINTS_" + suffix).c_str());
                const int weights = attribute(("WEIGHTS_" + suffix).c_str());
                if (joints < 0 || weights < 0) break;
                int jw = 0, ww = 0;
                const std::vector<double> j = readAccessor(model, joints, ("JOINTS_" + suffix).c_str(), jw);
                const std::vector<double> w = readAccessor(model, weights, ("WEIGHTS_" + suffix).c_str(), ww);
                if (jw != 4 || ww != 4 || j.size() / 4 < vertexCount || w.size() / 4 < vertexCount)
                    fail("JOINTS_" + suffix + " or WEIGHTS_" + suffix + " does not fit POSITION");
                for (size_t v = 0; v < vertexCount; ++v)
                    for (int c = 0; c < 4; ++c) {
                        const int jointIndex = (int)j[4 * v + c];
                        if (w[4 * v + c] > best[v]) {
                            if (jointIndex < 0 || jointIndex >= (int)theSkin.joints.size())
                                fail("a vertex names joint " + std::to_string(jointIndex) + "; the skin has " +
                                     std::to_string(theSkin.joints.size()));
                            best[v] = w[4 * v + c];
                            joint[v] = orderOfSkinIndex[jointIndex];
                        }
                    }
            }
            std::vector<size_t> indices;
            if (primitive.indices >= 0) {
                const std::vector<double> list = readAccessor(model, primitive.indices, "indices", width);
                for (double v : list) {
                    if (v < 0 || v >= vertexCount) fail("an index points past the primitive's vertices");
                    indices.push_back((size_t)v);
                }
            } else {
                for (size_t v = 0; v < vertexCount; ++v) indices.push_back(v);
            }
            // Vertex colours, used where the material has no texture.
            std::vector<double> colours;
            int colourWidth = 0;
            if (attribute("COLOR_0") >= 0) {
                colours = readAccessor(model, attribute("COLOR_0"), "COLOR_0", colourWidth);
                if ((colourWidth != 3 && colourWidth != 4) || colours.size() / colourWidth < vertexCount)
                    fail("COLOR_0 does not fit POSITION");
            }
            // The texture group: the material's base colour texture, or its colour.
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
                    if (image.image.empty() || image.width <= 0 || image.height <= 0)
                        fail("image " + std::to_string(source.image) + " (" + image.uri + "): could not be read");
                }
            }
            if (source.image == kPlainColour && !colours.empty()) source.image = kVertexColours;
            const std::pair<int, int> key(source.image, primitive.material);
            if (!groupOfSource.count(key)) {
                groupOfSource[key] = (int)s.groups.size();
                s.groups.push_back(source);
                if ((int)s.groups.size() > kMaxGroups)
                    fail("more than " + std::to_string(kMaxGroups) + " materials on the character");
            }
            const int group = groupOfSource[key];
            for (size_t k = 0; k + 2 < indices.size(); k += 3) {
                for (int c = 0; c < 3; ++c) {
                    const size_t v = indices[k + c];
                    Corner corner;
                    corner.position = {positions[3 * v], positions[3 * v + 1], positions[3 * v + 2]};
                    corner.uv[0] = uvs.empty() ? 0.5 : uvs[2 * v];
                    corner.uv[1] = uvs.empty() ? 0.5 : uvs[2 * v + 1];
                    if (source.image < 0) corner.uv[0] = corner.uv[1] = 0.5;
                    corner.joint = joint[v];
                    corner.group = group;
                    for (int i = 0; i < 3; ++i) corner.colour[i] = colours.empty() ? 1 : colours[colourWidth * v + i];
                    s.corners.push_back(corner);
                }
                if (source.image == kVertexColours) {
                    // The triangle's mean colour, as the palette cell it reads.
                    Corner* t = &s.corners[s.corners.size() - 3];
                    int cell = 0;
                    for (int i = 0; i < 3; ++i) {
                        const double mean = (t[0].colour[i] + t[1].colour[i] + t[2].colour[i]) / 3 * source.factor[i];
                        const int level = (int)lround(fmin(fmax(mean, 0), 1) * (kPaletteLevels - 1));
                        cell = cell * kPaletteLevels + level;
                    }
                    const int x = cell % (kPaletteWidth / 2) * 2, y = cell / (kPaletteWidth / 2) * 2;
                    for (int c = 0; c < 3; ++c) {
                        t[c].uv[0] = (x + 1.0) / kPaletteWidth;
                        t[c].uv[1] = 1 - (y + 1.0) / kPaletteHeight;  // glTF counts v from the top
                    }
                }
                if ((int)(s.corners.size() / 3) > kMaxTriangles)
                    fail("more than " + std::to_string(kMaxTriangles) + " triangles; the game takes at most that");
            }
        }
    }
    if (s.corners.empty()) fail("the skinned mesh has no triangles");
}

// The animation's channels, read and checked; duration in seconds.
std::vector<Channel> readAnimation(const Source& s, int index, double& duration) {
    const tinygltf::Animation& animation = s.model.animations[index];
    std::vector<Channel> out;
    duration = 0;
    for (const tinygltf::AnimationChannel& channel : animation.channels) {
        if (channel.target_path != "translation" && channel.target_path != "rotation" &&
            channel.target_path != "scale")
            continue;
        if (channel.sampler < 0 || channel.sampler >= (int)animation.samplers.size())
            fail("animation " + animation.name + ": a channel names a missing sampler");
        if (channel.target_node < 0 || channel.target_node >= (int)s.model.nodes.size())
            fail("animation " + animation.name + ": a channel names a missing node");
        const tinygltf::AnimationSampler& sampler = animation.samplers[channel.sampler];
        Channel c;
        c.node = channel.target_node;
        c.path = channel.target_path;
        c.interpolation = sampler.interpolation.empty() ? "LINEAR" : sampler.interpolation;
        int width = 0;
        c.times = readAccessor(s.model, sampler.input, "animation times", width);
        c.values = readAccessor(s.model, sampler.output, "animation values", c.width);
        const size_t per = c.interpolation == "CUBICSPLINE" ? 3 : 1;
        if (c.values.size() < c.times.size() * per * c.width || c.width != (c.path == "rotation" ? 4 : 3))
            fail("animation " + animation.name + ": a sampler's values do not fit its times");
        for (size_t k = 1; k < c.times.size(); ++k)
            if (c.times[k] < c.times[k - 1]) fail("animation " + animation.name + ": key times go backwards");
        if (!c.times.empty()) duration = std::max(duration, c.times.back());
        out.push_back(c);
    }
    return out;
}

// Keyframes an animation of this many seconds gives at the game's hold time.
int keyframesFor(double duration) {
    const int n = (int)lround(duration * 1000.0 / kSampleMs);
    return n < 1 ? 1 : n;
}

// The global transform of every joint at time t of an animation.
std::vector<M4> jointGlobalsAt(const Source& s, const std::vector<Channel>& channels, double t) {
    std::vector<NodeTransform> local = s.rest;
    for (const Channel& c : channels) {
        NodeTransform& n = local[c.node];
        n.hasMatrix = false;
        double v[4];
        sample(c, t, v);
        double* target = c.path == "translation" ? n.t : (c.path == "rotation" ? n.q : n.s);
        for (int i = 0; i < c.width; ++i) target[i] = v[i];
    }
    const std::vector<M4> all = globals(s, local);
    std::vector<M4> out;
    for (int node : s.joints) out.push_back(all[node]);
    return out;
}

// Every corner posed rigidly by its joint, in the file's space.
std::vector<V3> posedCorners(const Source& s, const std::vector<M4>& jointGlobals) {
    std::vector<M4> skinning;
    for (size_t j = 0; j < s.joints.size(); ++j) skinning.push_back(jointGlobals[j] * s.inverseBind[j]);
    std::vector<V3> out;
    out.reserve(s.corners.size());
    for (const Corner& c : s.corners) out.push_back(apply(skinning[c.joint], c.position));
    return out;
}

// An axis given as "+y", "-z", "x" …: false when it is not one.
bool parseAxis(const std::string& text, V3& axis) {
    if (text.empty()) return false;
    double sign = 1;
    std::string name = text;
    if (name[0] == '+' || name[0] == '-') {
        sign = name[0] == '-' ? -1 : 1;
        name = name.substr(1);
    }
    if (name == "x" || name == "X") axis = {sign, 0, 0};
    else if (name == "y" || name == "Y") axis = {0, sign, 0};
    else if (name == "z" || name == "Z") axis = {0, 0, sign};
    else return false;
    return true;
}

double dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// The file's space into the game's model space: model = scale · axes · (p − origin).
struct Placement {
    V3 rows[3];  // model X (the character's left), Y (its back), Z (up) in file axes
    double scale;
    V3 origin;

    V3 toModel(V3 p) const {
        const V3 d = {p.x - origin.x, p.y - origin.y, p.z - origin.z};
        return {scale * dot(rows[0], d), scale * dot(rows[1], d), scale * dot(rows[2], d)};
    }
    V3 axes(V3 v) const { return {dot(rows[0], v), dot(rows[1], v), dot(rows[2], v)}; }
};

// A bone in model space: rotation and origin.
struct BoneWorld {
    double r[3][3];
    V3 origin;
};

BoneWorld boneWorld(const Placement& place, const M4& global) {
    double r[3][3];
    rotationOf(global, r);
    // The rotation seen in model axes: rows · r · rowsᵀ, so a joint the file leaves
    // unturned is unturned in the model file too.
    BoneWorld out;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double v = 0;
            for (int k = 0; k < 3; ++k) {
                const double rowsTimesR = place.rows[i].x * r[0][k] + place.rows[i].y * r[1][k] + place.rows[i].z * r[2][k];
                const double rowsT = k == 0 ? (j == 0 ? place.rows[0].x : j == 1 ? place.rows[1].x : place.rows[2].x)
                                   : k == 1 ? (j == 0 ? place.rows[0].y : j == 1 ? place.rows[1].y : place.rows[2].y)
                                            : (j == 0 ? place.rows[0].z : j == 1 ? place.rows[1].z : place.rows[2].z);
                v += rowsTimesR * rowsT;
            }
            out.r[i][j] = v;
        }
    out.origin = place.toModel({global.m[0][3], global.m[1][3], global.m[2][3]});
    return out;
}

// A bone record relative to its parent: translation and angles.
struct BoneRecord {
    V3 translation;
    V3 rotation;
};

BoneRecord localRecord(const BoneWorld& parent, const BoneWorld& child) {
    double r[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            r[i][j] = 0;
            for (int k = 0; k < 3; ++k) r[i][j] += parent.r[k][i] * child.r[k][j];
        }
    const V3 d = {child.origin.x - parent.origin.x, child.origin.y - parent.origin.y, child.origin.z - parent.origin.z};
    BoneRecord out;
    out.translation = {parent.r[0][0] * d.x + parent.r[1][0] * d.y + parent.r[2][0] * d.z,
                       parent.r[0][1] * d.x + parent.r[1][1] * d.y + parent.r[2][1] * d.z,
                       parent.r[0][2] * d.x + parent.r[1][2] * d.y + parent.r[2][2] * d.z};
    out.rotation = anglesOf(r);
    return out;
}

// Every bone of one pose, bone 0 being the root the game keeps at the origin and
// bone j + 1 joint j.
std::vector<BoneRecord> boneRecords(const Source& s, const Placement& place, const std::vector<M4>& jointGlobals) {
    BoneWorld root = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 0, 0}};
    std::vector<BoneWorld> worlds;
    for (const M4& g : jointGlobals) worlds.push_back(boneWorld(place, g));
    std::vector<BoneRecord> out = {{{0, 0, 0}, {0, 0, 0}}};
    for (size_t j = 0; j < s.joints.size(); ++j) {
        const int parent = s.parentJoint[j];
        out.push_back(localRecord(parent >= 0 ? worlds[parent] : root, worlds[j]));
    }
    return out;
}

// ---------------------------------------------------------------- textures

// An RGB picture, bottom row first, as the bitmap writer takes it.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

int powerOfTwoNear(int n) {
    int p = 1;
    while (p * 2 <= n && p < kMaxTextureSize) p *= 2;
    if (p < kMaxTextureSize && n - p > 2 * p - n) p *= 2;
    return p;
}

// The group's bitmap: its image resampled to a power-of-two size (OpenGL 1.1 takes
// no other) and tinted by the base colour factor, or a small plain picture.
Picture groupPicture(const Source& s, const GroupSource& g) {
    Picture out;
    auto channel = [](double v) { return (uint8_t)(v <= 0 ? 0 : v >= 1 ? 255 : v * 255 + 0.5); };
    if (g.image == kVertexColours) {
        out.width = kPaletteWidth;
        out.height = kPaletteHeight;
        out.rgb.resize((size_t)out.width * out.height * 3);
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x) {
                int cell = y / 2 * (kPaletteWidth / 2) + x / 2;
                for (int c = 2; c >= 0; --c) {
                    out.rgb[((size_t)y * out.width + x) * 3 + c] = channel((cell % kPaletteLevels) / (kPaletteLevels - 1.0));
                    cell /= kPaletteLevels;
                }
            }
        return out;
    }
    if (g.image < 0) {
        out.width = out.height = 8;
        for (int i = 0; i < 64; ++i)
            for (int c = 0; c < 3; ++c) out.rgb.push_back(channel(g.factor[c]));
        return out;
    }
    const tinygltf::Image& image = s.model.images[g.image];
    const int components = image.component;
    const int bytes = image.bits == 16 ? 2 : 1;
    auto texel = [&](int x, int y, int c) {
        x = std::min(std::max(x, 0), image.width - 1);
        y = std::min(std::max(y, 0), image.height - 1);
        const int source = components >= 3 ? c : 0;
        const size_t at = (((size_t)y * image.width + x) * components + source) * bytes;
        return bytes == 2 ? image.image[at + 1] / 255.0 : image.image[at] / 255.0;  // little-endian high byte
    };
    out.width = powerOfTwoNear(image.width);
    out.height = powerOfTwoNear(image.height);
    out.rgb.resize((size_t)out.width * out.height * 3);
    for (int y = 0; y < out.height; ++y) {
        // Output row y counts from the bottom; the image's rows from the top.
        const double sy = (out.height - 1 - y + 0.5) * image.height / out.height - 0.5;
        const int y0 = (int)floor(sy);
        const double fy = sy - y0;
        for (int x = 0; x < out.width; ++x) {
            const double sx = (x + 0.5) * image.width / out.width - 0.5;
            const int x0 = (int)floor(sx);
            const double fx = sx - x0;
            for (int c = 0; c < 3; ++c) {
                const double v = (texel(x0, y0, c) * (1 - fx) + texel(x0 + 1, y0, c) * fx) * (1 - fy) +
                                 (texel(x0, y0 + 1, c) * (1 - fx) + texel(x0 + 1, y0 + 1, c) * fx) * fy;
                out.rgb[((size_t)y * out.width + x) * 3 + c] = channel(v * g.factor[c]);
            }
        }
    }
    return out;
}

// ---------------------------------------------------------------- writing

// A file written under a temporary name in the folder, renamed once all are written.
struct PendingFile {
    std::string temporary;
    std::string final;
};

void removeAll(const std::vector<PendingFile>& files) {
    for (const PendingFile& f : files) remove(f.temporary.c_str());
}

std::string formatNumber(double v) {
    char text[48];
    snprintf(text, sizeof text, "%.6g", fabs(v) < 5e-7 ? 0.0 : v);
    return text;
}

const char kUsage[] =
    "usage: charimport [options] FILE [FOLDER]\n"
    "Reads a rigged, animated glTF 2.0 character (FILE.gltf with its buffers and images,\n"
    "or FILE.glb) and writes the game's character files into the world folder FOLDER\n"
    "(default: the current folder): terror.txt, terror.bmp (one bitmap per material:\n"
    "terror-2.bmp …) and run.txt.\n"
    "  --animation NAME  the animation to use (default: the first)\n"
    "  --rest NAME       the animation whose first frame is the standing pose (default:\n"
    "                    the frame of the walk where the character is most at rest)\n"
    "  --height H        the character's height in world units (default: 1.75)\n"
    "  --up AXIS         the file's up axis, +x -x +y -y +z -z (default: the axis the\n"
    "                    character is tallest along in the animation's first frame,\n"
    "                    taken as positive)\n"
    "  --forward AXIS    the way the character faces (default: +z for a +y up axis, as\n"
    "                    glTF has it; -y for +z up; +z otherwise)\n"
    "  --list            lists the animations with their lengths and keyframes, and stops\n"
    "  --help            this text\n";

// Picks the up and forward axes: given, or found from the extent of a pose.
void chooseAxes(const Options& options, const std::vector<V3>& corners, V3& up, V3& forward) {
    if (!options.up.empty()) {
        if (!parseAxis(options.up, up)) fail("--up " + options.up + ": not an axis (+x, -y, z …)");
    } else {
        V3 lo = {1e300, 1e300, 1e300}, hi = {-1e300, -1e300, -1e300};
        for (const V3& p : corners) {
            lo = {fmin(lo.x, p.x), fmin(lo.y, p.y), fmin(lo.z, p.z)};
            hi = {fmax(hi.x, p.x), fmax(hi.y, p.y), fmax(hi.z, p.z)};
        }
        const double ex = hi.x - lo.x, ey = hi.y - lo.y, ez = hi.z - lo.z;
        up = ey >= ex && ey >= ez ? V3{0, 1, 0} : (ez >= ex ? V3{0, 0, 1} : V3{1, 0, 0});
    }
    if (!options.forward.empty()) {
        if (!parseAxis(options.forward, forward)) fail("--forward " + options.forward + ": not an axis");
    } else if (fabs(up.z) > 0.5) {
        forward = {0, -up.z, 0};
    } else {
        forward = {0, 0, 1};
    }
    if (fabs(dot(up, forward)) > 0.5) fail("--up and --forward name the same axis");
}

int run(const Options& options) {
    Source s;
    readSource(options, s);
    const tinygltf::Model& model = s.model;

    if (options.list) {
        for (size_t a = 0; a < model.animations.size(); ++a) {
            double duration = 0;
            readAnimation(s, (int)a, duration);
            const std::string name = model.animations[a].name.empty() ? "(no name)" : model.animations[a].name;
            const int keyframes = keyframesFor(duration);
            printf("%s\t%.3f s\t%d keyframe%s\n", name.c_str(), duration, keyframes, keyframes == 1 ? "" : "s");
        }
        return 0;
    }

    auto findAnimation = [&](const std::string& name) {
        for (size_t a = 0; a < model.animations.size(); ++a)
            if (model.animations[a].name == name) return (int)a;
        std::string names;
        for (const tinygltf::Animation& a : model.animations) names += (names.empty() ? "" : ", ") + a.name;
        fail("no animation called " + name + " (the file has: " + names + ")");
    };
    const int walkIndex = options.animation.empty() ? 0 : findAnimation(options.animation);
    double duration = 0;
    const std::vector<Channel> walk = readAnimation(s, walkIndex, duration);
    const int frames = keyframesFor(duration);
    if (frames > kMaxKeyframes)
        fail("the animation gives " + std::to_string(frames) + " keyframes; the game takes at most " +
             std::to_string(kMaxKeyframes));
    std::vector<std::vector<M4>> poses;
    for (int k = 0; k < frames; ++k) poses.push_back(jointGlobalsAt(s, walk, k * kSampleMs / 1000.0));

    // Axes from the animation's first frame, as the scene shows it (the corners as
    // the file gives them may lie in a space of their own, turned from the scene's).
    std::vector<std::vector<V3>> posed;
    for (const std::vector<M4>& pose : poses) posed.push_back(posedCorners(s, pose));
    V3 up, forward;
    chooseAxes(options, posed[0], up, forward);

    // Root motion: a walk that travels across the floor in the file would carry the
    // character away from the player's position, which the game moves itself. The
    // top joint's drift over the floor from start to end is taken out, evenly.
    double rootMotion = 0;
    if (duration > 0) {
        const M4 end = jointGlobalsAt(s, walk, duration)[0];
        V3 drift = {end.m[0][3] - poses[0][0].m[0][3], end.m[1][3] - poses[0][0].m[1][3],
                    end.m[2][3] - poses[0][0].m[2][3]};
        const double along = dot(drift, up);
        drift = {drift.x - along * up.x, drift.y - along * up.y, drift.z - along * up.z};
        rootMotion = sqrt(dot(drift, drift));
        for (int k = 0; k < frames && rootMotion > 0; ++k) {
            const double part = k * kSampleMs / 1000.0 / duration;
            for (M4& g : poses[k]) {
                g.m[0][3] -= part * drift.x;
                g.m[1][3] -= part * drift.y;
                g.m[2][3] -= part * drift.z;
            }
            posed[k] = posedCorners(s, poses[k]);
        }
    }
    Placement place;
    place.rows[0] = cross(up, forward);
    place.rows[1] = {-forward.x, -forward.y, -forward.z};
    place.rows[2] = up;
    place.scale = 1;
    place.origin = {0, 0, 0};

    // Keyframe 0: the rest pose of --rest in place of the walk's frame nearest to
    // it, or the walk's frame that spreads least across the floor (limbs closest
    // together, as standing); the cycle is turned to start there.
    int restFrame = 0;
    if (!options.rest.empty()) {
        double restDuration = 0;
        const std::vector<Channel> restChannels = readAnimation(s, findAnimation(options.rest), restDuration);
        const std::vector<M4> restPose = jointGlobalsAt(s, restChannels, 0);
        const std::vector<V3> restCorners = posedCorners(s, restPose);
        double best = 1e300;
        for (int k = 0; k < frames; ++k) {
            double d = 0;
            for (size_t i = 0; i < restCorners.size(); ++i) {
                const V3 a = posed[k][i], b = restCorners[i];
                d += (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z);
            }
            if (d < best) best = d, restFrame = k;
        }
        poses[restFrame] = restPose;
        posed[restFrame] = restCorners;
    } else {
        double best = 1e300;
        for (int k = 0; k < frames; ++k) {
            V3 lo = {1e300, 1e300, 1e300}, hi = {-1e300, -1e300, -1e300};
            for (const V3& p : posed[k]) {
                const V3 m = place.axes(p);
                lo = {fmin(lo.x, m.x), fmin(lo.y, m.y), fmin(lo.z, m.z)};
                hi = {fmax(hi.x, m.x), fmax(hi.y, m.y), fmax(hi.z, m.z)};
            }
            const double spread = (hi.x - lo.x) + (hi.y - lo.y);
            if (spread < best - 1e-9) best = spread, restFrame = k;
        }
    }
    std::rotate(poses.begin(), poses.begin() + restFrame, poses.end());
    std::rotate(posed.begin(), posed.begin() + restFrame, posed.end());

    // Scale to the height and stand the rest pose's lowest point on the floor; the
    // file's origin stays under the character.
    double lowest = 1e300, highest = -1e300;
    for (const V3& p : posed[0]) {
        lowest = fmin(lowest, dot(up, p));
        highest = fmax(highest, dot(up, p));
    }
    if (!(highest - lowest > 0)) fail("the character has no height");
    place.scale = options.height * kModelPerUnitUp / (highest - lowest);
    place.origin = {up.x * lowest, up.y * lowest, up.z * lowest};

    // The bind pose the model file holds: each joint where the inverse bind matrix
    // puts it, and every corner as the file gives it.
    std::vector<M4> bindGlobals;
    for (const M4& inverse : s.inverseBind) {
        M4 g;
        if (!invert(inverse, g)) fail("an inverse bind matrix cannot be inverted");
        bindGlobals.push_back(g);
    }
    const std::vector<BoneRecord> bind = boneRecords(s, place, bindGlobals);
    std::vector<std::vector<BoneRecord>> keyframes;
    for (const std::vector<M4>& pose : poses) keyframes.push_back(boneRecords(s, place, pose));
    // No flips between keyframes: each bone's angles follow on from the last ones.
    for (size_t k = 1; k < keyframes.size(); ++k)
        for (size_t b = 0; b < keyframes[k].size(); ++b)
            keyframes[k][b].rotation = unwrapAngles(keyframes[k][b].rotation, keyframes[k - 1][b].rotation);

    // The files, under temporary names first.
    struct stat info;
    if (stat(options.folder.c_str(), &info) != 0 && mkdir(options.folder.c_str(), 0777) != 0)
        fail("cannot make the folder " + options.folder + ": " + strerror(errno));
    std::vector<PendingFile> files;
    auto pending = [&](const std::string& name) {
        PendingFile f = {options.folder + "/.charimport-" + std::to_string(getpid()) + "-" + name,
                         options.folder + "/" + name};
        files.push_back(f);
        return f.temporary;
    };
    try {
        std::vector<std::string> textureNames;
        for (size_t g = 0; g < s.groups.size(); ++g) {
            const std::string name = g == 0 ? "terror.bmp" : "terror-" + std::to_string(g + 1) + ".bmp";
            textureNames.push_back(name);
            const Picture picture = groupPicture(s, s.groups[g]);
            if (!writeBitmap24(pending(name).c_str(), picture.width, picture.height, picture.rgb.data()))
                fail("cannot write " + name + " into " + options.folder);
        }
        std::string text = std::to_string(s.corners.size() / 3) + "\n";
        for (size_t i = 0; i < s.corners.size(); ++i) {
            const Corner& c = s.corners[i];
            const V3 p = place.toModel(c.position);
            text += std::to_string(c.joint + 1) + " " + formatNumber(p.x) + " " + formatNumber(p.y) + " " +
                    formatNumber(p.z) + " " + formatNumber(c.uv[0]) + " " + formatNumber(1 - c.uv[1]) + "\n";
        }
        text += std::to_string(s.groups.size()) + "\n";
        for (size_t g = 0; g < s.groups.size(); ++g) {
            std::string list;
            int count = 0;
            for (size_t t = 0; t < s.corners.size() / 3; ++t)
                if (s.corners[3 * t].group == (int)g) list += std::to_string(t) + (++count % 16 ? " " : "\n");
            text += textureNames[g] + " " + std::to_string(count) + "\n" + list + "\n";
        }
        text += std::to_string(bind.size()) + "\n";
        for (size_t b = 0; b < bind.size(); ++b) {
            const int parent = b == 0 ? -1 : s.parentJoint[b - 1] + 1;
            const BoneRecord& r = bind[b];
            text += std::to_string(parent) + " " + formatNumber(r.translation.x) + " " +
                    formatNumber(r.translation.y) + " " + formatNumber(r.translation.z) + " " +
                    formatNumber(r.rotation.x) + " " + formatNumber(r.rotation.y) + " " +
                    formatNumber(r.rotation.z) + "\n";
        }
        std::string animation = std::to_string(bind.size()) + " " + std::to_string(keyframes.size()) + "\n";
        for (const std::vector<BoneRecord>& keyframe : keyframes) {
            for (const BoneRecord& r : keyframe)
                animation += formatNumber(r.translation.x) + " " + formatNumber(r.translation.y) + " " +
                             formatNumber(r.translation.z) + " " + formatNumber(r.rotation.x) + " " +
                             formatNumber(r.rotation.y) + " " + formatNumber(r.rotation.z) + "\n";
            animation += "\n";
        }
        for (const auto& file :
             {std::make_pair(std::string("terror.txt"), &text), std::make_pair(std::string("run.txt"), &animation)}) {
            const std::string name = pending(file.first);
            FILE* f = fopen(name.c_str(), "wb");
            const bool ok = f && fwrite(file.second->data(), 1, file.second->size(), f) == file.second->size();
            if (!f || fclose(f) != 0 || !ok) fail("cannot write " + file.first + " into " + options.folder);
        }
        for (const PendingFile& f : files)
            if (rename(f.temporary.c_str(), f.final.c_str()) != 0)
                fail("cannot put " + f.final + " in place: " + strerror(errno));
    } catch (const Failure&) {
        removeAll(files);
        throw;
    }
    printf("%s: %zu triangles, %zu bones, %zu keyframes (%s from frame %d), %zu texture%s, into %s\n",
           options.file.c_str(), s.corners.size() / 3, bind.size(), keyframes.size(),
           model.animations[walkIndex].name.c_str(), restFrame, s.groups.size(), s.groups.size() == 1 ? "" : "s",
           options.folder.c_str());
    if (rootMotion > 0) printf("%s: the walk's travel over the floor taken out (%.3g world units a cycle)\n",
                               options.file.c_str(), rootMotion * place.scale / kModelPerUnitUp);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    bool haveFolder = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                fprintf(stderr, "charimport: %s needs a value\n%s", arg.c_str(), kUsage);
                exit(2);
            }
            return argv[++i];
        };
        if (arg == "--help" || arg == "-h") {
            fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--animation") {
            options.animation = value();
        } else if (arg == "--rest") {
            options.rest = value();
        } else if (arg == "--up") {
            options.up = value();
        } else if (arg == "--forward") {
            options.forward = value();
        } else if (arg == "--list") {
            options.list = true;
        } else if (arg == "--height") {
            const std::string text = value();
            char* end = nullptr;
            options.height = strtod(text.c_str(), &end);
            if (end == text.c_str() || *end || !(options.height > 0) || !std::isfinite(options.height)) {
                fprintf(stderr, "charimport: --height %s: not a positive number\n", text.c_str());
                return 2;
            }
        } else if (arg.size() > 1 && arg[0] == '-') {
            fprintf(stderr, "charimport: unknown option %s\n%s", arg.c_str(), kUsage);
            return 2;
        } else if (options.file.empty()) {
            options.file = arg;
        } else if (!haveFolder) {
            options.folder = arg;
            haveFolder = true;
        } else {
            fprintf(stderr, "charimport: more than one folder given\n%s", kUsage);
            return 2;
        }
    }
    if (options.file.empty()) {
        fprintf(stderr, "charimport: no glTF file given\n%s", kUsage);
        return 2;
    }
    try {
        return run(options);
    } catch (const Failure& failure) {
        fprintf(stderr, "%s: %s\n", options.file.c_str(), failure.message.c_str());
        return 1;
    }
}
