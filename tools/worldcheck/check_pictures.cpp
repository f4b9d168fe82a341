// Opening a world's pictures as the game opens them: the bitmap reader with its
// messages captured instead of shown, and each view's depth picture.
// Depends on the game's bitmap reader, the platform layer's message capture and
// world/depth_picture.h.
#include <ctype.h>

#include <string>

#include "platform/bitmap.h"
#include "platform/linux/testing.h"
#include "world/depth_picture.h"
#include "worldcheck.h"

void checkPicture(const char* picture, const DataFile& from, const char* what) {
    platformClearCapturedMessageBoxes();
    BitmapImage* image = readBitmapFile(picture);
    if (image) {
        releaseBitmapImage(image);
        return;
    }
    std::string message = platformCapturedMessageBoxText(0);
    while (!message.empty() && isspace((unsigned char)message.back())) message.pop_back();
    reportError(from.name, from.line, "%s \"%s\" cannot be read: %s", what, picture, message.c_str());
}

void checkDepthPicture(const char* picture, const DataFile& from, int view) {
    char name[kMaxWordLength + 8];
    if (!depthFileName(picture, name, sizeof name)) return;
    long badPixel = -1;
    const DepthFileStatus status = readDepthFile(name, nullptr, &badPixel);
    if (status == kDepthFileOk || status == kDepthFileMissing) return;
    std::string where;
    if (badPixel >= 0)
        where = " (pixel " + std::to_string(badPixel % kDepthPictureWidth) + ", " +
                std::to_string(badPixel / kDepthPictureWidth) + " from the bottom left)";
    reportError(from.name, from.line, "depth picture \"%s\" of camera view %d cannot be used: %s%s", name, view,
                 depthFileProblem(status), where.c_str());
}
