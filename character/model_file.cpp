// Reader of the character model file: triangle corners, texture groups (each
// group's texture is made as the group is read) and the bind-pose skeleton.
// Depends on the shared token reader, Texture::loadOpaqueTexture and the count
// guard. Limits: a count above its maximum (character/count_limit.h) or more than
// the rest of the file can hold, an index out of its range or a parent listed after
// its child refuses the whole file, as does a corner or bone number that is not
// finite or lies beyond kMaxPlace (the message names its line). A file that ends early is judged the same
// whatever blanks follow its last item: values it ends before leave floats at zero
// and parents at -1 (a root), which is safe; corner bones and group triangles at
// -1, which is out of range and so refuses the file. A refused file is named in one
// message box (caption "Error") saying why; a file that cannot be opened is skipped
// without one, as every data file is.
#include <new>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "character/count_limit.h"
#include "character/skinned_model.h"
#include "datafile/token_reader.h"
#include "platform/platform.h"
#include "platform/regular_file.h"  // staysInWorld: no name leaves the world folder

namespace {

// Tokens of one triangle: three corners of bone, x, y, z, s, t.
const int64_t kTokensPerTriangle = 18;
// Tokens of one group at the least: its texture name and its triangle count.
const int64_t kTokensPerGroup = 2;
// Tokens of one bone: parent, translation x, y, z, rotation x, y, z.
const int64_t kTokensPerBone = 7;

// Why a file was refused, in words for its message.
struct Refusal {
    char text[160];

