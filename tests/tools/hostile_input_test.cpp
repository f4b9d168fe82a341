// Hostile files given to charimport and depthconvert, the real executables: counts
// of 2^60 and 2^40, offsets near 2^64, 100 million declared vertices, a picture of
// 20000 x 20000 pixels, a scale of 1e200, a walk of 1e8 seconds, a nesting too deep
// for the parser, a bad base64 buffer of a megabyte, a GLB whose BIN chunk
// overstates its length (tinygltf would read past the file), a FIFO, a folder, a
// device, a buffer named by a FIFO. Each ends with status 1 and one line, writes nothing, and
// stays under 1 GB at its peak (the child's own rusage); a long walk at the most
// triangles the game takes is converted within the same bound. Under the sanitizer
// build the tools run with AddressSanitizer, so these runs are its checks too.
#include <gtest/gtest.h>

#include <dirent.h>
#include <png.h>
#include <string.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "bounded_run.h"
#include "tiny_character.h"
#include "support/gl_context.h"

namespace {

const long kPeakLimitKb = 1024 * 1024;  // 1 GB

// A greyscale PNG of width × height black pixels, 8 or 16 bits a sample,
// compressed hard so a huge picture is a small file; with rows, only that many
// rows are written (the file ends there, as a picture cut short).
void writeBlackPng(const char* name, int width, int height, int bits, int rows = -1) {
    FILE* f = fopen(name, "wb");
    ASSERT_NE(f, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, width, height, bits, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<uint8_t> row((size_t)width * bits / 8, 0);
    for (int y = 0; y < (rows < 0 ? height : rows); ++y) png_write_row(png, row.data());
    if (rows < 0) png_write_end(png, nullptr);
    else png_write_flush(png);
    png_destroy_write_struct(&png, &info);
    fclose(f);
}

// One hostile case: the file given, what the one line must say.
struct HostileCase {
    const char* name;
    std::string file;     // the input charimport is given
    const char* message;  // a part of the line
};

// Every case's run: status 1, one line naming the file and the reason, nothing in
// the world folder, and a peak under the bound.
void expectRefused(const std::string& tool, const std::vector<std::string>& arguments, const std::string& file,
                   const std::string& world, const char* name, const char* message) {
    const BoundedRun run = runBounded(tool, arguments);
    EXPECT_EQ(run.status, 1) << name << " (signal " << run.signal << "): " << run.output.substr(0, 400);
    EXPECT_NE(run.output.find(message), std::string::npos) << name << ": " << run.output.substr(0, 400);
    EXPECT_EQ(run.output.find(file + ":"), 0u) << name << ": " << run.output.substr(0, 400);
    EXPECT_EQ(run.output.find('\n'), run.output.size() - 1) << name << ": one line: " << run.output.substr(0, 400);
    EXPECT_LT(run.output.size(), 500u) << name;
    EXPECT_LT(run.peakKb, kPeakLimitKb) << name;
    EXPECT_TRUE(folderEntries(world).empty()) << name;
}

TEST(HostileInput, CharimportRefusesEachWithOneLineWritingNothingAndStaysUnderAGigabyte) {
    std::vector<HostileCase> cases;
    auto add = [&](const char* name, const Character& c, const char* message) {
        const std::string file = std::string(name) + ".gltf";
        writeTextFile(file.c_str(), characterText(c).c_str());
        cases.push_back({name, file, message});
    };
    Character c;
    c.triangles = 1;  // indexed, so the vertex count is the accessor's alone
    c.positionCount = "1152921504606846976";  // 2^60
    add("count-2-60", c, "POSITION (accessor 0): 1152921504606846976 elements");
    c.positionCount = "1099511627776";  // 2^40
    add("count-2-40", c, "POSITION (accessor 0): 1099511627776 elements");
    c.positionCount = "4294967295";
    add("count-2-32", c, "POSITION (accessor 0): 4294967295 elements");
    c = Character();
    c.triangles = 1;
    c.positionCount = "100000000";
    c.positionView = false;  // 100 M vertices that take no room in the file
    add("100M-vertices", c, "100000000 elements");
    c = Character();
    c.positionOffset = "18446744073709551600";  // near 2^64
    add("accessor-offset-2-64", c, "POSITION");
    c = Character();
    c.positionViewOffset = "18446744073709551600";
    add("view-offset-2-64", c, "buffer view 0 reaches past its buffer");
    c = Character();
    c.positionOffset = "9223372036854775800";  // near 2^63: start + span would wrap
    add("accessor-offset-2-63", c, "POSITION");
    c = Character();
    c.positionStride = "4611686018427387904";  // 2^62: stride × count wraps
    add("stride-2-62", c, ":");
    c = Character();
    c.hipsScale = "1e200";
    add("scale-1e200", c, "node 0 (Hips): its scale holds 1e+200, out of range");
    c = Character();
    c.walkEnd = "1e8";
    add("walk-1e8-s", c, "the animation lasts 1e+08 s");
    c = Character();
    c.triangles = 65537;
    add("too-many-indexed-triangles", c, "more than 65536 triangles");
    writeBlackPng("huge.png", 20000, 20000, 8);
    c = Character();
    c.imageUri = "huge.png";
    add("picture-20000", c, "image 0: 20000 x 20000 pixels");
    c = Character();
    c.bufferUri = "data:application/octet-stream;base64," + std::string(1 << 20, '!');
    add("bad-base64-1MB", c, "Failed to decode 'uri'");
    ASSERT_EQ(mkfifo("pipe.bin", 0666), 0);
    c = Character();
    c.bufferUri = "pipe.bin";
    add("buffer-uri-fifo", c, "not a regular file");
    {
        // A GLB whose BIN chunk says it is 8 bytes longer than the file holds.
        std::string json = "{\"asset\":{\"version\":\"2.0\"},\"buffers\":[{\"byteLength\":8}]}";
        json.resize((json.size() + 3) / 4 * 4, ' ');
        auto word = [](uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
        const std::string bin(8, '\0');
        const std::string glb = "glTF" + word(2) + word(12 + 8 + json.size() + 8 + bin.size()) + word(json.size()) +
                                "JSON" + json + word(bin.size() + 8) + std::string("BIN\0", 4) + bin;
        writeFile("bin-past-end.glb", glb.data(), glb.size());
        cases.push_back({"glb-bin-past-end", "bin-past-end.glb", "its BIN chunk reaches past the end of the file"});
    }
    writeTextFile("deep.gltf", (std::string(200000, '[') + std::string(200000, ']')).c_str());
    cases.push_back({"deep-nesting", "deep.gltf", "nests deeper than"});
    ASSERT_EQ(mkfifo("pipe.gltf", 0666), 0);
    cases.push_back({"fifo", "pipe.gltf", "not a regular file"});
    ASSERT_EQ(mkdir("folder.gltf", 0777), 0);
    cases.push_back({"folder", "folder.gltf", "not a regular file"});
    cases.push_back({"device", "/dev/zero", "not a regular file"});

    for (const HostileCase& h : cases) {
        const std::string world = std::string("world-") + h.name;
        mkdir(world.c_str(), 0777);
        expectRefused(GAME_CHARIMPORT_PATH, {h.file, world}, h.file, world, h.name, h.message);
    }
}

TEST(HostileInput, ALongWalkAtTheMostTrianglesIsConvertedUnderAGigabyte) {
    Character c;
    c.triangles = 65536;
    c.walkEnd = "136.4";  // 4092 keyframes of 33.3 ms, within the game's 4096
    writeTextFile("long.gltf", characterText(c).c_str());
    mkdir("long-world", 0777);
    const BoundedRun run = runBounded(GAME_CHARIMPORT_PATH, {"long.gltf", "long-world"});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("65536 triangles, 2 bones, 4092 keyframes"), std::string::npos) << run.output;
    EXPECT_LT(run.peakKb, kPeakLimitKb);
}

TEST(HostileInput, DepthconvertRefusesEachWithOneLineWritingNothingAndStaysUnderAGigabyte) {
    writeBlackPng("huge16.png", 20000, 20000, 16, 2000);  // what a reader would allocate for is its header's
    // A 16-bit grey PNG of the right size whose pixel data is cut short: libpng
    // finds it damaged half way through reading its rows.
    writeBlackPng("whole16.png", 1024, 768, 16);
    {
        FILE* f = fopen("whole16.png", "rb");
        ASSERT_NE(f, nullptr);
        std::vector<char> bytes(1 << 20);
        bytes.resize(fread(bytes.data(), 1, bytes.size(), f));
        fclose(f);
        std::string damaged(bytes.data(), bytes.size());
        const size_t idat = damaged.find("IDAT");
        ASSERT_NE(idat, std::string::npos);
        for (size_t i = idat + 60; i < idat + 200 && i < damaged.size(); ++i) damaged[i] = (char)0x5a;
        writeFile("damaged16.png", damaged.data(), damaged.size());
    }
    writeTextFile("huge.pfm", "Pf\n20000 20000\n-1.0\n");
    ASSERT_EQ(mkfifo("pipe.png", 0666), 0);
    ASSERT_EQ(mkdir("folder.png", 0777), 0);
    const HostileCase cases[] = {
        {"png-20000-declared", "huge16.png", "it is 20000 x 20000, not 1024 x 768"},
        {"pfm-20000", "huge.pfm", "it is 20000 x 20000, not 1024 x 768"},
        {"damaged-png", "damaged16.png", "the PNG is damaged"},
        {"fifo", "pipe.png", "it is not a file"},
        {"folder", "folder.png", "it is not a file"},
        {"device", "/dev/zero", "it is not a file"},
    };
    for (const HostileCase& h : cases) {
        const std::string world = std::string("depth-") + h.name;
        mkdir(world.c_str(), 0777);
        expectRefused(GAME_DEPTHCONVERT_PATH, {h.file, world + "/out.depth"}, h.file, world, h.name, h.message);
    }
}

TEST(HostileInput, DepthconvertLeavesAFolderWhereTheOutputWouldGoAsItIs) {
    writeBlackPng("ok16.png", 1024, 768, 16);
    ASSERT_EQ(mkdir("emptydir", 0777), 0);
    const BoundedRun run = runBounded(GAME_DEPTHCONVERT_PATH, {"ok16.png", "emptydir"});
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("emptydir"), std::string::npos) << run.output;
    struct stat status;
    ASSERT_EQ(stat("emptydir", &status), 0) << "the folder was removed";
    EXPECT_TRUE(S_ISDIR(status.st_mode));
    EXPECT_TRUE(folderEntries(".").size() > 0);
    for (const std::string& name : folderEntries("."))
        EXPECT_EQ(name.find(".depthconvert-writing"), std::string::npos) << "left behind: " << name;
}

}  // namespace
