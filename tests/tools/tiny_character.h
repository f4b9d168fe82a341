// A one-joint character as glTF text for the tools' tests, every number of it open
// to a case: a triangle on the joint "Hips", the walk "Walk" turning it from time 0
// to walkEnd; the buffer inside the file (base64) unless a uri is given. Strings go
// into the JSON as they stand, so a count or an offset can be any number at all.
// Also the names in a folder, which the tools' tests judge what was written by.
// Header only; depends on the C++ library and POSIX (dirent).
#pragma once

#include <dirent.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

// Names in a folder, without "." and ".." (none when it does not exist).
inline std::vector<std::string> folderEntries(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return names;
    while (dirent* entry = readdir(dir))
        if (strcmp(entry->d_name, ".") && strcmp(entry->d_name, "..")) names.push_back(entry->d_name);
    closedir(dir);
    return names;
}

// Bytes as base64, as a data uri holds them.
inline std::string base64(const std::vector<uint8_t>& bytes) {
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const uint32_t v = bytes[i] << 16 | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0) |
                           (i + 2 < bytes.size() ? bytes[i + 2] : 0);
        out += digits[v >> 18 & 63];
        out += digits[v >> 12 & 63];
        out += i + 1 < bytes.size() ? digits[v >> 6 & 63] : '=';
        out += i + 2 < bytes.size() ? digits[v & 63] : '=';
    }
    return out;
}

// The one-joint character a case changes: a triangle on joint "Hips", the walk
// "Walk" turning it from time 0 to walkEnd. Strings are put into the JSON as they
// stand, so a count or offset can be any number at all.
struct Character {
    std::string positionCount = "3";
    bool positionView = true;        // false: POSITION has no buffer view (all zeros)
    std::string positionViewOffset = "0";
    std::string positionOffset = "0";  // the accessor's own byteOffset
    std::string positionStride;        // the view's byteStride, when given
    std::string hipsScale = "1";
    std::string walkEnd = "1";
    int triangles = 0;                 // indexed triangles all on the same corners; 0: one, unindexed
    uint16_t lastCorner = 2;           // the third index of each indexed triangle (3 corners are there)
    std::string imageUri;              // a base colour texture
    std::string colour;                // a base colour factor, "r,g,b,a"
    float width = 0.1f;                // half the triangle's width
    std::string bufferUri;             // empty: the buffer inside the file
};

inline void put(std::vector<uint8_t>& bin, const void* data, size_t size) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    bin.insert(bin.end(), p, p + size);
}

inline std::string characterText(const Character& c) {
    std::vector<uint8_t> bin;
    const float positions[9] = {-c.width, 0, 0, c.width, 0, 0, 0, 1.7f, 0};
    put(bin, positions, sizeof positions);                        // 0
    const uint8_t joints[12] = {};
    put(bin, joints, sizeof joints);                              // 36
    const float weights[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    put(bin, weights, sizeof weights);                            // 48
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    put(bin, identity, sizeof identity);                          // 96
    const float times[2] = {0, (float)atof(c.walkEnd.c_str())};
    put(bin, times, sizeof times);                                // 160
    const float turns[8] = {0, 0, 0, 1, 0, 0.38268343f, 0, 0.92387953f};
    put(bin, turns, sizeof turns);                                // 168
    for (int t = 0; t < c.triangles; ++t) {
        const uint16_t corners[3] = {0, 1, c.lastCorner};
        put(bin, corners, sizeof corners);                        // 200
    }
    const std::string stride = c.positionStride.empty() ? "" : ",\"byteStride\":" + c.positionStride;
    const std::string views = "{\"buffer\":0,\"byteOffset\":" + c.positionViewOffset + ",\"byteLength\":36" +
                              stride + "},{\"buffer\":0,\"byteOffset\":36,\"byteLength\":12},"
                              "{\"buffer\":0,\"byteOffset\":48,\"byteLength\":48},"
                              "{\"buffer\":0,\"byteOffset\":96,\"byteLength\":64},"
                              "{\"buffer\":0,\"byteOffset\":160,\"byteLength\":8},"
                              "{\"buffer\":0,\"byteOffset\":168,\"byteLength\":32},"
                              "{\"buffer\":0,\"byteOffset\":200,\"byteLength\":" +
                              std::to_string(6 * c.triangles) + "}";
    const std::string accessors =
        std::string("{") + (c.positionView ? "\"bufferView\":0," : "") + "\"byteOffset\":" + c.positionOffset +
        ",\"componentType\":5126,\"count\":" + c.positionCount +
        ",\"type\":\"VEC3\"},"
        "{\"bufferView\":1,\"componentType\":5121,\"count\":3,\"type\":\"VEC4\"},"
        "{\"bufferView\":2,\"componentType\":5126,\"count\":3,\"type\":\"VEC4\"},"
        "{\"bufferView\":3,\"componentType\":5126,\"count\":1,\"type\":\"MAT4\"},"
        "{\"bufferView\":4,\"componentType\":5126,\"count\":2,\"type\":\"SCALAR\"},"
        "{\"bufferView\":5,\"componentType\":5126,\"count\":2,\"type\":\"VEC4\"},"
        "{\"bufferView\":6,\"componentType\":5123,\"count\":" + std::to_string(3 * c.triangles) +
        ",\"type\":\"SCALAR\"}";
    const std::string indices = c.triangles ? ",\"indices\":6" : "";
    const std::string material = c.imageUri.empty() && c.colour.empty() ? "" : ",\"material\":0";
    const std::string textures =
        !c.imageUri.empty()
            ? ",\"materials\":[{\"pbrMetallicRoughness\":{\"baseColorTexture\":{\"index\":0}}}],"
              "\"textures\":[{\"source\":0}],\"images\":[{\"uri\":\"" + c.imageUri + "\"}]"
        : !c.colour.empty() ? ",\"materials\":[{\"pbrMetallicRoughness\":{\"baseColorFactor\":[" + c.colour + "]}}]"
                            : "";
    const std::string uri = c.bufferUri.empty() ? "data:application/octet-stream;base64," + base64(bin) : c.bufferUri;
    return "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[0,1]}],"
           "\"nodes\":[{\"name\":\"Hips\",\"scale\":[" + c.hipsScale + "," + c.hipsScale + "," + c.hipsScale +
           "]},{\"name\":\"Body\",\"mesh\":0,\"skin\":0}],"
           "\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":0,\"JOINTS_0\":1,\"WEIGHTS_0\":2}" + indices +
           material + "}]}]" + textures + ","
           "\"skins\":[{\"inverseBindMatrices\":3,\"joints\":[0]}],"
           "\"animations\":[{\"name\":\"Walk\",\"samplers\":[{\"input\":4,\"output\":5}],"
           "\"channels\":[{\"sampler\":0,\"target\":{\"node\":0,\"path\":\"rotation\"}}]}],"
           "\"accessors\":[" + accessors + "],\"bufferViews\":[" + views + "],"
           "\"buffers\":[{\"byteLength\":" + std::to_string(bin.size()) + ",\"uri\":\"" + uri + "\"}]}";
}
