// charimport, the real executable: chargen's own glTF (and the same character
// turned to Z up and centimetres) comes back as chargen's own files, pose for pose,
// through the game's readers and skinning; a joint that spins all the way round
// turns smoothly and the right way; textures keep their colours the right way up,
// and plain and vertex colours become bitmaps;
// and bad files are refused with their file name and a reason, leaving the world
// folder empty. The small fixtures are glTF text written here.
#include <gtest/gtest.h>

#include <dirent.h>
#include <math.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <string>
#include <vector>

#include "character/character_files.h"
#include "fixtures/segmented_robot.h"
#include "fixtures/standing_figures.h"
#include "image_write.h"
#include "platform/bitmap.h"
#include "sound/steps_file.h"
#include "platform/linux/testing.h"
#include "result_check.h"
#include <tiny_gltf.h>
#include "tiny_character.h"

namespace {

struct ToolRun {
    std::string output;
    int status;
};

// Runs a command line, standard error with standard output.
ToolRun run(const std::string& command) {
    ToolRun result = {"", -1};
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

ToolRun charimport(const std::string& arguments) { return run(std::string(GAME_CHARIMPORT_PATH) + " " + arguments); }

// The character files of a world folder through the game's readers (the texture is
// named relative to the folder).
void loadCharacter(SkinnedModel& model, const std::string& folder) {
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    ASSERT_EQ(chdir(folder.c_str()), 0) << folder;
    model.loadModel("terror.txt");
    model.loadAnimation("run.txt");
    ASSERT_EQ(chdir(here), 0);
}

float distance(Vec3 a, Vec3 b) {
    const Vec3 d = a - b;
    return sqrtf(d.x * d.x + d.y * d.y + d.z * d.z);
}

// ---------------------------------------------------------------- round trip

class RoundTrip : public ::testing::TestWithParam<const char*> {};

TEST_P(RoundTrip, ChargensGltfComesBackAsChargensOwnFilesAtEveryKeyframe) {
    testGLContext();
    const std::string kind = GetParam();
    ASSERT_EQ(run(std::string(GAME_CHARGEN_PATH) + " --gltf sample.glb").status, 0);
    std::string file = "sample.glb";
    if (kind == std::string("z-up-centimetres")) {
        // The same character as a Z-up tool in centimetres writes it, as .gltf with
        // its buffer and image in files beside it.
        mkdir("zup", 0777);
        ASSERT_EQ(run(std::string(GAME_GLTF_ZUP_PATH) + " sample.glb zup/sample.gltf").status, 0);
        file = "zup/sample.gltf";
    }
    const std::string world = std::string("world-") + kind;
    // A file not turned to glTF's axes is brought upright by the extent guess, asked for.
    const std::string options = kind == std::string("z-up-centimetres") ? "--up auto " : "";
    mkdir(world.c_str(), 0777);
    const ToolRun imported = charimport(options + file + " " + world);
    ASSERT_EQ(imported.status, 0) << imported.output;
    // Keyframe 0 is the walk's own first frame, the standing pose, found as the
    // frame most at rest.
    EXPECT_NE(imported.output.find("from frame 0"), std::string::npos) << imported.output;
    // One image: one texture, no palette; taller than long or wide: no hint.
    EXPECT_NE(imported.output.find(", 1 texture, into"), std::string::npos) << imported.output;
    EXPECT_EQ(imported.output.find("--length"), std::string::npos) << imported.output;

    SkinnedModel ours, theirs;
    loadCharacter(ours, GAME_SAMPLE_WORLD_DIR);
    loadCharacter(theirs, world);
    ASSERT_GT(ours.triangleCount, 0);
    ASSERT_EQ(theirs.triangleCount, ours.triangleCount);
    ASSERT_EQ(theirs.keyframeCount, ours.keyframeCount);
    ASSERT_EQ(theirs.groupCount, 1);
    EXPECT_NE(theirs.groups[0].texture.id, 0u);
    const int corners = 3 * ours.triangleCount;
    float worst = 0, lowest = 1e9f;
    for (int k = 0; k < ours.keyframeCount; ++k) {
        skin(ours, ours.keyframes[k].bones);
        skin(theirs, theirs.keyframes[k].bones);
        for (int i = 0; i < corners; ++i) {
            worst = fmaxf(worst, distance(ours.skinnedPositions[i], theirs.skinnedPositions[i]));
            lowest = fminf(lowest, theirs.skinnedPositions[i].z);
        }
        EXPECT_LT(worst, 0.01f) << "keyframe " << k;  // model units: 0.5 mm across
    }
    EXPECT_NEAR(lowest, 0, 0.05f);  // the feet on the floor, never below it
    for (int i = 0; i < corners; ++i) {
        EXPECT_NEAR(ours.vertices[i].uv[0], theirs.vertices[i].uv[0], 1e-4f);
        EXPECT_NEAR(ours.vertices[i].uv[1], theirs.vertices[i].uv[1], 1e-4f);
    }
    // The footsteps, found from the walk's foot joints, fall where chargen put them.
    StepKeyframes ourSteps, theirSteps;
    ASSERT_TRUE(ourSteps.read(GAME_SAMPLE_WORLD_DIR "/run.steps"));
    ASSERT_TRUE(theirSteps.read((world + "/run.steps").c_str()));
    EXPECT_EQ(theirSteps.count, ourSteps.count);
    for (int k = 0; k < ours.keyframeCount; ++k) EXPECT_EQ(theirSteps.lands(k), ourSteps.lands(k)) << "keyframe " << k;
    // The texture, decoded from PNG and written again, is chargen's to the pixel.
    BitmapImage* a = readBitmapFile((std::string(GAME_SAMPLE_WORLD_DIR) + "/terror.bmp").c_str());
    BitmapImage* b = readBitmapFile((world + "/terror.bmp").c_str());
    ASSERT_TRUE(a && b);
    ASSERT_EQ(a->width, b->width);
    ASSERT_EQ(a->height, b->height);
    EXPECT_EQ(memcmp(a->pixels, b->pixels, (size_t)a->width * a->height * 3), 0);
    releaseBitmapImage(a);
    releaseBitmapImage(b);
}

INSTANTIATE_TEST_SUITE_P(Charimport, RoundTrip, ::testing::Values("glb", "z-up-centimetres"));

// ---------------------------------------------------------------- small fixtures

// What a small fixture holds, and the faults it can be given.
struct Fixture {
    bool skin = true;
    bool animation = true;
    int extraJoints = 0;           // joints beyond the two, all children of the upper
    bool notFinite = false;        // a NaN in POSITION
    int badJoint = -1;             // a vertex naming this joint
    int hugeVertexCount = 0;       // POSITION, JOINTS_0, WEIGHTS_0 of this many zeros
    std::string bufferUri;         // empty: the buffer inside the file
    std::string imageUri;          // empty: no texture, a plain base colour
    bool vertexColours = false;    // COLOR_0: the lower triangle half red, the rest white
    bool armature = false;         // the joints in centimetres under an "Armature" scaled 0.01
    bool travels = false;          // "Spin" also carries the lower joint 2 m forward (+Z)
    bool heaviestLast = false;     // each vertex lists the other joint first, at 0.1, then its own at 0.9
};

// Two joints standing on each other (Y up, metres): a lower one at the origin and an
// upper one at y = 1, a triangle on each and one across the two; the animation
// "Spin" turns the upper joint once round +Y in a second, "Idle" holds it still.
std::string fixtureText(const Fixture& f) {
    std::vector<uint8_t> bin;
    auto floats = [&](std::initializer_list<float> values) {
        const size_t at = bin.size();
        for (float v : values) {
            uint8_t b[4];
            memcpy(b, &v, 4);
            bin.insert(bin.end(), b, b + 4);
        }
        return std::make_pair(at, bin.size() - at);
    };
    const float nan = f.notFinite ? NAN : 0.0f;
    const auto positions = floats({-0.1f, 0, 0, 0.1f, 0, 0, 0, 0.8f, nan,    // on the lower joint
                                   -0.1f, 1, 0, 0.1f, 1, 0, 0, 2, 0,         // on the upper joint
                                   -0.1f, 0.9f, 0, 0.1f, 0.9f, 0, 0, 1.1f, 0});  // across the two
    const auto uvs = floats({0, 0.1f, 1, 0.1f, 0.5f, 0.2f, 0, 0.9f, 1, 0.9f, 0.5f, 0.8f, 0, 0.5f, 1, 0.5f, 0.5f, 0.5f});
    const size_t jointsAt = bin.size();
    const int joints[9] = {0, 0, f.badJoint >= 0 ? f.badJoint : 0, 1, 1, 1, 0, 0, 1};
    for (int j : joints) {
        if (f.heaviestLast)
            bin.insert(bin.end(), {(uint8_t)(1 - j), (uint8_t)j, 0, 0});
        else
            bin.insert(bin.end(), {(uint8_t)j, 0, 0, 0});
    }
    const std::pair<size_t, size_t> jointView(jointsAt, bin.size() - jointsAt);
    std::vector<float> w;
    for (int i = 0; i < 9; ++i) {
        if (f.heaviestLast)
            w.insert(w.end(), {0.1f, 0.9f, 0, 0});
        else
            w.insert(w.end(), {0.9f, 0.1f, 0, 0});
    }
    const size_t weightsAt = bin.size();
    for (float v : w) {
        uint8_t b[4];
        memcpy(b, &v, 4);
        bin.insert(bin.end(), b, b + 4);
    }
    const std::pair<size_t, size_t> weightView(weightsAt, bin.size() - weightsAt);
    const int jointCount = 2 + f.extraJoints;
    const size_t inverseAt = bin.size();
    for (int j = 0; j < jointCount; ++j) {
        const float k = f.armature ? 100.0f : 1.0f;  // the inverse of the armature's scale
        const float m[16] = {k, 0, 0, 0, 0, k, 0, 0, 0, 0, k, 0, 0, j == 0 ? 0.0f : -k, 0, 1};
        for (float v : m) {
            uint8_t b[4];
            memcpy(b, &v, 4);
            bin.insert(bin.end(), b, b + 4);
        }
    }
    const std::pair<size_t, size_t> inverseView(inverseAt, bin.size() - inverseAt);
    const auto times = floats({0, 0.25f, 0.5f, 0.75f, 1});
    const float h = sqrtf(0.5f);
    const auto turns = floats({0, 0, 0, 1, 0, h, 0, h, 0, 1, 0, 0, 0, h, 0, -h, 0, 0, 0, -1});
    const auto idleTime = floats({0});
    const auto idleTurn = floats({0, 0, 0, 1});
    const auto travel = floats({0, 0, 0, 0, 0, 0.5f, 0, 0, 1, 0, 0, 1.5f, 0, 0, 2});
    const auto colours = floats({0.5f, 1, 1, 0.5f, 1, 1, 0.5f, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});

    auto view = [](std::pair<size_t, size_t> v) {
        return "{\"buffer\":0,\"byteOffset\":" + std::to_string(v.first) + ",\"byteLength\":" +
               std::to_string(v.second) + "}";
    };
    const std::string views = view(positions) + "," + view(uvs) + "," + view(jointView) + "," + view(weightView) +
                              "," + view(inverseView) + "," + view(times) + "," + view(turns) + "," +
                              view(idleTime) + "," + view(idleTurn) + "," + view(colours) + "," + view(travel);
    const std::string count = f.hugeVertexCount ? std::to_string(f.hugeVertexCount) : "9";
    auto accessor = [&](int viewIndex, const char* type, int component, const std::string& n, bool fromView) {
        return std::string("{") + (fromView ? "\"bufferView\":" + std::to_string(viewIndex) + "," : "") +
               "\"componentType\":" + std::to_string(component) + ",\"count\":" + n + ",\"type\":\"" + type + "\"}";
    };
    const bool fromView = f.hugeVertexCount == 0;
    std::string accessors = accessor(0, "VEC3", 5126, count, fromView) + "," + accessor(1, "VEC2", 5126, count, fromView) +
                            "," + accessor(2, "VEC4", 5121, count, fromView) + "," +
                            accessor(3, "VEC4", 5126, count, fromView) + "," +
                            accessor(4, "MAT4", 5126, std::to_string(jointCount), true) + "," +
                            accessor(5, "SCALAR", 5126, "5", true) + "," + accessor(6, "VEC4", 5126, "5", true) + "," +
                            accessor(7, "SCALAR", 5126, "1", true) + "," + accessor(8, "VEC4", 5126, "1", true) +
                            "," + accessor(9, "VEC3", 5126, "9", true) + "," + accessor(10, "VEC3", 5126, "5", true);
    // A huge mesh is all zeros (accessors without a buffer view), which glTF allows:
    // every vertex at the origin on joint 0.

    std::string nodes = std::string("{\"name\":\"Lower\",\"children\":[1]},{\"name\":\"Upper\",\"translation\":") +
                        (f.armature ? "[0,100,0]" : "[0,1,0]");
    std::string children, jointList = "0,1";
    for (int j = 0; j < f.extraJoints; ++j) {
        children += (j ? "," : "") + std::to_string(3 + j);
        jointList += "," + std::to_string(3 + j);
    }
    nodes += children.empty() ? "}" : ",\"children\":[" + children + "]}";
    nodes += std::string(",{\"name\":\"Body\",\"mesh\":0") + (f.skin ? ",\"skin\":0" : "") + "}";
    for (int j = 0; j < f.extraJoints; ++j) nodes += ",{\"name\":\"Extra" + std::to_string(j) + "\"}";
    const std::string armature = std::to_string(3 + f.extraJoints);
    if (f.armature) nodes += ",{\"name\":\"Armature\",\"scale\":[0.01,0.01,0.01],\"children\":[0]}";

    const std::string material =
        f.imageUri.empty()
            ? "{\"pbrMetallicRoughness\":{\"baseColorFactor\":[0.2,0.4,0.6,1]}}"
            : "{\"pbrMetallicRoughness\":{\"baseColorTexture\":{\"index\":0}}}";
    const std::string images =
        f.imageUri.empty() ? "" : ",\"textures\":[{\"source\":0}],\"images\":[{\"uri\":\"" + f.imageUri + "\"}]";
    const std::string animations =
        f.animation ? std::string("[{\"name\":\"Spin\",\"samplers\":[{\"input\":5,\"output\":6}") +
                          (f.travels ? ",{\"input\":5,\"output\":10}" : "") +
                          "],\"channels\":[{\"sampler\":0,\"target\":{\"node\":1,\"path\":\"rotation\"}}" +
                          (f.travels ? ",{\"sampler\":1,\"target\":{\"node\":0,\"path\":\"translation\"}}" : "") +
                          "]},"
                      "{\"name\":\"Idle\",\"samplers\":[{\"input\":7,\"output\":8}],"
                      "\"channels\":[{\"sampler\":0,\"target\":{\"node\":1,\"path\":\"rotation\"}}]}]"
                    : "[]";
    const std::string uri =
        f.bufferUri.empty() ? "data:application/octet-stream;base64," + base64(bin) : f.bufferUri;
    return "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[" + (f.armature ? armature : "0") +
           ",2]}],"
           "\"nodes\":[" + nodes + "],"
           "\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":0,\"TEXCOORD_0\":1,\"JOINTS_0\":2,"
           "\"WEIGHTS_0\":3" + (f.vertexColours ? ",\"COLOR_0\":9" : "") + "},\"material\":0}]}],"
           "\"materials\":[" + material + "]" + images + "," +
           "\"skins\":[{\"inverseBindMatrices\":4,\"joints\":[" + jointList + "]}],"
           "\"animations\":" + animations + ","
           "\"accessors\":[" + accessors + "],\"bufferViews\":[" + views + "],"
           "\"buffers\":[{\"byteLength\":" + std::to_string(bin.size()) + ",\"uri\":\"" + uri + "\"}]}";
}

void writeFixture(const std::string& name, const Fixture& f) { writeTextFile(name.c_str(), fixtureText(f).c_str()); }

TEST(Charimport, AJointSpunOnceRoundTurnsSmoothlyAndTheRightWay) {
    testGLContext();
    writeFixture("spin.gltf", Fixture());
    const ToolRun listed = charimport("--list spin.gltf");
    EXPECT_EQ(listed.status, 0);
    EXPECT_EQ(listed.output, "Spin\t1.000 s\t30 keyframes\nIdle\t0.000 s\t1 keyframe\n");
    mkdir("spin-world", 0777);
    const ToolRun imported = charimport("--height 2 spin.gltf spin-world");
    ASSERT_EQ(imported.status, 0) << imported.output;
    SkinnedModel model;
    loadCharacter(model, "spin-world");
    ASSERT_EQ(model.keyframeCount, 30);  // one second at 33.3 ms a keyframe
    ASSERT_EQ(model.modelBoneCount, 3);  // the root the game keeps still, then the two joints
    ASSERT_EQ(model.triangleCount, 3);
    // The triangle across the joint keeps each corner on its own bone's side.
    EXPECT_EQ(model.vertices[6].bone, 1);
    EXPECT_EQ(model.vertices[8].bone, 2);
    // Drawn 2 units tall: 2 / 0.06 model units up, the lowest point on the floor.
    skin(model, model.keyframes[0].bones);
    float lowest = 1e9f, highest = -1e9f;
    for (int i = 0; i < 9; ++i) {
        lowest = fminf(lowest, model.skinnedPositions[i].z);
        highest = fmaxf(highest, model.skinnedPositions[i].z);
    }
    EXPECT_NEAR(lowest, 0, 1e-3f);
    EXPECT_NEAR(highest, 2 / 0.06f, 1e-2f);
    const float scale = 2 / 0.06f / 2;  // model units per metre of the file
    for (int k = 0; k < model.keyframeCount; ++k) {
        // The upper joint turns about the vertical by 12° a keyframe, anticlockwise
        // seen from above in glTF's axes, which is anticlockwise in the model's too.
        skin(model, model.keyframes[k].bones);
        const Vec3 corner = model.skinnedPositions[4];  // (0.1, 1, 0) in the file
        const float angle = atan2f(corner.y, corner.x);
        const float expected = (float)(2 * M_PI * k / 30);
        EXPECT_NEAR(remainderf(angle - expected, (float)(2 * M_PI)), 0, 0.01f) << "keyframe " << k;
        EXPECT_NEAR(corner.z, 1 * scale, 1e-3f);
        if (k == 0) continue;
        // No flips: every angle moves on from the keyframe before by a small step.
        for (int b = 0; b < model.boneCount; ++b) {
            const Vec3 now = model.keyframes[k].bones[b].rotation;
            const Vec3 before = model.keyframes[k - 1].bones[b].rotation;
            EXPECT_LT(fabsf(now.x - before.x) + fabsf(now.y - before.y) + fabsf(now.z - before.z), 0.3f)
                << "keyframe " << k << " bone " << b;
        }
    }
}

// Each corner follows its heaviest joint wherever the file lists it: listed after a
// lighter one, every corner still goes to the same bone as when it comes first.
TEST(Charimport, EachCornerFollowsItsHeaviestJointWhereverItIsListed) {
    testGLContext();
    Fixture last;
    last.heaviestLast = true;
    writeFixture("first.gltf", Fixture());
    writeFixture("last.gltf", last);
    mkdir("first-world", 0777);
    ASSERT_EQ(charimport("first.gltf first-world").status, 0);
    mkdir("last-world", 0777);
    const ToolRun imported = charimport("last.gltf last-world");
    ASSERT_EQ(imported.status, 0) << imported.output;
    SkinnedModel first, second;
    loadCharacter(first, "first-world");
    loadCharacter(second, "last-world");
    ASSERT_EQ(second.triangleCount, 3);
    ASSERT_EQ(first.triangleCount, 3);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(second.vertices[i].bone, first.vertices[i].bone) << "corner " << i;
    // The lower joint's triangle on bone 1, the upper's on bone 2.
    EXPECT_EQ(second.vertices[0].bone, 1);
    EXPECT_EQ(second.vertices[3].bone, 2);
}

TEST(Charimport, AScaledArmatureAboveTheJointsChangesNothing) {
    // The joints in centimetres under a node scaled 0.01, as exporters from
    // centimetre tools write them: the same character, pose for pose.
    testGLContext();
    Fixture scaled;
    scaled.armature = true;
    writeFixture("armature.gltf", scaled);
    writeFixture("plain-spin.gltf", Fixture());
    mkdir("armature-world", 0777);
    ASSERT_EQ(charimport("armature.gltf armature-world").status, 0);
    mkdir("plain-spin-world", 0777);
    ASSERT_EQ(charimport("plain-spin.gltf plain-spin-world").status, 0);
    SkinnedModel a, b;
    loadCharacter(a, "armature-world");
    loadCharacter(b, "plain-spin-world");
    ASSERT_EQ(a.keyframeCount, b.keyframeCount);
    ASSERT_EQ(a.triangleCount, b.triangleCount);
    for (int k = 0; k < a.keyframeCount; ++k) {
        skin(a, a.keyframes[k].bones);
        skin(b, b.keyframes[k].bones);
        for (int i = 0; i < 3 * a.triangleCount; ++i)
            EXPECT_LT(distance(a.skinnedPositions[i], b.skinnedPositions[i]), 1e-3f) << "keyframe " << k;
    }
}

// The same character under an armature node as 3D packages export it (scaled 100
// as a file in centimetres; turned, scaled and moved, with the skinned vertices
// and inverse binds in the armature's space; squashed differently on each axis,
// the parts without a skin scaled on their own) imports as its plain twin does,
// pose for pose, to within 2% of its height: chargen's skinned character, the same
// cut into parts under its joints, and the robot with parts, two hands skinned
// apart and a prop.
TEST(Charimport, AnArmatureThatScalesTurnsOrSquashesImportsAsItsPlainTwin) {
    testGLContext();
    ASSERT_EQ(run(std::string(GAME_CHARGEN_PATH) + " --gltf sample.glb").status, 0);
    ASSERT_EQ(run(std::string(GAME_GLTF_SEGMENT_PATH) + " sample.glb segmented.glb").status, 0);
    robot::writeSegmentedRobot("robot");
    const char* sources[] = {"sample.glb", "segmented.glb", "robot.gltf"};
    const char* modes[] = {"scaled", "turned", "squashed"};
    for (const char* source : sources) {
        const std::string plain = std::string("plain-") + source;
        mkdir(plain.c_str(), 0777);
        const ToolRun twin = charimport(std::string(source) + " " + plain);
        ASSERT_EQ(twin.status, 0) << twin.output;
        SkinnedModel b;
        loadCharacter(b, plain);
        ASSERT_GT(b.triangleCount, 0);
        float height = 0;
        for (int i = 0; i < 3 * b.triangleCount; ++i) height = fmaxf(height, b.vertices[i].position.z);
        for (const char* mode : modes) {
            SCOPED_TRACE(testing::Message() << source << ", " << mode);
            const std::string file = std::string(mode) + "-" + source + ".glb";
            ASSERT_EQ(run(std::string(GAME_GLTF_ARMATURE_PATH) + " " + mode + " " + source + " " + file).status, 0);
            const std::string world = file + "-world";
            mkdir(world.c_str(), 0777);
            const ToolRun imported = charimport(file + " " + world);
            ASSERT_EQ(imported.status, 0) << imported.output;
            SkinnedModel a;
            loadCharacter(a, world);
            ASSERT_EQ(a.keyframeCount, b.keyframeCount);
            ASSERT_EQ(a.triangleCount, b.triangleCount);
            float worst = 0;
            for (int k = -1; k < a.keyframeCount; ++k) {  // the bind pose and every keyframe
                skin(a, k < 0 ? a.bones : a.keyframes[k].bones);
                skin(b, k < 0 ? b.bones : b.keyframes[k].bones);
                for (int i = 0; i < 3 * a.triangleCount; ++i)
                    worst = fmaxf(worst, distance(a.skinnedPositions[i], b.skinnedPositions[i]));
            }
            EXPECT_LT(worst, 0.02f * height) << "corners up to " << worst << " model units apart, height " << height;
        }
    }
}

// Inverse binds 100 times too large for their vertices, with nothing above the
// joints to explain it: the mesh is far larger than its skeleton, and the file is
// refused with the figures rather than written as a character of slivers.
TEST(Charimport, AMeshItsSkeletonCannotCarryIsRefusedWithTheFigures) {
    ASSERT_EQ(run(std::string(GAME_CHARGEN_PATH) + " --gltf sample.glb").status, 0);
    ASSERT_EQ(run(std::string(GAME_GLTF_ARMATURE_PATH) + " unexplained sample.glb unexplained.glb").status, 0);
    mkdir("unexplained-world", 0777);
    const ToolRun imported = charimport("unexplained.glb unexplained-world");
    EXPECT_EQ(imported.status, 1);
    EXPECT_NE(imported.output.find("unexplained.glb: the mesh spans 1.75 units but its joints 0.0148: the mesh and its "
                                   "skeleton disagree by 118 times"),
              std::string::npos)
        << imported.output;
    EXPECT_EQ(imported.output.find("left out"), std::string::npos) << imported.output;
    EXPECT_TRUE(folderEntries("unexplained-world").empty()) << "nothing is written";
}

// What the result check refuses, from its figures: the game's pose far from the
// size asked for, or a mesh and joints more than ten times apart; a skeleton of
// one joint, or a few joints inside a large rigid mesh, pass.
TEST(Charimport, TheResultCheckRefusesSizesThatDoNotHoldTogether) {
    const struct {
        ResultSizes sizes;
        const char* refusal;  // part of the message, or "" for none
    } cases[] = {
        {{1.75, 1.75, 1.75, 1.48}, ""},
        {{1.75, 0.0175, 1.75, 1.48}, "measures 0.0175 units where it was scaled to 1.75"},
        {{1.75, 5.6, 5.6, 4.0}, "measures 5.6 units where it was scaled to 1.75"},
        {{1.75, 0.6, 1.75, 1.48}, ""},
        {{1.75, 1.75, 1.75, 0.0148}, "disagree by 118 times"},
        {{1.75, 1.75, 1.75, 180}, "disagree by 103 times"},
        {{1.75, 1.75, 1.75, 0}, ""},
        {{1.75, 1.75, 1.75, 0.2}, ""},
        {{3.0, 3.0, 3.0, 2.2}, ""},
    };
    for (const auto& c : cases) {
        const std::string refusal = resultRefusal(c.sizes);
        SCOPED_TRACE(testing::Message() << c.sizes.posed << " for " << c.sizes.intended << ", mesh " << c.sizes.meshExtent
                                        << ", joints " << c.sizes.jointSpread << ": " << refusal);
        if (!*c.refusal)
            EXPECT_EQ(refusal, "");
        else
            EXPECT_NE(refusal.find(c.refusal), std::string::npos);
    }
}

TEST(Charimport, AWalkThatTravelsIsMadeToWalkOnTheSpot) {
    // The game moves the character itself: a cycle that also carries the whole
    // skeleton forward over the floor comes in as the same cycle on the spot.
    testGLContext();
    Fixture travelling;
    travelling.travels = true;
    writeFixture("travels.gltf", travelling);
    writeFixture("on-the-spot.gltf", Fixture());
    mkdir("travels-world", 0777);
    const ToolRun imported = charimport("travels.gltf travels-world");
    ASSERT_EQ(imported.status, 0) << imported.output;
    EXPECT_NE(imported.output.find("travel over the floor taken out"), std::string::npos) << imported.output;
    mkdir("on-the-spot-world", 0777);
    ASSERT_EQ(charimport("on-the-spot.gltf on-the-spot-world").status, 0);
    SkinnedModel a, b;
    loadCharacter(a, "travels-world");
    loadCharacter(b, "on-the-spot-world");
    ASSERT_EQ(a.keyframeCount, b.keyframeCount);
    for (int k = 0; k < a.keyframeCount; ++k) {
        skin(a, a.keyframes[k].bones);
        skin(b, b.keyframes[k].bones);
        for (int i = 0; i < 3 * a.triangleCount; ++i)
            EXPECT_LT(distance(a.skinnedPositions[i], b.skinnedPositions[i]), 1e-3f) << "keyframe " << k;
    }
}

TEST(Charimport, RestTakesTheNamedPoseAsKeyframeZero) {
    testGLContext();
    writeFixture("rest.gltf", Fixture());
    // Start the cycle elsewhere: with --rest Idle the frame nearest the still pose
    // (the first) becomes keyframe 0 and holds Idle's pose.
    mkdir("rest-world", 0777);
    const ToolRun imported = charimport("--rest Idle rest.gltf rest-world");
    ASSERT_EQ(imported.status, 0) << imported.output;
    SkinnedModel model;
    loadCharacter(model, "rest-world");
    ASSERT_EQ(model.keyframeCount, 30);
    const Vec3 r = model.keyframes[0].bones[2].rotation;
    EXPECT_NEAR(fabsf(r.x) + fabsf(r.y) + fabsf(r.z), 0, 1e-4f);
}

TEST(Charimport, TexturesKeepTheirColoursTheRightWayUp) {
    testGLContext();
    // A picture red in its top half and blue in its bottom half; the triangle on the
    // lower joint takes its colour from near the top (glTF counts v from the top).
    std::vector<uint8_t> rgb(16 * 16 * 3);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            uint8_t* p = &rgb[(y * 16 + x) * 3];
            const bool top = y >= 8;  // rows bottom first
            p[0] = top ? 220 : 20;
            p[1] = 20;
            p[2] = top ? 20 : 220;
        }
    ASSERT_TRUE(writePng("picture.png", 16, 16, rgb.data()));
    Fixture textured;
    textured.imageUri = "picture.png";
    writeFixture("textured.gltf", textured);
    mkdir("textured-world", 0777);
    ASSERT_EQ(charimport("textured.gltf textured-world").status, 0);
    SkinnedModel model;
    loadCharacter(model, "textured-world");
    ASSERT_EQ(model.triangleCount, 3);
    BitmapImage* image = readBitmapFile("textured-world/terror.bmp");
    ASSERT_TRUE(image);
    auto colourAt = [&](const float uv[2]) {
        const int x = (int)(uv[0] * image->width) % image->width;
        const int y = (int)(uv[1] * image->height) % image->height;
        return image->pixels + ((size_t)y * image->width + x) * 3;
    };
    const uint8_t* lower = colourAt(model.vertices[2].uv);  // v 0.2 in the file
    const uint8_t* upper = colourAt(model.vertices[5].uv);  // v 0.8
    EXPECT_GT(lower[0], 200);
    EXPECT_LT(lower[2], 40);
    EXPECT_LT(upper[0], 40);
    EXPECT_GT(upper[2], 200);
    releaseBitmapImage(image);

    // A material with only a colour becomes a small bitmap of that colour (without
    // the light baked in, which would change it).
    writeFixture("plain.gltf", Fixture());
    mkdir("plain-world", 0777);
    ASSERT_EQ(charimport("--no-shading plain.gltf plain-world").status, 0);
    image = readBitmapFile("plain-world/terror.bmp");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixels[0], 51);
    EXPECT_EQ(image->pixels[1], 102);
    EXPECT_EQ(image->pixels[2], 153);
    releaseBitmapImage(image);

