// chargen: writes the sample character into a folder: the model "terror.txt" (a
// skinned mesh of rounded sixteen-sided tubes, one bone per tube, with a ball round
// every joint that bends so no gap opens there), its painted texture "terror.bmp"
// (colours with the shading baked in, since the game draws without lighting) and
// the walk "run.txt" (a standing keyframe, then a walk cycle whose feet are placed
// by two-bone leg solving so a foot on the floor keeps still while the body passes
// over it), with the keyframes where a foot lands in "run.steps"; or the same
// character as a binary glTF file. This file writes the files; the body's mesh is
// built in body.cpp, the skeleton and walk in walk_cycle.cpp, the texture in
// texture_paint.cpp and the glTF in glb_write.cpp. Depends on the rig in rig.h,
// Vec3 from math/ and the picture writers in tools/common. With --shadow it also
// sets the world's contact shadow in the folder's settings file, keeping its other
// lines (tools/common/world_settings_write.h). Limits: the body is fixed by the
// tables in body.cpp.
#include <errno.h>
#include <math.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "body.h"
#include "diagnostics.h"  // the tools' report of a missing world folder
#include "glb_write.h"
#include "image_write.h"
#include "output_set.h"
#include "math/vec3.h"
#include "rig.h"
#include "world/world_settings.h"
#include "world_settings_write.h"
#include "texture_paint.h"
#include "walk_cycle.h"

