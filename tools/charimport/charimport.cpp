// charimport: turns a rigged, animated glTF 2.0 character (.gltf with its buffers
// and images, or .glb) into the game's character files in a world folder: the
// model "terror.txt", its texture bitmaps "terror.bmp" (and "terror-2.bmp" …) and
// the walk "run.txt". Each triangle corner follows the joint of its largest
// weight (the game skins rigidly); the chosen animation is sampled every 33.3 ms,
// the time the game shows a keyframe at 60 frames a second; the character is
// turned upright (Z up, facing -Y), scaled to a height and stood on the floor;
// each material's base colour texture becomes a bitmap, and a material without one
// a small bitmap of its colour (or a palette of its triangles' vertex colours); a
// walk that travels over the floor (root motion) is made to walk on the spot.
// This file reads the command line and runs the stages, each in a file of its
// own: gltf_file (reading), skeleton, mesh, animation_sample and walk (sampling),
// placement, bone_records, group_picture, footsteps (the keyframes where a foot is
// set down) and character_write (writing).
// Depends on tinygltf (with its own PNG and JPEG decoding), math/matrix4d.h and
// the bitmap writer in tools/common. Limits: the counts in the limits
// below; joint scale other than a uniform one is ignored; morph targets, sparse
// accessors and cubic-spline tangents are not read (a cubic spline is sampled
// through its values).
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <strings.h>
#include <sys/stat.h>

#include <exception>
#include <new>
#include <string>
#include <vector>

#include "bone_records.h"
#include "command_line.h"
#include "diagnostics.h"
#include "character_write.h"
#include "footsteps.h"
#include "gltf_file.h"
#include "import_limits.h"
#include "mesh.h"
#include "placement.h"
#include "result_check.h"
#include "shading.h"
#include "skeleton.h"
#include "walk.h"

