#include "screendvr/FrameGrid.h"

#include <gtest/gtest.h>

using namespace std::chrono;

TEST(FrameGridTest, NextFrameTakesTheNextFreeSlotOfTheGrid)
{
    const nanoseconds interval = milliseconds(33);
    const struct {
        const char* situation;
        int64_t frameIndex;
        nanoseconds elapsed;
        int64_t expected;
    } table[] = {
        {"first frame, right at the open", -1, nanoseconds(0), 0},
        {"second frame, on time", 0, interval + microseconds(300), 1},
        {"on time at frame k", 9, 10 * interval + microseconds(500), 10},
        {"encode of 3.5 intervals after frame k", 9, 10 * interval + 7 * interval / 2, 13},
        {"tick a little early stays one past", 9, 10 * interval - microseconds(100), 10},
        {"clock behind the frame index", 20, 5 * interval, 21},
    };
    for (const auto& row : table)
        EXPECT_EQ(kvz::nextFrameIndex(row.frameIndex, row.elapsed, interval), row.expected) << row.situation;
}
