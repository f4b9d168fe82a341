// propgen: writes the sample world's props as glTF 2.0 files (.gltf, the buffer
// embedded as a base64 data URI): a lantern, a candlestick, a chest, a desk, a
// chair, a globe and shelves with books, each built from boxes, cylinders and
// spheres with a base colour per part, in world units, standing on y = 0 with its
// front towards +x, for roombuild's mesh lines.
// Usage: propgen [-q] FOLDER writes FOLDER/NAME.gltf for every prop.
// Depends on the C and C++ libraries only. Limits: flat base colours (no
// textures); no normals are written (the renderer uses the faces' own).
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

// One part: its triangles (corners as x y z) and its colour.
struct Part {
    // Three floats per corner, so corner n starts at corners[3 * n].
    std::vector<float> corners;
    // Three per triangle, counted from 0 within this part: writeProp gives each part its own
    // position accessor, so indices never refer to another part's corners.
    std::vector<uint32_t> indices;
    // Red, green and blue from 0 to 1, written as the base colour with alpha 1.
    float colour[3];
};

// A prop: its file's name and its parts.
struct Prop {
    // Goes into the file path and the JSON text unescaped, so it must hold no slash, quote or
    // backslash.
    const char* name;
    std::vector<Part> parts;
};

const float kPi = 3.14159265358979f;

// Starts a part with a colour and no geometry; the shape functions below fill it and append it to
// their prop.
Part coloured(float r, float g, float b) {
    Part p;
    p.colour[0] = r, p.colour[1] = g, p.colour[2] = b;
    return p;
}

// Adds an axis-aligned box from lo to hi.
void addBox(Prop& prop, const float lo[3], const float hi[3], float r, float g, float b) {
    Part p = coloured(r, g, b);
    // Bit k of the corner number picks high or low on axis k: corner 5 (binary 101) is high x, low
    // y, high z. The face table below relies on this numbering.
    for (int c = 0; c < 8; ++c)
        for (int k = 0; k < 3; ++k) p.corners.push_back((c >> k & 1) ? hi[k] : lo[k]);
    // Each face as two triangles, wound outward: corners by their bits (x 1, y 2, z 4).
    const uint32_t faces[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
    for (const auto& f : faces) {
        // The quad is split along the diagonal from its first to its third corner: {0, 4, 6, 2}
        // becomes 0, 4, 6 and 0, 6, 2, which keeps the winding of both halves.
        const uint32_t t[6] = {f[0], f[1], f[2], f[0], f[2], f[3]};
        for (uint32_t i : t) p.indices.push_back(i);
    }
    prop.parts.push_back(p);
}
// Lets makeProps give plain numbers: the three low coordinates, then the three high ones, then the
// colour. Each low value must be below its high one, since a single swapped pair would turn the
// faces inward.
void box(Prop& prop, float x0, float y0, float z0, float x1, float y1, float z1, float r, float g, float b) {
    const float lo[3] = {x0, y0, z0}, hi[3] = {x1, y1, z1};
    addBox(prop, lo, hi, r, g, b);
}

// Adds an upright cylinder round (x, z) from y0 to y1, closed at both ends.
void cylinder(Prop& prop, float x, float z, float y0, float y1, float radius, float r, float g, float b) {
    Part p = coloured(r, g, b);
    const int n = 16;
    // Corners go in pairs per angle, bottom then top, so step i owns corners 2i and 2i + 1. This
    // holds the faces outward only while y0 is below y1.
    for (int i = 0; i < n; ++i) {
        const float a = 2 * kPi * i / n;
        for (float y : {y0, y1}) {
            p.corners.push_back(x + radius * cosf(a));
            p.corners.push_back(y);
            p.corners.push_back(z + radius * sinf(a));
        }
    }
    // The two cap centres follow the 32 rim corners, as 32 and 33; they must be appended in this
    // order, bottom first.
    const uint32_t bottom = 2 * n, top = 2 * n + 1;
    p.corners.insert(p.corners.end(), {x, y0, z, x, y1, z});
    for (int i = 0; i < n; ++i) {
        // The remainder closes the ring: at i = 15 the next pair is 0 again.
        const uint32_t a = 2 * i, b2 = 2 * ((i + 1) % n);
        p.indices.insert(p.indices.end(), {a, a + 1, b2 + 1, a, b2 + 1, b2});
        // The caps are fans round their centres. The top one runs through the rim in the opposite
        // direction, so that it faces up while the bottom one faces down.
        p.indices.insert(p.indices.end(), {bottom, a, b2, top, b2 + 1, a + 1});
    }
    prop.parts.push_back(p);
}

// Adds a sphere about (x, y, z).
void sphere(Prop& prop, float x, float y, float z, float radius, float r, float g, float b) {
    Part p = coloured(r, g, b);
    const int rings = 10, segments = 16;
    // Both ends are included, giving 11 rings of 16 corners from the top pole (ring 0) to the
    // bottom one (ring 10). The corners of a pole ring fall together at one point.
    for (int i = 0; i <= rings; ++i) {
        const float polar = kPi * i / rings;
        for (int j = 0; j < segments; ++j) {
            const float a = 2 * kPi * j / segments;
            p.corners.push_back(x + radius * sinf(polar) * cosf(a));
            p.corners.push_back(y + radius * cosf(polar));
            p.corners.push_back(z + radius * sinf(polar) * sinf(a));
        }
    }
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < segments; ++j) {
            // Corner j of ring i has index i * 16 + j, and adding segments steps to the ring
            // below. The remainder joins segment 15 back to 0. Next to the poles one triangle of
            // each pair shrinks to no area.
            const uint32_t a = i * segments + j, b2 = i * segments + (j + 1) % segments;
            p.indices.insert(p.indices.end(), {a, b2, b2 + segments, a, b2 + segments, a + segments});
        }
    prop.parts.push_back(p);
}

