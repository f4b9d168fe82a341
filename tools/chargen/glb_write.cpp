// The binary glTF writer for chargen: builds the JSON document and the one binary
// buffer (corners, joints, weights, inverse bind matrices, key times and values,
// the PNG) and writes the GLB container. See glb_write.h.
#include "glb_write.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "math/matrix4.h"

namespace {

// A 3 × 3 rotation, rows first, in double precision.
struct Rotation {
    double r[3][3];
};

// The game's rotation of three angles (about X, then Y, then Z), from its own
// matrix code, turned into glTF's axes: glTF (x, y, z) is model (x, z, -y).
Rotation gltfRotation(Vec3 angles) {
    Matrix4 m;
    m.setRotation(-angles.x, -angles.y, -angles.z);
    double model[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) model[i][j] = m.m[4 * i + j];
    // A maps model to glTF; the result is A · model · Aᵀ.
    const double a[3][3] = {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}};
    Rotation out = {};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                for (int l = 0; l < 3; ++l) out.r[i][j] += a[i][k] * model[k][l] * a[j][l];
    return out;
}

// A model-space vector in glTF's axes and metres.
void gltfVector(Vec3 v, float scale, double out[3]) {
    out[0] = v.x * scale;
    out[1] = v.z * scale;
    out[2] = -v.y * scale;
}

// The unit quaternion (x, y, z, w) of a rotation.
void quaternion(const Rotation& m, double q[4]) {
    const double (*r)[3] = m.r;
    const double trace = r[0][0] + r[1][1] + r[2][2];
    if (trace > 0) {
        const double s = 2 * sqrt(trace + 1);
        q[3] = s / 4;
        q[0] = (r[2][1] - r[1][2]) / s;
        q[1] = (r[0][2] - r[2][0]) / s;
        q[2] = (r[1][0] - r[0][1]) / s;
    } else if (r[0][0] > r[1][1] && r[0][0] > r[2][2]) {
        const double s = 2 * sqrt(1 + r[0][0] - r[1][1] - r[2][2]);
        q[3] = (r[2][1] - r[1][2]) / s;
        q[0] = s / 4;
        q[1] = (r[0][1] + r[1][0]) / s;
        q[2] = (r[0][2] + r[2][0]) / s;
    } else if (r[1][1] > r[2][2]) {
        const double s = 2 * sqrt(1 + r[1][1] - r[0][0] - r[2][2]);
        q[3] = (r[0][2] - r[2][0]) / s;
        q[0] = (r[0][1] + r[1][0]) / s;
        q[1] = s / 4;
        q[2] = (r[1][2] + r[2][1]) / s;
    } else {
        const double s = 2 * sqrt(1 + r[2][2] - r[0][0] - r[1][1]);
        q[3] = (r[1][0] - r[0][1]) / s;
        q[0] = (r[0][2] + r[2][0]) / s;
        q[1] = (r[1][2] + r[2][1]) / s;
        q[2] = s / 4;
    }
}

// The binary buffer under construction, with one view per array.
struct Buffer {
    std::vector<uint8_t> bytes;
    std::string views;
    std::string accessors;
    int viewCount = 0;
    int accessorCount = 0;

    // Appends raw bytes as a new view (4-byte aligned); returns its index.
    int addView(const void* data, size_t size) {
        while (bytes.size() % 4) bytes.push_back(0);
        const size_t offset = bytes.size();
        bytes.insert(bytes.end(), (const uint8_t*)data, (const uint8_t*)data + size);
        char text[128];
        snprintf(text, sizeof text, "%s{\"buffer\":0,\"byteOffset\":%zu,\"byteLength\":%zu}",
                 viewCount ? "," : "", offset, size);
        views += text;
        return viewCount++;
    }

