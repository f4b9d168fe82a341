// Writing a planned roombuild run: every output into the output set's staging
// folder, the pictures drawn by the scene renderer and read back, then all put in
// place together, or none when one fails. The settings file keeps every line of
// the folder's own that roombuild does not set. Depends on the renderer, the room
// file writer, tools/common (bitmap, depth picture and settings writers, output
// set, reports) and the C library.
#include "world_write.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include "depth_write.h"
#include "diagnostics.h"
#include "image_write.h"
#include "patches.h"
#include "render.h"
#include "world/depth_picture.h"
#include "world_settings_write.h"

namespace {

// Writes one output into the staging folder; false (reported) on failure. drawnView
// is the view whose drawing the depth buffer holds (-1 for none): a depth picture is
// read from that drawing, and its view is drawn again only when another came between.
// The quality, seed and threads the build renders its views at.
RenderSettings renderSettingsOf(const Build& build) {
    RenderSettings settings = build.draft ? draftRenderSettings() : finalRenderSettings();
    settings.seed = build.seed;
    settings.threads = build.threads;
    return settings;
}

bool writeOutput(const Build& build, const PlannedOutput& out, SceneRenderer& renderer, int& drawnView,
                 OutputSet& files) {
    // The settings file is the world's, shared with chargen and its author: never
    // among the files a later run may remove.
    const std::string path = files.path(out.name, out.kind != kOutputSettings);
    bool ok = false;
    if (out.kind == kOutputView || out.kind == kOutputDepth) {
        // A view's picture and its depth picture come from one render.
        if (drawnView != out.index || renderer.lastView != out.index) {
            renderer.settings = renderSettingsOf(build);
            renderer.settings.label = build.progress ? build.scenes[out.scene]->views[out.index].picture : nullptr;
            renderer.renderView(out.index);
            drawnView = out.index;
        }
        if (renderer.lastView != out.index) {
            report(sourceOf(build, out), out.line, kSeverityError, "cannot render '%s': the ray tracer did not start",
                   out.name.c_str());
            return false;
        }
        if (out.kind == kOutputView)
            ok = writeBitmap24(path.c_str(), 1024, 768, renderer.last.colour.data());
        else
            ok = writeDepthPicture(path.c_str(), kDepthPictureWidth, kDepthPictureHeight, renderer.last.depth.data());
    } else if (out.kind == kOutputSprite) {
        if (!renderer.readyGL()) {
            report(sourceOf(build, out), out.line, kSeverityError, "no OpenGL context to draw the sprite '%s' with",
                   out.name.c_str());
            return false;
        }
        int width = 0, height = 0;
        const std::vector<uint8_t> sprite = renderer.renderSprite(out.index, width, height);
        ok = writeBitmap24(path.c_str(), width, height, sprite.data());
    } else if (out.kind == kOutputPatches) {
        std::vector<SceneMessage> problems;
        // The patches' renders are the views' own, same quality and seed, so a view
        // drawn without the objects is its background to the pixel.
        renderer.settings = renderSettingsOf(build);
        const std::vector<MadePatch> patches = makeRoomPatches(renderer, *build.scenes[out.scene], problems);
        drawnView = -1;
        for (const SceneMessage& p : problems) report(sourceOf(build, out), p.line, kSeverityWarning, "%s", p.text);
        ok = writePatchFile(path.c_str(), patches);
    } else if (out.kind == kOutputThingPicture) {
        const std::vector<uint8_t> picture = renderThingPicture(renderer, *build.scenes[out.scene], out.index);
        drawnView = -1;
        ok = writeBitmap24(path.c_str(), kThingPictureSide, kThingPictureSide, picture.data());
    } else if (out.kind == kOutputRoomFile) {
        ok = build.scenes[out.scene]->writeRoomFile(path.c_str());
    } else if (out.kind == kOutputStory) {
        std::vector<std::string> rooms;
        for (const auto& scene : build.scenes) rooms.push_back(scene->roomFile);
        ok = build.scenes[out.scene]->writeStoryFile(path.c_str(), rooms);
    } else if (out.kind == kOutputSoundFile) {
        ok = build.scenes[out.scene]->writeSoundFile(path.c_str());
    } else if (out.kind == kOutputSoundClip) {
        ok = copySound(out.source, path);
    } else if (out.kind == kOutputSettings) {
        // The folder's own settings file, with every line roombuild does not set kept.
        const Scene& scene = *build.scenes[out.index];
        std::string text, why;
        if (!readWorldSettings(build.folder, text, why)) {
            report(sourceOf(build, out), out.line, kSeverityError, "cannot keep the world's settings: %s", why.c_str());
            return false;
        }
        if (scene.shadow != kShadowUnsaid) text = withWorldSetting(text, "shadow", scene.shadow == kShadowOn ? "on" : "off");
        if (scene.headingLine != kShadowUnsaid)
            text = withWorldSetting(text, "heading_line", scene.headingLine == kShadowOn ? "on" : "off");
        if (scene.title[0]) text = withWorldSetting(text, "title", scene.title);
        ok = writeSettingsText(path, text);
    } else {
        std::string list = std::to_string(build.scenes.size()) + "\n";
        for (const auto& scene : build.scenes) list += std::string(scene->roomFile) + "\n";
        FILE* f = fopen(path.c_str(), "w");
        ok = f && fputs(list.c_str(), f) >= 0;
        if (f && fclose(f) != 0) ok = false;
    }
    if (!ok) report(sourceOf(build, out), out.line, kSeverityError, "cannot write '%s': %s", out.name.c_str(), strerror(errno));
    return ok;
}

}  // namespace

bool writeAll(const Build& build, OutputSet& files) {
    if (!files.begin()) {
        report(build.folder.c_str(), 0, kSeverityError, "%s", files.error.c_str());
        return false;
    }
    for (size_t s = 0; s < build.scenes.size(); ++s) {
        SceneRenderer renderer;
        // The views need no GL; the first sprite makes the context.
        renderer.begin(*build.scenes[s]);
        int drawnView = -1;
        for (const PlannedOutput& out : build.outputs) {
            if (out.scene != (int)s) continue;
            if (!writeOutput(build, out, renderer, drawnView, files)) {
                renderer.end();
                return false;
            }
        }
        renderer.end();
    }
    // Then what belongs to no one scene: the room list and the settings file.
    SceneRenderer none{};  // never asked to render: these outputs are no scene's
    none.lastView = -1;
    int drawnView = -1;
    for (const PlannedOutput& out : build.outputs)
        if (out.scene < 0 && !writeOutput(build, out, none, drawnView, files)) return false;
    if (!files.commit()) {
        report(build.folder.c_str(), 0, kSeverityError, "%s", files.error.c_str());
        return false;
    }
    return true;
}
