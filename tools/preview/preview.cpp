// preview: draws one camera view of a room file as the game shows it, with every
// trigger box as a wireframe in the colour of its kind (solid red, camera blue,
// message yellow, object zone green, other kinds grey), the door areas of the
// room's story file (".story" beside it) in cyan and the player's box where play
// starts in magenta (at the origin in the world's first room, at each door's arrival
// place in a later room), into a PNG. Pictures are read from the room file's folder, as the
// game reads them from the world folder; OUT.png is taken from where it is run.
// With --depth it draws the view's depth picture (the ".depth" file beside its
// background) as grey instead, the nearest scenery white.
// Usage: preview [-q] [--depth] ROOM_FILE VIEW OUT.png
// Nothing is written when the room file cannot be read, the view is not one of the
// room's, a picture it names cannot be read or, with --depth, the view's depth
// picture is missing or one the game would refuse; each problem is reported as
// "file:line: error: message" and the exit status is 1 (2 for a bad command line).
// Depends on the game library (Room::load, Room::draw, the bitmap reader, the depth
// picture reader) and tools/common. Limits: the room file is walked leniently for
// its picture names; worldcheck is the tool that checks a room file item by item.
#include <ctype.h>
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "input_file.h"  // every file read within its bound, never a FIFO
#include "command_line.h"
#include "diagnostics.h"
#include "image_write.h"
#include "platform/bitmap.h"
#include "platform/linux/testing.h"
#include "datafile/token_reader.h"  // the room list, for the room's number
#include "preview_depth.h"
#include "preview_draw.h"
#include "tool_gl.h"
#include "story/story.h"  // the doors that lead into a later room

namespace {

// A picture a room file names, and the line it is named on.
struct NamedPicture {
    std::string name;
    int line;
};

// What the walk over a room file found: its view count and every picture it names.
struct RoomPictures {
    int viewCount;
    int viewCountLine;
    std::vector<NamedPicture> pictures;
};

// The whitespace-separated items of a text with the line each starts on.
struct Items {
    std::vector<std::string> words;
    std::vector<int> lines;
    size_t next = 0;