namespace {

BodyMesh mesh;

bool writeModel(const std::string& fileName) {
    FILE* f = fopen(fileName.c_str(), "w");
    if (!f) return false;
    fprintf(f, "%d\n", mesh.triangleCount);
    for (int i = 0; i < 3 * mesh.triangleCount; ++i) {
        const Corner& c = mesh.corners[i];
        const Vec3 p = toModel(c.position);
        fprintf(f, "%d %.4f %.4f %.4f %.5f %.5f\n", c.bone, p.x, p.y, p.z, c.uv[0], c.uv[1]);
    }
    fprintf(f, "1\nterror.bmp %d\n", mesh.triangleCount);
    for (int t = 0; t < mesh.triangleCount; ++t) fprintf(f, "%d%c", t, t % 16 == 15 ? '\n' : ' ');
    const RigPose bind = bindPose();
    fprintf(f, "\n%d\n", (int)kRigBoneCount);
    for (int b = 0; b < kRigBoneCount; ++b) {
        const Vec3 t = bind.translation[b];
        const Vec3 r = bind.rotation[b];
        fprintf(f, "%d %.4f %.4f %.4f %.5f %.5f %.5f\n", kParents[b], t.x, t.y, t.z, r.x, r.y, r.z);
    }
    return fclose(f) == 0;
}

bool writeAnimation(const std::string& fileName) {
    FILE* f = fopen(fileName.c_str(), "w");
    if (!f) return false;
    fprintf(f, "%d %d\n", (int)kRigBoneCount, kKeyframeCount);
    for (int k = 0; k < kKeyframeCount; ++k) {
        const RigPose pose = k == 0 ? standingPose() : walkPose(k);
        for (int b = 0; b < kRigBoneCount; ++b) {
            const Vec3 t = pose.translation[b];
            const Vec3 r = pose.rotation[b];
            fprintf(f, "%.4f %.4f %.4f %.5f %.5f %.5f\n", t.x, t.y, t.z, r.x, r.y, r.z);
        }
        fprintf(f, "\n");
    }
    return fclose(f) == 0;
}

// The walk's footstep keyframes: for each foot, the keyframe of the cycle at which
// it has just been set down (its step point wrapped past 0 since the keyframe
// before), one "land K" line each, as the game's .steps side file reads them.
bool writeSteps(const std::string& fileName) {
    FILE* f = fopen(fileName.c_str(), "w");
    if (!f) return false;
    fprintf(f, "steps 1\n# keyframes of run.txt at which a foot lands\n");
    for (int k = 0; k < kKeyframeCount; ++k)
        for (int s = 0; s < 2; ++s)
            if (footLandsAt(k, s)) fprintf(f, "land %d\n", k);
    return fclose(f) == 0;
}

// Joint names in the glTF file, in the order of RigBone.
const char* const kBoneNames[kRigBoneCount] = {
    "Root", "Hips", "Spine", "Head", "UpperArm.L", "LowerArm.L", "UpperArm.R", "LowerArm.R",
    "UpperLeg.L", "LowerLeg.L", "Foot.L", "UpperLeg.R", "LowerLeg.R", "Foot.R",
};

// The pose as the glTF writer takes it.
std::vector<GlbJointPose> glbPose(const RigPose& pose) {
    std::vector<GlbJointPose> out(kRigBoneCount);
    for (int b = 0; b < kRigBoneCount; ++b) out[b] = {pose.translation[b], pose.rotation[b]};
    return out;
}

// Writes the character, its skeleton, the walk ("Walk", keyframe 0 the standing
// pose, as in the animation file) and the standing pose ("Idle") as a binary glTF
// file, in metres with the character's real height. The texture is made into PNG
// bytes through a scratch file beside it in the output set.
bool writeGltf(OutputSet& files, const std::string& name, const uint8_t* texture, std::string& error) {
    GlbCharacter character;
    for (int i = 0; i < 3 * mesh.triangleCount; ++i) {
        const Corner& c = mesh.corners[i];
        character.corners.push_back({c.bone, toModel(c.position), {c.uv[0], c.uv[1]}});
    }
    for (int b = 0; b < kRigBoneCount; ++b) {
        character.jointNames.push_back(kBoneNames[b]);
        character.parents.push_back(kParents[b]);
    }
    character.restPose = glbPose(bindPose());
    GlbAnimation walk = {"Walk", {}, kDesignKeyframeMs / 1000.0f, true};
    for (int k = 0; k < kKeyframeCount; ++k) walk.keyframes.push_back(glbPose(k == 0 ? standingPose() : walkPose(k)));
    GlbAnimation idle = {"Idle", {glbPose(standingPose())}, kDesignKeyframeMs / 1000.0f, false};
    character.animations = {walk, idle};
    character.metresPerModelUnit = 1.0f / kModelPerUnitUp;

    const std::string png = files.scratch("texture.png");
    if (!writePng(png.c_str(), kTextureSize, kTextureSize, texture)) {
        error = "cannot write " + png;
        return false;
    }
    FILE* f = fopen(png.c_str(), "rb");
    if (f) {
        uint8_t chunk[65536];
        size_t n;
        while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) character.png.insert(character.png.end(), chunk, chunk + n);
        fclose(f);
    }
    remove(png.c_str());
    if (character.png.empty()) {
        error = "cannot read back " + png;
        return false;
    }
    return writeGlb(files.path(name).c_str(), character, error);
}

const char kUsage[] =
    "usage: chargen [-q] [--gltf FILE] [--shadow on|off] [FOLDER]\n"
    "Writes the sample character into FOLDER (default: the current folder): terror.txt,\n"
    "terror.bmp, run.txt and its footstep keyframes run.steps. With --gltf, writes it\n"
    "as a binary glTF file (skeleton, walk \"Walk\" and standing pose \"Idle\") instead,\n"
    "and into FOLDER as well only when FOLDER is given. FOLDER's Settings.txt, read for\n"
    "--shadow, must be a regular file of at most 64 KB (a FIFO or device is refused\n"
    "unopened).\n"
    "  --gltf FILE  the binary glTF file to write (.glb)\n"
    "  --shadow on|off  also sets the world's contact shadow under the character in\n"
    "               FOLDER's Settings.txt, keeping its other settings\n"
    "  -q           print nothing when all is well\n"
    "  --help       this text\n";

}  // namespace