    // Appends floats as a view and an accessor of the given type ("SCALAR",
    // "VEC2" …) and width; min and max are written when asked. Returns the accessor.
    int addFloats(const std::vector<float>& values, const char* type, int width, bool bounds = false) {
        const int view = addView(values.data(), values.size() * sizeof(float));
        std::string extra;
        if (bounds) {
            std::vector<float> lo(width, 1e30f), hi(width, -1e30f);
            for (size_t i = 0; i < values.size(); ++i) {
                lo[i % width] = fminf(lo[i % width], values[i]);
                hi[i % width] = fmaxf(hi[i % width], values[i]);
            }
            extra = ",\"min\":[";
            for (int k = 0; k < width; ++k) extra += (k ? "," : "") + number(lo[k]);
            extra += "],\"max\":[";
            for (int k = 0; k < width; ++k) extra += (k ? "," : "") + number(hi[k]);
            extra += "]";
        }
        char text[160];
        snprintf(text, sizeof text, "%s{\"bufferView\":%d,\"componentType\":5126,\"count\":%zu,\"type\":\"%s\"",
                 accessorCount ? "," : "", view, values.size() / width, type);
        accessors += text + extra + "}";
        return accessorCount++;
    }

    // Appends unsigned bytes, four per element, as a VEC4 accessor.
    int addJoints(const std::vector<uint8_t>& values) {
        const int view = addView(values.data(), values.size());
        char text[160];
        snprintf(text, sizeof text, "%s{\"bufferView\":%d,\"componentType\":5121,\"count\":%zu,\"type\":\"VEC4\"}",
                 accessorCount ? "," : "", view, values.size() / 4);
        accessors += text;
        return accessorCount++;
    }

    static std::string number(double v) {
        char text[40];
        snprintf(text, sizeof text, "%.9g", v);
        return text;
    }
};

// Appends a little-endian 32-bit word.
void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back((uint8_t)(v >> (8 * i)));
}

