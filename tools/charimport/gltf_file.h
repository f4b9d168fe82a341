// Reading the glTF file: the file itself through tinygltf (.gltf with its buffers
// and images, or .glb), and the typed views into its buffers that every later
// stage reads, checked against the buffers they point into. Also the failure every
// stage of charimport reports through.
// Depends on tinygltf. Limits: sparse accessors are not read.
#pragma once

#include <string>
#include <vector>

#include <tiny_gltf.h>

// A failure with its message; the file name is put in front when it is reported.
struct Failure {
    std::string message;
};

// Ends the stage that calls it with a Failure carrying message.
[[noreturn]] void fail(const std::string& message);

// Reads the glTF or GLB file (told apart by its first four bytes) into model.
void loadGltf(const std::string& file, tinygltf::Model& model);

// Every element of an accessor as doubles, components per element in width;
// normalised integers are scaled to 0 .. 1 (or −1 .. 1). Refuses an accessor that
// reaches past its buffer and, for floats, any value that is not finite; what names
// the accessor in the message.
std::vector<double> readAccessor(const tinygltf::Model& model, int index, const char* what, int& width);

// Refuses a non-finite number among a node's own transform values.
void checkNode(const tinygltf::Node& node, int index);
