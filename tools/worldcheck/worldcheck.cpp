// worldcheck: reads a world folder the way the game does ("Room.txt", every room
// file it names with their pictures, "terror.txt" with its textures, "run.txt") and
// reports every problem an author would want to know about, one per line on
// standard error as "file:line: error: message" or "file:line: warning: message".
// Line 0 stands for a file that is missing altogether. A summary line on standard
// output ends the run unless -q is given. Exit status 1 when there is an error, 0
// when there are only warnings or nothing at all, 2 for a bad command line.
// Depends on the game's token reader (same item rules as the game), the bitmap
// reader (pictures are opened exactly as the game opens them, its messages
// captured instead of shown), the character readers' count guard, and tools/common
// (reports, command line, the message line's width).
// A file that ends early is reported with what the game then does (reads what is
// missing as zero, or refuses the file), the same whatever blanks follow its last
// item; counts above the character files' maxima (character/count_limit.h) or
// beyond what the rest of the file holds are reported as refusals.
// Limits: once a file ends early or holds an item that does not convert, the rest
// of that file is not checked, since the game reads it out of step from there on.
// At most kMaxReportsPerKind corner and triangle problems are listed one by one.
#include <ctype.h>
#include <errno.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "character/count_limit.h"
#include "command_line.h"
#include "diagnostics.h"
#include "message_line.h"
#include "platform/bitmap.h"
#include "story_check.h"
#include "platform/linux/testing.h"
#include "world/depth_picture.h"
#include "world/room.h"
#include "datafile/token_reader.h"

namespace {

// Rooms the room list may name (the game's record holds ten).
const int kRoomCapacity = 10;
// Problems of one repeated kind (corner bones, undrawn triangles) listed singly.
const int kMaxReportsPerKind = 10;

// What the game does with a file that ends before an item: the two outcomes.
const char* const kReadsZero = "the game reads what is missing as zero";
const char* const kRefusesModel = "the game refuses the model";
// What has been found, reported as it is found through the tools' one report
// function, which prints it and counts it.
struct Report {
    // Reports an error about a line of a file.
    void error(const std::string& file, int line, const char* format, ...) __attribute__((format(printf, 4, 5))) {
        va_list args;
        va_start(args, format);
        pass(file, line, kSeverityError, format, args);
        va_end(args);
    }

    // Reports a warning about a line of a file.
    void warning(const std::string& file, int line, const char* format, ...) __attribute__((format(printf, 4, 5))) {
        va_list args;
        va_start(args, format);
        pass(file, line, kSeverityWarning, format, args);
        va_end(args);
    }

    void pass(const std::string& file, int line, Severity severity, const char* format, va_list args) {
        char message[1024];
        vsnprintf(message, sizeof message, format, args);
        ::report(file.c_str(), line, severity, "%s", message);
    }
};

// The one report of the run.
Report report;

// What the world holds, for the summary line.
struct Tally {
    int rooms, views, triggers, objects;
};

// The one tally of the run.
Tally tally;

// What each room file of the list holds that story files point at, in list order.
std::vector<RoomShape> shapes;

// Warns when a message, as the game shows it, runs past the right edge of the screen.
void checkMessageWidth(const char* word, const std::string& file, int line, const char* what) {
    const int fit = messageLineCharacters();
    const int length = (int)strlen(word);
    if (length > fit)
        report.warning(file, line, "%s is %d characters long; the line on screen holds %d, the rest runs off the screen",
                       what, length, fit);
}

// A data file read item by item through the game's token reader, with its text
// kept to tell each item's line and to show the item that went wrong.
struct DataFile {
    std::string name;
    TokenReader reader;
    std::string text;
    // Offset of the first character of each line after the first.
    std::vector<size_t> lineStarts;
    // Set once the file has ended early or an item failed to convert.
    bool stopped;
    // Line of the item read last.
    int line;
    // What the game does if the file ends before the next item (kReadsZero, ...).
    const char* earlyEnd;

    // Opens the file; false when the game could not open it either.
    bool open(const std::string& fileName) {
        name = fileName;
        reader = TokenReader();
        stopped = false;
        line = 1;
        earlyEnd = kReadsZero;
        if (!reader.open(fileName.c_str())) return false;
        FILE* f = fopen(fileName.c_str(), "rb");
        text.clear();
        if (f) {
            char buffer[4096];
            size_t n;
            while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
            fclose(f);
        }
        lineStarts.clear();
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\n') lineStarts.push_back(i + 1);
        }
        return true;
    }

