// worldcheck's check of the side files the game reads beside its own files, each by
// the game's own reader, what it prints reported at its file:line: each room's
// ".sound" file with the WAV files it names (one sound bank for the world, as in the
// game, so a WAV two rooms share is reported once), the animation's ".steps" file,
// and "Settings.txt" (a value the game does not take, and a name it does not know,
// are warnings: the game plays on with the setting off). Depends on
// game_messages.h, the sound readers (sound/room_sounds.h, sound/steps_file.h,
// sound/side_file.h) and world/world_settings.h.
#include <string>
#include <utility>
#include <vector>

#include "game_messages.h"
#include "platform/regular_file.h"
#include "sound/bank.h"
#include "sound/room_sounds.h"
#include "sound/side_file.h"
#include "sound/steps_file.h"
#include "world/world_settings.h"
#include "worldcheck.h"

namespace {

// The animation file whose ".steps" file the game reads.
const char kAnimation[] = "run.txt";

// Every word of a side file with the line it is on, by the game's line reader.
std::vector<std::pair<std::string, int>> wordsOf(const char* fileName) {
    static SideFile file;
    std::vector<std::pair<std::string, int>> words;
    gameMessagesOf([&] {
        if (!file.open(fileName)) return;
        SideFileLine line;
        bool bad = false;
        while (file.next(line, bad))
            for (int w = 0; w < line.wordCount; ++w) words.push_back({line.words[w], line.number});
    });
    return words;
}

}  // namespace

void checkSideFiles(const std::vector<RoomShape>& rooms) {
    static SoundBank bank;
    static RoomSounds sounds;
    for (const RoomShape& room : rooms) {
        char name[kMaxSideWordLength + 16];
        if (!sideFileName(room.file.c_str(), ".sound", name, sizeof name)) continue;
        const std::vector<std::string> said = gameMessagesOf([&] { sounds.read(name, bank); });
        if (said.empty()) continue;
        const std::vector<std::pair<std::string, int>> words = wordsOf(name);
        for (const std::string& m : said) reportGameMessage(m, kSeverityError, name, words);
    }
    bank.clear();

    char steps[64];
    static StepKeyframes marks;
    if (sideFileName(kAnimation, ".steps", steps, sizeof steps))
        for (const std::string& m : gameMessagesOf([&] { marks.read(steps); })) reportGameMessage(m, kSeverityError);

    WorldSettings settings;
    for (const std::string& m : gameMessagesOf([&] { settings.load(kWorldSettingsFile, true); }))
        reportGameMessage(m, kSeverityWarning);
}
