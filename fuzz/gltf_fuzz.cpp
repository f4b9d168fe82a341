// Fuzz target of charimport's reading: the input is a .gltf text or a .glb file,
// read in memory through charimport's own stages (external buffers and images are
// refused, as no files are around it): the glTF file, the skeleton, the mesh, each
// animation's channels, a few sampled poses, the placement, the bone records and
// the finite check. A refusal (charimport's Failure) is a fine end; anything else
// escaping, a crash, a sanitizer report or a broken invariant is a finding.
// Checks: joints within the game's bones and parents first, every corner on an
// existing joint and group, the triangle and group counts within their maxima.
// Depends on charimport's stages and tinygltf. Limits: at most 8 poses are
// sampled a run, so a long walk costs no more than a short one.
#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "animation_sample.h"
#include "bone_records.h"
#include "fuzz/fuzz_support.h"
#include "gltf_file.h"
#include "import_limits.h"
#include "mesh.h"
#include "placement.h"
#include "skeleton.h"

namespace {

void checkSource(const Source& s) {
    fuzzCheck(!s.joints.empty() && (int)s.joints.size() < kMaxBones, "joint count");
    for (size_t j = 0; j < s.joints.size(); ++j)
        fuzzCheck(s.parentJoint[j] >= -1 && s.parentJoint[j] < (int)j, "a joint's parent after it");
    fuzzCheck(s.corners.size() % 3 == 0 && s.corners.size() / 3 <= (size_t)kMaxTriangles, "triangle count");
    fuzzCheck(!s.groups.empty() && (int)s.groups.size() <= kMaxGroups, "group count");
    for (const Corner& c : s.corners) {
        fuzzCheck(c.joint >= 0 && c.joint < (int)s.joints.size(), "a corner's joint");
        fuzzCheck(c.group >= 0 && c.group < (int)s.groups.size(), "a corner's group");
    }
    fuzzCheck(!s.points.empty() && s.points.size() <= s.corners.size(), "distinct points");
}

// What charimport does with the first animation, on a few of its keyframes.
void convert(const Source& s) {
    double duration = 0;
    const std::vector<Channel> channels = readAnimation(s, 0, duration);
    const int frames = keyframesFor(duration);
    fuzzCheck(frames >= 1, "keyframes");
    std::vector<std::vector<Matrix4d>> poses;
    for (int k = 0; k < frames && k < 8; ++k) poses.push_back(jointGlobalsAt(s, channels, k * kSampleMs / 1000.0));
    Vec3d up, forward;
    chooseAxes("", "", posedPoints(s, poses[0]), up, forward);
    Placement place = turnedPlacement(up, forward);
    standOnFloor(posedPoints(s, poses[0]), up, up, kDefaultHeight, place);
    const std::vector<BoneRecord> bind = bindRecords(s, place);
    fuzzCheck(bind.size() == s.joints.size() + 1, "bind bones");
    const std::vector<std::vector<BoneRecord>> keyframes = keyframeRecords(s, place, poses);
    fuzzCheck(keyframes.size() == poses.size(), "keyframes kept");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        Source s;
        loadGltfBytes(std::vector<unsigned char>(data, data + size), "", false, s.model);
        readSkeleton(s);
        readMesh(s);
        checkSource(s);
        for (size_t a = 0; a < s.model.animations.size() && a < 4; ++a) {
            double duration = 0;
            readAnimation(s, (int)a, duration);
        }
        convert(s);
    } catch (const Failure&) {
    }
    return 0;
}