    void close() { reader.close(); }

    // Line number (from 1) of a byte offset of the file.
    int lineAt(size_t offset) const {
        return 1 + (int)(std::upper_bound(lineStarts.begin(), lineStarts.end(), offset) - lineStarts.begin());
    }

    // Line of the last character that is not whitespace: where an early end shows.
    int lastLine() const {
        size_t end = text.size();
        while (end > 0 && isspace((unsigned char)text[end - 1])) --end;
        return lineAt(end == 0 ? 0 : end - 1);
    }

    // Finds the next item: its start and end offsets; false when only whitespace is left.
    bool nextItem(size_t& start, size_t& end) {
        start = (size_t)reader.position();
        while (start < text.size() && isspace((unsigned char)text[start])) ++start;
        if (start >= text.size()) return false;
        end = start;
        while (end < text.size() && !isspace((unsigned char)text[end])) ++end;
        return true;
    }

    // Reports an early end where what was expected; false from then on.
    bool endedBefore(const char* what) {
        report.error(name, lastLine(), "the file ends before %s; %s", what, earlyEnd);
        stopped = true;
        return false;
    }

    // Reports an item that is not what the game expects there; false from then on.
    bool badItem(size_t start, size_t end, const char* expected, const char* what) {
        const std::string item = text.substr(start, end - start > 40 ? 40 : end - start);
        report.error(name, lineAt(start), "%s: \"%s\" is not %s", what, item.c_str(), expected);
        stopped = true;
        return false;
    }

    // Reads "%i"; warns when a leading 0 makes it octal. False once the file is out of step.
    bool readInt(int& value, const char* what) {
        size_t start, end;
        if (stopped) return false;
        if (!nextItem(start, end)) return endedBefore(what);
        int read = 0;
        if (!reader.readInt(read) || (size_t)reader.position() != end)
            return badItem(start, end, "an integer", what);
        value = read;
        line = lineAt(start);
        size_t digits = start;
        if (text[digits] == '+' || text[digits] == '-') ++digits;
        if (end - digits > 1 && text[digits] == '0' && tolower((unsigned char)text[digits + 1]) != 'x')
            report.warning(name, line, "%s \"%s\" has a leading 0, so it is read as octal (%d)", what,
                           text.substr(start, end - start).c_str(), value);
        return true;
    }

    // Reads "%f". False once the file is out of step.
    bool readFloat(float& value, const char* what) {
        size_t start, end;
        if (stopped) return false;
        if (!nextItem(start, end)) return endedBefore(what);
        float read = 0;
        if (!reader.readFloat(read) || (size_t)reader.position() != end)
            return badItem(start, end, "a number", what);
        value = read;
        line = lineAt(start);
        return true;
    }

    // Reads n floats of one record.
    bool readFloats(float* values, int n, const char* what) {
        for (int i = 0; i < n; ++i)
            if (!readFloat(values[i], what)) return false;
        return true;
    }

    // Reads "%s" into a 256-byte buffer; reports a word the game would cut short.
    bool readWord(char* word, const char* what) {
        size_t start, end;
        if (stopped) return false;
        if (!nextItem(start, end)) return endedBefore(what);
        memset(word, 0, kMaxWordLength + 1);
        reader.readWord(word);
        line = lineAt(start);
        if (end - start > (size_t)kMaxWordLength)
            report.error(name, line, "%s is %d characters long; the game reads at most %d", what,
                         (int)(end - start), kMaxWordLength);
        return true;
    }

    // Reads a count and checks it against the range the game can use.
    bool readCount(int& count, int capacity, const char* what) {
        if (!readInt(count, what)) return false;
        if (count < 0) {
            report.error(name, line, "%s %d is negative", what, count);
            count = 0;
        } else if (capacity >= 0 && count > capacity) {
            report.error(name, line, "%s %d is more than the %d the game holds", what, count, capacity);
        }
        return true;
    }

