// Reading and placing a glTF model for the path tracer, through charimport's
// bounded reader (which reports by throwing its Failure; caught here).
#include "mesh_model.h"

#include <math.h>

#include <sys/stat.h>  // lstat: a file the model names must not be a link

#include "gltf_file.h"  // loadGltf, readAccessor, checkNode: the bounded reader
#include "platform/regular_file.h"  // staysInWorld: names that stay in a folder

namespace {

// A 4 × 4 column-major matrix, as glTF writes them.
struct Matrix {
    // The element at a row and column is m[column * 4 + row], so the translation sits in m[12] to
    // m[14].
    double m[16];
    static Matrix identity() {
        Matrix r = {};
        r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1;
        return r;
    }
    // The product applies b first and this matrix second, which is why a node's world matrix is
    // its parent's times its own.
    Matrix operator*(const Matrix& b) const {
        Matrix r = {};
        for (int c = 0; c < 4; ++c)
            for (int row = 0; row < 4; ++row)
                for (int k = 0; k < 4; ++k) r.m[c * 4 + row] += m[k * 4 + row] * b.m[c * 4 + k];
        return r;
    }
};

// A node's own transform.
Matrix nodeMatrix(const tinygltf::Node& node) {
    Matrix r = Matrix::identity();
    // A full matrix takes precedence over separate translation, rotation and scale, and is copied
    // straight over because both sides are column-major.
    if (node.matrix.size() == 16) {
        for (int i = 0; i < 16; ++i) r.m[i] = node.matrix[i];
        return r;
    }
    double t[3] = {0, 0, 0}, s[3] = {1, 1, 1}, q[4] = {0, 0, 0, 1};
    if (node.translation.size() == 3) for (int i = 0; i < 3; ++i) t[i] = node.translation[i];
    if (node.scale.size() == 3) for (int i = 0; i < 3; ++i) s[i] = node.scale[i];
    if (node.rotation.size() == 4) for (int i = 0; i < 4; ++i) q[i] = node.rotation[i];
    const double x = q[0], y = q[1], z = q[2], w = q[3];
    // The quaternion as a rotation, three numbers a column; it must be of unit length for the
    // columns to be. A quarter turn about y, (0, 0.7071, 0, 0.7071), makes the first column (0, 0,
    // -1), so +x turns onto -z.
    const double rot[9] = {1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w),
                           2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w),
                           2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y)};
    // Scaling whole columns makes the scale act before the rotation, along the node's own axes;
    // the translation set afterwards is not scaled.
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 3; ++row) r.m[c * 4 + row] = rot[c * 3 + row] * s[c];
    for (int row = 0; row < 3; ++row) r.m[12 + row] = t[row];
    return r;
}

// Everything a load gathers as it walks the nodes.
struct Walk {
    const tinygltf::Model* model;
    MeshModel* out;
    size_t budget;
    // Counts the addNode calls now open, not the nodes seen: it goes up on entry and down on
    // leaving.
    int depth;
};

