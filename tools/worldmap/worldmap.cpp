// worldmap: a map of a world for its author. Reads the world as the game does (the
// room list, each room file through the game's room reader, the story files through
// the game's story reader, which also ties them to the rooms) and writes a drawing,
// each room a panel side by side in the room list's order: its floor plan from its
// boxes (the camera boxes' floor light, solid boxes dark, message boxes yellow,
// object zones green, doors cyan), an arrow from each door to where it puts the
// player (a magenta square), and an orange arrow from each give or carry to each
// need of the same thing; a room the player never gets to from room 0 by doors is
// framed in red. The same on standard output as text, one line a room, door and
// thing. Usage: worldmap [-q] WORLD OUT.png (-q: no text).
// Depends on the game library (room and story readers, the token reader), the tools'
// offscreen GL context (the room reader loads its pictures), tools/common (command
// line, reports) and map_draw.h. Limits: the game's limit of rooms (10); boxes are
// drawn by their floor rectangles only.
#include <math.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "command_line.h"
#include "datafile/token_reader.h"
#include "diagnostics.h"
#include "map_draw.h"
#include "platform/linux/testing.h"
#include "tool_gl.h"
#include "world/room.h"
#include "story/story.h"

namespace {

const ToolOption kOptions[] = {
    {"-q", nullptr, "print no text of the map (problems are still reported)"},
};

const ToolUsage kUsage = {
    "worldmap", "WORLD OUT.png",
    "Draws a map of the world in folder WORLD into OUT.png: every room's floor plan\n"
    "from its boxes, side by side in the room list's order, its doors with an arrow\n"
    "to where each puts the player, and an arrow from what gives each thing to what\n"
    "needs it; a room the player never gets to is framed in red. Prints the same as\n"
    "text. Exit status 0 when written, 1 when the world cannot be read, 2 for a bad\n"
    "command line.\n",
    kOptions, 1, 2, 2};

// Pixels of one room's panel, the gap between panels and the margin round them.
const int kPanel = 360;
const int kGap = 60;
const int kMargin = 40;

// A floor rectangle of the world.
struct Rect {
    float x0, z0, x1, z1;
};

Rect boxRect(const TriggerBox& b) {
    return {b.centre.x - b.size.x * 0.5f, b.centre.z - b.size.z * 0.5f, b.centre.x + b.size.x * 0.5f,
            b.centre.z + b.size.z * 0.5f};
}

// One room's panel: where on the canvas a floor point of the room lies.
struct Panel {
    int left, top;
    float x0, z0, scale;

    int px(float x) const { return left + (int)lround((x - x0) * scale); }
    int py(float z) const { return top + (int)lround((z - z0) * scale); }
};

// The panel of a room whose boxes span extent.
Panel panelFor(int index, Rect extent) {
    const float w = fmaxf(extent.x1 - extent.x0, 1.0f), d = fmaxf(extent.z1 - extent.z0, 1.0f);
    const float scale = (kPanel - 20) / fmaxf(w, d);
    Panel p;
    p.left = kMargin + index * (kPanel + kGap) + 10 + (int)((kPanel - 20 - w * scale) * 0.5f);
    p.top = kMargin + 10 + (int)((kPanel - 20 - d * scale) * 0.5f);
    p.x0 = extent.x0;
    p.z0 = extent.z0;
    p.scale = scale;
    return p;
}

// The floor point a door, message box or object of a room is at: its middle.
bool placeOf(const Room& room, const RoomStory& story, int kind, int index, float& x, float& z) {
    if (kind == kStoryDoor && index < story.doorCount) {
        x = (story.doors[index].x0 + story.doors[index].x1) * 0.5f;
        z = (story.doors[index].z0 + story.doors[index].z1) * 0.5f;
        return true;
    }
    if (kind == kStoryMessage && index < room.triggerCount) {
        x = room.triggers[index].centre.x, z = room.triggers[index].centre.z;
        return true;
    }
    if (kind == kStoryObject && index < room.objectCount) {
        x = room.objects[index].zone.centre.x, z = room.objects[index].zone.centre.z;
        return true;
    }
    return false;
}

const char* const kKindNames[] = {"door", "message box", "object"};

}  // namespace