    // Whether count is within maximum and count items of tokensPerItem tokens each
    // could still follow, as the game's guard asks; reports a refusal when not.
    bool fits(int count, int64_t tokensPerItem, int64_t maximum, const char* what) {
        if (countFitsFile(reader, count, tokensPerItem, maximum)) return true;
        if (countFitsFile(reader, count, tokensPerItem, INT64_MAX))
            report.error(name, line, "%s %d is more than the %lld the game accepts; the game refuses the file",
                         what, count, (long long)maximum);
        else
            report.error(name, line, "%s %d is more than the rest of the file holds; the game refuses the file",
                         what, count);
        stopped = true;
        return false;
    }

    // Warns about items after the last one the game reads.
    void finish(const char* after) {
        size_t start, end;
        if (!stopped && nextItem(start, end))
            report.warning(name, lineAt(start), "items after %s are never read", after);
        close();
    }
};

// Opens a picture as the game would; reports the bitmap reader's message if it fails.
void checkPicture(const char* picture, const DataFile& from, const char* what) {
    platformClearCapturedMessageBoxes();
    BitmapImage* image = readBitmapFile(picture);
    if (image) {
        releaseBitmapImage(image);
        return;
    }
    std::string message = platformCapturedMessageBoxText(0);
    while (!message.empty() && isspace((unsigned char)message.back())) message.pop_back();
    report.error(from.name, from.line, "%s \"%s\" cannot be read: %s", what, picture, message.c_str());
}

// Reads a view's depth picture, when it has one, as the game would; reports why the
// game would go without it.
void checkDepthPicture(const char* picture, const DataFile& from, int view) {
    char name[kMaxWordLength + 8];
    if (!depthFileName(picture, name, sizeof name)) return;
    long badPixel = -1;
    const DepthFileStatus status = readDepthFile(name, nullptr, &badPixel);
    if (status == kDepthFileOk || status == kDepthFileMissing) return;
    std::string where;
    if (badPixel >= 0)
        where = " (pixel " + std::to_string(badPixel % kDepthPictureWidth) + ", " +
                std::to_string(badPixel / kDepthPictureWidth) + " from the bottom left)";
    report.error(from.name, from.line, "depth picture \"%s\" of camera view %d cannot be used: %s%s", name, view,
                 depthFileProblem(status), where.c_str());
}