// A JSON string literal of a plain name.
std::string quoted(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// The accessors of the mesh: every corner its own vertex.
struct MeshAccessors {
    int position, uv, joint, weight;
};

MeshAccessors addMesh(const GlbCharacter& character, Buffer& buffer) {
    std::vector<float> positions, uvs, weights;
    std::vector<uint8_t> jointIndices;
    for (const GlbCorner& c : character.corners) {
        double p[3];
        gltfVector(c.position, character.metresPerModelUnit, p);
        for (double v : p) positions.push_back((float)v);
        uvs.push_back(c.uv[0]);
        uvs.push_back(1 - c.uv[1]);
        const uint8_t j[4] = {(uint8_t)c.joint, 0, 0, 0};
        jointIndices.insert(jointIndices.end(), j, j + 4);
        const float w[4] = {1, 0, 0, 0};
        weights.insert(weights.end(), w, w + 4);
    }
    MeshAccessors out;
    out.position = buffer.addFloats(positions, "VEC3", 3, true);
    out.uv = buffer.addFloats(uvs, "VEC2", 2);
    out.joint = buffer.addJoints(jointIndices);
    out.weight = buffer.addFloats(weights, "VEC4", 4);
    return out;
}

// The inverse bind matrices' accessor: each joint's rest place in glTF space as a
// rotation and a translation, built down the tree, inverted.
int addInverseBinds(const GlbCharacter& character, Buffer& buffer) {
    const size_t joints = character.parents.size();
    std::vector<Rotation> worldRotation(joints);
    std::vector<std::vector<double>> worldTranslation(joints, std::vector<double>(3, 0));
    std::vector<float> inverseBind;
    for (size_t j = 0; j < joints; ++j) {
        const Rotation local = gltfRotation(character.restPose[j].rotation);
        double t[3];
        gltfVector(character.restPose[j].translation, character.metresPerModelUnit, t);
        const int parent = character.parents[j];
        if (parent < 0) {
            worldRotation[j] = local;
            for (int i = 0; i < 3; ++i) worldTranslation[j][i] = t[i];
        } else {
            const Rotation& pr = worldRotation[parent];
            Rotation r = {};
            for (int i = 0; i < 3; ++i)
                for (int k = 0; k < 3; ++k)
                    for (int l = 0; l < 3; ++l) r.r[i][k] += pr.r[i][l] * local.r[l][k];
            worldRotation[j] = r;
            for (int i = 0; i < 3; ++i) {
                double v = worldTranslation[parent][i];
                for (int l = 0; l < 3; ++l) v += pr.r[i][l] * t[l];
                worldTranslation[j][i] = v;
            }
        }
        // The inverse of [R t] is [Rᵀ −Rᵀt], written column by column.
        const Rotation& r = worldRotation[j];
        double it[3];
        for (int i = 0; i < 3; ++i) {
            it[i] = 0;
            for (int l = 0; l < 3; ++l) it[i] -= r.r[l][i] * worldTranslation[j][l];
        }
        for (int col = 0; col < 4; ++col)
            for (int row = 0; row < 4; ++row) {
                double v;
                if (col < 3) v = row < 3 ? r.r[col][row] : 0;
                else v = row < 3 ? it[row] : 1;
                inverseBind.push_back((float)v);
            }
    }
    return buffer.addFloats(inverseBind, "MAT4", 16);
}

// One animation as JSON, its key times and values added to the buffer: one time
// accessor, one sampler per joint and path.
std::string addAnimation(const GlbCharacter& character, const GlbAnimation& animation, Buffer& buffer) {
    const size_t joints = character.parents.size();
    const size_t count = animation.keyframes.size();
    const size_t keys = count + (animation.loop && count > 1 ? 1 : 0);
    std::vector<float> times;
    for (size_t k = 0; k < keys; ++k) times.push_back((float)(k * (double)animation.secondsPerKeyframe));
    const int timeAccessor = buffer.addFloats(times, "SCALAR", 1, true);
    std::string samplers, channels;
    for (size_t j = 0; j < joints; ++j) {
        std::vector<float> translations, rotations;
        double previous[4] = {0, 0, 0, 1};
        for (size_t k = 0; k < keys; ++k) {
            const GlbJointPose& pose = animation.keyframes[k % count][j];
            double t[3], q[4];
            gltfVector(pose.translation, character.metresPerModelUnit, t);
            quaternion(gltfRotation(pose.rotation), q);
            // Each key on the side of the previous one, so no key turns the long way.
            const double d = q[0] * previous[0] + q[1] * previous[1] + q[2] * previous[2] + q[3] * previous[3];
            for (int i = 0; i < 4 && d < 0; ++i) q[i] = -q[i];
            memcpy(previous, q, sizeof q);
            for (double v : t) translations.push_back((float)v);
            for (double v : q) rotations.push_back((float)v);
        }
        const int translationAccessor = buffer.addFloats(translations, "VEC3", 3);
        const int rotationAccessor = buffer.addFloats(rotations, "VEC4", 4);
        char text[320];
        snprintf(text, sizeof text,
                 "%s{\"input\":%d,\"output\":%d,\"interpolation\":\"LINEAR\"},"
                 "{\"input\":%d,\"output\":%d,\"interpolation\":\"LINEAR\"}",
                 j ? "," : "", timeAccessor, translationAccessor, timeAccessor, rotationAccessor);
        samplers += text;
        snprintf(text, sizeof text,
                 "%s{\"sampler\":%zu,\"target\":{\"node\":%zu,\"path\":\"translation\"}},"
                 "{\"sampler\":%zu,\"target\":{\"node\":%zu,\"path\":\"rotation\"}}",
                 j ? "," : "", 2 * j, j, 2 * j + 1, j);
        channels += text;
    }
    return std::string("{\"name\":") + quoted(animation.name) + ",\"samplers\":[" + samplers + "],\"channels\":[" +
           channels + "]}";
}

// The nodes as JSON: the joints first (node j is joint j), then the mesh, then the
// scene root.
std::string nodesJson(const GlbCharacter& character) {
    const size_t joints = character.parents.size();
    std::string nodes;
    for (size_t j = 0; j < joints; ++j) {
        double t[3], q[4];
        gltfVector(character.restPose[j].translation, character.metresPerModelUnit, t);
        quaternion(gltfRotation(character.restPose[j].rotation), q);
        std::string children;
        for (size_t c = 0; c < joints; ++c)
            if (character.parents[c] == (int)j) children += (children.empty() ? "" : ",") + std::to_string(c);
        nodes += (j ? "," : "") + std::string("{\"name\":") + quoted(character.jointNames[j]) +
                 ",\"translation\":[" + Buffer::number(t[0]) + "," + Buffer::number(t[1]) + "," +
                 Buffer::number(t[2]) + "],\"rotation\":[" + Buffer::number(q[0]) + "," + Buffer::number(q[1]) +
                 "," + Buffer::number(q[2]) + "," + Buffer::number(q[3]) + "]" +
                 (children.empty() ? "" : ",\"children\":[" + children + "]") + "}";
    }
    std::string rootChildren = std::to_string(joints);
    for (size_t j = 0; j < joints; ++j)
        if (character.parents[j] < 0) rootChildren += "," + std::to_string(j);
    nodes += ",{\"name\":\"Body\",\"mesh\":0,\"skin\":0}";
    nodes += ",{\"name\":\"Character\",\"children\":[" + rootChildren + "]}";
    return nodes;
}

// The GLB container of a JSON document and its one binary buffer.
std::vector<uint8_t> glbContainer(const std::string& json, const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> jsonChunk(json.begin(), json.end());
    while (jsonChunk.size() % 4) jsonChunk.push_back(' ');
    std::vector<uint8_t> binChunk = bytes;
    while (binChunk.size() % 4) binChunk.push_back(0);
    std::vector<uint8_t> out;
    put32(out, 0x46546C67);  // "glTF"
    put32(out, 2);
    put32(out, (uint32_t)(12 + 8 + jsonChunk.size() + 8 + binChunk.size()));
    put32(out, (uint32_t)jsonChunk.size());
    put32(out, 0x4E4F534A);  // "JSON"
    out.insert(out.end(), jsonChunk.begin(), jsonChunk.end());
    put32(out, (uint32_t)binChunk.size());
    put32(out, 0x004E4942);  // "BIN"
    out.insert(out.end(), binChunk.begin(), binChunk.end());
    return out;
}

}  // namespace

