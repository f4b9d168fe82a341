// Models of the tests' own for roombuild's mesh lines: boxes and flat squares as
// glTF 2.0, with a base colour factor and, when given, a base-colour texture: a PNG
// inside the file's buffer, in a data uri, or named by a uri beside the file. Written
// as .gltf text (the buffer as a base64 data uri) or as .glb. Also a PNG in memory.
// Header only; depends on libpng and tiny_character.h (base64).
#pragma once

#include <png.h>  // the textures' pictures
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>  // std::min, std::max
#include <string>
#include <vector>

#include "tiny_character.h"  // base64

// A PNG of width × height RGB texels, top row first; empty when libpng fails.
inline std::vector<uint8_t> pngBytes(int width, int height, const std::vector<uint8_t>& rgb) {
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr)) return {};
    std::vector<uint8_t> bytes(size);
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, rgb.data(), 0, nullptr)) return {};
    bytes.resize(size);
    return bytes;
}

// One model: triangles, their texture points, one material.
struct FixtureModel {
    std::vector<float> positions;  // 3 floats a corner
    std::vector<float> uvs;        // 2 floats a corner
    std::vector<uint32_t> indices;
    float factor[4] = {1, 1, 1, 1};
    std::string imageUri;            // a texture named by a uri (a file, or a data uri)
    std::vector<uint8_t> imageBytes;  // a texture inside the buffer (a buffer view)

    // Adds a corner and its texture point; its index.
    uint32_t corner(float x, float y, float z, float u, float v) {
        positions.insert(positions.end(), {x, y, z});
        uvs.insert(uvs.end(), {u, v});
        return (uint32_t)(positions.size() / 3 - 1);
    }
    // Adds a flat square at height y from (x0, z0) to (x1, z1); the texture's u runs
    // with x and its v with z (v 0, the picture's top row, at z0).
    void square(float x0, float z0, float x1, float z1, float y) {
        const uint32_t a = corner(x0, y, z0, 0, 0), b = corner(x1, y, z0, 1, 0), c = corner(x1, y, z1, 1, 1),
                       d = corner(x0, y, z1, 0, 1);
        indices.insert(indices.end(), {a, b, c, a, c, d});
    }
    // Adds a box between two corners: its twelve triangles.
    void box(const float lo[3], const float hi[3]) {
        const uint32_t first = (uint32_t)(positions.size() / 3);
        for (int c = 0; c < 8; ++c) corner(c & 1 ? hi[0] : lo[0], c & 2 ? hi[1] : lo[1], c & 4 ? hi[2] : lo[2], 0, 0);
        const int faces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
        for (const auto& f : faces)
            indices.insert(indices.end(), {first + f[0], first + f[1], first + f[2], first + f[0], first + f[2],
                                           first + f[3]});
    }

    // The buffer: positions, texture points, indices, then the texture's bytes.
    std::vector<uint8_t> buffer() const {
        std::vector<uint8_t> out;
        auto add = [&](const void* data, size_t size) {
            const uint8_t* p = static_cast<const uint8_t*>(data);
            out.insert(out.end(), p, p + size);
            while (out.size() % 4) out.push_back(0);
        };
        add(positions.data(), positions.size() * 4);
        add(uvs.data(), uvs.size() * 4);
        add(indices.data(), indices.size() * 4);
        add(imageBytes.data(), imageBytes.size());
        return out;
    }