const float kWood[3] = {0.50f, 0.32f, 0.18f};
const float kDark[3] = {0.32f, 0.20f, 0.11f};
const float kBrass[3] = {0.90f, 0.70f, 0.30f};

// Builds each prop in a block of its own and appends it; main writes them in this order.
// Coordinates keep to the shared convention of the floor at y = 0 and the front towards +x.
std::vector<Prop> makeProps() {
    std::vector<Prop> props;
    {
        Prop chair{"chair", {}};
        const float* w = kWood;
        // x and z are the low corner of a leg 0.05 thick, so -0.22 and 0.18 give legs from -0.22
        // to -0.17 and from 0.18 to 0.23, within the seat's 0.25.
        for (float x : {-0.22f, 0.18f})
            for (float z : {-0.22f, 0.18f}) box(chair, x, 0, z, x + 0.05f, 0.45f, z + 0.05f, w[0], w[1], w[2]);
        box(chair, -0.25f, 0.45f, -0.25f, 0.25f, 0.5f, 0.25f, w[0], w[1], w[2]);
        // The back stands on the low x side, which leaves the seat open towards +x, the front.
        box(chair, -0.25f, 0.5f, -0.25f, -0.2f, 1.05f, 0.25f, kDark[0], kDark[1], kDark[2]);
        props.push_back(chair);
    }
    {
        Prop desk{"desk", {}};
        box(desk, -0.5f, 0.72f, -1.0f, 0.5f, 0.78f, 1.0f, kWood[0], kWood[1], kWood[2]);
        // Legs are 0.07 thick, so the uneven starts -0.45 and 0.38 make an even pair: -0.45 to
        // -0.38 and 0.38 to 0.45.
        for (float x : {-0.45f, 0.38f})
            for (float z : {-0.95f, 0.88f}) box(desk, x, 0, z, x + 0.07f, 0.72f, z + 0.07f, kDark[0], kDark[1], kDark[2]);
        box(desk, -0.45f, 0.5f, 0.3f, 0.45f, 0.72f, 0.95f, kDark[0], kDark[1], kDark[2]);
        props.push_back(desk);
    }
    {
        Prop chest{"chest", {}};
        box(chest, -0.45f, 0, -0.8f, 0.45f, 0.6f, 0.8f, kWood[0], kWood[1], kWood[2]);
        box(chest, -0.47f, 0.6f, -0.82f, 0.47f, 0.75f, 0.82f, kDark[0], kDark[1], kDark[2]);
        // The bands rise to 0.76, just above the lid's 0.75, and stand 0.02 out from the body's
        // front, so they show on both.
        for (float z : {-0.6f, 0.55f}) box(chest, -0.47f, 0, z, 0.47f, 0.76f, z + 0.05f, kBrass[0], kBrass[1], kBrass[2]);
        box(chest, 0.45f, 0.45f, -0.06f, 0.49f, 0.6f, 0.06f, kBrass[0], kBrass[1], kBrass[2]);
        props.push_back(chest);
    }
    {
        Prop lantern{"lantern", {}};
        box(lantern, -0.15f, 0, -0.15f, 0.15f, 0.05f, 0.15f, kBrass[0], kBrass[1], kBrass[2]);
        // The pale middle is only a base colour; writeProp's materials carry no emission, so it
        // gives no light by itself.
        box(lantern, -0.12f, 0.05f, -0.12f, 0.12f, 0.35f, 0.12f, 1.0f, 0.92f, 0.6f);
        box(lantern, -0.15f, 0.35f, -0.15f, 0.15f, 0.4f, 0.15f, kBrass[0], kBrass[1], kBrass[2]);
        cylinder(lantern, 0, 0, 0.4f, 0.5f, 0.03f, kBrass[0], kBrass[1], kBrass[2]);
        props.push_back(lantern);
    }
    {
        Prop candle{"candlestick", {}};
        // The four cylinders are stacked, each starting at the height where the one before ends
        // (0.03, 0.25, 0.28). Changing one height means moving those above it.
        cylinder(candle, 0, 0, 0, 0.03f, 0.12f, kBrass[0], kBrass[1], kBrass[2]);
        cylinder(candle, 0, 0, 0.03f, 0.25f, 0.025f, kBrass[0], kBrass[1], kBrass[2]);
        cylinder(candle, 0, 0, 0.25f, 0.28f, 0.07f, kBrass[0], kBrass[1], kBrass[2]);
        cylinder(candle, 0, 0, 0.28f, 0.55f, 0.03f, 0.95f, 0.93f, 0.85f);
        props.push_back(candle);
    }
    {
        Prop globe{"globe", {}};
        cylinder(globe, 0, 0, 0, 0.04f, 0.2f, kDark[0], kDark[1], kDark[2]);
        cylinder(globe, 0, 0, 0.04f, 0.6f, 0.03f, kDark[0], kDark[1], kDark[2]);
        // The lowest point is 0.85 - 0.28 = 0.57, below the post's top at 0.6, so the ball sits on
        // the post without a gap.
        sphere(globe, 0, 0.85f, 0, 0.28f, 0.25f, 0.45f, 0.65f);
        // A smaller green sphere set off centre: its centre lies about 0.19 from the first one's,
        // so with radius 0.18 it breaks through the 0.28 surface on one side and shows as a patch.
        sphere(globe, 0.12f, 0.95f, 0.1f, 0.18f, 0.35f, 0.55f, 0.25f);
        props.push_back(globe);
    }
    {
        Prop shelves{"shelves", {}};
        const float* d = kDark;
        box(shelves, -0.25f, 0, -1.0f, 0.25f, 1.8f, -0.95f, d[0], d[1], d[2]);
        box(shelves, -0.25f, 0, 0.95f, 0.25f, 1.8f, 1.0f, d[0], d[1], d[2]);
        box(shelves, -0.25f, 0, -1.0f, -0.2f, 1.8f, 1.0f, d[0], d[1], d[2]);
        const float books[3][3] = {{0.60f, 0.16f, 0.14f}, {0.18f, 0.26f, 0.55f}, {0.20f, 0.45f, 0.22f}};
        int n = 0;
        // The last board starts at 1.75 and is 0.05 thick, so it ends level with the sides at 1.8.
        // It carries no books, hence the break below.
        for (float y : {0.0f, 0.6f, 1.2f, 1.75f}) {
            box(shelves, -0.2f, y, -0.95f, 0.25f, y + 0.05f, 0.95f, d[0], d[1], d[2]);
            if (y > 1.7f) break;
            // Books are 0.1 thick at steps of 0.12. Fifteen fit on a board, the last starting near
            // 0.78 and ending near 0.88, short of the side at 0.95. As 15 divides by both 3 and 5,
            // each shelf shows the same run of colours and heights.
            for (float z = -0.9f; z < 0.8f; z += 0.12f, ++n) {
                // (n * 7) % 5 runs 0, 2, 4, 1, 3, giving heights 0.35, 0.41, 0.47, 0.38, 0.44. The
                // tallest ends 0.52 above its board's underside, which clears the next board even
                // at the top, where the spacing is 0.55.
                const float h = 0.35f + 0.12f * ((n * 7) % 5) / 4.0f;
                const float* c = books[n % 3];
                box(shelves, -0.15f, y + 0.05f, z, 0.2f, y + 0.05f + h, z + 0.1f, c[0], c[1], c[2]);
            }
        }
        props.push_back(shelves);
    }
    return props;
}

