// Reading the glTF file and its accessors; see gltf_file.h.
#include "gltf_file.h"

#include <errno.h>
#include <math.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <stb/stb_image.h>

#include "platform/regular_file.h"

// Loads a glTF or GLB file into a tinygltf model and reads numbers out of that model, turning down
// damaged or oversized input. loadGltf reads the bytes and passes them to loadGltfBytes, which
// checks the JSON nesting and the GLB chunks before tinygltf parses anything, and gives tinygltf
// callbacks that bound file reading and image decoding. Once the model is filled, readAccessor
// checks an accessor's indices, counts and extent before it converts the elements to doubles, and
// checkNode tests a node's transform values. The callbacks report trouble by returning false; the
// other functions throw a Failure through fail.
void fail(const std::string& message) { throw Failure{message}; }

namespace {

// tinygltf's file callbacks, kept to regular files of a bounded size and to paths
// as they are written (no shell expansion).
bool fileExists(const std::string& name, void*) {
    // Whatever stat can reach counts as existing, a folder included; readWholeRegularFile turns
    // down what is not a regular file.
    struct stat status;
    return stat(name.c_str(), &status) == 0;
}

std::string pathAsGiven(const std::string& name, void*) { return name; }

// Reads a whole regular file of at most kMaxInputBytes into out.
bool readWholeRegularFile(std::vector<unsigned char>* out, std::string* error, const std::string& name, void*) {
    auto refuse = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    // Tested before fopen, since opening a FIFO for reading would wait until something writes to
    // it.
    if (!isRegularFile(name.c_str())) return refuse("not a regular file");
    FILE* f = fopen(name.c_str(), "rb");
    if (!f) return refuse(strerror(errno));
    struct stat status;
    // Asked again of the open handle, because the name may have come to mean another file since
    // the first test. The sign is tested before the size is cast to unsigned.
    if (fstat(fileno(f), &status) != 0 || (status.st_mode & S_IFMT) != S_IFREG || status.st_size < 0 ||
        (uint64_t)status.st_size > kMaxInputBytes) {
        fclose(f);
        return refuse("not a regular file of at most " + std::to_string(kMaxInputBytes >> 20) + " MB");
    }
    out->resize((size_t)status.st_size);
    // An empty file counts as read here; loadGltf refuses an empty main file itself.
    const bool ok = out->empty() || fread(out->data(), 1, out->size(), f) == out->size();
    fclose(f);
    return ok ? true : refuse("cannot read it whole");
}

// Takes the place of readWholeRegularFile when loadGltfBytes is called with externalFiles false,
// so a file named inside the glTF cannot be pulled in.
bool refuseExternalFile(std::vector<unsigned char>*, std::string* error, const std::string&, void*) {
    if (error) *error = "external files are not read here";
    return false;
}

// Bytes of decoded images so far, against kMaxImageBytes, and the model being
// read (its buffers and buffer views are read before its images).
struct ImageBudget {
    uint64_t bytes = 0;
    const tinygltf::Model* model = nullptr;
};

// Whether a buffer view lies inside its buffer, as read.
bool viewFits(const tinygltf::Model& model, const tinygltf::BufferView& view) {
    if (view.buffer < 0 || view.buffer >= (int)model.buffers.size()) return false;
    const size_t size = model.buffers[view.buffer].data.size();
    return view.byteOffset <= size && view.byteLength <= size - view.byteOffset;
}

// The image decoder: its size is probed first and an image too large is refused
// before a pixel is decoded.
bool loadBoundedImage(tinygltf::Image* image, const int index, std::string* error, std::string* warning, int width,
                      int height, const unsigned char* bytes, int size, void* user) {
    ImageBudget& budget = *static_cast<ImageBudget*>(user);
    // An image in a buffer view is handed over as the view's bytes, unchecked:
    // nothing of it is read unless the view lies inside its buffer.
    if (image->bufferView >= 0) {
        const tinygltf::Model& model = *budget.model;
        if (image->bufferView >= (int)model.bufferViews.size() ||
            !viewFits(model, model.bufferViews[image->bufferView])) {
            if (error)
                *error += "image " + std::to_string(index) + ": its buffer view " + std::to_string(image->bufferView) +
                          " reaches past its buffer\n";
            return false;
        }
    }
    int w = 0, h = 0, components = 0;
    if (stbi_info_from_memory(bytes, size, &w, &h, &components)) {
        const uint64_t decoded = (uint64_t)w * (uint64_t)h * 4 * (stbi_is_16_bit_from_memory(bytes, size) ? 2 : 1);
        if (w > kMaxImageSide || h > kMaxImageSide || budget.bytes + decoded > kMaxImageBytes) {
            if (error)
                *error += "image " + std::to_string(index) + ": " + std::to_string(w) + " x " + std::to_string(h) +
                          " pixels; images are read up to " + std::to_string(kMaxImageSide) + " on a side and " +
                          std::to_string(kMaxImageBytes >> 20) + " MB in all\n";
            return false;
        }
        budget.bytes += decoded;
    }
    return tinygltf::LoadImageData(image, index, error, warning, width, height, bytes, size, nullptr);
}

// True when JSON text nests arrays and objects deeper than kMaxJsonDepth.
bool nestsTooDeep(const unsigned char* text, size_t size) {
    // A plain scan with a counter, so its own stack use does not grow with the depth it measures.
    // Whether the brackets match is left to the parser.
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < size; ++i) {
        const unsigned char c = text[i];
        if (inString) {
            // Skips the escaped character, so the quote in \" does not end the string and a
            // bracket after it is still string text.
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxJsonDepth) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

// The JSON part of a GLB file (the first chunk), or nothing when it has none.
bool glbJson(const std::vector<unsigned char>& bytes, const unsigned char*& json, size_t& size) {
    // A GLB file starts with a 12-byte header and the 8-byte head of its first chunk, so the JSON
    // begins at byte 20.
    if (bytes.size() < 20) return false;
    uint32_t length;
    memcpy(&length, &bytes[12], 4);
    // Points into bytes, which must stay alive and unchanged while json is in use.
    json = &bytes[20];
    // The chunk's stated length is cut to what the file really holds, so the nesting scan stays
    // inside the buffer.
    size = std::min<size_t>(length, bytes.size() - 20);
    return true;
}

// False when a GLB file's second chunk (BIN), with its 8-byte head, reaches past
// the length the file gives or past its real end. tinygltf checks the chunk's
// length without its head and would read up to 8 bytes beyond the file.
bool glbChunksFit(const std::vector<unsigned char>& bytes) {
    if (bytes.size() < 20) return true;  // refused by tinygltf as too short
    uint32_t length, jsonLength;
    memcpy(&length, &bytes[8], 4);
    memcpy(&jsonLength, &bytes[12], 4);
    const uint64_t end = std::min<uint64_t>(length, bytes.size());
    // Summed in 64 bits, since a jsonLength near 4 GB would wrap a 32-bit sum to a small offset.
    const uint64_t binAt = 20ull + jsonLength;
    if (binAt >= end) return true;  // no BIN chunk, or refused by tinygltf
    if (binAt + 8 > end) return false;
    uint32_t binLength;
    memcpy(&binLength, &bytes[binAt], 4);
    // With end 100 and a JSON chunk of 60 bytes, the BIN head is at 80 and its data at 88: a
    // length of 12 fits, 13 does not.
    return binAt + 8 + binLength <= end;
}

}  // namespace

void loadGltfBytes(const std::vector<unsigned char>& bytes, const std::string& baseDir, bool externalFiles,
                   tinygltf::Model& model) {
    const bool binary = bytes.size() >= 4 && memcmp(bytes.data(), "glTF", 4) == 0;
    const unsigned char* json = bytes.data();
    size_t jsonSize = bytes.size();
    if (binary && !glbJson(bytes, json, jsonSize)) jsonSize = 0;
    if (binary && !glbChunksFit(bytes)) fail("its BIN chunk reaches past the end of the file");
    if (jsonSize > kMaxJsonBytes)
        fail("its JSON is " + std::to_string((jsonSize + (1 << 20) - 1) >> 20) + " MB; charimport reads at most " +
             std::to_string(kMaxJsonBytes >> 20) + " MB of it");
    if (nestsTooDeep(json, jsonSize))
        fail("its JSON nests deeper than " + std::to_string(kMaxJsonDepth) + " levels");
    if (bytes.size() > 0xFFFFFFFFu) fail("larger than 4 GB");
    tinygltf::TinyGLTF loader;
    tinygltf::FsCallbacks files = {fileExists, pathAsGiven, externalFiles ? readWholeRegularFile : refuseExternalFile,
                                   nullptr, nullptr};
    loader.SetFsCallbacks(files);
    ImageBudget imageBudget;
    imageBudget.model = &model;
    loader.SetImageLoader(loadBoundedImage, &imageBudget);
    std::string error, warning;
    bool ok = false;
    try {
        ok = bytes.empty() ? false
             : binary      ? loader.LoadBinaryFromMemory(&model, &error, &warning, bytes.data(), (unsigned)bytes.size(),
                                                         baseDir)
                           : loader.LoadASCIIFromString(&model, &error, &warning, (const char*)bytes.data(),
                                                        (unsigned)bytes.size(), baseDir);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& e) {
        error = e.what();
    }
    // The JSON parser's own words, its "[json.exception…]" tag taken off.
    if (error.compare(0, 15, "[json.exception") == 0 && error.find("] ") != std::string::npos) {
        std::string why = error.substr(error.find("] ") + 2);
        while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
        fail("not a glTF file (" + shortened(why) + ")");
    }
    // Files named by the file are looked for beside it: a missing one is named with
    // that folder.
    const std::string folder = baseDir.empty() ? std::string(".") : baseDir;
    for (tinygltf::Image& image : model.images)
        if (ok && image.image.empty() && !image.uri.empty() && image.uri.compare(0, 5, "data:") != 0)
            image.uri = folder + "/" + image.uri;
    const std::string notFound = "File not found : ";
    for (size_t at = error.find(notFound); at != std::string::npos; at = error.find(notFound)) {
        const size_t end = error.find('\n', at);
        const std::string name = error.substr(at + notFound.size(), end == std::string::npos ? end : end - at - notFound.size());
        error.replace(at, end == std::string::npos ? std::string::npos : end - at,
                      "the buffer " + folder + "/" + name + " is missing");
    }
    if (!ok) {
        std::string message = error.empty() ? "not a glTF file" : error;
        while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
        for (char& c : message)
            if (c == '\n') c = ';';
        fail(shortened(message));
    }
    if (model.animations.size() > kMaxAnimations)
        fail(std::to_string(model.animations.size()) + " animations; charimport reads at most " +
             std::to_string(kMaxAnimations));
    // Every buffer view inside its buffer, used or not, before anything reads one.
    for (size_t v = 0; v < model.bufferViews.size(); ++v)
        if (!viewFits(model, model.bufferViews[v]))
            fail("buffer view " + std::to_string(v) + " reaches past its buffer (offset " +
                 std::to_string(model.bufferViews[v].byteOffset) + ", length " +
                 std::to_string(model.bufferViews[v].byteLength) + ")");
}

void loadGltf(const std::string& file, tinygltf::Model& model) {
    struct stat status;
    if (stat(file.c_str(), &status) != 0) fail(std::string("cannot open: ") + strerror(errno));
    if (!isRegularFile(file.c_str())) fail("not a regular file (a folder, FIFO or device)");
    // Opened only to learn whether it can be, so that a refusal such as missing permission is
    // reported as "cannot open" with the system's reason; the read below opens the file again by
    // name.
    FILE* f = fopen(file.c_str(), "rb");
    if (!f) fail(std::string("cannot open: ") + strerror(errno));
    fclose(f);
    std::vector<unsigned char> bytes;
    std::string error;
    if (!readWholeRegularFile(&bytes, &error, file, nullptr)) fail("cannot read: " + error);
    if (bytes.empty()) fail("not a glTF file (it is empty)");
    // The folder external files are named from, as tinygltf takes it.
    const size_t slash = file.find_last_of("/\\");
    // "models/hero.gltf" gives the folder "models"; a bare "hero.gltf" gives an empty one, which
    // messages show as ".".
    loadGltfBytes(bytes, slash == std::string::npos ? "" : file.substr(0, slash), true, model);
}

std::string shortened(const std::string& text) {
    std::string out;
    size_t run = 0;
    for (char c : text) {
        // Counts the bytes since the last space. A 100-byte word keeps its first 60 and gets one
        // ellipsis, and copying resumes at the next space.
        run = c == ' ' ? 0 : run + 1;
        if (run == 61) out += "…";
        if (run <= 60) out += c;
        // Caps the whole text at about 400 bytes; the closing ellipsis comes on top.
        if (out.size() >= 400) return out + "…";
    }
    return out;
}

namespace {

// One component at p as a double, by the accessor's component type.
double componentValue(const tinygltf::Accessor& accessor, const uint8_t* p, const std::string& name) {
    switch (accessor.componentType) {
        case TINYGLTF_COMPONENT_TYPE_FLOAT: {
            float f;
            // Copied with memcpy, here and for the other multi-byte types, because an element may
            // lie at an address not aligned for its type.
            memcpy(&f, p, 4);
            if (!std::isfinite(f)) fail(name + ": holds a number that is not finite");
            if (fabs(f) > kLargestValue) {
                char text[40];
                snprintf(text, sizeof text, "%g", f);
                fail(name + ": holds " + std::string(text) + ", out of range");
            }
            return f;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
            return accessor.normalized ? *p / 255.0 : *p;
        case TINYGLTF_COMPONENT_TYPE_BYTE:
            // The signed range reaches one step further down than up: -128 / 127 is about -1.008
            // and is held at -1. Shorts are treated the same way.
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

// Where the accessor's elements lie in its buffer: the first byte and the step;
// refuses a view or accessor that reaches past the buffer, every sum and product
// checked against overflow.
void locateElements(const tinygltf::Accessor& accessor, const tinygltf::BufferView& view,
                    const tinygltf::Buffer& buffer, size_t elementSize, const std::string& name, size_t& start,
                    size_t& stride) {
    const std::string past = name + ": reaches past the end of its buffer (is the buffer missing?)";
    const size_t bufferSize = buffer.data.size();
    // Testing the offset first keeps the subtraction from wrapping below zero; comparing against a
    // difference also avoids a sum that could overflow.
    if (view.byteOffset > bufferSize || view.byteLength > bufferSize - view.byteOffset) fail(past);
    if (accessor.byteOffset > view.byteLength) fail(past);
    // A stride of 0 means the elements are packed one after another.
    stride = view.byteStride ? view.byteStride : elementSize;
    start = view.byteOffset + accessor.byteOffset;
    // Has to return before count - 1 is formed, which would wrap round for an empty accessor.
    if (accessor.count == 0) return;
    size_t span;
    // The last element needs only its own size, not a full stride: 3 elements of 12 bytes at
    // stride 16 span 2 * 16 + 12 = 44 bytes.
    if (__builtin_mul_overflow(stride, accessor.count - 1, &span) ||
        __builtin_add_overflow(span, elementSize, &span) || span > view.byteLength - accessor.byteOffset)
        fail(past);
}

}  // namespace

std::vector<double> readAccessor(const tinygltf::Model& model, int index, const char* what, size_t maxCount,
                                 size_t& budget, int& width) {
    if (index < 0 || index >= (int)model.accessors.size())
        fail(std::string(what) + ": accessor " + std::to_string(index) + " does not exist");
    const tinygltf::Accessor& accessor = model.accessors[index];
    const std::string name = std::string(what) + " (accessor " + std::to_string(index) + ")";
    width = tinygltf::GetNumComponentsInType(accessor.type);
    const int componentSize = tinygltf::GetComponentSizeInBytes(accessor.componentType);
    if (width <= 0 || componentSize <= 0) fail(name + ": unknown type");
    if (accessor.sparse.isSparse) fail(name + ": sparse accessors are not read");
    if (accessor.count > maxCount)
        fail(name + ": " + std::to_string(accessor.count) + " elements; at most " + std::to_string(maxCount) +
             " are read");
    // Formed only after count has passed maxCount, which bounds the product.
    const size_t values = accessor.count * (size_t)width;
    // The budget is the caller's and shrinks with each accessor read against it. It is charged
    // before the memory is taken, so accessors that all point at the same few bytes cannot add up
    // to an unbounded amount.
    if (values > budget) fail(name + ": more values than the character can use");
    budget -= values;
    if (accessor.bufferView >= (int)model.bufferViews.size()) fail(name + ": its buffer view does not exist");
    std::vector<double> out(values, 0.0);
    if (accessor.bufferView < 0) return out;  // all zeros, as glTF says
    const tinygltf::BufferView& view = model.bufferViews[accessor.bufferView];
    if (view.buffer < 0 || view.buffer >= (int)model.buffers.size()) fail(name + ": its buffer does not exist");
    const tinygltf::Buffer& buffer = model.buffers[view.buffer];
    const size_t elementSize = (size_t)componentSize * width;
    size_t start = 0, stride = 0;
    locateElements(accessor, view, buffer, elementSize, name, start, stride);
    for (size_t e = 0; e < accessor.count; ++e) {
        const uint8_t* at = buffer.data.data() + start + e * stride;
        // Values are stored element by element: at width 3, the second component of element 2
        // lands at index 7.
        for (int c = 0; c < width; ++c) out[e * width + c] = componentValue(accessor, at + (size_t)c * componentSize, name);
    }
    return out;
}

void checkNode(const tinygltf::Node& node, int index) {
    // tinygltf leaves a vector empty when the node does not give that property, so only values
    // present in the file are tested.
    for (const std::vector<double>* values : {&node.translation, &node.rotation, &node.scale, &node.matrix})
        for (double v : *values) {
            const std::string which = values == &node.translation ? "translation"
                                      : values == &node.rotation  ? "rotation"
                                      : values == &node.scale     ? "scale"
                                                                  : "matrix";
            // Tested before the range, because a NaN compares false with any limit and would pass
            // the test below.
            if (!std::isfinite(v))
                fail("node " + std::to_string(index) + " (" + node.name + "): holds a number that is not finite");
            if (fabs(v) > kLargestValue) {
                char text[40];
                snprintf(text, sizeof text, "%g", v);
                fail("node " + std::to_string(index) + " (" + node.name + "): its " + which + " holds " + text +
                     ", out of range");
            }
        }
}