    // The JSON; bufferUri names the buffer (empty in a .glb).
    std::string json(const std::string& bufferUri, size_t bufferSize) const {
        const size_t pos = positions.size() * 4, uv = uvs.size() * 4, ind = indices.size() * 4;
        auto padded = [](size_t n) { return (n + 3) / 4 * 4; };
        float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
        for (size_t i = 0; i < positions.size(); ++i) {
            lo[i % 3] = std::min(lo[i % 3], positions[i]);
            hi[i % 3] = std::max(hi[i % 3], positions[i]);
        }
        char text[4096];
        std::string views = "{\"buffer\":0,\"byteOffset\":0,\"byteLength\":" + std::to_string(pos) + "}," +
                            "{\"buffer\":0,\"byteOffset\":" + std::to_string(padded(pos)) +
                            ",\"byteLength\":" + std::to_string(uv) + "}," +
                            "{\"buffer\":0,\"byteOffset\":" + std::to_string(padded(pos) + padded(uv)) +
                            ",\"byteLength\":" + std::to_string(ind) + "}";
        if (!imageBytes.empty())
            views += ",{\"buffer\":0,\"byteOffset\":" + std::to_string(padded(pos) + padded(uv) + padded(ind)) +
                     ",\"byteLength\":" + std::to_string(imageBytes.size()) + "}";
        const bool textured = !imageBytes.empty() || !imageUri.empty();
        const std::string image = !imageBytes.empty() ? "{\"bufferView\":3,\"mimeType\":\"image/png\"}"
                                                      : "{\"uri\":\"" + imageUri + "\"}";
        snprintf(text, sizeof text,
                 "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[0]}],\"nodes\":[{\"mesh\":0}],"
                 "\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":0,\"TEXCOORD_0\":1},\"indices\":2,"
                 "\"material\":0}]}],"
                 "\"materials\":[{\"pbrMetallicRoughness\":{\"baseColorFactor\":[%g,%g,%g,%g]%s}}],"
                 "\"accessors\":[{\"bufferView\":0,\"componentType\":5126,\"count\":%zu,\"type\":\"VEC3\","
                 "\"min\":[%g,%g,%g],\"max\":[%g,%g,%g]},"
                 "{\"bufferView\":1,\"componentType\":5126,\"count\":%zu,\"type\":\"VEC2\"},"
                 "{\"bufferView\":2,\"componentType\":5125,\"count\":%zu,\"type\":\"SCALAR\"}],",
                 factor[0], factor[1], factor[2], factor[3], textured ? ",\"baseColorTexture\":{\"index\":0}" : "",
                 positions.size() / 3, lo[0], lo[1], lo[2], hi[0], hi[1], hi[2], uvs.size() / 2, indices.size());
        std::string out = text;
        if (textured) out += "\"textures\":[{\"source\":0}],\"images\":[" + image + "],";
        out += "\"bufferViews\":[" + views + "],\"buffers\":[{" +
               (bufferUri.empty() ? std::string() : "\"uri\":\"" + bufferUri + "\",") +
               "\"byteLength\":" + std::to_string(bufferSize) + "}]}";
        return out;
    }

    // Writes the model as .gltf text, the buffer inside as a data uri; false when
    // the file cannot be written.
    bool writeGltf(const std::string& path) const {
        const std::vector<uint8_t> bytes = buffer();
        const std::string text = json("data:application/octet-stream;base64," + base64(bytes), bytes.size());
        FILE* f = fopen(path.c_str(), "wb");
        if (!f) return false;
        const bool ok = fwrite(text.data(), 1, text.size(), f) == text.size();
        return fclose(f) == 0 && ok;
    }

    // Writes the model as .glb: the JSON chunk and the buffer as its BIN chunk.
    bool writeGlb(const std::string& path) const {
        const std::vector<uint8_t> bin = buffer();
        std::string text = json("", bin.size());
        while (text.size() % 4) text += ' ';
        std::vector<uint8_t> out;
        auto word = [&](uint32_t v) {
            for (int k = 0; k < 4; ++k) out.push_back((uint8_t)(v >> (8 * k)));
        };
        out.insert(out.end(), {'g', 'l', 'T', 'F'});
        word(2);
        word((uint32_t)(12 + 8 + text.size() + 8 + bin.size()));
        word((uint32_t)text.size());
        word(0x4E4F534A);  // JSON
        out.insert(out.end(), text.begin(), text.end());
        word((uint32_t)bin.size());
        word(0x004E4942);  // BIN
        out.insert(out.end(), bin.begin(), bin.end());
        FILE* f = fopen(path.c_str(), "wb");
        if (!f) return false;
        const bool ok = fwrite(out.data(), 1, out.size(), f) == out.size();
        return fclose(f) == 0 && ok;
    }
};