// Checks one room file, named by the room list at its current line.
void checkRoom(const char* fileName, const DataFile& list) {
    shapes.push_back(RoomShape());
    RoomShape& shape = shapes.back();
    shape.file = fileName;
    DataFile room;
    if (!room.open(fileName)) {
        report.error(list.name, list.line, "room file \"%s\" cannot be opened", fileName);
        return;
    }
    char what[96];
    char word[kMaxWordLength + 1];
    float numbers[6];

    int views = 0;
    if (!room.readCount(views, kMaxViews, "camera view count")) return room.close();
    if (views == 0) report.error(room.name, room.line, "the room has no camera views");
    for (int i = 0; i < views && !room.stopped; ++i) {
        snprintf(what, sizeof what, "the picture of camera view %d", i);
        if (!room.readWord(word, what)) break;
        if (i < kMaxViews) checkPicture(word, room, "picture");
        if (i < kMaxViews) checkDepthPicture(word, room, i);
        snprintf(what, sizeof what, "the rotation and position of camera view %d", i);
        room.readFloats(numbers, 6, what);
    }
    const int usableViews = views < kMaxViews ? views : kMaxViews;
    tally.views += usableViews;

    int triggers = 0;
    if (!room.readCount(triggers, kMaxTriggers, "trigger count")) return room.close();
    tally.triggers += triggers < kMaxTriggers ? triggers : kMaxTriggers;
    for (int i = 0; i < triggers && !room.stopped; ++i) {
        snprintf(what, sizeof what, "the centre and size of trigger %d", i);
        if (!room.readFloats(numbers, 6, what)) break;
        const int boxLine = room.line;
        int kind = 0;
        snprintf(what, sizeof what, "the kind of trigger %d", i);
        if (!room.readInt(kind, what)) break;
        if (i < kMaxTriggers)
            shape.boxes.push_back({{numbers[0], numbers[1], numbers[2]}, {numbers[3], numbers[4], numbers[5]}, kind});
        if (numbers[3] <= 0 || numbers[4] <= 0 || numbers[5] <= 0)
            report.warning(
                room.name, boxLine,
                "trigger %d has a size that is not above 0 on every axis, so nothing ever touches it", i);
        if (kind == kTriggerCamera) {
            int target = 0;
            snprintf(what, sizeof what, "the camera view of camera box %d", i);
            if (!room.readInt(target, what)) break;
            if (target < 0 || target >= usableViews)
                report.error(room.name, room.line, "camera box %d switches to view %d, but the room has %s",
                             i, target,
                             usableViews == 0 ? "no views"
                                              : ("views 0 to " + std::to_string(usableViews - 1)).c_str());
        } else if (kind == kTriggerMessage) {
            snprintf(what, sizeof what, "the message of trigger %d", i);
            if (room.readWord(word, what)) checkMessageWidth(word, room.name, room.line, what);
        } else if (kind != kTriggerSolid) {
            report.warning(room.name, room.line,
                           "trigger %d has kind %d, which does nothing (1 solid, 2 camera, 3 message)", i,
                           kind);
        }
    }

    int objects = 0;
    if (!room.readCount(objects, kMaxObjects, "object count")) return room.close();
    tally.objects += objects < kMaxObjects ? objects : kMaxObjects;
    for (int i = 0; i < objects && !room.stopped; ++i) {
        snprintf(what, sizeof what, "the sprite corners of object %d", i);
        if (!room.readFloats(numbers, 6, what)) break;
        snprintf(what, sizeof what, "the sprite picture of object %d", i);
        if (!room.readWord(word, what)) break;
        if (i < kMaxObjects) checkPicture(word, room, "sprite picture");
        snprintf(what, sizeof what, "the sprite colour of object %d", i);
        if (!room.readFloats(numbers, 4, what)) break;
        for (int f = 0; f < 2; ++f) {
            int flag = 0;
            snprintf(what, sizeof what, "the %s flag of object %d", f ? "textured" : "blend", i);
            if (!room.readInt(flag, what)) break;
            if (flag != 0 && flag != 1)
                report.warning(room.name, room.line, "%s is %d; it should be 0 or 1", what, flag);
        }
        snprintf(what, sizeof what, "the examination box of object %d", i);
        if (!room.readFloats(numbers, 6, what)) break;
        snprintf(what, sizeof what, "the message of object %d", i);
        if (room.readWord(word, what)) checkMessageWidth(word, room.name, room.line, what);
    }
    shape.objectCount = objects < kMaxObjects ? objects : kMaxObjects;
    shape.read = !room.stopped;
    room.finish("the last object");
}

// Checks "Room.txt" and every room it names.
void checkRoomList() {
    DataFile list;
    if (!list.open("Room.txt")) {
        report.error("Room.txt", 0, "the room list is missing, so the game has no rooms");
        return;
    }
    int rooms = 0;
    list.earlyEnd = "the game loads no room for a name it lacks";
    if (!list.readCount(rooms, kRoomCapacity, "room count")) return list.close();
    if (rooms == 0) report.error(list.name, list.line, "the list names no rooms; play takes place in room 0");
    for (int i = 0; i < rooms; ++i) {
        char name[kMaxWordLength + 1];
        char what[64];
        snprintf(what, sizeof what, "the file name of room %d", i);
        if (!list.readWord(name, what)) break;
        if (i < kRoomCapacity) {
            checkRoom(name, list);
            ++tally.rooms;
        }
    }
    list.finish("the last room name");
}

// One triangle corner as the checker keeps it: its bone and where it was read.
struct CornerRef {
    int bone;
    int line;
};

