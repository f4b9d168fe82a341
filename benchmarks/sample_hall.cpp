// Loads the sample hall for the frame benchmarks (see sample_hall.h).
#include "sample_hall.h"

#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "tool_gl.h"  // the offscreen context

// The context must exist before the character loads, and the result rests on its triangle count,
// so callers check the room's views themselves.
bool loadSampleHall() {
    if (!toolGLContext()) return false;
    std::string world;
    if (const char* given = getenv("GAME_SAMPLE_WORLD")) {
        world = given;
    } else {
        // readlink writes no terminating zero, so one byte is kept for it; /a/build/bench gives
        // /a/build/../sample-world.
        char self[4096];
        const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
        if (n <= 0) return false;
        self[n] = 0;
        world = std::string(self);
        world = world.substr(0, world.rfind('/')) + "/../sample-world";
    }
    // The file names below are relative, so the whole process moves into the world's folder first.
    if (chdir(world.c_str()) != 0) return false;
    game.rooms[0].load("hall.txt");
    game.character.loadModel("terror.txt");
    game.character.loadAnimation("run.txt");
    game.character.setKeyframe(0, 22);
    game.measureCharacter();
    return game.character.triangleCount > 0;
}

void drawSampleFrame() {
    game.frameMs = game.scaledFrameMs = 16;
    game.drawFrame();
    glFinish();
}