// The base-colour texture numbered texture as RGB texels in out.textures; its
// index there. A texture that names no image, an image that is missing or did not
// decode, one larger than kMaxMeshTextureSide or of other than 8 or 16 bits a
// channel is refused with its reason.
int addTexture(const tinygltf::Model& model, int texture, MeshModel& out) {
    // Only the upper end is checked here, since addMesh calls this just for indices of 0 or more.
    if (texture >= (int)model.textures.size())
        fail("the base-colour texture " + std::to_string(texture) + " does not exist");
    const int source = model.textures[texture].source;
    if (source < 0 || source >= (int)model.images.size())
        fail("the base-colour texture " + std::to_string(texture) + " names no image");
    const tinygltf::Image& img = model.images[source];
    const std::string name = "the base-colour texture's image " + std::to_string(source) +
                             (img.uri.empty() || img.uri.compare(0, 5, "data:") == 0 ? "" : " (" + shortened(img.uri) + ")");
    if (img.image.empty()) fail(name + " is missing or does not read");
    if (img.width > kMaxMeshTextureSide || img.height > kMaxMeshTextureSide)
        fail(name + " is " + std::to_string(img.width) + " x " + std::to_string(img.height) + " texels; at most " +
             std::to_string(kMaxMeshTextureSide) + " a side are read");
    const int channels = img.component, bytes = img.bits / 8;
    // The sides are already known to be at most 4096, and the byte count is checked against what
    // the picture's shape needs, so the copying loop below stays inside img.image.
    if (img.width <= 0 || img.height <= 0 || channels < 1 || channels > 4 || (img.bits != 8 && img.bits != 16) ||
        img.image.size() < (size_t)img.width * img.height * channels * bytes)
        fail(name + " is not a picture of 8 or 16 bits a channel");
    MeshImage made;
    made.width = img.width, made.height = img.height;
    made.rgb.resize((size_t)img.width * img.height * 3);
    // A 16-bit channel keeps its high byte (stored second: the decoder's values are
    // the machine's little-endian shorts).
    for (size_t p = 0; p < (size_t)img.width * img.height; ++p)
        for (int k = 0; k < 3; ++k)
            made.rgb[p * 3 + k] = img.image[(p * channels + (channels >= 3 ? k : 0)) * bytes + bytes - 1];
    out.textures.push_back(std::move(made));
    return (int)out.textures.size() - 1;
}

// Appends the mesh's triangles to the model, moved into world space. Corners are written out for
// each triangle instead of shared through indices, so a triangle adds 9 floats to positions, 6 to
// uvs and one entry to triangleColour, and those arrays must stay in step.
void addMesh(Walk& walk, const tinygltf::Mesh& mesh, const Matrix& world) {
    const tinygltf::Model& model = *walk.model;
    MeshModel& out = *walk.out;
    for (const tinygltf::Primitive& primitive : mesh.primitives) {
        // tinygltf leaves the mode at -1 when the file gives none, and glTF's default is
        // triangles.
        if (primitive.mode != TINYGLTF_MODE_TRIANGLES && primitive.mode != -1) continue;
        const auto position = primitive.attributes.find("POSITION");
        if (position == primitive.attributes.end()) continue;
        int width = 0;
        const std::vector<double> corners =
            readAccessor(model, position->second, "POSITION", kMaxMeshTriangles * 3, walk.budget, width);
        if (width != 3) fail("POSITION is not made of 3 numbers");
        const size_t count = corners.size() / 3;
        std::vector<double> uv;
        const auto texcoord = primitive.attributes.find("TEXCOORD_0");
        if (texcoord != primitive.attributes.end()) {
            uv = readAccessor(model, texcoord->second, "TEXCOORD_0", count, walk.budget, width);
            // Texture coordinates that are not pairs, or do not match the corners in number, are
            // dropped; the primitive is still kept, with (0, 0) at every corner.
            if (width != 2 || uv.size() != count * 2) uv.clear();
        }
        std::vector<size_t> order;
        if (primitive.indices >= 0) {
            const std::vector<double> indices =
                readAccessor(model, primitive.indices, "indices", kMaxMeshTriangles * 3, walk.budget, width);
            for (double i : indices) {
                // Checked while still a double, before the cast to an unsigned type, so everything
                // in order is a valid corner and the copying loop needs no check of its own.
                if (i < 0 || i >= count) fail("an index beyond the primitive's corners");
                order.push_back((size_t)i);
            }
        } else {
            for (size_t i = 0; i < count; ++i) order.push_back(i);
        }
        // The primitive's material: its base colour factor and texture.
        int colour = (int)out.images.size();
        float factor[3] = {1, 1, 1};
        int image = -1;
        if (primitive.material >= 0 && primitive.material < (int)model.materials.size()) {
            const tinygltf::PbrMetallicRoughness& pbr = model.materials[primitive.material].pbrMetallicRoughness;
            // Each factor is held to 0..1, and a component the list lacks stays at 1.
            for (int k = 0; k < 3 && k < (int)pbr.baseColorFactor.size(); ++k)
                factor[k] = (float)fmin(1.0, fmax(0.0, pbr.baseColorFactor[k]));
            const int texture = pbr.baseColorTexture.index;
            if (texture >= 0) image = addTexture(model, texture, out);
        }
        // One entry goes into colours and one into images for each primitive kept, even without a
        // material, so the index taken above fits both.
        out.colours.insert(out.colours.end(), factor, factor + 3);
        out.images.push_back(image);
        // Corners left over after the last whole triangle are ignored: 7 corners make 2 triangles.
        for (size_t t = 0; t + 2 < order.size(); t += 3) {
            // The count runs over the whole model, so a mesh placed by several nodes counts once
            // for each placing.
            if (out.triangleColour.size() >= kMaxMeshTriangles) fail("more triangles than a model may have");
            for (int c = 0; c < 3; ++c) {
                const double* p = &corners[order[t + c] * 3];
                // The corner is taken as (x, y, z, 1), so the matrix's last column adds the
                // translation.
                for (int row = 0; row < 3; ++row)
                    out.positions.push_back((float)(world.m[row] * p[0] + world.m[4 + row] * p[1] +
                                                    world.m[8 + row] * p[2] + world.m[12 + row]));
                out.uvs.push_back(uv.empty() ? 0.0f : (float)uv[order[t + c] * 2]);
                out.uvs.push_back(uv.empty() ? 0.0f : (float)uv[order[t + c] * 2 + 1]);
            }
            out.triangleColour.push_back(colour);
        }
    }
}

