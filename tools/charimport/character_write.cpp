// Writing the files; see character_write.h.
#include "character_write.h"

#include <errno.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "footsteps.h"
#include "gltf_file.h"
#include "group_picture.h"
#include "image_write.h"

namespace {

std::string formatNumber(double v) {
    char text[48];
    // Six significant digits; anything smaller than 5e-7 in size becomes plain 0, so rounding
    // noise such as -3e-8 prints as 0 and not as -3e-08.
    snprintf(text, sizeof text, "%.6g", fabs(v) < 5e-7 ? 0.0 : v);
    return text;
}

// The six numbers of a bone record, space-separated.
std::string recordNumbers(const BoneRecord& r) {
    return formatNumber(r.translation.x) + " " + formatNumber(r.translation.y) + " " + formatNumber(r.translation.z) +
           " " + formatNumber(r.rotation.x) + " " + formatNumber(r.rotation.y) + " " + formatNumber(r.rotation.z);
}

// The model file's text: corners, texture groups and bind bones.
std::string modelText(const Source& s, const Placement& place, const std::vector<BoneRecord>& bind,
                      const std::vector<std::string>& textureNames) {
    std::string text = std::to_string(s.corners.size() / 3) + "\n";
    for (size_t i = 0; i < s.corners.size(); ++i) {
        const Corner& c = s.corners[i];
        const Vec3d p = place.toModel(c.position);
        // Joint j is written as bone j + 1, since bone 0 is the added root. The second texture
        // coordinate is turned over, so 0.25 in the source is written as 0.75.
        text += std::to_string(c.joint + 1) + " " + formatNumber(p.x) + " " + formatNumber(p.y) + " " +
                formatNumber(p.z) + " " + formatNumber(c.uv[0]) + " " + formatNumber(1 - c.uv[1]) + "\n";
    }
    text += std::to_string(s.groups.size()) + "\n";
    for (size_t g = 0; g < s.groups.size(); ++g) {
        std::string list;
        int count = 0;
        // A triangle belongs to the group of its first corner. The count goes up before the test,
        // so the 16th, 32nd and so on end a row; the list is built first because its count is
        // written ahead of it.
        for (size_t t = 0; t < s.corners.size() / 3; ++t)
            if (s.corners[3 * t].group == (int)g) list += std::to_string(t) + (++count % 16 ? " " : "\n");
        text += textureNames[g] + " " + std::to_string(count) + "\n" + list + "\n";
    }
    text += std::to_string(bind.size()) + "\n";
    for (size_t b = 0; b < bind.size(); ++b) {
        // The root gets -1. A joint without a parent has -1 in parentJoint, which becomes 0 and
        // hangs it on the root; a joint under joint 4 gets 5.
        const int parent = b == 0 ? -1 : s.parentJoint[b - 1] + 1;
        text += std::to_string(parent) + " " + recordNumbers(bind[b]) + "\n";
    }
    return text;
}

// The animation file's text: every keyframe's bones.
std::string animationText(size_t bones, const std::vector<std::vector<BoneRecord>>& keyframes) {
    std::string animation = std::to_string(bones) + " " + std::to_string(keyframes.size()) + "\n";
    for (const std::vector<BoneRecord>& keyframe : keyframes) {
        for (const BoneRecord& r : keyframe) animation += recordNumbers(r) + "\n";
        animation += "\n";
    }
    return animation;
}

}  // namespace

void writeCharacter(const Source& s, const Placement& place, const std::vector<BoneRecord>& bind,
                    const std::vector<std::vector<BoneRecord>>& keyframes, const std::vector<int>& landings,
                    OutputSet& files) {
    if (!files.begin()) fail(files.error);
    const std::string& folder = files.folder;
    std::vector<std::string> textureNames;
    for (size_t g = 0; g < s.groups.size(); ++g) {
        // Group 0 gives terror.bmp, group 1 terror-2.bmp. Names are kept in group order because
        // modelText looks them up by group index.
        const std::string name = g == 0 ? "terror.bmp" : "terror-" + std::to_string(g + 1) + ".bmp";
        textureNames.push_back(name);
        const Picture picture = groupPicture(s, s.groups[g]);
        // Cleared so that an error left by an earlier call is not reported as the reason for this
        // one.
        errno = 0;
        if (!writeBitmap24(files.path(name).c_str(), picture.width, picture.height, picture.rgb.data()))
            fail("cannot write " + name + " into " + folder + ": " + (errno ? strerror(errno) : "a write failed"));
    }
    const std::string text = modelText(s, place, bind, textureNames);
    const std::string animation = animationText(bind.size(), keyframes);
    const std::string steps = stepsText(landings);
    for (const auto& file : {std::make_pair(std::string("terror.txt"), &text),
                             std::make_pair(std::string("run.txt"), &animation),
                             std::make_pair(std::string("run.steps"), &steps)}) {
        const std::string name = files.path(file.first);
        FILE* f = fopen(name.c_str(), "wb");
        bool ok = f && fwrite(file.second->data(), 1, file.second->size(), f) == file.second->size();
        // Saved before fclose, which can change errno.
        int error = ok ? 0 : errno;
        // Buffered bytes may reach the disk only here, so a failed close counts as a failed write;
        // an earlier error keeps precedence as the reason.
        if (f && fclose(f) != 0) {
            if (!error) error = errno;
            ok = false;
        }
        if (!f || !ok) fail("cannot write " + file.first + " into " + folder + ": " + strerror(error ? error : EIO));
    }
    // Comes last, after every texture and text file has been written and closed.
    if (!files.commit()) fail(files.error);
}
