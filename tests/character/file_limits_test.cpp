// The character files' bounds: every count at its documented maximum is read and
// one past it refuses the file (with one message box saying why, and none from the
// groups it would have named); a
// file cut short loads or is refused the same way whatever blanks, line breaks or
// CRLFs follow its last item, reading what it lacks as zero where that is safe; and
// FIFOs, devices and folders named as the files are refused at once.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "character/character_files.h"
#include "character/count_limit.h"
#include "platform/linux/testing.h"

namespace {

class CharacterFileLimits : public ::testing::Test {
protected:
    void SetUp() override {
        testGLContext();
        platformCaptureMessageBoxes(true);
        platformClearCapturedMessageBoxes();
    }
    void TearDown() override {
        platformClearCapturedMessageBoxes();
        platformCaptureMessageBoxes(false);
    }
};

std::string repeat(const std::string& text, int64_t times) {
    std::string out;
    out.reserve(text.size() * (size_t)times);
    for (int64_t i = 0; i < times; ++i) out += text;
    return out;
}

// A model of n triangles on bone 0, one group listing g of them (g <= n) with a
// picture that does not exist, and b root bones.
std::string modelWith(int64_t n, int64_t groups, int64_t listed, int64_t bones) {
    std::string s = std::to_string(n) + "\n" + repeat("0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n", n);
    s += std::to_string(groups);
    for (int64_t g = 0; g < groups; ++g) s += " limits_missing.bmp " + std::to_string(listed) + repeat(" 0", listed);
    s += "\n" + std::to_string(bones) + "\n" + repeat("-1 0 0 0 0 0 0\n", bones);
    return s;
}

// An animation of k keyframes of b bones each.
std::string animationWith(int64_t bones, int64_t keyframes) {
    return std::to_string(bones) + " " + std::to_string(keyframes) + "\n" +
           repeat(repeat("0 0 0 0 0 0 ", bones) + "\n", keyframes);
}

struct CountCase {
    const char* name;
    std::string text;
    bool loads;
    int boxes;  // one for each missing group picture named before the file is refused, and the refusal's
};

TEST_F(CharacterFileLimits, ModelCountsUpToTheirMaximaAreReadAndBeyondRefused) {
    struct ModelCase {
        CountCase count;
        const char* refusal;  // the last box's text when the file is refused
    };
    const ModelCase cases[] = {
        {{"triangles at the maximum", modelWith(kMaxModelTriangles, 1, 1, 1), true, 1}, nullptr},
        {{"triangles one over", modelWith(kMaxModelTriangles + 1, 1, 1, 1), false, 1},
         "The character model limits_model.txt is refused: 65537 triangles, more than the 65536 it may have."},
        {{"groups at the maximum", modelWith(1, kMaxTextureGroups, 1, 1), true, kMaxTextureGroups}, nullptr},
        {{"groups one over", modelWith(1, kMaxTextureGroups + 1, 1, 1), false, 1},
         "The character model limits_model.txt is refused: 33 texture groups, more than the 32 it may have."},
        {{"group triangles at the maximum", modelWith(1, 1, kMaxGroupTriangles, 1), true, 1}, nullptr},
        {{"group triangles one over", modelWith(1, 1, kMaxGroupTriangles + 1, 1), false, 2},
         "The character model limits_model.txt is refused: 65537 triangles in texture group 0, more than the "
         "65536 it may have."},
        {{"bones at the maximum", modelWith(1, 1, 1, kMaxModelBones), true, 1}, nullptr},
        {{"bones one over", modelWith(1, 1, 1, kMaxModelBones + 1), false, 2},
         "The character model limits_model.txt is refused: 257 bones, more than the 256 it may have."},
        {{"more triangles than the file holds", "60000 0 0 0", false, 1},
         "The character model limits_model.txt is refused: 60000 triangles, more than the rest of the file "
         "holds."},
        {{"a negative group count", "0 -5", false, 1},
         "The character model limits_model.txt is refused: a count of -5 texture groups."},
        {{"a corner on a bone the model lacks", modelWith(1, 0, 0, 0), false, 1},
         "The character model limits_model.txt is refused: corner 0 of triangle 0 is on bone 0, and the model "
         "has 0 bones."},
    };
    for (const ModelCase& m : cases) {
        const CountCase& c = m.count;
        SCOPED_TRACE(c.name);
        platformClearCapturedMessageBoxes();
        SkinnedModel model;
        loadModelText(model, "limits_model.txt", c.text);
        EXPECT_EQ(model.modelBoneCount > 0, c.loads);
        // A count over its maximum is refused before anything after it is read: a
        // group count over the maximum names no picture at all, and the one box
        // is the refusal's.
        EXPECT_EQ(platformCapturedMessageBoxCount(), c.boxes);
        if (m.refusal && platformCapturedMessageBoxCount() > 0) {
            EXPECT_STREQ(platformCapturedMessageBoxText(platformCapturedMessageBoxCount() - 1), m.refusal);
        }
        EXPECT_LE(model.triangleCount, kMaxModelTriangles);
        EXPECT_LE(model.groupCount, kMaxTextureGroups);
        EXPECT_LE(model.modelBoneCount, kMaxModelBones);
    }
}

TEST_F(CharacterFileLimits, AnimationCountsUpToTheirMaximaAreReadAndBeyondRefused) {
    const CountCase cases[] = {
        {"keyframes at the maximum", animationWith(1, kMaxKeyframes), true, 0},
        {"keyframes one over", animationWith(1, kMaxKeyframes + 1), false, 0},
        {"bones per keyframe at the maximum", animationWith(kMaxKeyframeBones, 2), true, 0},
        {"bones per keyframe one over", animationWith(kMaxKeyframeBones + 1, 2), false, 0},
    };
    SkinnedModel model;
    loadModelText(model, "limits_anim_model.txt", modelWith(1, 0, 0, 2));
    ASSERT_EQ(model.modelBoneCount, 2);
    for (const CountCase& c : cases) {
        SCOPED_TRACE(c.name);
        loadAnimationText(model, "limits_run.txt", c.text);
        EXPECT_EQ(model.keyframeCount > 0, c.loads);
        EXPECT_LE(model.keyframeCount, kMaxKeyframes);
        EXPECT_LE(model.boneCount, model.modelBoneCount);
    }
}

// What follows the last item of a cut-short file: nothing, or blanks of every kind.
const char* const kTails[] = {"", " ", "\n", "\n\n\n", "\r\n", " \t\r\n\r\n\f\v   ",
                              "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n"};

struct CutCase {
    const char* name;
    std::string text;  // the file cut short, without its tail
    bool loads;
};

// One triangle, one group, three bones with long numbers, so that cutting into the
// bones still leaves the bytes the bone count needs.
const std::string kModelHead =
    "1  0 0 0 0 0 0  0 1 0 0 0 0  0 0 1 0 0 0  1 limits_cut.bmp 1 0  3";
const std::string kBones[] = {
    " -1 1.2500000 2.5000000 3.7500000 0.1250000 0.2500000 0.3750000",
    " 0 4.2500000 5.5000000 6.7500000 0.4250000 0.5500000 0.6750000",
    " 1 7.2500000 8.5000000 9.7500000 0.7250000 0.8500000 0.9750000"};

TEST_F(CharacterFileLimits, ACutShortModelIsJudgedTheSameWhateverFollowsIt) {
    const CutCase cases[] = {
        {"whole", kModelHead + kBones[0] + kBones[1] + kBones[2], true},
        {"inside the last bone", kModelHead + kBones[0] + kBones[1] + " 1 7.2500000 8.5000000", true},
        {"before the last bone", kModelHead + kBones[0] + kBones[1], true},
        {"inside the first bone", kModelHead + " -1 1.2500000", false},
        {"inside the corners", "1  0 0 0 0 0 0  0 1 0 0 0 0  0 0 1", false},
        {"inside the group", "1  0 0 0 0 0 0  0 1 0 0 0 0  0 0 1 0 0 0  1 limits_cut.bmp 2 0", false},
        {"before the bone count", "1  0 0 0 0 0 0  0 1 0 0 0 0  0 0 1 0 0 0  1 limits_cut.bmp 1 0", false},
    };
    for (const CutCase& c : cases) {
        for (const char* tail : kTails) {
            SCOPED_TRACE(std::string(c.name) + ", tail of " + std::to_string(strlen(tail)) + " blanks");
            SkinnedModel model;
            loadModelText(model, "limits_cut.txt", c.text + tail);
            ASSERT_EQ(model.modelBoneCount > 0, c.loads);
            if (!c.loads) continue;
            ASSERT_EQ(model.modelBoneCount, 3);
            EXPECT_FLOAT_EQ(model.bones[1].rotation.z, 0.675f);
            // What the file lacks reads as zero, the parent as a root.
            const Bone& last = model.bones[2];
            const bool wholeLast = c.text.size() == (kModelHead + kBones[0] + kBones[1] + kBones[2]).size();
            const bool partLast = !wholeLast && c.text.size() > (kModelHead + kBones[0] + kBones[1]).size();
            EXPECT_EQ(last.parent, wholeLast || partLast ? 1 : -1);
            EXPECT_FLOAT_EQ(last.translation.y, wholeLast || partLast ? 8.5f : 0.0f);
            EXPECT_FLOAT_EQ(last.translation.z, wholeLast ? 9.75f : 0.0f);
            EXPECT_FLOAT_EQ(last.rotation.z, wholeLast ? 0.975f : 0.0f);
        }
    }
}

TEST_F(CharacterFileLimits, ACutShortAnimationIsJudgedTheSameWhateverFollowsIt) {
    const std::string bone = " 0.1250000 0.2500000 0.3750000 0.5000000 0.6250000 0.7500000";
    const CutCase cases[] = {
        {"whole", "2 3" + repeat(bone, 6), true},
        {"inside the last keyframe", "2 3" + repeat(bone, 4) + " 0.1250000 0.2500000", true},
        {"after one keyframe", "2 3" + repeat(bone, 2), true},
        {"after one bone", "2 3" + bone, false},
        {"after the counts", "2 3", false},
        {"after the bones per keyframe", "2", false},
    };
    SkinnedModel model;
    loadModelText(model, "limits_cut_model.txt", modelWith(1, 0, 0, 2));
    for (const CutCase& c : cases) {
        for (const char* tail : kTails) {
            SCOPED_TRACE(std::string(c.name) + ", tail of " + std::to_string(strlen(tail)) + " blanks");
            loadAnimationText(model, "limits_cut_run.txt", c.text + tail);
            ASSERT_EQ(model.keyframeCount, c.loads ? 3 : 0);
            if (!c.loads) continue;
            EXPECT_FLOAT_EQ(model.keyframes[0].bones[1].rotation.z, 0.75f);
            const bool all = c.text.size() == ("2 3" + repeat(bone, 6)).size();
            EXPECT_FLOAT_EQ(model.keyframes[2].bones[1].rotation.z, all ? 0.75f : 0.0f);
            EXPECT_FLOAT_EQ(model.keyframes[2].bones[1].translation.x, all ? 0.125f : 0.0f);
        }
    }
}

// Names that are not regular files: each must be refused without blocking (a
// reader that opened the FIFO would wait for a writer for ever).
TEST_F(CharacterFileLimits, FifosDevicesAndFoldersAreRefusedAtOnce) {
    remove("limits_fifo.txt");
    ASSERT_EQ(mkfifo("limits_fifo.txt", 0644), 0);
    mkdir("limits_folder.txt", 0755);
    alarm(60);
    for (const char* name : {"limits_fifo.txt", "limits_folder.txt", "/dev/zero", "/dev/null"}) {
        SCOPED_TRACE(name);
        SkinnedModel model;
        loadModelText(model, "limits_kept_model.txt", modelWith(1, 0, 0, 2));
        loadAnimationText(model, "limits_kept_run.txt", animationWith(2, 2));
        model.loadModel(name);
        model.loadAnimation(name);
        // Refused as files that cannot be opened: what was read stays.
        EXPECT_EQ(model.modelBoneCount, 2);
        EXPECT_EQ(model.keyframeCount, 2);
    }
    alarm(0);
    EXPECT_EQ(platformCapturedMessageBoxCount(), 0);
    remove("limits_fifo.txt");
    rmdir("limits_folder.txt");
}

}  // namespace