    // Sets the reason from a printf format; returns false for the caller to return.
    bool say(const char* format, ...) {
        va_list arguments;
        va_start(arguments, format);
        vsnprintf(text, sizeof text, format, arguments);
        va_end(arguments);
        return false;
    }
};

// Whether a count of what (items of tokensPerItem tokens, at most maximum) can be
// believed; the reason when not.
bool countBelieved(const TokenReader& reader, int count, int64_t tokensPerItem, int64_t maximum,
                   const char* what, Refusal& why) {
    if (countFitsFile(reader, count, tokensPerItem, maximum)) return true;
    if (count < 0) return why.say("a count of %d %s", count, what);
    if (count > maximum) return why.say("%d %s, more than the %lld it may have", count, what, (long long)maximum);
    return why.say("%d %s, more than the rest of the file holds", count, what);
}

// Reads every section of the file into model, which starts empty; false, with the
// reason, at the first count that cannot be believed or allocation that fails.
bool readModelFile(SkinnedModel& model, TokenReader& reader, Refusal& why) {
    int triangleCount = 0;
    reader.readInt(triangleCount);
    if (!countBelieved(reader, triangleCount, kTokensPerTriangle, kMaxModelTriangles, "triangles", why)) return false;
    const int32_t cornerCount = 3 * triangleCount;
    if (cornerCount > 0) {
        model.vertices = new (std::nothrow) ModelVertex[cornerCount]();
        model.skinnedPositions = new (std::nothrow) Vec3[cornerCount]();
        if (!model.vertices || !model.skinnedPositions) return why.say("out of memory for its triangles");
    }
    model.triangleCount = triangleCount;
    for (int32_t i = 0; i < cornerCount; ++i) {
        ModelVertex& corner = model.vertices[i];
        int bone = -1;
        reader.readInt(bone);
        corner.bone = bone;
        reader.readVec3(corner.position);
        reader.readFloat(corner.uv[0]);
        reader.readFloat(corner.uv[1]);
        const float numbers[5] = {corner.position.x, corner.position.y, corner.position.z, corner.uv[0], corner.uv[1]};
        for (float v : numbers)
            if (!withinPlaceBound(v))
                return why.say("line %d: a corner's number is not finite or lies beyond 100000 of 0",
                               reader.lineAt(reader.position()));
    }

    int groupCount = 0;
    reader.readInt(groupCount);
    if (!countBelieved(reader, groupCount, kTokensPerGroup, kMaxTextureGroups, "texture groups", why)) return false;
    if (groupCount > 0) {
        model.groups = new (std::nothrow) TextureGroup[groupCount]();
        if (!model.groups) return why.say("out of memory for its texture groups");
    }
    model.groupCount = groupCount;
    for (int32_t g = 0; g < groupCount; ++g) {
        TextureGroup& group = model.groups[g];
        char name[kMaxWordLength + 1];
        memset(name, 0, sizeof(name));
        reader.readWord(name);
        // A picture named outside the world folder is not read.
        if (name[0] && !staysInWorld(name))
            fprintf(stderr, "the character model: the picture %s leaves the world folder; it is not read\n", name);
        else
            group.texture.loadOpaqueTexture(name);
        int count = 0;
        reader.readInt(count);
        char what[64];
        snprintf(what, sizeof what, "triangles in texture group %d", (int)g);
        if (!countBelieved(reader, count, 1, kMaxGroupTriangles, what, why)) return false;
        if (count > 0) {
            group.triangles = new (std::nothrow) int32_t[count];
            if (!group.triangles) return why.say("out of memory for %s", what);
        }
        group.triangleCount = count;
        for (int32_t i = 0; i < count; ++i) {
            int triangle = -1;
            reader.readInt(triangle);
            group.triangles[i] = triangle;
        }
    }

    int boneCount = 0;
    reader.readInt(boneCount);
    if (!countBelieved(reader, boneCount, kTokensPerBone, kMaxModelBones, "bones", why)) return false;
    if (boneCount > 0) {
        model.bones = new (std::nothrow) Bone[boneCount]();
        model.boneMatrices = new (std::nothrow) BoneMatrices[boneCount];
        if (!model.bones || !model.boneMatrices) return why.say("out of memory for its bones");
    }
    model.boneCount = boneCount;
    model.modelBoneCount = boneCount;
    for (int32_t b = 0; b < boneCount; ++b) {
        Bone& bone = model.bones[b];
        int parent = -1;
        reader.readInt(parent);
        bone.parent = parent;
        reader.readVec3(bone.translation);
        reader.readVec3(bone.rotation);
        const float numbers[6] = {bone.translation.x, bone.translation.y, bone.translation.z,
                                  bone.rotation.x,    bone.rotation.y,    bone.rotation.z};
        for (float v : numbers)
            if (!withinPlaceBound(v))
                return why.say("line %d: a bone's number is not finite or lies beyond 100000 of 0",
                               reader.lineAt(reader.position()));
    }
    return true;
}

// True when every index of the model lies in its range and every parent precedes
// its child, so posing and drawing never leave the arrays; the first that does not
// is the reason.
bool indicesInRange(const SkinnedModel& model, Refusal& why) {
    for (int32_t i = 0; i < 3 * model.triangleCount; ++i) {
        const int32_t bone = model.vertices[i].bone;
        if (bone < 0 || bone >= model.modelBoneCount)
            return why.say("corner %d of triangle %d is on bone %d, and the model has %d bones", (int)(i % 3),
                           (int)(i / 3), (int)bone, (int)model.modelBoneCount);
    }
    for (int32_t g = 0; g < model.groupCount; ++g) {
        const TextureGroup& group = model.groups[g];
        for (int32_t i = 0; i < group.triangleCount; ++i) {
            const int32_t triangle = group.triangles[i];
            if (triangle < 0 || triangle >= model.triangleCount)
                return why.say("texture group %d lists triangle %d, and the model has %d triangles", (int)g,
                               (int)triangle, (int)model.triangleCount);
        }
    }
    for (int32_t b = 0; b < model.modelBoneCount; ++b) {
        const int32_t parent = model.bones[b].parent;
        if (parent < -1 || parent >= b)
            return why.say("bone %d has the parent %d, which does not come before it", (int)b, (int)parent);
    }
    return true;
}

}  // namespace

void SkinnedModel::loadModel(const char* fileName) {
    TokenReader reader;
    if (!reader.open(fileName)) return;
    clear();
    Refusal why = {};
    const bool read = readModelFile(*this, reader, why) && indicesInRange(*this, why);
    reader.close();
    if (read) return;
    clear();
    char text[512];
    snprintf(text, sizeof text, "The character model %.255s is refused: %s.", fileName, why.text);
    MessageBoxA(GetFocus(), text, "Error", MB_OK);
}