namespace {

// Options of the command line.
struct Options {
    std::string file;
    std::string folder = ".";
    std::string animation;
    std::string rest;
    double height = kDefaultHeight;
    double length = 0;  // the length to scale to instead of the height, when given
    std::string up;
    std::string forward;
    bool list = false;
    bool strict = false;
    bool shading = true;
};

const char kUsage[] =
    "usage: charimport [options] FILE [FOLDER]\n"
    "Reads a rigged, animated glTF 2.0 character (FILE.gltf with its buffers and images,\n"
    "or FILE.glb) and writes the game's character files into the world folder FOLDER\n"
    "(default: the current folder; it must exist): terror.txt, terror.bmp (one bitmap\n"
    "per material: terror-2.bmp …) and run.txt. FILE and its buffers and images must be\n"
    "regular files of at most 256 MB each (a FIFO or device is refused unopened).\n"
    "  --animation NAME  the animation to use (default: the first)\n"
    "  --rest NAME       the animation whose first frame is the standing pose (default:\n"
    "                    the frame of the walk where the character is most at rest)\n"
    "  --height H        the character's height in world units (default: 1.75)\n"
    "  --length L        instead of a height, the character's length from front to back\n"
    "                    in world units (for a four-legged character)\n"
    "  --up AXIS         the file's up axis, +x -x +y -y +z -z (default: +y, as glTF\n"
    "                    defines it); auto: the axis the character is tallest along in\n"
    "                    the animation's first frame, taken as positive\n"
    "  --forward AXIS    the way the character faces (default: +z for a +y up axis, as\n"
    "                    glTF defines it; -y for +z up; +z otherwise)\n"
    "  --no-shading      draws materials without a texture in their flat colour (by\n"
    "                    default each triangle is lit by a fixed light from above, in\n"
    "                    front and to the left, so the shape reads)\n"
    "  --strict          warnings (more than a tenth of the triangles left out) are errors\n"
    "  --list            lists the animations with their lengths and keyframes, and stops\n"
    "  --help            this text\n";

// An animation as messages name it: its name, or "animation N" when it has none.
std::string animationLabel(const tinygltf::Model& model, int index) {
    const std::string& name = model.animations[index].name;
    return name.empty() ? "animation " + std::to_string(index) : name;
}

// Prints each animation with its length and keyframes.
void listAnimations(const Source& s) {
    for (size_t a = 0; a < s.model.animations.size(); ++a) {
        double duration = 0;
        readAnimation(s, (int)a, duration);
        const std::string name = animationLabel(s.model, (int)a);
        const int keyframes = keyframesFor(duration);
        printf("%s\t%.3f s\t%d keyframe%s\n", name.c_str(), duration, keyframes, keyframes == 1 ? "" : "s");
    }
}

// The index of the animation called name (case ignored; "animation N" names an
// unnamed one); refuses a name the file lacks, suggesting the nearest.
int findAnimation(const tinygltf::Model& model, const std::string& name) {
    std::vector<std::string> labels;
    for (size_t a = 0; a < model.animations.size(); ++a) labels.push_back(animationLabel(model, (int)a));
    for (size_t a = 0; a < labels.size(); ++a)
        if (strcasecmp(labels[a].c_str(), name.c_str()) == 0) return (int)a;
    std::string names;
    std::vector<const char*> candidates;
    for (const std::string& label : labels) {
        names += (names.empty() ? "" : ", ") + label;
        candidates.push_back(label.c_str());
    }
    const char* nearest = nearestWord(name.c_str(), candidates.data(), (int)candidates.size());
    fail("no animation called " + name + (nearest ? std::string("; did you mean ") + nearest + "?" : std::string()) +
         " (the file has: " + names + ")");
}

// The summary of what came along and what was left out: "3,237 triangles from 19
// meshes; left out: none".
std::string keptAndLeftOut(const Source& s) {
    auto thousands = [](size_t n) {
        std::string digits = std::to_string(n), out;
        for (size_t i = 0; i < digits.size(); ++i) {
            if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
            out += digits[i];
        }
        return out;
    };
    const size_t triangles = s.corners.size() / 3;
    std::string text = thousands(triangles) + " triangle" + (triangles == 1 ? "" : "s") + " from " +
                       std::to_string(s.meshesKept) + " mesh" + (s.meshesKept == 1 ? "" : "es") + "; left out: ";
    if (s.leftOut.empty()) text += "none";
    for (size_t i = 0; i < s.leftOut.size(); ++i) text += (i ? "; " : "") + s.leftOut[i];
    for (const std::string& what : s.ignored) text += "; ignored: " + what;
    return text;
}

// The bitmaps the groups make, by what they are made from: "1 texture", "2
// textures and 1 palette" (a palette holds a material's plain or vertex colours).
std::string bitmapsMade(const Source& s) {
    size_t textures = 0, palettes = 0;
    for (const GroupSource& g : s.groups) (g.image >= 0 ? textures : palettes) += 1;
    auto counted = [](size_t n, const char* what) { return std::to_string(n) + " " + what + (n == 1 ? "" : "s"); };
    if (palettes == 0) return counted(textures, "texture");
    if (textures == 0) return counted(palettes, "palette");
    return counted(textures, "texture") + " and " + counted(palettes, "palette");
}

// For a character scaled by its height that stands longer or wider than tall (a
// four-legged animal, say), the hint of --length; empty otherwise.
std::string lengthHint(const std::vector<Vec3d>& points, Vec3d up, Vec3d forward, const Placement& place) {
    const Vec3d across = cross(up, forward);
    double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
    for (const Vec3d& p : points) {
        const double d[3] = {dot(up, p), dot(forward, p), dot(across, p)};
        for (int i = 0; i < 3; ++i) lo[i] = fmin(lo[i], d[i]), hi[i] = fmax(hi[i], d[i]);
    }
    const double unit = place.scale / kModelPerUnitUp;  // file units to world units
    const double tall = (hi[0] - lo[0]) * unit, length = (hi[1] - lo[1]) * unit, width = (hi[2] - lo[2]) * unit;
    if (!(length > tall) && !(width > tall)) return "";
    char text[256];
    snprintf(text, sizeof text,
             "%.3g long, %.3g wide and %.3g tall: scaled by its height; for an animal, --length L sizes it by its "
             "length",
             length, width, tall);
    return text;
}

// Refuses a result holding a number that is not finite: values in range one by
// one can still multiply past what a double holds.
void refuseNonFinite(const Source& s, const Placement& place, const std::vector<BoneRecord>& bind,
                     const std::vector<std::vector<BoneRecord>>& keyframes) {
    auto finite = [](Vec3d v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); };
    const char* what = nullptr;
    for (const Corner& c : s.corners)
        if (!finite(place.toModel(c.position))) what = "a corner's place";
    for (const BoneRecord& r : bind)
        if (!finite(r.translation) || !finite(r.rotation)) what = "a bone of the bind pose";
    for (const std::vector<BoneRecord>& keyframe : keyframes)
        for (const BoneRecord& r : keyframe)
            if (!finite(r.translation) || !finite(r.rotation)) what = "a bone of a keyframe";
    if (what) fail(std::string(what) + " comes out as a number that is not finite (are the file's values out of range?)");
}