std::string base64(const std::vector<uint8_t>& bytes) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // Three bytes make 24 bits, cut into four digits of 6. Missing bytes at the end count as
        // zero and their digits become '='. The single byte 0x4D gives 19 and 16, so "TQ==".
        const uint32_t v = (uint32_t)bytes[i] << 16 | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0) |
                           (i + 2 < bytes.size() ? bytes[i + 2] : 0);
        out += digits[v >> 18 & 63];
        out += digits[v >> 12 & 63];
        out += i + 1 < bytes.size() ? digits[v >> 6 & 63] : '=';
        out += i + 2 < bytes.size() ? digits[v & 63] : '=';
    }
    return out;
}

// Writes a prop as a .gltf file: one node, one mesh, a primitive and a material per part.
bool writeProp(const Prop& prop, const std::string& path) {
    std::vector<uint8_t> buffer;
    std::string views, accessors, primitives, materials;
    // Holds one part's JSON piece at a time. snprintf cuts what does not fit, which would break
    // the JSON, so a longer format needs a larger array.
    char text[512];
    for (size_t i = 0; i < prop.parts.size(); ++i) {
        const Part& p = prop.parts[i];
        // The limits start reversed so that the first corner replaces both. glTF requires these
        // bounds on position accessors.
        float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
        for (size_t c = 0; c < p.corners.size(); ++c) {
            lo[c % 3] = fminf(lo[c % 3], p.corners[c]);
            hi[c % 3] = fmaxf(hi[c % 3], p.corners[c]);
        }
        // Each part appends its positions, then its indices. Both are 4-byte values, so every
        // offset stays a multiple of 4 without padding. A box takes 96 + 144 bytes, so a part
        // after it starts 240 further on.
        const size_t positionAt = buffer.size();
        const uint8_t* bytes = (const uint8_t*)p.corners.data();
        // Copies the floats in the machine's own byte order; glTF buffers are little-endian, so
        // the tool relies on a machine of that order.
        buffer.insert(buffer.end(), bytes, bytes + p.corners.size() * 4);
        const size_t indexAt = buffer.size();
        bytes = (const uint8_t*)p.indices.data();
        buffer.insert(buffer.end(), bytes, bytes + p.indices.size() * 4);
        snprintf(text, sizeof text,
                 "%s{\"buffer\":0,\"byteOffset\":%zu,\"byteLength\":%zu,\"target\":34962},"
                 "{\"buffer\":0,\"byteOffset\":%zu,\"byteLength\":%zu,\"target\":34963}",
                 i ? "," : "", positionAt, p.corners.size() * 4, indexAt, p.indices.size() * 4);
        views += text;
        // Views and accessors are numbered alike: part i has positions at 2i and indices at 2i +
        // 1, so part 3 uses 6 and 7. Each part must add exactly two of both, or the later
        // references shift.
        snprintf(text, sizeof text,
                 "%s{\"bufferView\":%zu,\"componentType\":5126,\"count\":%zu,\"type\":\"VEC3\","
                 "\"min\":[%g,%g,%g],\"max\":[%g,%g,%g]},"
                 "{\"bufferView\":%zu,\"componentType\":5125,\"count\":%zu,\"type\":\"SCALAR\"}",
                 i ? "," : "", 2 * i, p.corners.size() / 3, lo[0], lo[1], lo[2], hi[0], hi[1], hi[2], 2 * i + 1,
                 p.indices.size());
        accessors += text;
        snprintf(text, sizeof text, "%s{\"attributes\":{\"POSITION\":%zu},\"indices\":%zu,\"material\":%zu}",
                 i ? "," : "", 2 * i, 2 * i + 1, i);
        primitives += text;
        snprintf(text, sizeof text, "%s{\"pbrMetallicRoughness\":{\"baseColorFactor\":[%g,%g,%g,1],"
                 "\"metallicFactor\":0,\"roughnessFactor\":1}}",
                 i ? "," : "", p.colour[0], p.colour[1], p.colour[2]);
        materials += text;
    }
    // byteLength counts the raw bytes, not the longer base64 text.
    const std::string json = std::string("{\"asset\":{\"version\":\"2.0\",\"generator\":\"propgen\"},") +
                             "\"scene\":0,\"scenes\":[{\"nodes\":[0]}],\"nodes\":[{\"name\":\"" + prop.name +
                             "\",\"mesh\":0}],\"meshes\":[{\"primitives\":[" + primitives + "]}],\"materials\":[" +
                             materials + "],\"accessors\":[" + accessors + "],\"bufferViews\":[" + views +
                             "],\"buffers\":[{\"byteLength\":" + std::to_string(buffer.size()) +
                             ",\"uri\":\"data:application/octet-stream;base64," + base64(buffer) + "\"}]}\n";
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = fwrite(json.data(), 1, json.size(), f) == json.size();
    // fclose comes first so that the file is closed even after a short write, and its own failure
    // to flush counts as an error too.
    return fclose(f) == 0 && ok;
}

}  // namespace

