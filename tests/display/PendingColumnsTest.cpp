#include "Display/PendingColumns.h"
#include "Display/SweepColumns.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <vector>

namespace {

constexpr int kW = 8;
constexpr int kH = 3;

// Which columns a run of added columns writes: pixels start at -1 and the
// image's value at (x, y) is x * kH + y, the table the identity; staged,
// the same values come from XRGB columns kept one after another.
std::vector<int> writtenColumns(PendingColumns& pending, bool staged = false)
{
    std::vector<std::int32_t> pixels(kW * kH, -1);
    std::vector<std::uint8_t> image(kW * kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            image[static_cast<std::size_t>(y * kW + x)] = static_cast<std::uint8_t>(x * kH + y);
    std::int32_t table[256];
    std::iota(std::begin(table), std::end(table), 0);
    std::vector<std::int32_t> stagedColumns(kW * kH);
    std::iota(stagedColumns.begin(), stagedColumns.end(), 0);
    SweepColumns columns(pixels.data(), kW, kH);
    if (staged)
        pending.Write(columns, stagedColumns.data());
    else
        pending.Write(columns, image.data(), table);
    std::vector<int> written;
    for (int x = 0; x < kW; ++x) {
        bool whole = true;
        for (int y = 0; y < kH; ++y)
            whole = whole && pixels[static_cast<std::size_t>(y * kW + x)] == x * kH + y;
        if (whole)
            written.push_back(x);
        else
            for (int y = 0; y < kH; ++y)
                EXPECT_EQ(pixels[static_cast<std::size_t>(y * kW + x)], -1) << x << " " << y;
    }
    return written;
}

} // namespace

TEST(PendingColumnsTest, RunsAlongTheRingAreWrittenWhole)
{
    struct Case {
        std::vector<int> added;
        std::vector<int> written;
    };
    const Case cases[] = {
        {{}, {}},
        {{3}, {3}},
        {{3, 4, 5}, {3, 4, 5}},
        {{3, 3, 4}, {3, 4}},
        {{6, 7, 0, 1}, {0, 1, 6, 7}},
        {{5, 6, 7, 0, 1, 2, 3, 4, 5, 6}, {0, 1, 2, 3, 4, 5, 6, 7}},
        // Outside the image: nothing to write.
        {{-1, kW}, {}},
    };
    for (const Case& c : cases) {
        for (bool staged : {false, true}) {
            PendingColumns pending;
            for (int x : c.added)
                EXPECT_TRUE(pending.Add(x, kW)) << x;
            EXPECT_EQ(writtenColumns(pending, staged), c.written) << staged;
            EXPECT_TRUE(pending.Empty());
        }
    }
}

// A gap painted from column x over n columns must find the pending columns
// it covers written first.
TEST(PendingColumnsTest, MeetsTellsWhetherColumnsRoundTheRingArePending)
{
    PendingColumns pending;
    EXPECT_FALSE(pending.Meets(0, kW));
    for (int x : {5, 6, 7, 0})
        ASSERT_TRUE(pending.Add(x, kW));
    const struct {
        int x, n;
        bool meets;
    } cases[] = {
        {1, 4, false}, {1, 5, true}, {4, 1, false}, {4, 2, true}, {0, 1, true},
        {2, 0, false}, {1, kW, true}, {-7, 1, false}, {9, 4, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pending.Meets(c.x, c.n), c.meets) << c.x << " " << c.n;
}

TEST(PendingColumnsTest, AColumnOffTheRunIsRefusedUntilTheRunIsWritten)
{
    PendingColumns pending;
    ASSERT_TRUE(pending.Add(2, kW));
    ASSERT_TRUE(pending.Add(3, kW));
    EXPECT_FALSE(pending.Add(5, kW));
    EXPECT_FALSE(pending.Add(1, kW));
    EXPECT_EQ(writtenColumns(pending), (std::vector<int>{2, 3}));
    EXPECT_TRUE(pending.Add(5, kW));
    pending.Drop();
    EXPECT_TRUE(pending.Empty());
    EXPECT_EQ(writtenColumns(pending), std::vector<int>{});
}