bool writeGlb(const char* fileName, const GlbCharacter& character, std::string& error) {
    const size_t joints = character.parents.size();
    if (joints == 0 || joints > 255 || character.restPose.size() != joints ||
        character.jointNames.size() != joints) {
        error = "the skeleton is empty, too large or inconsistent";
        return false;
    }
    Buffer buffer;
    const MeshAccessors meshAccessors = addMesh(character, buffer);
    const int inverseBindAccessor = addInverseBinds(character, buffer);
    std::string animations;
    for (size_t a = 0; a < character.animations.size(); ++a)
        animations += (a ? "," : "") + addAnimation(character, character.animations[a], buffer);
    const int imageView = buffer.addView(character.png.data(), character.png.size());
    std::string jointList;
    for (size_t j = 0; j < joints; ++j) jointList += (j ? "," : "") + std::to_string(j);

    char mesh[400];
    snprintf(mesh, sizeof mesh,
             "[{\"name\":\"Body\",\"primitives\":[{\"attributes\":{\"POSITION\":%d,\"TEXCOORD_0\":%d,"
             "\"JOINTS_0\":%d,\"WEIGHTS_0\":%d},\"material\":0,\"mode\":4}]}]",
             meshAccessors.position, meshAccessors.uv, meshAccessors.joint, meshAccessors.weight);
    const std::string json =
        "{\"asset\":{\"version\":\"2.0\",\"generator\":\"chargen\"},\"scene\":0,"
        "\"scenes\":[{\"nodes\":[" + std::to_string(joints + 1) + "]}],"
        "\"nodes\":[" + nodesJson(character) + "],\"meshes\":" + mesh + ","
        "\"skins\":[{\"inverseBindMatrices\":" + std::to_string(inverseBindAccessor) +
        ",\"skeleton\":0,\"joints\":[" + jointList + "]}],"
        "\"materials\":[{\"name\":\"Body\",\"pbrMetallicRoughness\":{\"baseColorTexture\":{\"index\":0},"
        "\"metallicFactor\":0,\"roughnessFactor\":1}}],"
        "\"textures\":[{\"sampler\":0,\"source\":0}],"
        "\"samplers\":[{\"magFilter\":9729,\"minFilter\":9729}],"
        "\"images\":[{\"bufferView\":" + std::to_string(imageView) + ",\"mimeType\":\"image/png\"}],"
        "\"animations\":[" + animations + "],"
        "\"accessors\":[" + buffer.accessors + "],"
        "\"bufferViews\":[" + buffer.views + "],"
        "\"buffers\":[{\"byteLength\":" + std::to_string(buffer.bytes.size()) + "}]}";
    const std::vector<uint8_t> out = glbContainer(json, buffer.bytes);

    FILE* f = fopen(fileName, "wb");
    if (!f) {
        error = "cannot open the file for writing";
        return false;
    }
    const bool written = fwrite(out.data(), 1, out.size(), f) == out.size();
    if (fclose(f) != 0 || !written) {
        error = "cannot write the file";
        return false;
    }
    return true;
}
