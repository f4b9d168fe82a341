// Modelled scenery: a glTF 2.0 model (.gltf or .glb) as placed by a scene's mesh
// line, its triangles in world space with, for each, its base colour and base-colour
// texture, for the path tracer; and the box around it, for a solid mesh's block.
// The file is read through charimport's bounded glTF reader (regular files only,
// every size and value within bounds); a buffer or image file it names must lie
// beside it or below, and not be a link. Nodes' transforms (matrix or translation,
// rotation, scale) are followed from the default scene's roots; then the model is
// scaled by SCALE, turned by HEADING degrees about y (0 keeps its +x along +x, 90
// turns it onto +z) and moved to X Y Z. Depends on tinygltf and tools/charimport.
// Limits: triangles only (other primitive modes are skipped); at most
// kMaxMeshTriangles triangles a model; base-colour textures of at most
// kMaxMeshTextureSide texels a side, in any picture format the reader decodes
// (glTF's PNG and JPEG), sampled at the nearest texel, wrapping; a texture that is
// missing or does not read refuses the model; alpha and every other material
// property ignored.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

const size_t kMaxMeshTriangles = 1000000;
// The largest side of a model's base-colour texture, as for image materials.
const int kMaxMeshTextureSide = 4096;

// A texture: RGB texels, top row first, as glTF images are.
struct MeshImage {
    int width;
    int height;
    std::vector<uint8_t> rgb;
};

// A model's triangles in world space and what each looks like.
struct MeshModel {
    std::vector<float> positions;     // 3 floats a corner, 3 corners a triangle
    std::vector<float> uvs;           // 2 floats a corner
    std::vector<int> triangleColour;  // index into colours (and images), per triangle
    std::vector<float> colours;       // 3 floats a material: the base colour factor
    std::vector<int> images;          // per material: index into textures, or -1
    std::vector<MeshImage> textures;
    float lo[3], hi[3];               // the box around every triangle

    // Reads the file and places it; false with the reason in error.
    bool load(const std::string& path, const float place[3], float heading, float scale, std::string& error);
    // The colour of triangle t at its texture point (u, v).
    void colourAt(int triangle, float u, float v, float out[3]) const;
};