// Checks "terror.txt"; returns the model's bone count, or -1 when it is unknown.
int checkModel() {
    DataFile model;
    if (!model.open("terror.txt")) {
        report.error("terror.txt", 0, "the character model is missing, so no character is drawn");
        return -1;
    }
    char what[96];
    float numbers[6];
    int triangles = 0;
    model.earlyEnd = kRefusesModel;
    if (!model.readCount(triangles, -1, "triangle count") ||
        !model.fits(triangles, 18, kMaxModelTriangles, "triangle count")) {
        model.close();
        return -1;
    }
    std::vector<CornerRef> corners;
    for (int i = 0; i < 3 * triangles && !model.stopped; ++i) {
        int bone = 0;
        snprintf(what, sizeof what, "the bone of corner %d of triangle %d", i % 3, i / 3);
        if (!model.readInt(bone, what)) break;
        corners.push_back({bone, model.line});
        snprintf(what, sizeof what, "the position and texture coordinate of corner %d of triangle %d", i % 3,
                 i / 3);
        model.readFloats(numbers, 5, what);
    }

    // Without triangles, nothing the file ends before is an index the game must refuse.
    if (triangles == 0) model.earlyEnd = kReadsZero;
    std::vector<bool> drawn(triangles, false);
    int groups = 0;
    int badTriangles = 0;
    if (model.readCount(groups, -1, "texture group count") && model.fits(groups, 2, kMaxTextureGroups, "texture group count")) {
        for (int g = 0; g < groups && !model.stopped; ++g) {
            char word[kMaxWordLength + 1];
            snprintf(what, sizeof what, "the texture of group %d", g);
            if (!model.readWord(word, what)) break;
            checkPicture(word, model, "texture");
            int count = 0;
            snprintf(what, sizeof what, "the triangle count of group %d", g);
            if (!model.readCount(count, -1, what) || !model.fits(count, 1, kMaxGroupTriangles, what)) break;
            for (int i = 0; i < count; ++i) {
                int triangle = 0;
                snprintf(what, sizeof what, "triangle %d of group %d", i, g);
                // An index the file lacks is out of range to the game.
                const char* section = model.earlyEnd;
                model.earlyEnd = kRefusesModel;
                const bool read = model.readInt(triangle, what);
                model.earlyEnd = section;
                if (!read) break;
                if (triangle >= 0 && triangle < triangles) {
                    drawn[triangle] = true;
                } else if (++badTriangles <= kMaxReportsPerKind) {
                    report.error(model.name, model.line,
                                 "group %d lists triangle %d; the model has %d triangles", g, triangle,
                                 triangles);
                }
            }
        }
    }
    if (badTriangles > kMaxReportsPerKind)
        report.error(model.name, model.line, "%d more triangle indices of the groups are out of range",
                     badTriangles - kMaxReportsPerKind);

    int bones = 0;
    if (!model.readCount(bones, -1, "bone count") || !model.fits(bones, 7, kMaxModelBones, "bone count")) {
        model.close();
        return -1;
    }
    // A parent the file lacks is a root to the game; translations and rotations zero.
    model.earlyEnd = kReadsZero;
    for (int b = 0; b < bones && !model.stopped; ++b) {
        int parent = 0;
        snprintf(what, sizeof what, "the parent of bone %d", b);
        if (!model.readInt(parent, what)) break;
        if (parent < -1 || parent >= bones)
            report.error(model.name, model.line,
                         "bone %d has parent %d, which is not -1 or a bone of the model", b, parent);
        else if (parent == b)
            report.error(model.name, model.line, "bone %d is its own parent", b);
        else if (parent > b)
            report.error(model.name, model.line,
                         "bone %d has parent %d, listed after it; parents must come first", b, parent);
        snprintf(what, sizeof what, "the translation and rotation of bone %d", b);
        model.readFloats(numbers, 6, what);
    }
    if (triangles > 0 && bones == 0 && !model.stopped)
        report.error(model.name, model.line, "the model has triangles but no bones");

    int badCorners = 0;
    for (size_t i = 0; i < corners.size() && bones > 0; ++i) {
        const int bone = corners[i].bone;
        if (bone >= 0 && bone < bones) continue;
        if (++badCorners <= kMaxReportsPerKind)
            report.error(model.name, corners[i].line,
                         "corner %d of triangle %d follows bone %d; the model has %d bones", (int)(i % 3),
                         (int)(i / 3), bone, bones);
    }
    if (badCorners > kMaxReportsPerKind)
        report.error(model.name, model.line, "%d more corners follow bones that do not exist",
                     badCorners - kMaxReportsPerKind);

    int undrawn = 0;
    int firstUndrawn = -1;
    for (int t = 0; t < triangles && !model.stopped; ++t) {
        if (drawn[t]) continue;
        if (undrawn++ == 0) firstUndrawn = t;
    }
    if (undrawn > 0 && 3 * (size_t)firstUndrawn < corners.size())
        report.warning(model.name, corners[3 * firstUndrawn].line,
                       "%d triangle(s) are in no texture group and are never drawn, the first is triangle %d",
                       undrawn, firstUndrawn);
    model.finish("the last bone");
    return bones;
}

