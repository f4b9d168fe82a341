// roombuild: makes a playable world from scene files. For each scene it draws every
// camera view into a 1024 × 768 24-bit bitmap with its depth picture (".depth", the
// distances of that same drawing), every object into its sprite bitmap,
// and writes the room file; then it writes "Room.txt" naming the rooms in the order
// given (the first is the room that is played).
// Usage: roombuild [--strict] OUT_FOLDER SCENE...
// With --strict, a problem the scene check finds is an error; otherwise a warning.
// Depends on the scene reader and renderer here and tools/common's bitmap writer.
#include <stdio.h>
#include <string.h>

#include <string>

#include "depth_write.h"
#include "image_write.h"
#include "render.h"
#include "scene.h"
#include "view_depth.h"
#include "world/depth_picture.h"

namespace {

// Builds one scene into the folder; false on an error (already reported).
bool buildScene(const char* sceneFile, const std::string& folder, bool strict, std::string& roomFile) {
    static Scene scene;
    char error[1024];
    if (!scene.load(sceneFile, error, sizeof error)) {
        fprintf(stderr, "%s\n", error);
        return false;
    }
    static char report[8192];
    const int problems = scene.check(report, sizeof report);
    if (problems > 0) {
        fprintf(stderr, "%s: %d %s:\n%s", sceneFile, problems, strict ? "errors" : "warnings", report);
        if (strict) return false;
    }
    SceneRenderer renderer;
    if (!renderer.begin(scene)) {
        fprintf(stderr, "%s: no OpenGL context\n", sceneFile);
        return false;
    }
    bool ok = true;
    for (int i = 0; i < scene.viewCount && ok; ++i) {
        const std::vector<uint8_t> picture = renderer.renderView(i);
        const std::string path = folder + "/" + scene.views[i].picture;
        if (!writeBitmap24(path.c_str(), 1024, 768, picture.data())) {
            fprintf(stderr, "%s: cannot write\n", path.c_str());
            ok = false;
        }
        // The depth picture beside it, from the depth buffer of the same drawing.
        std::vector<char> depthName(path.size() + 8);
        if (ok && depthFileName(path.c_str(), depthName.data(), depthName.size())) {
            const std::vector<float> distances = readViewDistances();
            if (!writeDepthPicture(depthName.data(), kDepthPictureWidth, kDepthPictureHeight, distances.data())) {
                fprintf(stderr, "%s: cannot write\n", depthName.data());
                ok = false;
            }
        }
    }
    for (int i = 0; i < scene.objectCount && ok; ++i) {
        int width = 0, height = 0;
        const std::vector<uint8_t> sprite = renderer.renderSprite(i, width, height);
        const std::string path = folder + "/" + scene.objects[i].sprite;
        if (!writeBitmap24(path.c_str(), width, height, sprite.data())) {
            fprintf(stderr, "%s: cannot write\n", path.c_str());
            ok = false;
        }
    }
    renderer.end();
    roomFile = scene.roomFile;
    const std::string path = folder + "/" + roomFile;
    if (ok && !scene.writeRoomFile(path.c_str())) {
        fprintf(stderr, "%s: cannot write\n", path.c_str());
        ok = false;
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    int first = 1;
    bool strict = false;
    if (first < argc && !strcmp(argv[first], "--strict")) {
        strict = true;
        ++first;
    }
    if (argc - first < 2) {
        fprintf(stderr, "usage: roombuild [--strict] OUT_FOLDER SCENE...\n");
        return 2;
    }
    const std::string folder = argv[first];
    std::string list = std::to_string(argc - first - 1) + "\n";
    for (int i = first + 1; i < argc; ++i) {
        std::string roomFile;
        if (!buildScene(argv[i], folder, strict, roomFile)) return 1;
        list += roomFile + "\n";
    }
    const std::string listPath = folder + "/Room.txt";
    FILE* f = fopen(listPath.c_str(), "w");
    if (!f || fputs(list.c_str(), f) < 0 || fclose(f) != 0) {
        fprintf(stderr, "%s: cannot write\n", listPath.c_str());
        return 1;
    }
    return 0;
}
