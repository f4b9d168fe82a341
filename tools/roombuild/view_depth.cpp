// Reading back a drawn view's depth as distances.
#include "view_depth.h"

#include "platform/platform.h"
#include "world/depth_picture.h"

// Reads whatever the current context's depth buffer holds, so call it before anything else is
// drawn over the view.
std::vector<float> readViewDistances() {
    const size_t count = (size_t)kDepthPictureWidth * kDepthPictureHeight;
    std::vector<float> values(count);
    // Rows of 4-byte floats get no padding at this alignment, so the read fills values exactly.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, kDepthPictureWidth, kDepthPictureHeight, GL_DEPTH_COMPONENT, GL_FLOAT, values.data());
    for (size_t i = 0; i < count; ++i) values[i] = distanceOfWindowDepth(values[i]);
    return values;
}