// Returns 0 on success or --help, 1 when a file cannot be written and 2 for wrong arguments. A
// second folder also ends in the error branch, since folder is already set.
int main(int argc, char** argv) {
    bool quiet = false;
    const char* folder = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (!strcmp(argv[i], "-q")) quiet = true;
        else if (!strcmp(argv[i], "--help")) {
            printf("usage: propgen [-q] FOLDER\nWrites the sample props (chair, desk, chest, lantern, candlestick, "
                   "globe, shelves) as FOLDER/NAME.gltf.\n");
            return 0;
        } else if (!folder && argv[i][0] != '-') folder = argv[i];
        else {
            fprintf(stderr, "propgen: error: unknown argument '%s'\nusage: propgen [-q] FOLDER\n", argv[i]);
            return 2;
        }
    }
    if (!folder) {
        fprintf(stderr, "usage: propgen [-q] FOLDER\n");
        return 2;
    }
    const std::vector<Prop> props = makeProps();
    for (const Prop& prop : props) {
        const std::string path = std::string(folder) + "/" + prop.name + ".gltf";
        // The first failure stops the run, and props written before it stay on disk. The folder
        // must already exist, as fopen does not create it.
        if (!writeProp(prop, path)) {
            fprintf(stderr, "propgen: error: cannot write '%s'\n", path.c_str());
            return 1;
        }
    }
    if (!quiet) printf("propgen: %s: %zu props written\n", folder, props.size());
    return 0;
}
