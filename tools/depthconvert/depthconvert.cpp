// depthconvert: turns a depth image made elsewhere into the game's depth picture of
// a view, for authors who paint or render their backgrounds in another program.
// Usage: depthconvert [-q] [--near N] [--far F] [--white-near] IN.png|IN.pfm OUT.depth
// A 16-bit greyscale PNG maps grey 0 to N and 65535 to F (defaults 1 and 100, the
// game's own planes; --white-near turns that round); a PFM holds distances as they
// are. The command line is read as every tool reads it (--help exits 0, unknown
// options and bad values exit 2); an image that cannot be used or a picture that
// cannot be written is reported as "file:0: error: message" with exit status 1,
// and then no depth picture is left behind (and nothing already there is touched).
// A summary line ends a run unless -q. Depends on convert.h and tools/common
// (depth writer, output set, reports, command line).
#include <errno.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <new>
#include <string>
#include <vector>

#include "command_line.h"
#include "convert.h"
#include "depth_write.h"
#include "diagnostics.h"
#include "output_set.h"
#include "world/depth_picture.h"

namespace {

// The options depthconvert takes.
const ToolOption kOptions[] = {
    {"-q", nullptr, "print nothing when all is well (problems are still reported)"},
    {"--near", "N", "the distance of grey 0 in a PNG (default 1, the game's near plane)"},
    {"--far", "F", "the distance of grey 65535 in a PNG, nothing there (default 100)"},
    {"--white-near", nullptr, "grey 65535 is near and 0 is nothing, the other way round"},
};

// depthconvert's usage line and --help text.
const ToolUsage kUsage = {
    "depthconvert", "IN.png|IN.pfm OUT.depth",
    "Turns a 1024 x 768 depth image from a 3D package, rendered through a view's\n"
    "camera, into that view's depth picture: a 16-bit greyscale PNG (grey 0 at N,\n"
    "65535 at F, linear between) or a one-channel float PFM of eye-space distances.\n"
    "The image must be a regular file of at most 64 MB (a FIFO or device is refused\n"
    "unopened).\n"
    "Exit status 0 when written, 1 on errors, 2 for a bad command line.\n",
    kOptions, 4, 2, 2};

// Refuses a bad option value with the usage line, as the command line reader does.
int refuse(const char* message, const char* value) {
    fprintf(stderr, "depthconvert: error: %s%s%s%s\n", message, value ? ", not \"" : "", value ? value : "",
            value ? "\"" : "");
    printUsage(kUsage, stderr);
    fprintf(stderr, "(depthconvert --help says more)\n");
    return 2;
}

// A positive number from an argument; false when it is not one.
bool positiveNumber(const char* text, float& out) {
    char* end = nullptr;
    out = strtof(text, &end);
    return end != text && *end == 0 && out > 0 && out < INFINITY;
}

}  // namespace

int main(int argc, char** argv) {
    CommandLine command;
    int status = 0;
    if (!readCommandLine(argc, argv, kUsage, command, status)) return status;
    GreyRange range = {kDepthNear, kDepthFar, command.has("--white-near")};
    if (const char* text = command.value("--near"))
        if (!positiveNumber(text, range.nearDistance)) return refuse("--near needs a number above 0", text);
    if (const char* text = command.value("--far"))
        if (!positiveNumber(text, range.farDistance)) return refuse("--far needs a number above 0", text);
    if (!(range.farDistance > range.nearDistance)) return refuse("--far must be beyond --near", nullptr);
    const char* in = command.operands[0];
    const char* out = command.operands[1];
    // The picture is written as a set of one file in its folder: it appears whole
    // or not at all, and nothing that was there before is removed on a failure.
    const std::string outName = out;
    const size_t slash = outName.find_last_of('/');
    const std::string outFolder = slash == std::string::npos ? "." : slash == 0 ? "/" : outName.substr(0, slash);
    // The output is a depth picture beside a background, in a folder that is there:
    // the input is never replaced, and no folder is made.
    if (outName.size() < 7 || outName.compare(outName.size() - 6, 6, ".depth") != 0) {
        report(out, 0, kSeverityError, "the depth picture's name must end in .depth (the game reads NAME.depth beside "
               "NAME.bmp)");
        return 1;
    }
    struct stat inStatus, outStatus, folderStatus;
    if (stat(in, &inStatus) == 0 && stat(out, &outStatus) == 0 && inStatus.st_dev == outStatus.st_dev &&
        inStatus.st_ino == outStatus.st_ino) {
        report(out, 0, kSeverityError, "it is the input itself; give the depth picture a name of its own");
        return 1;
    }
    if (stat(outFolder.c_str(), &folderStatus) != 0 || !S_ISDIR(folderStatus.st_mode)) {
        report(out, 0, kSeverityError, "the folder %s does not exist; make it first (mkdir %s)", outFolder.c_str(),
               outFolder.c_str());
        return 1;
    }
    OutputSet files;
    if (!files.take(outFolder, "depthconvert")) {
        report(out, 0, kSeverityError, "cannot write the depth picture: %s", files.error.c_str());
        return 1;
    }
    std::vector<float> distances;
    std::string error;
    try {
        if (!readDepthImage(in, range, distances, error)) {
            report(in, 0, kSeverityError, "%s", error.c_str());
            return 1;
        }
    } catch (const std::bad_alloc&) {
        report(in, 0, kSeverityError, "not enough memory to read it");
        return 1;
    }
    const std::string name = slash == std::string::npos ? outName : outName.substr(slash + 1);
    if (!files.begin() ||
        !writeDepthPicture(files.path(name).c_str(), kDepthPictureWidth, kDepthPictureHeight, distances.data()) ||
        !files.commit()) {
        report(out, 0, kSeverityError, "cannot write the depth picture: %s",
               files.error.empty() ? strerror(errno) : files.error.c_str());
        return 1;
    }
    if (!command.has("-q")) printf("depthconvert: %s: %d x %d depth picture from %s\n", out, kDepthPictureWidth,
                                   kDepthPictureHeight, in);
    return 0;
}