    // Vertex colours times the material's colour, one per triangle, from a palette.
    Fixture coloured;
    coloured.vertexColours = true;
    writeFixture("coloured.gltf", coloured);
    mkdir("coloured-world", 0777);
    ASSERT_EQ(charimport("--no-shading coloured.gltf coloured-world").status, 0);
    SkinnedModel colouredModel;
    loadCharacter(colouredModel, "coloured-world");
    image = readBitmapFile("coloured-world/terror.bmp");
    ASSERT_TRUE(image);
    const uint8_t* first = colourAt(colouredModel.vertices[0].uv);
    const uint8_t* second = colourAt(colouredModel.vertices[3].uv);
    EXPECT_NEAR(first[0], 0.5 * 51, 5);  // 0.5 × 0.2
    EXPECT_NEAR(first[1], 102, 5);
    EXPECT_NEAR(first[2], 153, 5);
    EXPECT_NEAR(second[0], 51, 5);
    EXPECT_NEAR(second[1], 102, 5);
    EXPECT_NEAR(second[2], 153, 5);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(colouredModel.vertices[k].uv[0], colouredModel.vertices[0].uv[0]);
    releaseBitmapImage(image);
}

// Chargen's own file with its embedded image's buffer view moved past its buffer,
// or made longer than it: refused before any of the image is read (a view
// starting a megabyte past its buffer crashed the image decoder), whatever view
// it is; the file as chargen wrote it imports.
TEST(Charimport, ABufferViewPastItsBufferIsRefusedBeforeAnythingReadsIt) {
    ASSERT_EQ(run(std::string(GAME_CHARGEN_PATH) + " --gltf sample.glb").status, 0);
    tinygltf::Model model;
    tinygltf::TinyGLTF gltf;
    std::string error, warning;
    ASSERT_TRUE(gltf.LoadBinaryFromFile(&model, &error, &warning, "sample.glb")) << error;
    ASSERT_FALSE(model.images.empty());
    const int imageView = model.images[0].bufferView;
    ASSERT_GE(imageView, 0);
    const size_t bufferSize = model.buffers[0].data.size();
    const tinygltf::BufferView kept = model.bufferViews[imageView];
    const struct {
        const char* name;
        int view;  // -1: the image's
        size_t offset, length;
        const char* message;
    } cases[] = {
        {"as-written", -1, kept.byteOffset, kept.byteLength, ""},
        {"a-megabyte-on", -1, 1000000, kept.byteLength, "image 0: its buffer view"},
        {"one-byte-long", -1, bufferSize - kept.byteLength + 1, kept.byteLength, "image 0: its buffer view"},
        {"two-gigabytes", -1, kept.byteOffset, 2147483647u, "image 0: its buffer view"},
        {"positions-too-long", 0, 0, bufferSize + 1, "buffer view 0 reaches past its buffer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tinygltf::Model changed = model;
        tinygltf::BufferView& view = changed.bufferViews[c.view < 0 ? imageView : c.view];
        view.byteOffset = c.offset;
        view.byteLength = c.length;
        const std::string file = std::string(c.name) + ".glb", world = std::string(c.name) + "-world";
        ASSERT_TRUE(gltf.WriteGltfSceneToFile(&changed, file, false, true, false, true));
        mkdir(world.c_str(), 0777);
        const ToolRun imported = charimport(file + " " + world);
        if (!*c.message) {
            EXPECT_EQ(imported.status, 0) << imported.output;
            continue;
        }
        EXPECT_EQ(imported.status, 1) << imported.output;
        EXPECT_NE(imported.output.find(file + ": " + c.message), std::string::npos) << imported.output;
        EXPECT_TRUE(folderEntries(world).empty());
    }
}

// What bounds the memory a file can ask for while it is read: its JSON (the
// parser holds some twenty times its size) and its number of animations; at the
// limits the file still imports.
TEST(Charimport, JsonAndAnimationsPastTheirBoundsAreRefusedAtTheBound) {
    const std::string base = fixtureText(Fixture());
    const std::string idle = "{\"samplers\":[{\"input\":7,\"output\":8}],\"channels\":[{\"sampler\":0,"
                             "\"target\":{\"node\":1,\"path\":\"rotation\"}}]},";
    auto withAnimations = [&](size_t extra) {
        std::string more;
        for (size_t i = 0; i < extra; ++i) more += idle;
        std::string text = base;
        const size_t at = text.find("\"animations\":[") + 14;
        return text.insert(at, more);
    };
    auto padded = [&](size_t bytes) {
        std::string text = base;
        return text.insert(text.size() - 1, std::string(bytes - text.size(), ' '));
    };
    const struct {
        const char* name;
        std::string text;
        const char* message;  // "" where it imports
    } cases[] = {
        {"animations-at-bound", withAnimations(4096 - 2), ""},
        {"animations-past-bound", withAnimations(4096 - 1), "4097 animations; charimport reads at most 4096"},
        {"json-at-bound", padded(16u << 20), ""},
        {"json-past-bound", padded((16u << 20) + 1), "its JSON is 17 MB; charimport reads at most 16 MB of it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = std::string(c.name) + ".gltf", world = std::string(c.name) + "-world";
        writeTextFile(file.c_str(), c.text.c_str());
        mkdir(world.c_str(), 0777);
        const ToolRun imported = charimport(file + " " + world);
        if (!*c.message) {
            EXPECT_EQ(imported.status, 0) << imported.output;
            continue;
        }
        EXPECT_EQ(imported.status, 1);
        EXPECT_EQ(imported.output, file + ": " + c.message + "\n");
        EXPECT_TRUE(folderEntries(world).empty());
    }
}

TEST(Charimport, BadFilesAreRefusedWithTheirNameAndAReasonAndNothingWritten) {
    struct Case {
        const char* name;
        Fixture fixture;
        const char* arguments;  // before the file
        const char* message;
    };
    std::vector<Case> cases;
    auto add = [&](const char* name, const char* arguments, const char* message, auto change) {
        Fixture f;
        change(f);
        cases.push_back({name, f, arguments, message});
    };
    add("no-animation", "", "no animation", [](Fixture& f) { f.animation = false; });
    add("too-many-joints", "", "the skeleton has 302 joints; the game takes at most 255",
        [](Fixture& f) { f.extraJoints = 300; });
    add("too-many-triangles", "", "more than 65536 triangles", [](Fixture& f) { f.hugeVertexCount = 300003; });
    add("missing-buffer", "", "missing.bin", [](Fixture& f) { f.bufferUri = "missing.bin"; });
    add("missing-image", "", "missing.png", [](Fixture& f) { f.imageUri = "missing.png"; });
    add("not-finite", "", "POSITION (accessor 0): holds a number that is not finite",
        [](Fixture& f) { f.notFinite = true; });
    add("bad-joint", "", "a vertex names joint 7; the skin has 2", [](Fixture& f) { f.badJoint = 7; });
    add("no-such-animation", "--animation Walking ", "no animation called Walking (the file has: Spin, Idle)",
        [](Fixture&) {});
    add("no-such-rest", "--rest Standing ", "no animation called Standing", [](Fixture&) {});
    for (const Case& c : cases) {
        const std::string file = std::string(c.name) + ".gltf";
        writeFixture(file, c.fixture);
        const std::string world = std::string("bad-") + c.name;
        mkdir(world.c_str(), 0777);
        const ToolRun result = charimport(std::string(c.arguments) + file + " " + world);
        EXPECT_EQ(result.status, 1) << c.name << ": " << result.output;
        EXPECT_EQ(result.output.rfind(file + ": ", 0), 0u) << c.name << ": " << result.output;
        EXPECT_NE(result.output.find(c.message), std::string::npos) << c.name << ": " << result.output;
        EXPECT_EQ(result.output.find('\n'), result.output.size() - 1) << c.name << ": one line: " << result.output;
        EXPECT_TRUE(folderEntries(world).empty()) << c.name;
    }
    // Not glTF at all, and no file.
    writeTextFile("junk.gltf", "this is not glTF\n");
    for (const char* file : {"junk.gltf", "absent.glb"}) {
        const ToolRun result = charimport(std::string(file) + " bad-junk");
        EXPECT_EQ(result.status, 1) << result.output;
        EXPECT_EQ(result.output.rfind(std::string(file) + ": ", 0), 0u) << result.output;
    }
    EXPECT_TRUE(folderEntries("bad-junk").empty());
}

// An index names one of the primitive's corners: the last corner there is is taken,
// the one past it (the corner count itself) and beyond are refused.
TEST(Charimport, AnIndexUpToTheLastCornerIsTakenOnePastItIsRefused) {
    const struct {
        uint16_t corner;
        bool taken;
    } cases[] = {{2, true}, {3, false}, {65535, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.corner);
        Character character;
        character.triangles = 2;
        character.lastCorner = c.corner;
        const std::string file = "corner-" + std::to_string(c.corner) + ".gltf";
        writeTextFile(file.c_str(), characterText(character).c_str());
        const std::string world = "corner-world-" + std::to_string(c.corner);
        mkdir(world.c_str(), 0777);
        const ToolRun result = charimport(file + " " + world);
        EXPECT_EQ(result.status, c.taken ? 0 : 1) << result.output;
        if (c.taken) {
            EXPECT_FALSE(folderEntries(world).empty());
        } else {
            EXPECT_EQ(result.output, file + ": an index points past the primitive's vertices\n");
            EXPECT_TRUE(folderEntries(world).empty());
        }
    }
}

// Two meshes, each with a skin of its own over the one joint, whose inverse binds
// disagree: skin 1 was bound with the joint 1 m along +x, and its mesh was made
// there. Each mesh is brought into the joint's bind by its own skin's matrix, so
// the two triangles come out on the same place.
TEST(Charimport, TwoSkinsOfOneJointWithDifferentBindsBringTheirMeshesToTheSamePlace) {
    std::vector<uint8_t> bin;
    const float positions[18] = {-0.1f, 0, 0, 0.1f, 0, 0, 0, 1.7f, 0,     // mesh 0, at the joint
                                 0.9f, 0, 0, 1.1f, 0, 0, 1, 1.7f, 0};     // mesh 1, 1 m along +x
    put(bin, positions, sizeof positions);                                // 0
    const uint8_t joints[12] = {};
    put(bin, joints, sizeof joints);                                      // 72
    const float weights[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    put(bin, weights, sizeof weights);                                    // 84
    const float inverses[32] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1,
                                1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, 0, 0, 1};
    put(bin, inverses, sizeof inverses);                                  // 132
    const float times[2] = {0, 1};
    put(bin, times, sizeof times);                                        // 260
    const float turns[8] = {0, 0, 0, 1, 0, 0.38268343f, 0, 0.92387953f};
    put(bin, turns, sizeof turns);                                        // 268
    const std::string views =
        "{\"buffer\":0,\"byteOffset\":0,\"byteLength\":36},{\"buffer\":0,\"byteOffset\":36,\"byteLength\":36},"
        "{\"buffer\":0,\"byteOffset\":72,\"byteLength\":12},{\"buffer\":0,\"byteOffset\":84,\"byteLength\":48},"
        "{\"buffer\":0,\"byteOffset\":132,\"byteLength\":64},{\"buffer\":0,\"byteOffset\":196,\"byteLength\":64},"
        "{\"buffer\":0,\"byteOffset\":260,\"byteLength\":8},{\"buffer\":0,\"byteOffset\":268,\"byteLength\":32}";
    const std::string accessors =
        "{\"bufferView\":0,\"componentType\":5126,\"count\":3,\"type\":\"VEC3\"},"
        "{\"bufferView\":1,\"componentType\":5126,\"count\":3,\"type\":\"VEC3\"},"
        "{\"bufferView\":2,\"componentType\":5121,\"count\":3,\"type\":\"VEC4\"},"
        "{\"bufferView\":3,\"componentType\":5126,\"count\":3,\"type\":\"VEC4\"},"
        "{\"bufferView\":4,\"componentType\":5126,\"count\":1,\"type\":\"MAT4\"},"
        "{\"bufferView\":5,\"componentType\":5126,\"count\":1,\"type\":\"MAT4\"},"
        "{\"bufferView\":6,\"componentType\":5126,\"count\":2,\"type\":\"SCALAR\"},"
        "{\"bufferView\":7,\"componentType\":5126,\"count\":2,\"type\":\"VEC4\"}";
    const std::string text =
        "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[0,1,2]}],"
        "\"nodes\":[{\"name\":\"Hips\"},{\"name\":\"Body\",\"mesh\":0,\"skin\":0},"
        "{\"name\":\"Hat\",\"mesh\":1,\"skin\":1}],"
        "\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":0,\"JOINTS_0\":2,\"WEIGHTS_0\":3}}]},"
        "{\"primitives\":[{\"attributes\":{\"POSITION\":1,\"JOINTS_0\":2,\"WEIGHTS_0\":3}}]}],"
        "\"skins\":[{\"inverseBindMatrices\":4,\"joints\":[0]},{\"inverseBindMatrices\":5,\"joints\":[0]}],"
        "\"animations\":[{\"name\":\"Walk\",\"samplers\":[{\"input\":6,\"output\":7}],"
        "\"channels\":[{\"sampler\":0,\"target\":{\"node\":0,\"path\":\"rotation\"}}]}],"
        "\"accessors\":[" + accessors + "],\"bufferViews\":[" + views + "],"
        "\"buffers\":[{\"byteLength\":" + std::to_string(bin.size()) +
        ",\"uri\":\"data:application/octet-stream;base64," + base64(bin) + "\"}]}";
    writeTextFile("two-skins.gltf", text.c_str());
    mkdir("two-skins-world", 0777);
    const ToolRun imported = charimport("two-skins.gltf two-skins-world");
    ASSERT_EQ(imported.status, 0) << imported.output;
    SkinnedModel model;
    loadCharacter(model, "two-skins-world");
    ASSERT_EQ(model.triangleCount, 2);
    for (int k : {0, model.keyframeCount / 2}) {
        skin(model, model.keyframes[k].bones);
        for (int i = 0; i < 3; ++i) {
            const Vec3 a = model.skinnedPositions[i], b = model.skinnedPositions[3 + i];
            EXPECT_NEAR(a.x, b.x, 1e-3f) << "keyframe " << k << " corner " << i;
            EXPECT_NEAR(a.y, b.y, 1e-3f) << "keyframe " << k << " corner " << i;
            EXPECT_NEAR(a.z, b.z, 1e-3f) << "keyframe " << k << " corner " << i;
        }
    }
}

TEST(Charimport, AnswersHelpAndRefusesUnknownOptions) {
    const ToolRun help = charimport("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.output.rfind("usage: charimport", 0), 0u) << help.output;
    const ToolRun unknown = charimport("--colour red x.glb");
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.output.find("unknown option --colour"), std::string::npos) << unknown.output;
    EXPECT_TRUE(folderEntries("--colour").empty());
    const ToolRun chargenHelp = run(std::string(GAME_CHARGEN_PATH) + " --help");
    EXPECT_EQ(chargenHelp.status, 0);
    EXPECT_EQ(chargenHelp.output.rfind("usage: chargen", 0), 0u) << chargenHelp.output;
    struct stat info;
    EXPECT_NE(stat("--help", &info), 0) << "chargen made a folder called --help";
    EXPECT_EQ(run(std::string(GAME_CHARGEN_PATH) + " --bogus").status, 2);
}

// chargen says what it wrote, in one line, unless -q asks for nothing.
TEST(Chargen, SaysWhatItWroteUnlessQuiet) {
    mkdir("said-character", 0777);
    mkdir("quiet-character", 0777);
    const ToolRun said = run(std::string(GAME_CHARGEN_PATH) + " said-character");
    EXPECT_EQ(said.status, 0);
    EXPECT_EQ(said.output.rfind("chargen: said-character: terror.txt (", 0), 0u) << said.output;
    EXPECT_NE(said.output.find("and run.txt ("), std::string::npos) << said.output;
    EXPECT_EQ(std::count(said.output.begin(), said.output.end(), '\n'), 1) << said.output;
    const ToolRun quiet = run(std::string(GAME_CHARGEN_PATH) + " -q quiet-character");
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.output, "");
    EXPECT_FALSE(folderEntries("quiet-character").empty());
}

// A world folder that is not there is refused as roombuild and charimport refuse it,
// and not made.
TEST(Chargen, RefusesAMissingWorldFolder) {
    const ToolRun missing = run(std::string(GAME_CHARGEN_PATH) + " nosuch");
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.output, "nosuch:0: error: the world folder does not exist; make it first (mkdir nosuch)\n");
    struct stat info;
    EXPECT_NE(stat("nosuch", &info), 0) << "chargen made the mistyped folder";
}

}  // namespace

