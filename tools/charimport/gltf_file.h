// Reading the glTF file: the file itself through tinygltf (.gltf with its buffers
// and images, or .glb), and the typed views into its buffers that every later
// stage reads, checked against the buffers they point into. Also the failure every
// stage of charimport reports through.
// Depends on tinygltf, stb_image's size probe and platform/regular_file.h.
// Limits: the file, each external buffer and each image file at most kMaxInputBytes;
// only regular files are read (a FIFO, folder or device is refused, named by a uri
// too); images at most kMaxImageSide on a side and kMaxImageBytes decoded in all;
// JSON at most kMaxJsonBytes, nested at most kMaxJsonDepth deep, with at most
// kMaxAnimations animations; sparse accessors are not read; every
// accessor at most the count its use allows, every value read within kLargestValue.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include <tiny_gltf.h>

// A failure with its message; the file name is put in front when it is reported.
struct Failure {
    std::string message;
};

// Ends the stage that calls it with a Failure carrying message.
[[noreturn]] void fail(const std::string& message);

// The largest file read whole: the glTF or GLB file, an external buffer, an image.
const uint64_t kMaxInputBytes = 256u << 20;
// The largest side of an image read, and the most bytes of decoded images in all.
const int kMaxImageSide = 8192;
const uint64_t kMaxImageBytes = 384u << 20;
// The deepest nesting of JSON arrays and objects read (deeper would overflow the
// parser's stack).
const int kMaxJsonDepth = 256;
// The most JSON text read (a .gltf file, or a GLB file's JSON chunk): the parser
// holds some twenty times as many bytes while it reads, and a real character's
// JSON, dozens of animations included, is a few megabytes at most.
const uint64_t kMaxJsonBytes = 16u << 20;
// The most animations a file may hold.
const size_t kMaxAnimations = 4096;
// The largest magnitude of any number read from the file: far beyond any real
// character in any unit, far below where its products overflow.
const double kLargestValue = 1e9;

// Reads the glTF or GLB file (told apart by its first four bytes) into model.
void loadGltf(const std::string& file, tinygltf::Model& model);

// Reads a glTF or GLB file already in memory; external files (buffers and images
// named by a uri) are looked for in baseDir, or all refused without externalFiles.
void loadGltfBytes(const std::vector<unsigned char>& bytes, const std::string& baseDir, bool externalFiles,
                   tinygltf::Model& model);

// Every element of an accessor as doubles, components per element in width;
// normalised integers are scaled to 0 .. 1 (or −1 .. 1). Refuses an accessor of
// more than maxCount elements, one that reaches past its buffer, and, for floats,
// any value that is not finite or beyond kLargestValue; what names the accessor in
// the message. budget is how many more values the caller's stage may read; the
// accessor's are taken from it (refused when it runs out).
std::vector<double> readAccessor(const tinygltf::Model& model, int index, const char* what, size_t maxCount,
                                 size_t& budget, int& width);

// Refuses a non-finite number, or one beyond kLargestValue, among a node's own
// transform values.
void checkNode(const tinygltf::Node& node, int index);

// A text cut for a one-line message: runs of more than 60 characters without a
// space cut short with "…", the whole at most 400 characters.
std::string shortened(const std::string& text);
