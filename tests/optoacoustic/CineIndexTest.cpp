/*
 * Checks how a cine index records B-mode and optoacoustic frames and finds them again by time. B
 * frames arrive through the cine block the index is attached to, while optical frames are added by
 * hand. Both are stamped by a clock that the fixture moves, so no test depends on real time. A
 * cine index times the block's frame period gives the time to look up. Other tests cover a ring
 * that overflows, resetting, copying, and detaching from a block.
 */
#include "optoacoustic/OACine.h"

#include "foundation/CriticalSectionLock.h"
#include "sysutil/CineBlock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace {

constexpr int64_t kMs = 1000000;

// A B-mode cine ring of slots - 1 frames with a 10 ms frame period.
class Ring {
public:
    // Each slot takes the 8 bytes of its single line and 6 more, so 20 slots need 280 bytes. The
    // block works in this memory, which therefore has to stay alive and unmoved as long as the
    // block does.
    explicit Ring(unsigned slots, uint64_t period = 10 * kMs) : memory(slots * (kLineSize + 6))
    {
        block.Resize(memory.data(), static_cast<unsigned>(memory.size()));
        block.SetupFrames().SetLines(1).SetLineSize(kLineSize).SetFramePeriod(period);
    }

    // Writes one zeroed frame with the block's lock held. An attached index hears of it during
    // this call, so the clock must be set before it.
    void write(short hwid)
    {
        std::vector<unsigned char> frame(block.GetDataSize(), 0);
        CriticalSectionLock lock(block.GetCriticalSection());
        block.WriteFrame(frame.data(), static_cast<unsigned>(frame.size()), hwid, 0, false);
    }

    static constexpr unsigned kLineSize = 8;
    std::vector<unsigned char> memory;
    CineBlock block;
};

class CineIndexTest : public ::testing::Test {
protected:
    // The index reads this through its lambda. Tests take the value at their start as time zero
    // and place frames relative to it.
    int64_t now = 5000 * kMs;
    // The blocks outlive the index attached to them.
    Ring ring{20};
    // Eleven slots hold ten frames, few enough for a test to overrun.
    Ring full{11};
    Ring slow{20, 20 * kMs};
    OACine cine{[this] { return now; }};

    // B frames at the given milliseconds after the first one.
    void bFramesAt(Ring& ring, const std::vector<int64_t>& times)
    {
        const int64_t start = now;
        short hwid = 1;
        for (int64_t ms : times) {
            now = start + ms * kMs;
            ring.write(hwid++);
        }
    }

    // Takes the start from the caller, because the B frames written before have already moved the
    // clock on.
    void oaFrameAt(int64_t id, int64_t ms, int64_t start)
    {
        now = start + ms * kMs;
        cine.addOAFrame(id);
    }
};

} // namespace

TEST_F(CineIndexTest, RepeatedIdsAreRecordedOnce)
{
    cine.assignBlock(&ring.block);
    const int64_t start = now;
    bFramesAt(ring, {0, 10, 20, 30});
    ring.write(4);  // the same hardware id again
    EXPECT_EQ(cine.getFrameCount(), 4);

    oaFrameAt(100, 5, start);
    oaFrameAt(100, 12, start);  // a repeat: keeps its first time
    oaFrameAt(101, 15, start);
    // Cine index 1 is 10 ms: the first frame later than that is 101, as the
    // repeat of 100 at 12 ms was not recorded.
    EXPECT_EQ(cine.oaFrameIDForTime(1), std::optional<int64_t>(101));
    EXPECT_EQ(cine.oaFrameIDForTime(0), std::optional<int64_t>(100));
}

TEST_F(CineIndexTest, FullRingKeepsItsFramesAndDropsOlderOpticalFrames)
{
    ASSERT_EQ(full.block.GetMaxFrames(), 10u);
    cine.assignBlock(&full.block);
    const int64_t start = now;
    // Frame n comes at n * 10 ms and its optical frame 5 ms later. After 25 writes the ring holds
    // frames 15 to 24.
    for (short frame = 0; frame < 25; ++frame) {
        now = start + frame * 10 * kMs;
        full.write(static_cast<short>(frame + 1));
        ASSERT_LE(cine.getFrameCount(), 10);
        oaFrameAt(1000 + frame, frame * 10 + 5, start);
    }
    EXPECT_EQ(cine.getFrameCount(), 10);
    // The oldest B frame left is frame 15; every optical frame before it
    // is gone, so a time before it finds frame 15's optical frame.
    EXPECT_EQ(cine.oaFrameIDForTime(-1), std::optional<int64_t>(1015));
    // From frame 15 to frame 24 is 90 ms, which is 9 periods of 10 ms, although ten frames are
    // recorded.
    EXPECT_EQ(cine.timerFrameCount(), 9);
}

