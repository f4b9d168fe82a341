// The depth reader's worker on real files: it reads the room in play first and then
// other rooms' pictures up to its read-ahead bound, each into the picture it belongs
// to; a picture beyond the bound is read by its first use instead; following another
// room reads that room's and gives back what the rooms left hold beyond the bound,
// so a walk through every room ends holding what it started with; a picture the frame wants while the worker reads it is
// waited for, never read twice; and stopping leaves nothing half read.
#include <gtest/gtest.h>

#include <vector>

#include "depth_write.h"
#include "support/gl_context.h"
#include "world/depth_reader.h"

namespace {

const int kRooms = 3, kViews = 3;

// Room r, view v's file: every distance 2 + r * kViews + v.
float distanceOf(int r, int v) { return 2.0f + (float)(r * kViews + v); }

void nameEveryPicture() {
    resetGame();
    for (int r = 0; r < kRooms; ++r) {
        for (int v = 0; v < kViews; ++v) {
            char name[64];
            snprintf(name, sizeof name, "dr-%d-%d.depth", r, v);
            static std::vector<float> d;
            d.assign((size_t)kDepthPictureWidth * kDepthPictureHeight, distanceOf(r, v));
            static bool written[kRooms][kViews];
            if (!written[r][v]) writeDepthPicture(name, kDepthPictureWidth, kDepthPictureHeight, d.data());
            written[r][v] = true;
            game.rooms[r].views[v].depth.name(name);
        }
    }
}

// Which pictures are read (1), waiting (0), as "room: views" rows.
std::string readMap() {
    std::string map;
    for (int r = 0; r < kRooms; ++r) {
        for (int v = 0; v < kViews; ++v) map += game.rooms[r].views[v].depth.readState() == kDepthDone ? '1' : '0';
        map += r + 1 < kRooms ? " " : "";
    }
    return map;
}

void expectRightValues() {
    for (int r = 0; r < kRooms; ++r) {
        for (int v = 0; v < kViews; ++v) {
            DepthPicture& picture = game.rooms[r].views[v].depth;
            ASSERT_TRUE(picture.prepare()) << r << " " << v;
            for (size_t i : {(size_t)0, (size_t)400000, (size_t)kDepthPictureWidth * kDepthPictureHeight - 1})
                EXPECT_NEAR(picture.windowDepthAt(i), windowDepthOfDistance(distanceOf(r, v)), 1e-7) << r << " " << v;
        }
    }
}

TEST(DepthReader, ReadsTheRoomInPlayThenOthersUpToItsBound) {
    nameEveryPicture();
    ASSERT_TRUE(startDepthReader(game.rooms, kRooms, 2));
    followDepthReader(0, 1);
    waitForDepthReaderIdle();
    EXPECT_EQ(readMap(), "111 110 000");
    EXPECT_EQ(depthReaderReadCount(), 5);
    // Entering room 2 reads its views; room 1, the nearest, keeps the bound's two,
    // and room 0, left beyond the bound, gives its pictures back.
    followDepthReader(2, 2);
    waitForDepthReaderIdle();
    EXPECT_EQ(readMap(), "000 110 111");
    EXPECT_EQ(depthReaderReadCount(), 8);
    // A first use of one given back or never read reads it there and then.
    expectRightValues();
    EXPECT_EQ(readMap(), "111 111 111");
    EXPECT_EQ(depthReaderReadCount(), 8);
    stopDepthReader();
    resetGame();
}

TEST(DepthReader, AWalkThroughEveryRoomHoldsTheRoomInPlayAndTheBoundOnly) {
    nameEveryPicture();
    ASSERT_TRUE(startDepthReader(game.rooms, kRooms, 2));
    // The room in play, then the nearest rooms in the list, the next before the one before.
    const struct {
        int room;
        const char* held;
    } walk[] = {{0, "111 110 000"}, {1, "000 111 110"}, {2, "000 110 111"}, {1, "000 111 110"}, {0, "111 110 000"}};
    for (const auto& step : walk) {
        followDepthReader(step.room, 0);
        waitForDepthReaderIdle();
        EXPECT_EQ(readMap(), step.held) << "in room " << step.room;
    }
    // What was given back and read again holds the right values.
    expectRightValues();
    stopDepthReader();
    resetGame();
}

TEST(DepthReader, TheFrameWaitsForWhatTheWorkerReadsAndStopLeavesNothingHalfRead) {
    for (int round = 0; round < 5; ++round) {
        nameEveryPicture();
        ASSERT_TRUE(startDepthReader(game.rooms, kRooms));
        followDepthReader(round % kRooms, round % kViews);
        // The frame wants pictures at once, racing the worker for them.
        expectRightValues();
        EXPECT_LE(depthReaderReadCount(), kRooms * kViews);
        stopDepthReader();
        EXPECT_EQ(readMap(), "111 111 111");
    }
    // Stopped in the middle of its reading, no picture is left being read.
    nameEveryPicture();
    ASSERT_TRUE(startDepthReader(game.rooms, kRooms));
    stopDepthReader();
    for (int r = 0; r < kRooms; ++r)
        for (int v = 0; v < kViews; ++v) EXPECT_NE(game.rooms[r].views[v].depth.readState(), kDepthReading);
    expectRightValues();
    resetGame();
}

}  // namespace