int main(int argc, char** argv) {
    std::string folder, gltf, shadow;
    bool quiet = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-q") {
            quiet = true;
        } else if (arg == "--help" || arg == "-h") {
            fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--gltf") {
            if (i + 1 >= argc) {
                fprintf(stderr, "chargen: --gltf needs a file name\n%s", kUsage);
                return 2;
            }
            gltf = argv[++i];
        } else if (arg == "--shadow") {
            if (i + 1 >= argc || (strcmp(argv[i + 1], "on") && strcmp(argv[i + 1], "off"))) {
                fprintf(stderr, "chargen: --shadow needs on or off\n%s", kUsage);
                return 2;
            }
            shadow = argv[++i];
        } else if (arg.size() > 1 && arg[0] == '-') {
            fprintf(stderr, "chargen: unknown option %s\n%s", arg.c_str(), kUsage);
            return 2;
        } else if (folder.empty()) {
            folder = arg;
        } else {
            fprintf(stderr, "chargen: more than one folder given\n%s", kUsage);
            return 2;
        }
    }
    if (folder.empty() && gltf.empty()) folder = ".";
    buildBody(mesh);
    static uint8_t texture[kTextureSize * kTextureSize * 3];
    paintTexture(texture);
    if (!gltf.empty()) {
        // The glTF file is a set of its own, in its own folder.
        const size_t slash = gltf.find_last_of('/');
        OutputSet files;
        std::string error;
        if (!files.take(slash == std::string::npos ? "." : gltf.substr(0, slash), "chargen") || !files.begin() ||
            !writeGltf(files, gltf.substr(slash == std::string::npos ? 0 : slash + 1), texture, error) ||
            !files.commit()) {
            fprintf(stderr, "chargen: %s: %s\n", gltf.c_str(), error.empty() ? files.error.c_str() : error.c_str());
            return 1;
        }
    }
    if (!gltf.empty() && !quiet)
        printf("chargen: %s: the sample character, %d triangles, %d bones, walk and standing pose written\n", gltf.c_str(),
               mesh.triangleCount, (int)kRigBoneCount);
    if (folder.empty()) return 0;
    // The world folder is made by its author, as for roombuild and charimport: a
    // mistyped name is refused, not made into a folder the game never reads.
    struct stat status;
    if (stat(folder.c_str(), &status) != 0) {
        report(folder.c_str(), 0, kSeverityError, "the world folder does not exist; make it first (mkdir %s)",
               folder.c_str());
        return 1;
    }
    if (!S_ISDIR(status.st_mode)) {
        report(folder.c_str(), 0, kSeverityError, "this is not a folder; give the world folder to write the character into");
        return 1;
    }
    OutputSet files;
    if (!files.take(folder, "chargen") || !files.begin()) {
        fprintf(stderr, "chargen: cannot write into %s: %s\n", folder.c_str(), files.error.c_str());
        return 1;
    }
    std::string settings, settingsWhy;
    if (!shadow.empty() && !readWorldSettings(folder, settings, settingsWhy)) {
        fprintf(stderr, "chargen: cannot keep the world's settings: %s\n", settingsWhy.c_str());
        return 1;
    }
    errno = 0;
    const bool ok = writeModel(files.path("terror.txt")) && writeAnimation(files.path("run.txt")) &&
                    writeSteps(files.path("run.steps")) &&
                    writeBitmap24(files.path("terror.bmp").c_str(), kTextureSize, kTextureSize, texture) &&
                    (shadow.empty() || writeSettingsText(files.path(kWorldSettingsFile),
                                                         withWorldSetting(settings, "shadow",
                                                                          shadow.c_str()))) &&
                    files.commit();
    if (!ok) {
        // The commit says why itself; a file that could not be written, through errno.
        fprintf(stderr, "chargen: cannot write the character into %s: %s\n", folder.c_str(),
                !files.error.empty() ? files.error.c_str() : errno ? strerror(errno) : "a write failed");
        return 1;
    }
    if (!quiet)
        printf("chargen: %s: terror.txt (%d triangles, %d bones), terror.bmp (%d x %d) and run.txt (%d keyframes) "
               "written\n",
               folder.c_str(), mesh.triangleCount, (int)kRigBoneCount, kTextureSize, kTextureSize, kKeyframeCount);
    return 0;
}