int main(int argc, char** argv) {
    CommandLine command;
    int status = 0;
    if (!readCommandLine(argc, argv, kUsage, command, status)) return status;
    const char* folder = command.operands[0];
    std::string out = command.operands[1];
    char here[4096];
    if (out[0] != '/' && getcwd(here, sizeof here)) out = std::string(here) + "/" + out;
    if (chdir(folder) != 0) {
        report(folder, 0, kSeverityError, "the world folder does not exist or cannot be entered");
        return 1;
    }
    // The room list, as the game reads it.
    std::vector<std::string> names;
    TokenReader list = {};
    if (!list.open("Room.txt")) {
        report("Room.txt", 0, kSeverityError, "the world has no room list");
        return 1;
    }
    int count = 0;
    list.readInt(count);
    char word[kMaxWordLength + 1];
    for (int i = 0; i < count && i < kMaxRoomsInStory && list.readWord(word); ++i) names.push_back(word);
    list.close();
    if (names.empty()) {
        report("Room.txt", 1, kSeverityError, "the room list names no room");
        return 1;
    }
    if (!toolGLContext()) {
        report(folder, 0, kSeverityError, "no OpenGL context for the room reader's pictures");
        return 1;
    }
    platformCaptureMessageBoxes(true);
    const int rooms = (int)names.size();
    static Room room[kMaxRoomsInStory];
    static Story story;
    for (int r = 0; r < rooms; ++r) {
        room[r].load(names[r].c_str());
        story.load(r, names[r].c_str());
    }
    story.resolve(room, rooms);

    // Where the player gets to: room 0, then where the doors of rooms got to lead.
    std::vector<bool> reached(rooms, false);
    reached[0] = true;
    for (bool more = true; more;) {
        more = false;
        for (int r = 0; r < rooms; ++r)
            for (int d = 0; reached[r] && d < story.rooms[r].doorCount; ++d) {
                const int to = story.rooms[r].doors[d].room;
                if (to >= 0 && to < rooms && !reached[to]) reached[to] = more = true;
            }
    }

    MapCanvas canvas(2 * kMargin + rooms * kPanel + (rooms - 1) * kGap, 2 * kMargin + kPanel);
    std::vector<Panel> panels;
    for (int r = 0; r < rooms; ++r) {
        const Room& rm = room[r];
        Rect extent = {1e9f, 1e9f, -1e9f, -1e9f};
        for (int t = 0; t < rm.triggerCount; ++t) {
            const Rect b = boxRect(rm.triggers[t]);
            extent = {fminf(extent.x0, b.x0), fminf(extent.z0, b.z0), fmaxf(extent.x1, b.x1), fmaxf(extent.z1, b.z1)};
        }
        if (extent.x0 > extent.x1) extent = {-1, -1, 1, 1};
        const Panel p = panelFor(r, extent);
        panels.push_back(p);
        const int left = kMargin + r * (kPanel + kGap);
        canvas.outline(left, kMargin, left + kPanel - 1, kMargin + kPanel - 1, reached[r] ? kMapFrame : kMapUnreachable,
                       reached[r] ? 1 : 5);
        // The floor the camera boxes cover, the solid boxes over it, then the rest.
        for (int pass = 0; pass < 3; ++pass)
            for (int t = 0; t < rm.triggerCount; ++t) {
                const TriggerBox& b = rm.triggers[t];
                const Rect q = boxRect(b);
                if (pass == 0 && b.kind == kTriggerCamera) canvas.fill(p.px(q.x0), p.py(q.z0), p.px(q.x1), p.py(q.z1), kMapFloor);
                if (pass == 1 && b.kind == kTriggerSolid) canvas.fill(p.px(q.x0), p.py(q.z0), p.px(q.x1), p.py(q.z1), kMapSolid);
                if (pass == 2 && b.kind == kTriggerMessage)
                    canvas.outline(p.px(q.x0), p.py(q.z0), p.px(q.x1), p.py(q.z1), kMapMessage, 2);
            }
        for (int o = 0; o < rm.objectCount; ++o) {
            const Rect q = boxRect(rm.objects[o].zone);
            canvas.outline(p.px(q.x0), p.py(q.z0), p.px(q.x1), p.py(q.z1), kMapObject, 2);
        }
        const RoomStory& s = story.rooms[r];
        for (int d = 0; d < s.doorCount; ++d)
            canvas.fill(p.px(s.doors[d].x0), p.py(s.doors[d].z0), p.px(s.doors[d].x1), p.py(s.doors[d].z1), kMapDoor);
    }
    // The game starts the player at the origin of room 0.
    canvas.fill(panels[0].px(0) - 4, panels[0].py(0) - 4, panels[0].px(0) + 4, panels[0].py(0) + 4, kMapArrival);

    const bool text = !command.has("-q");
    int doorCount = 0;
    for (int r = 0; r < rooms; ++r) doorCount += story.rooms[r].doorCount;
    if (text)
        printf("worldmap: %s: %s, %s\n", folder, counted(rooms, "room", "rooms").c_str(),
               counted(doorCount, "door", "doors").c_str());
    for (int r = 0; r < rooms; ++r) {
        const RoomStory& s = story.rooms[r];
        if (text)
            printf("room %d %s%s%s\n", r, names[r].c_str(), r == 0 ? " (play starts here, at 0 0)" : "",
                   reached[r] ? "" : ": the player never gets here");
        for (int d = 0; d < s.doorCount; ++d) {
            const StoryDoor& door = s.doors[d];
            const int fx = panels[r].px((door.x0 + door.x1) * 0.5f), fy = panels[r].py((door.z0 + door.z1) * 0.5f);
            if (door.room >= 0 && door.room < rooms) {
                const int tx = panels[door.room].px(door.x), ty = panels[door.room].py(door.z);
                canvas.arrow(fx, fy, tx, ty, kMapDoor);
                canvas.fill(tx - 4, ty - 4, tx + 4, ty + 4, kMapArrival);
            }
            if (text && door.room >= 0 && door.room < rooms)
                printf("  door %d (%s) -> %s at %g %g\n", d, door.mode == kDoorSpace ? "space" : "walk",
                       names[door.room].c_str(), door.x, door.z);
            else if (text)
                printf("  door %d (%s) -> nowhere (no such room)\n", d, door.mode == kDoorSpace ? "space" : "walk");
        }
    }
    // Each give or carry to each need of the same thing: the chain of the story.
    for (int t = 0; t < story.thingCount; ++t) {
        std::string gives, needs;
        for (int r = 0; r < rooms; ++r) {
            const RoomStory& s = story.rooms[r];
            for (int g = 0; g < s.giveCount; ++g) {
                if (s.gives[g].thing != t) continue;
                gives += (gives.empty() ? "" : ", ") + names[r] + " " + kKindNames[s.gives[g].kind] + " " +
                         std::to_string(s.gives[g].index);
                float gx, gz;
                if (!placeOf(room[r], s, s.gives[g].kind, s.gives[g].index, gx, gz)) continue;
                for (int n2 = 0; n2 < rooms; ++n2)
                    for (int n = 0; n < story.rooms[n2].needCount; ++n) {
                        const StoryNeed& need = story.rooms[n2].needs[n];
                        float nx, nz;
                        if (need.thing == t && placeOf(room[n2], story.rooms[n2], need.kind, need.index, nx, nz))
                            canvas.arrow(panels[r].px(gx), panels[r].py(gz), panels[n2].px(nx), panels[n2].py(nz),
                                         kMapNeed);
                    }
            }
            for (int n = 0; n < s.needCount; ++n)
                if (s.needs[n].thing == t)
                    needs += (needs.empty() ? "" : ", ") + names[r] + " " + kKindNames[s.needs[n].kind] + " " +
                             std::to_string(s.needs[n].index) + (s.needs[n].use ? " (uses it)" : "");
        }
        if (text)
            printf("thing %s: given by %s; needed by %s\n", story.things[t].name, gives.empty() ? "nothing" : gives.c_str(),
                   needs.empty() ? "nothing" : needs.c_str());
    }
    if (!canvas.writePng(out.c_str())) {
        report(command.operands[1], 0, kSeverityError, "cannot write the map");
        return 1;
    }
    return 0;
}