namespace {

// A segmented robot (parts without a skin under animated joints, two hands with
// skins of their own over the same joints, a prop nothing moves) comes whole, and
// at every keyframe each corner is where the fixture's own posing puts it, seen in
// the game's model space (glTF's +Y up and +Z front by default: model x = file x,
// model y = -file z, model z = file y above the lowest point, all scaled).
TEST(Charimport, ASegmentedRobotComesWholeAndEachPartFollowsItsJoint) {
    testGLContext();
    robot::writeSegmentedRobot("robot");
    mkdir("robot-world", 0777);
    const ToolRun imported = charimport("robot.gltf robot-world");
    ASSERT_EQ(imported.status, 0) << imported.output;
    EXPECT_NE(imported.output.find("robot.gltf: 7 triangles from 6 meshes; left out: none\n"), std::string::npos)
        << imported.output;
    SkinnedModel model;
    loadCharacter(model, "robot-world");
    ASSERT_EQ(model.triangleCount, 7);
    ASSERT_EQ(model.keyframeCount, 30);
    const int corners = 21;
    // The imported cycle may start at any of the fixture's frames: the one that fits
    // keyframe 0 best is taken, and every later keyframe must then fit too.
    struct Fit {
        double scale, lift, error;
    };
    auto fitAt = [&](int keyframe, int frame, const Fit* given) {
        skin(model, model.keyframes[keyframe].bones);
        const std::vector<robot::P3> e = robot::robotCornersAt(frame / 30.0);
        Fit fit = given ? *given : Fit{0, 0, 0};
        if (!given) {
            double num = 0, den = 0, lift = 0;
            for (int i = 0; i < corners; ++i) {
                const Vec3 m = model.skinnedPositions[i];
                num += m.x * e[i].x + m.y * -e[i].z;
                den += e[i].x * e[i].x + e[i].z * e[i].z;
            }
            fit.scale = num / den;
            for (int i = 0; i < corners; ++i) lift += model.skinnedPositions[i].z - fit.scale * e[i].y;
            fit.lift = lift / corners;
        }
        fit.error = 0;
        for (int i = 0; i < corners; ++i) {
            const Vec3 m = model.skinnedPositions[i];
            fit.error = fmax(fit.error, fabs(m.x - fit.scale * e[i].x));
            fit.error = fmax(fit.error, fabs(m.y + fit.scale * e[i].z));
            fit.error = fmax(fit.error, fabs(m.z - fit.scale * e[i].y - fit.lift));
        }
        return fit;
    };
    int start = 0;
    Fit best = {0, 0, 1e300};
    for (int frame = 0; frame < 30; ++frame) {
        const Fit fit = fitAt(0, frame, nullptr);
        if (fit.error < best.error) best = fit, start = frame;
    }
    ASSERT_GT(best.scale, 0);
    for (int k = 0; k < model.keyframeCount; ++k)
        EXPECT_LT(fitAt(k, (start + k) % 30, &best).error, 0.02 * best.scale) << "keyframe " << k;
}

// The colour each triangle of an imported character shows, from its bitmap at its
// first corner's texture coordinate.
std::vector<uint32_t> triangleColours(const std::string& world) {
    SkinnedModel model;
    loadCharacter(model, world);
    std::vector<uint32_t> colours;
    BitmapImage* image = readBitmapFile((world + "/terror.bmp").c_str());
    if (!image) return colours;
    for (int t = 0; t < model.triangleCount; ++t) {
        const float* uv = model.vertices[3 * t].uv;
        const int x = std::min((int)(uv[0] * image->width), image->width - 1);
        const int y = std::min((int)(uv[1] * image->height), image->height - 1);
        const uint8_t* p = image->pixels + ((size_t)y * image->width + x) * 3;
        colours.push_back((uint32_t)p[0] << 16 | (uint32_t)p[1] << 8 | p[2]);
    }
    releaseBitmapImage(image);
    return colours;
}

TEST(Charimport, PlainColoursAreLitByTheWayEachTriangleFacesUnlessTurnedOff) {
    testGLContext();
    // The robot's one material is a plain grey (0.7, 0.7, 0.75); its parts face
    // every way. Lit, the faces turned differently differ, none goes black and
    // none is brighter than white; flat, every face is the material's grey.
    robot::writeSegmentedRobot("lit-robot");
    struct Case {
        const char* options;
        const char* world;
        bool lit;
    };
    const Case cases[] = {{"", "lit-world", true}, {"--no-shading ", "flat-world", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.world);
        mkdir(c.world, 0777);
        const ToolRun imported = charimport(std::string(c.options) + "lit-robot.gltf " + c.world);
        ASSERT_EQ(imported.status, 0) << imported.output;
        const std::vector<uint32_t> colours = triangleColours(c.world);
        ASSERT_EQ(colours.size(), 7u);
        std::vector<uint32_t> distinct = colours;
        std::sort(distinct.begin(), distinct.end());
        distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
        if (!c.lit) {
            ASSERT_EQ(distinct.size(), 1u);
            EXPECT_EQ(distinct[0], 179u << 16 | 179u << 8 | 191u);
            continue;
        }
        EXPECT_GT(distinct.size(), 2u);
        for (uint32_t colour : colours) {
            const int r = colour >> 16, b = colour & 255;
            EXPECT_GE(r, (int)(0.5 * 179)) << std::hex << colour;  // the fill keeps half the colour
            EXPECT_LE(r, 255);
            EXPECT_GE(b, r);  // the material's hue kept: blue a little above red
        }
    }
}

TEST(Charimport, FiguresWiderOrLongerThanTallStandUprightAsTheirFilesSay) {
    testGLContext();
    // Neither figure is tallest along its up axis, so guessing up from the extent
    // would lay it down; glTF's +Y up stands each on its feet, facing its +Z.
    struct Case {
        const char* name;
        figures::Figure figure;
        bool fourFeet;
    };
    const Case cases[] = {{"tpose", figures::tPose(), false}, {"quadruped", figures::quadruped(), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        figures::writeStandingFigure(c.name, c.figure);
        double file[3];
        figures::figureExtent(c.figure, file);
        ASSERT_TRUE(file[0] > file[1] || file[2] > file[1]);  // the fixture is what it says
        const std::string world = std::string(c.name) + "-world";
        mkdir(world.c_str(), 0777);
        const ToolRun imported = charimport(std::string(c.name) + ".gltf " + world);
        ASSERT_EQ(imported.status, 0) << imported.output;
        // Scaled by its height, it is told of --length (an animal is sized by that).
        EXPECT_NE(imported.output.find("tall: scaled by its height; for an animal, --length L sizes it by its length\n"),
                  std::string::npos)
            << imported.output;
        EXPECT_NE(imported.output.find(", 1 palette, into"), std::string::npos) << imported.output;
        SkinnedModel model;
        loadCharacter(model, world);
        ASSERT_EQ(model.triangleCount, 12 * (int)c.figure.boxes.size());
        // The standing pose, keyframe 0: the legs swing little about X, so the
        // extent across (X) and up hold as at rest.
        skin(model, model.keyframes[0].bones);
        Vec3 lo(1e9f, 1e9f, 1e9f), hi(-1e9f, -1e9f, -1e9f);
        for (int i = 0; i < 3 * model.triangleCount; ++i) {
            const Vec3 p = model.skinnedPositions[i];
            lo.set(fminf(lo.x, p.x), fminf(lo.y, p.y), fminf(lo.z, p.z));
            hi.set(fmaxf(hi.x, p.x), fmaxf(hi.y, p.y), fmaxf(hi.z, p.z));
        }
        const double across = hi.x - lo.x, depth = hi.y - lo.y, up = hi.z - lo.z;
        EXPECT_NEAR(up / across, file[1] / file[0], 0.03 * file[1] / file[0]);  // the file's Y is the game's up
        EXPECT_NEAR(depth / across, file[2] / file[0], 0.1 * file[2] / file[0]);
        EXPECT_NEAR(lo.z, 0, 0.01 * up);  // on the floor
        if (!c.fourFeet) continue;
        // Sized by its length it is what was asked, and not told again.
        const std::string sized = world + "-length";
        mkdir(sized.c_str(), 0777);
        const ToolRun byLength = charimport(std::string("--length 1.2 ") + c.name + ".gltf " + sized);
        ASSERT_EQ(byLength.status, 0) << byLength.output;
        EXPECT_EQ(byLength.output.find("--length"), std::string::npos) << byLength.output;
        // The head (the file's +Z) leads, at the model's -Y, and every foot is down:
        // the corners at the floor lie under all four legs.
        EXPECT_GT(-lo.y, hi.y * 1.2);
        bool foot[2][2] = {{false, false}, {false, false}};
        for (int i = 0; i < 3 * model.triangleCount; ++i) {
            const Vec3 p = model.skinnedPositions[i];
            if (p.z < lo.z + 0.02 * up) foot[p.x > 0][p.y > 0] = true;
        }
        EXPECT_TRUE(foot[0][0] && foot[0][1] && foot[1][0] && foot[1][1]);
    }
}

// A world folder that is not there is refused as roombuild refuses it, and not
// made: a mistyped name would otherwise be a new folder the game never reads.
TEST(Charimport, AMissingWorldFolderIsRefusedAsRoombuildRefusesIt) {
    writeFixture("folderless.gltf", Fixture());
    writeTextFile("a-file-world", "not a folder\n");
    for (const char* world : {"no-such-world", "a-file-world", "no-such-world/inner"}) {
        const ToolRun result = charimport(std::string("folderless.gltf ") + world);
        EXPECT_EQ(result.status, 1) << world;
        EXPECT_EQ(result.output, std::string(world) + ":0: error: the world folder does not exist; make it first (mkdir " +
                                     world + ")\n");
    }
    struct stat info;
    EXPECT_NE(stat("no-such-world", &info), 0);
    EXPECT_TRUE(S_ISREG((stat("a-file-world", &info), info.st_mode)));
    // Listing the animations writes nothing and needs no folder.
    EXPECT_EQ(charimport("--list folderless.gltf no-such-world").status, 0);
}

// Messages as the other tools give them, one line each.
TEST(Charimport, AnimationNamesAreMatchedIgnoringCaseWithASuggestion) {
    writeFixture("names.gltf", Fixture());
    struct Case {
        const char* arguments;
        int status;
        const char* says;
    } cases[] = {
        {"--animation spin", 0, "(Spin from frame"},
        {"--animation IDLE --rest idle", 0, "(Idle from frame"},
        {"--animation Spni", 1, "no animation called Spni; did you mean Spin? (the file has: Spin, Idle)"},
        {"--animation Walking", 1, "no animation called Walking (the file has: Spin, Idle)"},
        {"--up sideways", 1, "--up sideways: not an axis (+x, -y, z … or auto)"},
    };
    mkdir("names-world", 0777);
    for (const Case& c : cases) {
        const ToolRun result = charimport(std::string(c.arguments) + " names.gltf names-world");
        EXPECT_EQ(result.status, c.status) << c.arguments << ": " << result.output;
        EXPECT_NE(result.output.find(c.says), std::string::npos) << c.arguments << ": " << result.output;
    }
}

// A part left out is named in the summary with its triangles and why; leaving out
// more than a tenth of them is a warning, and --strict makes it an error that
// writes nothing.
TEST(Charimport, WhatIsLeftOutIsNamedAndPastATenthWarned) {
    robot::writeSegmentedRobot("robot-strip");
    // The prop's mesh drawn as a triangle strip: its one triangle, of seven, is left out.
    std::string text;
    {
        FILE* file = fopen("robot-strip.gltf", "rb");
        ASSERT_NE(file, nullptr);
        char buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
        fclose(file);
    }
    const std::string prop = "\"name\":\"part4\",\"primitives\":[{";
    ASSERT_NE(text.find(prop), std::string::npos);
    text.replace(text.find(prop), prop.size(), prop + "\"mode\":5,");
    writeTextFile("robot-strip.gltf", text.c_str());
    const std::string leftOut =
        "6 triangles from 5 meshes; left out: 1 triangle of mesh \"part4\": a primitive of mode 5 (points, lines, a "
        "strip or a fan), not a triangle list";
    mkdir("strip-world", 0777);
    ToolRun result = charimport("robot-strip.gltf strip-world");
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_NE(result.output.find("robot-strip.gltf: " + leftOut + "\n"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("robot-strip.gltf: warning: leaves out 1 of the file's 7 triangles"), std::string::npos)
        << result.output;
    mkdir("strict-world", 0777);
    result = charimport("--strict robot-strip.gltf strict-world");
    EXPECT_EQ(result.status, 1) << result.output;
    EXPECT_NE(result.output.find("--strict makes this an error"), std::string::npos) << result.output;
    EXPECT_TRUE(folderEntries("strict-world").empty());
}

// Files that are not glTF, or lack a part, said plainly: no parser's tag, and a
// missing buffer or image named with the folder it was looked for in.
TEST(Charimport, FilesThatAreNotGltfOrLackAPartAreSaidPlainly) {
    mkdir("plain-messages", 0777);
    writeTextFile("plain-messages/junk.gltf", "this is not glTF\n");
    writeTextFile("plain-messages/empty.gltf", "");
    Fixture noBuffer, noImage;
    noBuffer.bufferUri = "gone.bin";
    noImage.imageUri = "gone.png";
    writeFixture("plain-messages/no-buffer.gltf", noBuffer);
    writeFixture("plain-messages/no-image.gltf", noImage);
    struct Case {
        const char* file;
        const char* line;
    } cases[] = {
        {"junk.gltf", "plain-messages/junk.gltf: not a glTF file (parse error at line 1, column 2: syntax error while "
                      "parsing value - invalid literal; last read: 'th')\n"},
        {"empty.gltf", "plain-messages/empty.gltf: not a glTF file (it is empty)\n"},
        {"no-buffer.gltf", "plain-messages/no-buffer.gltf: the buffer plain-messages/gone.bin is missing"},
        {"no-image.gltf", "plain-messages/gone.png"},
    };
    for (const Case& c : cases) {
        const ToolRun result = charimport(std::string("plain-messages/") + c.file + " plain-messages-world");
        EXPECT_EQ(result.status, 1) << c.file;
        EXPECT_NE(result.output.find(c.line), std::string::npos) << c.file << ": " << result.output;
        EXPECT_EQ(result.output.find("json.exception"), std::string::npos) << result.output;
    }
}

}  // namespace