// Walks a node and everything below it, handing each child this node's world matrix as its parent.
void addNode(Walk& walk, int index, const Matrix& parent) {
    const tinygltf::Model& model = *walk.model;
    if (index < 0 || index >= (int)model.nodes.size()) fail("a node that does not exist");
    // A child list that leads back to an ancestor would otherwise recurse without end; here it
    // stops at the 65th level.
    if (++walk.depth > 64) fail("nodes nested more than 64 deep, or in a loop");
    const tinygltf::Node& node = model.nodes[index];
    checkNode(node, index);
    const Matrix world = parent * nodeMatrix(node);
    // A node without a mesh adds no triangles, but its transform still reaches its children.
    if (node.mesh >= 0 && node.mesh < (int)model.meshes.size()) addMesh(walk, model.meshes[node.mesh], world);
    for (int child : node.children) addNode(walk, child, world);
    // Lowered on the way out, so siblings do not add to each other's depth.
    --walk.depth;
}

// A uri as the reader takes it: %XX escapes decoded.
std::string decodedUri(const std::string& uri) {
    std::string out;
    for (size_t i = 0; i < uri.size(); ++i) {
        const auto digit = [](char c) {
            return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        };
        // An escape that is cut short or has a wrong digit is kept as it stands. For example,
        // "a%20b.bin" becomes "a b.bin", while "a%2" is unchanged.
        if (uri[i] == '%' && i + 2 < uri.size() && digit(uri[i + 1]) >= 0 && digit(uri[i + 2]) >= 0) {
            out += (char)(digit(uri[i + 1]) * 16 + digit(uri[i + 2]));
            i += 2;
        } else {
            out += uri[i];
        }
    }
    return out;
}

// Refuses a file the model names (a buffer's or an image's uri) that lies outside
// the model's folder or is a link: the model is then never drawn from what it read.
void checkNamedFile(const std::string& folder, const std::string& uri, const char* what) {
    // An empty uri or a data: uri holds no file name, so there is nothing to check.
    if (uri.empty() || uri.compare(0, 5, "data:") == 0) return;
    const std::string name = decodedUri(uri);
    // The decoded name is the one tested, because an escaped "%2e%2e/" shows itself as "../" only
    // after decoding.
    if (!staysInWorld(name.c_str()))
        fail(std::string(what) + " " + shortened(uri) + " lies outside the model's folder");
    struct stat status;
    // A file that lstat cannot find passes here; this test refuses only links.
    if (lstat((folder + "/" + name).c_str(), &status) == 0 && S_ISLNK(status.st_mode))
        fail(std::string(what) + " " + shortened(uri) + " is a link, not a file beside the model");
}

}  // namespace

