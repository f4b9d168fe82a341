// Reading the glTF file and its accessors; see gltf_file.h.
#include "gltf_file.h"

#include <errno.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

void fail(const std::string& message) { throw Failure{message}; }

void loadGltf(const std::string& file, tinygltf::Model& model) {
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

namespace {

// One component at p as a double, by the accessor's component type.
double componentValue(const tinygltf::Accessor& accessor, const uint8_t* p, const std::string& name) {
    switch (accessor.componentType) {
        case TINYGLTF_COMPONENT_TYPE_FLOAT: {
            float f;
            memcpy(&f, p, 4);
            if (!std::isfinite(f)) fail(name + ": holds a number that is not finite");
            return f;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
            return accessor.normalized ? *p / 255.0 : *p;
        case TINYGLTF_COMPONENT_TYPE_BYTE:
            return accessor.normalized ? fmax(*(const int8_t*)p / 127.0, -1.0) : *(const int8_t*)p;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            uint16_t u;
            memcpy(&u, p, 2);
            return accessor.normalized ? u / 65535.0 : u;
        }
        case TINYGLTF_COMPONENT_TYPE_SHORT: {
            int16_t s;
            memcpy(&s, p, 2);
            return accessor.normalized ? fmax(s / 32767.0, -1.0) : s;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
            uint32_t u;
            memcpy(&u, p, 4);
            return u;
        }
        default:
            fail(name + ": unknown component type");
    }
}

}  // namespace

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
        for (int c = 0; c < width; ++c) out[e * width + c] = componentValue(accessor, at + (size_t)c * componentSize, name);
    }
    return out;
}

void checkNode(const tinygltf::Node& node, int index) {
    for (const std::vector<double>* values : {&node.translation, &node.rotation, &node.scale, &node.matrix})
        for (double v : *values)
            if (!std::isfinite(v))
                fail("node " + std::to_string(index) + " (" + node.name + "): holds a number that is not finite");
}
