// Opening a world's pictures as the game opens them: the bitmap reader with its
// messages captured instead of shown, and each view's depth picture; and adding up
// what all the pictures take as textures, in the game's order, against the game's
// bound on them together (an error for the first picture the game leaves out) and a
// smaller one (a warning, once). Depends on the game's bitmap reader, the platform
// layer's message capture, world/depth_picture.h, world/room_patches.h and the bound
// in world/texture.h. Also a room's patch file, read as the game reads it.
#include <ctype.h>

#include <string>

#include "platform/bitmap.h"
#include "platform/regular_file.h"  // staysInWorld: the names the game reads
#include "platform/linux/testing.h"
#include "world/depth_picture.h"
#include "world/room_patches.h"
#include "world/texture.h"
#include "worldcheck.h"

namespace {

// Texture bytes of the pictures the game would load so far, and whether the
// warning and the error have been given.
int64_t pictureBytes = 0;
bool warnedOfBytes = false;
bool reportedBound = false;

int64_t megabytes(int64_t bytes) { return (bytes + (1 << 20) - 1) >> 20; }

// Counts a picture the game would load, as the game counts it.
void countPicture(const char* picture, const BitmapImage& image, const DataFile& from, const char* what) {
    const int64_t bytes = int64_t(image.width) * image.height * kPictureBytesPerPixel;
    if (pictureBytes + bytes > kMaxPictureBytesInAll) {
        if (!reportedBound)
            reportError(from.name, from.line,
                        "%s \"%s\" (%d x %d pixels) would bring the world's pictures past the %lld MB the game "
                        "takes in all: the game leaves it out, and any later picture that does not fit",
                        what, picture, (int)image.width, (int)image.height,
                        (long long)megabytes(kMaxPictureBytesInAll));
        reportedBound = true;
        return;
    }
    pictureBytes += bytes;
    if (pictureBytes > kWarnPictureBytes && !warnedOfBytes) {
        warnedOfBytes = true;
        reportWarning(from.name, from.line,
                      "with %s \"%s\" the world's pictures take %lld MB as textures, more than %lld MB (the game "
                      "takes at most %lld MB in all); smaller pictures start faster and leave memory to spare",
                      what, picture, (long long)megabytes(pictureBytes), (long long)megabytes(kWarnPictureBytes),
                      (long long)megabytes(kMaxPictureBytesInAll));
    }
}

}  // namespace

void checkPicture(const char* picture, const DataFile& from, const char* what) {
    if (picture[0] && !staysInWorld(picture)) {
        reportError(from.name, from.line, "%s \"%s\" leaves the world folder; the game does not read it", what, picture);
        return;
    }
    platformClearCapturedMessageBoxes();
    BitmapImage* image = readBitmapFile(picture);
    if (image) {
        countPicture(picture, *image, from, what);
        releaseBitmapImage(image);
        return;
    }
    std::string message = platformCapturedMessageBoxText(0);
    while (!message.empty() && isspace((unsigned char)message.back())) message.pop_back();
    // The reader's box names the file first; the report has named it already.
    const std::string named = std::string(picture) + ": ";
    if (message.compare(0, named.size(), named) == 0) message.erase(0, named.size());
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

void checkPatchFile(const char* roomFile, int views, int objects) {
    char name[kMaxWordLength + 8];
    if (!patchFileName(roomFile, name, sizeof name)) return;
    static RoomPatches patches;
    const PatchFileStatus status = patches.load(name, false);
    if (status == kPatchFileMissing) return;
    if (status != kPatchFileOk) {
        reportError(name, 0, "the patch file cannot be used: %s; the room's objects show as their sprites",
                    patchFileProblem(status));
        return;
    }
    for (int i = 0; i < patches.count; ++i) {
        const RoomPatch& p = patches.patches[i];
        if ((int)p.view >= views)
            reportWarning(name, 0, "patch %d is of view %u, but the room has views 0 to %d; it never shows", i, p.view,
                          views - 1);
        if (p.kind == kPatchObject && (int)p.index >= objects)
            reportWarning(name, 0, "patch %d is of object %u, but the room has %d objects; it never shows", i, p.index,
                          objects);
    }
    patches.release();
}