// Starts from an empty model, gathers the triangles, then measures their box. After a false return
// the arrays may hold part of a model, and lo and hi have not been measured.
bool MeshModel::load(const std::string& path, const float place[3], float heading, float scale, std::string& error) {
    *this = MeshModel();
    try {
        tinygltf::Model model;
        loadGltf(path, model);
        const size_t slash = path.find_last_of('/');
        const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
        for (const tinygltf::Buffer& buffer : model.buffers) checkNamedFile(folder, buffer.uri, "the buffer");
        // A missing image's uri has been given its folder; it is refused as missing.
        for (const tinygltf::Image& image : model.images)
            if (!image.image.empty()) checkNamedFile(folder, image.uri, "the image");
        // The placing: scale, the turn about y, then the move.
        const double h = heading * M_PI / 180.0;
        Matrix placing = Matrix::identity();
        // The turn runs opposite to a right-handed rotation about y. With a heading of 90 and a
        // scale of 2, the point (1, 0, 0) lands at (0, 0, 2) before place is added, and +z goes to
        // -x.
        placing.m[0] = cos(h) * scale, placing.m[2] = sin(h) * scale;
        placing.m[5] = scale;
        placing.m[8] = -sin(h) * scale, placing.m[10] = cos(h) * scale;
        for (int k = 0; k < 3; ++k) placing.m[12 + k] = place[k];
        Walk walk = {&model, this, kMaxMeshTriangles * 12, 0};
        std::vector<int> roots;
        // Without a valid default scene the first one is used; with no scenes at all there are no
        // roots, and the load fails below for want of triangles.
        if (model.defaultScene >= 0 && model.defaultScene < (int)model.scenes.size())
            roots = model.scenes[model.defaultScene].nodes;
        else if (!model.scenes.empty())
            roots = model.scenes[0].nodes;
        // The placing acts as the parent of every root, so it is applied after all of the model's
        // own transforms.
        for (int root : roots) addNode(walk, root, placing);
    } catch (const Failure& failure) {
        error = failure.message;
        return false;
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    if (triangleColour.empty()) {
        error = "the model has no triangles";
        return false;
    }
    // The box starts inside out so that the first corner sets both ends; at least one triangle
    // exists by now, so every axis gets a value.
    for (int k = 0; k < 3; ++k) lo[k] = 1e30f, hi[k] = -1e30f;
    for (size_t i = 0; i < positions.size(); ++i) {
        lo[i % 3] = fminf(lo[i % 3], positions[i]);
        hi[i % 3] = fmaxf(hi[i % 3], positions[i]);
    }
    return true;
}

void MeshModel::colourAt(int triangle, float u, float v, float out[3]) const {
    const int c = triangleColour[triangle];
    for (int k = 0; k < 3; ++k) out[k] = colours[c * 3 + k];
    // A material without a texture keeps its plain factor; otherwise the texel multiplies it.
    if (images[c] < 0) return;
    const MeshImage& image = textures[images[c]];
    // Taking away the floor wraps both ways: 1.25 becomes 0.25 and -0.25 becomes 0.75. A tiny
    // negative value can round to exactly 1, which the clamps below bring back to the last texel.
    // v is not flipped, since glTF measures it downwards from the top row.
    const float fu = u - floorf(u), fv = v - floorf(v);
    int x = (int)(fu * image.width), y = (int)(fv * image.height);
    x = x < 0 ? 0 : (x >= image.width ? image.width - 1 : x);
    y = y < 0 ? 0 : (y >= image.height ? image.height - 1 : y);
    for (int k = 0; k < 3; ++k) out[k] *= image.rgb[((size_t)y * image.width + x) * 3 + k] / 255.0f;
}