// Checks "run.txt" against a model of modelBones bones (-1 when unknown).
void checkAnimation(int modelBones) {
    DataFile run;
    if (!run.open("run.txt")) {
        report.error("run.txt", 0, "the animation is missing, so the character never moves");
        return;
    }
    int bones = 0;
    int keyframes = 0;
    run.earlyEnd = "the game reads no keyframes";
    if (!run.readCount(bones, -1, "bones per keyframe")) return run.close();
    const int bonesLine = run.line;
    if (!run.readCount(keyframes, -1, "keyframe count")) return run.close();
    if (keyframes == 0) report.error(run.name, run.line, "the animation has no keyframes");
    if (keyframes > 0 && bones == 0) report.error(run.name, bonesLine, "the keyframes have no bones");
    if (modelBones >= 0 && bones > modelBones)
        report.error(run.name, bonesLine, "the keyframes have %d bones, but the model has only %d", bones,
                     modelBones);
    else if (modelBones >= 0 && bones < modelBones && keyframes > 0)
        report.warning(run.name, bonesLine,
                       "the keyframes pose %d of the model's %d bones; the rest stay in their bind pose",
                       bones, modelBones);
    // Keyframes that fit the file hold their bones too; only the maximum is left to ask.
    if (keyframes > 0 && bones > kMaxKeyframeBones) {
        report.error(run.name, bonesLine, "bones per keyframe %d is more than the %d the game accepts; the game refuses the file",
                     bones, kMaxKeyframeBones);
        return run.close();
    }
    if (keyframes > 0 && bones > 0 && !run.fits(keyframes, 6 * (int64_t)bones, kMaxKeyframes, "keyframe count"))
        return run.close();
    run.earlyEnd = kReadsZero;
    bool rootWarned = false;
    for (int k = 0; k < keyframes && !run.stopped; ++k) {
        for (int b = 0; b < bones && !run.stopped; ++b) {
            float numbers[6] = {};
            char what[80];
            snprintf(what, sizeof what, "the translation and rotation of bone %d in keyframe %d", b, k);
            if (!run.readFloats(numbers, 6, what)) break;
            if (b == 0 && !rootWarned && (numbers[0] != 0 || numbers[1] != 0 || numbers[2] != 0)) {
                report.warning(run.name, run.line,
                               "bone 0 is moved in keyframe %d, but the game always keeps it at the origin",
                               k);
                rootWarned = true;
            }
        }
    }
    run.finish("the last keyframe");
}

// The options worldcheck takes.
const ToolOption kOptions[] = {
    {"-q", nullptr, "print nothing when all is well (problems are still reported)"},
};

// worldcheck's usage line and --help text.
const ToolUsage kUsage = {
    "worldcheck", "[FOLDER]",
    "Reads a world folder (default: the current folder) the way the game reads it:\n"
    "Room.txt, every room file it names with their pictures, terror.txt with its\n"
    "textures and run.txt. Reports every problem as file:line: error|warning: message.\n"
    "Exit status 1 when there is an error, 0 otherwise, 2 for a bad command line.\n",
    kOptions, 1, 0, 1};

}  // namespace

int main(int argc, char** argv) {
    CommandLine command;
    int status = 0;
    if (!readCommandLine(argc, argv, kUsage, command, status)) return status;
    const char* folder = command.operands.empty() ? "." : command.operands[0];
    if (chdir(folder) != 0) {
        ::report(folder, 0, kSeverityError, "cannot enter the world folder: %s", strerror(errno));
        return 2;
    }
    platformCaptureMessageBoxes(true);
    checkRoomList();
    const int stories = checkStories(shapes);
    checkAnimation(checkModel());
    if (!command.has("-q") || reportedErrors() > 0)
        printf("worldcheck: %s: %s, %s, %s, %s%s; %s\n", folder, counted(tally.rooms, "room", "rooms").c_str(),
               counted(tally.views, "view", "views").c_str(),
               counted(tally.triggers, "trigger box", "trigger boxes").c_str(),
               counted(tally.objects, "object", "objects").c_str(),
               stories ? (", " + counted(stories, "story file", "story files")).c_str() : "", reportCounts().c_str());
    return reportedErrors() ? 1 : 0;
}
