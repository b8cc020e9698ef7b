#include "lumbo-image/checks/ArrivalPace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <vector>

using lumbo_image::ArrivalPace;

namespace {

// Things made every 10 ms (100 a second), coming at the times given in ms.
double paceOf(const std::vector<double>& milliseconds)
{
    ArrivalPace pace;
    const ArrivalPace::Time start{};
    for (const double ms : milliseconds)
        pace.add(start + std::chrono::microseconds(static_cast<long long>(ms * 1000)));
    return pace.perSecond();
}

std::vector<double> steady(int count)
{
    std::vector<double> times;
    for (int i = 0; i < count; ++i)
        times.push_back(i * 10);
    return times;
}

} // namespace

// The pace they were made at, whatever batches they come in: a count over
// the time from the first to the newest misreads every case but the steady
// one by 3 % or more (the stall's twice), and the hull's edge over the
// middle of their count reads the stall's batch ten times too fast.
TEST(ArrivalPaceTest, ThePaceTheyWereMadeAtWhateverBatchesTheyComeIn)
{
    struct Case {
        const char* what;
        std::vector<double> times;
    };
    // A compound image's three angles a pass of 30 ms, a tenth of a ms
    // apart, from the second of a pass to the last of the tenth.
    std::vector<double> passes;
    for (int pass = 0; pass < 10; ++pass)
        for (int angle = pass == 0 ? 1 : 0; angle < 3; ++angle)
            passes.push_back(pass * 30 + angle * 0.1);
    // Made every 10 ms from 10 ms on and drawn in 1 ms each by a display
    // busy (being resized) until 270 ms: drawn at once after, then as made.
    std::vector<double> stalled;
    for (double made = 10, idle = 270; made < 500; made += 10)
        idle = stalled.emplace_back(std::max(made, idle)) + 1;
    // Made every 10 ms, handed on five at a time with the fifth.
    std::vector<double> batches;
    for (int i = 0; i < 40; ++i)
        batches.push_back((i / 5 * 5 + 4) * 10 + 0.05 * (i % 5));
    const Case cases[] = {
        {"steady", steady(30)},
        {"a pass of angles at a time", passes},
        {"drawn at once after a stall", stalled},
        {"handed on late in batches", batches},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(paceOf(c.times), 100, 1) << c.what;
    EXPECT_EQ(paceOf({5}), 0) << "one alone";
}