TEST_F(CineIndexTest, TimerFrameCountSpansTheRecordedFrames)
{
    cine.addBFrame(1, false);
    cine.addBFrame(2, false);
    EXPECT_EQ(cine.timerFrameCount(), 0) << "no frame period without a block";

    struct Case {
        std::vector<int64_t> times;
        int count;
    };
    // The count is the time from first to last frame in whole periods: 40 ms gives 4, and 15 ms is
    // cut to 1. A single frame spans nothing yet counts as 1, and an empty index gives 0.
    for (const Case& c : std::vector<Case>{{{}, 0}, {{0}, 1}, {{0, 10, 20, 40}, 4}, {{0, 15}, 1}}) {
        Ring ring(20);
        OACine index{[this] { return now; }};
        index.assignBlock(&ring.block);
        const int64_t start = now;
        short hwid = 1;
        for (int64_t ms : c.times) {
            now = start + ms * kMs;
            ring.write(hwid++);
        }
        EXPECT_EQ(index.timerFrameCount(), c.count) << c.times.size();
    }
}

TEST_F(CineIndexTest, TimeSearchTakesTheFirstFrameLaterThanTheCineTime)
{
    // An empty index has no optical id to give, but the B position is still a plain 0.
    EXPECT_EQ(cine.oaFrameIDForTime(0), std::nullopt);
    EXPECT_EQ(cine.bFrameIndexForTime(3), 0u);

    cine.assignBlock(&ring.block);
    const int64_t start = now;
    bFramesAt(ring, {0, 10, 20, 30, 40});
    oaFrameAt(1, 3, start);
    oaFrameAt(2, 13, start);
    oaFrameAt(3, 13, start);  // same time as 2
    oaFrameAt(4, 23, start);
    oaFrameAt(5, 33, start);

    struct Case {
        int index;
        unsigned bPosition;
        std::optional<int64_t> oaId;
    };
    // Index -1 stands for -10 ms, before all frames, and finds position 0. Index 4 is 40 ms, the
    // time of the last B frame, so no frame is later: the position is 5, one past the end, and
    // there is no optical id. Callers must allow for both.
    for (const Case& c : std::vector<Case>{{-1, 0, 1},
                                           {0, 1, 1},
                                           {1, 2, 3},  // tie between 2 and 3: the later
                                           {2, 3, 4},
                                           {3, 4, 5},
                                           {4, 5, std::nullopt}}) {
        EXPECT_EQ(cine.bFrameIndexForTime(c.index), c.bPosition) << c.index;
        EXPECT_EQ(cine.oaFrameIDForTime(c.index), c.oaId) << c.index;
    }
}

TEST_F(CineIndexTest, ResetEmptiesTheIndexAndRestartsTheClock)
{
    cine.assignBlock(&ring.block);
    bFramesAt(ring, {0, 10, 20});
    cine.addOAFrame(7);
    // An hour passes before the reset, which puts the old and the new frame times far apart.
    now += 3600000 * kMs;
    cine.reset();
    EXPECT_EQ(cine.getFrameCount(), 0);
    EXPECT_EQ(cine.timerFrameCount(), 0);
    EXPECT_EQ(cine.oaFrameIDForTime(0), std::nullopt);

    // Times now count from the reset: the same ids record again.
    const int64_t start = now;
    bFramesAt(ring, {0, 20});
    oaFrameAt(7, 5, start);
    EXPECT_EQ(cine.getFrameCount(), 2);
    EXPECT_EQ(cine.timerFrameCount(), 2);
    EXPECT_EQ(cine.oaFrameIDForTime(0), std::optional<int64_t>(7));
}

TEST_F(CineIndexTest, AssignmentDetachesFromItsOwnBlockAndCopiesTheFrames)
{
    Ring& mine = ring;
    Ring& theirs = slow;
    cine.assignBlock(&mine.block);
    mine.write(1);

    OACine other{[this] { return now; }};
    other.assignBlock(&theirs.block);
    bFramesAt(theirs, {0, 20, 40, 60});
    other.addOAFrame(9);

    // The recorded frames and the frame period come along, but the attachment does not: afterwards
    // the target hears neither its former block nor the source's.
    cine = other;
    EXPECT_EQ(cine.getFrameCount(), 4);
    // 60 ms at the copied period of 20 ms gives 3. The target's former period of 10 ms would give
    // 6.
    EXPECT_EQ(cine.timerFrameCount(), 3);
    EXPECT_EQ(cine.oaFrameIDForTime(0), std::optional<int64_t>(9));

    mine.write(2);
    theirs.write(5);
    EXPECT_EQ(cine.getFrameCount(), 4);
    EXPECT_EQ(other.getFrameCount(), 5);
}

TEST_F(CineIndexTest, DestroyedIndexNoLongerHearsItsBlock)
{
    // Outlives the index in the inner scope, so the write after that scope would call into a
    // destroyed object if the index had stayed attached.
    Ring local(20);
    {
        OACine index;
        index.assignBlock(&local.block);
        local.write(1);
        EXPECT_EQ(index.getFrameCount(), 1);
    }
    local.write(2);
    OACine next;
    next.assignBlock(&local.block);
    // Assigning null detaches as well, so the third frame is not counted.
    next.assignBlock(nullptr);
    local.write(3);
    EXPECT_EQ(next.getFrameCount(), 0);
}