    // Whether another item is left.
    bool more() const { return next < words.size(); }
    // Reads an integer as the game's "%i" does; false when the next item is not one.
    bool integer(long& value) {
        if (!more()) return false;
        char* end = nullptr;
        value = strtol(words[next].c_str(), &end, 0);
        if (*end) return false;
        ++next;
        return true;
    }
    // Skips n numbers; false when the file ends first.
    bool skip(int n) {
        next += n;
        return next <= words.size();
    }
};

// Walks a room file for its view count and picture names; false, with why, if it
// cannot be read (a regular file of at most the room reader's bound).
bool walkRoomFile(const char* fileName, RoomPictures& found, std::string& why) {
    FILE* f = openInputFile(fileName, kMaxToolTextFileBytes, why);
    if (!f) return false;
    Items items;
    std::string word;
    int line = 1, wordLine = 1;
    for (int c; (c = fgetc(f)) != EOF;) {
        if (isspace(c)) {
            if (!word.empty()) {
                items.words.push_back(word);
                items.lines.push_back(wordLine);
                word.clear();
            }
            if (c == '\n') ++line;
        } else {
            if (word.empty()) wordLine = line;
            word += (char)c;
        }
    }
    if (!word.empty()) {
        items.words.push_back(word);
        items.lines.push_back(wordLine);
    }
    fclose(f);
    found.viewCount = 0;
    found.viewCountLine = items.lines.empty() ? 1 : items.lines[0];
    long views = 0, triggers = 0, objects = 0;
    if (!items.integer(views)) return true;
    found.viewCount = (int)views;
    for (long i = 0; i < views && i < kMaxViews && items.more(); ++i) {
        found.pictures.push_back({items.words[items.next], items.lines[items.next]});
        if (!items.skip(7)) return true;
    }
    if (!items.integer(triggers)) return true;
    for (long i = 0; i < triggers && i < kMaxTriggers; ++i) {
        long kind = 0;
        if (!items.skip(6) || !items.integer(kind)) return true;
        if ((kind == kTriggerCamera || kind == kTriggerMessage) && !items.skip(1)) return true;
    }
    if (!items.integer(objects)) return true;
    for (long i = 0; i < objects && i < kMaxObjects; ++i) {
        if (!items.skip(6) || !items.more()) return true;
        found.pictures.push_back({items.words[items.next], items.lines[items.next]});
        if (!items.skip(1 + 4 + 2 + 6 + 1)) return true;
    }
    return true;
}

// The folder part of a path ("." for none).
std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The first word of a text file that is not in a '#' comment; false when the file
// cannot be read.
bool firstWord(const char* fileName, std::string& first) {
    std::string why;
    FILE* f = openInputFile(fileName, kMaxSceneFileBytes, why);
    if (!f) return false;
    char line[4096];
    first.clear();
    while (first.empty() && fgets(line, sizeof line, f)) {
        char* hash = strchr(line, '#');
        if (hash) *hash = 0;
        char word[4096] = "";
        if (sscanf(line, "%4095s", word) == 1) first = word;
    }
    fclose(f);
    return true;
}

// The room file a scene file's room line names, or "" when it names none.
std::string sceneRoomFile(const char* sceneFile) {
    std::string why;
    FILE* f = openInputFile(sceneFile, kMaxSceneFileBytes, why);
    if (!f) return "";
    char line[4096];
    std::string room;
    while (room.empty() && fgets(line, sizeof line, f)) {
        char a[4096] = "", b[4096] = "";
        if (sscanf(line, "%4095s %4095s", a, b) == 2 && !strcmp(a, "room")) room = b;
    }
    fclose(f);
    return room;
}

// Reports a first operand that is a folder or a scene file instead of a room file,
// saying which file to give; false when it did.
bool isRoomFile(const char* roomFile) {
    struct stat info;
    if (stat(roomFile, &info) == 0 && S_ISDIR(info.st_mode)) {
        std::string rooms;
        const std::string list = std::string(roomFile) + "/Room.txt";
        std::string why;
        if (FILE* f = openInputFile(list, kMaxToolTextFileBytes, why)) {
            char word[256];
            int count = 0;
            if (fscanf(f, "%d", &count) == 1)
                for (int i = 0; i < count && i < 16 && fscanf(f, "%255s", word) == 1; ++i)
                    rooms += (rooms.empty() ? "" : ", ") + std::string(roomFile) + "/" + word;
            fclose(f);
        }
        report(roomFile, 0, kSeverityError, "this is a folder; give a room file in it%s%s%s", rooms.empty() ? "" : " (",
               rooms.c_str(), rooms.empty() ? "" : ")");
        return false;
    }
    std::string first;
    const size_t n = strlen(roomFile);
    const bool sceneSuffix = n > 6 && !strcmp(roomFile + n - 6, ".scene");
    if (!firstWord(roomFile, first)) return true;
    // Scene files start with their room line, or with the materials before it.
    if (!sceneSuffix && first != "room" && first != "material") return true;
    const std::string room = sceneRoomFile(roomFile);
    report(roomFile, 0, kSeverityError,
           "this is a scene file; give the room file roombuild wrote from it%s%s%s, in the world folder",
           room.empty() ? "" : " (", room.c_str(), room.empty() ? "" : ")");
    return false;
}

// The options preview takes.
const ToolOption kOptions[] = {
    {"-q", nullptr, "print nothing when all is well (problems are still reported)"},
    {"--depth", nullptr, "draw the view's depth picture as grey (nearest white) instead"},
};

// preview's usage line and --help text.
const ToolUsage kUsage = {
    "preview", "ROOM_FILE VIEW OUT.png",
    "Draws view VIEW of a room file as the game shows it, with every trigger box as a\n"
    "wireframe (solid red, camera blue, message yellow, object zone green, other kinds\n"
    "grey, doors of the room's story file cyan, the player's start magenta), into a\n"
    "PNG. The pictures are read from the room file's folder. Nothing is written if the room file, the view or a picture\n"
    "is wrong. With --depth the view's depth picture (the .depth file beside its\n"
    "background) is drawn as grey instead, and it must be there and sound. The room\n"
    "file and its story file must be regular files of at most 1 MB, the pictures\n"
    "within the game's bounds (a FIFO or device is refused unopened).\n"
    "Exit status 0 when written, 1 on errors, 2 for a bad command line.\n",
    kOptions, 2, 3, 3};

// Opens every picture the room file names as the game would; reports each one the
// bitmap reader refuses, with its message.
void checkPictures(const char* roomFile, const RoomPictures& found) {
    platformCaptureMessageBoxes(true);
    for (const NamedPicture& picture : found.pictures) {
        platformClearCapturedMessageBoxes();
        BitmapImage* image = readBitmapFile(picture.name.c_str());
        if (image) {
            releaseBitmapImage(image);
            continue;
        }
        std::string message = platformCapturedMessageBoxText(0);
        while (!message.empty() && isspace((unsigned char)message.back())) message.pop_back();
        // The reader's box names the file first; the report has named it already.
        const std::string named = picture.name + ": ";
        if (message.compare(0, named.size(), named) == 0) message.erase(0, named.size());
        report(roomFile, picture.line, kSeverityError, "picture \"%s\" cannot be read: %s", picture.name.c_str(),
               message.c_str());
    }
}

// With --depth: reads the view's depth picture as the game would; reports why it
// cannot be used, or that the room file names no picture for the view.
void checkDepthPicture(const char* roomFile, const RoomPictures& found, long view, bool depth) {
    if (!depth) return;
    // The view's picture is the view-th one the walk found, when the file names it.
    if (view >= (long)found.pictures.size()) {
        report(roomFile, found.viewCountLine, kSeverityError, "the room file ends before the picture of view %ld", view);
        return;
    }
    const NamedPicture& picture = found.pictures[view];
    std::vector<char> name(picture.name.size() + 8);
    depthFileName(picture.name.c_str(), name.data(), name.size());
    long badPixel = -1;
    const DepthFileStatus depthStatus = readDepthFile(name.data(), nullptr, &badPixel);
    if (depthStatus == kDepthFileOk) return;
    std::string where;
    if (badPixel >= 0)
        where = " (pixel " + std::to_string(badPixel % kDepthPictureWidth) + ", " +
                std::to_string(badPixel / kDepthPictureWidth) + " from the bottom left)";
    report(roomFile, picture.line, kSeverityError, "depth picture \"%s\" of view %ld cannot be used: %s%s", name.data(),
           view, depthFileProblem(depthStatus), where.c_str());
}

// Where play starts in a room of the world in the current folder: the origin for
// room 0 (or a room Room.txt does not list), else where each door of the world's
// story files into it puts the player, read by the game's story reader.
std::vector<std::pair<float, float>> startsOf(const std::string& roomFile) {
    std::vector<std::pair<float, float>> starts;
    std::vector<std::string> rooms;
    TokenReader list = {};
    if (list.open("Room.txt")) {
        int count = 0;
        list.readInt(count);
        char name[kMaxWordLength + 1];
        for (int i = 0; i < count && i < kMaxRoomsInStory && list.readWord(name); ++i) rooms.push_back(name);
        list.close();
    }
    int index = -1;
    for (size_t i = 0; i < rooms.size() && index < 0; ++i)
        if (rooms[i] == roomFile) index = (int)i;
    if (index <= 0) return {{0.0f, 0.0f}};
    static Story story;
    story = Story();
    for (size_t i = 0; i < rooms.size(); ++i) story.load((int)i, rooms[i].c_str());
    for (size_t r = 0; r < rooms.size(); ++r)
        for (int d = 0; d < story.rooms[r].doorCount; ++d)
            if (story.rooms[r].doors[d].room == index)
                starts.push_back({story.rooms[r].doors[d].x, story.rooms[r].doors[d].z});
    return starts;
}

// Draws the view (or its depth picture) through the game's own room and writes the
// PNG; the exit status (reported on failure).
int drawAndWrite(const CommandLine& command, const std::string& roomInFolder, long view, bool depth,
                 const std::string& out) {
    const char* roomFile = command.operands[0];
    if (!toolGLContext()) {
        report(roomFile, 0, kSeverityError, "no OpenGL context to draw with");
        return 1;
    }
    static Room room;
    room.load(roomInFolder.c_str());
    // Checked above; the game's own reading of it is what is drawn.
    if (depth && !room.views[view].depth.prepare()) {
        report(roomFile, 0, kSeverityError, "the game did not take the depth picture of view %ld", view);
        return 1;
    }
    // The doors of the room's story file, when it has one ("hall.txt" -> "hall.story").
    std::string storyName = roomInFolder;
    const size_t dot = storyName.rfind('.');
    if (dot != std::string::npos) storyName.erase(dot);
    const std::vector<TriggerBox> doors = readStoryDoors((storyName + ".story").c_str());
    const std::vector<std::pair<float, float>> starts = startsOf(roomInFolder);
    const std::vector<uint8_t> frame =
        depth ? depthAsGrey(room.views[view].depth) : renderPreview(room, (int)view, doors, starts);
    if (!writePng(out.c_str(), 1024, 768, frame.data())) {
        report(command.operands[2], 0, kSeverityError, "cannot write the picture: %s", strerror(errno));
        remove(out.c_str());
        return 1;
    }
    if (!command.has("-q"))
        printf(depth ? "preview: %s: depth picture of view %ld of %s\n" : "preview: %s: view %ld of %s with %s%s%s\n",
               command.operands[2], view, roomFile,
               counted(room.triggerCount < kMaxTriggers ? room.triggerCount : kMaxTriggers, "trigger box", "trigger boxes").c_str(),
               doors.empty() ? " and " : ", ",
               (counted(room.objectCount < kMaxObjects ? room.objectCount : kMaxObjects, "object zone", "object zones") +
                (doors.empty() ? "" : " and " + counted((int)doors.size(), "door", "doors")))
                   .c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CommandLine command;
    int status = 0;
    if (!readCommandLine(argc, argv, kUsage, command, status)) return status;
    const char* roomFile = command.operands[0];
    const char* viewText = command.operands[1];
    std::string out = command.operands[2];
    const bool depth = command.has("--depth");
    char* end = nullptr;
    const long view = strtol(viewText, &end, 10);
    if (!*viewText || *end || view < 0) {
        fprintf(stderr, "preview: error: the view is a number from 0 up, not '%s'\n", viewText);
        printUsage(kUsage, stderr);
        return 2;
    }
    if (!isRoomFile(roomFile)) return 1;
    RoomPictures found;
    std::string why;
    if (!walkRoomFile(roomFile, found, why)) {
        report(roomFile, 0, kSeverityError, "cannot open the room file: %s", why.c_str());
        return 1;
    }
    if (view >= found.viewCount || view >= kMaxViews) {
        const int usable = found.viewCount < kMaxViews ? found.viewCount : kMaxViews;
        report(roomFile, found.viewCountLine, kSeverityError, "view %ld does not exist; the room has %s", view,
               usable <= 0 ? "no views" : usable == 1 ? "only view 0" : ("views 0 to " + std::to_string(usable - 1)).c_str());
        return 1;
    }
    // The output is named from where the tool runs; the pictures from the room's folder.
    char here[PATH_MAX];
    if (out[0] != '/' && getcwd(here, sizeof here)) out = std::string(here) + "/" + out;
    const std::string roomName = roomFile;
    const std::string folder = folderOf(roomName);
    const std::string roomInFolder = roomName.substr(roomName.rfind('/') == std::string::npos ? 0 : roomName.rfind('/') + 1);
    if (chdir(folder.c_str()) != 0) {
        report(roomFile, 0, kSeverityError, "cannot enter the room file's folder: %s", strerror(errno));
        return 1;
    }
    checkPictures(roomFile, found);
    checkDepthPicture(roomFile, found, view, depth);
    if (reportedErrors() > 0) {
        fprintf(stderr, "preview: nothing written; %s\n", reportCounts().c_str());
        return 1;
    }
    return drawAndWrite(command, roomInFolder, view, depth, out);
}
