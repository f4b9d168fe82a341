// Depth images from elsewhere into the game's depth pictures. Two kinds of input:
// - a 16-bit greyscale PNG, grey 0 at the near distance and 65535 at the far one,
//   linear in between (a package's depth pass normalised over near .. far); with
//   whiteNear the other way round. The far end itself means nothing there.
// - a PFM (portable float map, "Pf", one channel of 32-bit floats, bottom row
//   first), each value the eye-space distance along the camera's axis in world units,
//   as a package's raw Z pass gives it; infinite or beyond far means nothing there.
//   A value that is not a number, or at or below 0, is refused with its pixel.
// Either way the image must be 1024 × 768, the screen, seen through the view's own
// camera with 90° across and 90° up-down. Only a regular file of at most
// kMaxDepthImageBytes is read (a FIFO, folder or device is refused).
// Depends on libpng, the C library and platform/regular_file.h.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

// The largest depth image file read: far above any 1024 × 768 PNG or PFM.
const uint64_t kMaxDepthImageBytes = 64u << 20;

// How the grey levels of a PNG map to distances.
struct GreyRange {
    float nearDistance;  // at grey 0 (at 65535 with whiteNear)
    float farDistance;   // at grey 65535 (at 0 with whiteNear)
    bool whiteNear;
};

// Reads a depth image into distances, bottom row first, every value finite, above
// 0 and at most the game's far distance; false with the reason in error.
bool readDepthImage(const char* fileName, const GreyRange& range, std::vector<float>& distances, std::string& error);

// The same from the file's bytes in memory.
bool readDepthImageBytes(const unsigned char* bytes, size_t size, const GreyRange& range,
                         std::vector<float>& distances, std::string& error);