// Whether path names a folder.
bool isFolder(const std::string& path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Refuses a world folder that is not there as roombuild does: the world folder is
// made by its author, so a mistyped name is not a new folder the game never reads.
int refuseFolder(const std::string& folder) {
    report(folder.c_str(), 0, kSeverityError, "the world folder does not exist; make it first (mkdir %s)",
           folder.c_str());
    return 1;
}

int run(const Options& options) {
    // Something other than a folder in its place is refused at once; a folder that
    // is not there at all once the file has been read, so a bad file is named first.
    struct stat status;
    if (!options.list && stat(options.folder.c_str(), &status) == 0 && !S_ISDIR(status.st_mode))
        return refuseFolder(options.folder);
    OutputSet files;
    if (!options.list && !files.take(options.folder, "charimport")) fail(files.error);
    Source s;
    loadGltf(options.file, s.model);
    readSkeleton(s);
    readMesh(s);
    if (options.list) {
        listAnimations(s);
        return 0;
    }
    if (!isFolder(options.folder)) return refuseFolder(options.folder);
    const int walkIndex = options.animation.empty() ? 0 : findAnimation(s.model, options.animation);
    SampledWalk walk = sampleWalk(s, walkIndex);
    // Axes from the animation's first frame, as the scene shows it (the corners as
    // the file gives them may lie in a space of their own, turned from the scene's).
    Vec3d up, forward;
    chooseAxes(options.up, options.forward, posedPoints(s, walk.poses[0]), up, forward);
    // Root motion: a walk that travels across the floor in the file would carry the
    // character away from the player's position, which the game moves itself.
    const double rootMotion = takeOutRootMotion(s, up, walk);
    Placement place = turnedPlacement(up, forward);
    // Keyframe 0: the rest pose of --rest in place of the walk's frame nearest to
    // it, or the walk's stillest frame; the cycle is turned to start there.
    const int restFrame = options.rest.empty() ? stillestFrame(s, walk, place)
                                               : putRestPose(s, findAnimation(s.model, options.rest), walk);
    startCycleAt(walk, restFrame);
    // Scale to the height (or the length) and stand the rest pose's lowest point on the floor; the
    // file's origin stays under the character.
    standOnFloor(posedPoints(s, walk.poses[0]), up, options.length > 0 ? forward : up,
                 options.length > 0 ? options.length : options.height, place);
    if (options.shading) shadePlainColours(s, place);
    const std::vector<BoneRecord> bind = bindRecords(s, place);
    const std::vector<std::vector<BoneRecord>> keyframes = keyframeRecords(s, place, walk.poses);
    refuseNonFinite(s, place, bind, keyframes);
    // The character as the game will pose it, before it is called a success.
    const ResultSizes sizes = measureResult(s, place, bind, keyframes[0], options.length > 0 ? forward : up,
                                            options.length > 0 ? options.length : options.height);
    const std::string refusal = resultRefusal(sizes);
    if (!refusal.empty()) fail(refusal);
    // The keyframes where a foot is set down, for the game's footsteps.
    const std::vector<int> landings = footLandings(s, place, walk);
    // Leaving out more than a tenth of the file's triangles is worth a warning.
    const size_t all = s.corners.size() / 3 + s.trianglesLeftOut;
    if (s.trianglesLeftOut * 10 > all) {
        const std::string warning = "leaves out " + std::to_string(s.trianglesLeftOut) + " of the file's " +
                                    std::to_string(all) + " triangles (" + keptAndLeftOut(s) + ")";
        if (options.strict) fail(warning + "; --strict makes this an error");
        fprintf(stderr, "%s: warning: %s\n", options.file.c_str(), warning.c_str());
    }
    writeCharacter(s, place, bind, keyframes, landings, files);
    printf("%s: %zu triangles, %zu bones, %zu keyframes (%s from frame %d), %s, into %s\n",
           options.file.c_str(), s.corners.size() / 3, bind.size(), keyframes.size(),
           animationLabel(s.model, walkIndex).c_str(), restFrame, bitmapsMade(s).c_str(), options.folder.c_str());
    printf("%s: %s\n", options.file.c_str(), keptAndLeftOut(s).c_str());
    if (options.length <= 0) {
        const std::string hint = lengthHint(posedPoints(s, walk.poses[0]), up, forward, place);
        if (!hint.empty()) printf("%s: %s\n", options.file.c_str(), hint.c_str());
    }
    if (rootMotion > 0) printf("%s: the walk's travel over the floor taken out (%.3g world units a cycle)\n",
                               options.file.c_str(), rootMotion * place.scale / kModelPerUnitUp);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    bool haveFolder = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                fprintf(stderr, "charimport: %s needs a value\n%s", arg.c_str(), kUsage);
                exit(2);
            }
            return argv[++i];
        };
        if (arg == "--help" || arg == "-h") {
            fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--animation") {
            options.animation = value();
        } else if (arg == "--rest") {
            options.rest = value();
        } else if (arg == "--up") {
            options.up = value();
        } else if (arg == "--forward") {
            options.forward = value();
        } else if (arg == "--list") {
            options.list = true;
        } else if (arg == "--no-shading") {
            options.shading = false;
        } else if (arg == "--strict") {
            options.strict = true;
        } else if (arg == "--height" || arg == "--length") {
            const std::string text = value();
            char* end = nullptr;
            const double size = strtod(text.c_str(), &end);
            if (end == text.c_str() || *end || !(size > 0) || !std::isfinite(size)) {
                fprintf(stderr, "charimport: %s %s: not a positive number\n", arg.c_str(), text.c_str());
                return 2;
            }
            (arg == "--height" ? options.height : options.length) = size;
        } else if (arg.size() > 1 && arg[0] == '-') {
            fprintf(stderr, "charimport: unknown option %s\n%s", arg.c_str(), kUsage);
            return 2;
        } else if (options.file.empty()) {
            options.file = arg;
        } else if (!haveFolder) {
            options.folder = arg;
            haveFolder = true;
        } else {
            fprintf(stderr, "charimport: more than one folder given\n%s", kUsage);
            return 2;
        }
    }
    if (options.file.empty()) {
        fprintf(stderr, "charimport: no glTF file given\n%s", kUsage);
        return 2;
    }
    try {
        return run(options);
    } catch (const Failure& failure) {
        fprintf(stderr, "%s: %s\n", options.file.c_str(), failure.message.c_str());
    } catch (const std::bad_alloc&) {
        fprintf(stderr, "%s: not enough memory to convert it\n", options.file.c_str());
    } catch (const std::exception& e) {
        fprintf(stderr, "%s: %s\n", options.file.c_str(), shortened(e.what()).c_str());
    }
    return 1;
}
