// The M lines followed as the collector hands them on, some of them lost:
// a collector held up on a busy machine for longer than the acquisition
// memory holds takes up the newer lap, and the lines in between never come.
// Each line lost is kept at its time, so that the wall's period read off
// the lines is the board's whatever the machine's pace.
#include "lumbo-image/session/MLines.h"
#include "lumbo-image/checks/MotionFit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <vector>

namespace {

constexpr int kSamples = 200;         // of a line
constexpr int kWindow = 20000;        // µm the line spans
constexpr double kPeriodLines = 40.0; // the wall's period, in lines
constexpr std::size_t kKept = 400;

// One cine slot of an M line: its data (after the tag) with a single echo
// at the wall's depth at the line's time, in samples.
std::vector<std::int16_t> lineAt(int time)
{
    std::vector<std::int16_t> line(kSamples, 0);
    const double at = 100 + 30 * std::sin(2 * std::numbers::pi * time / kPeriodLines);
    const int sample = static_cast<int>(std::lround(at));
    for (int k = -2; k <= 2; ++k)
        line[static_cast<std::size_t>(sample + k)] = static_cast<std::int16_t>(k % 2 ? -8000 : 8000);
    return line;
}

struct Followed {
    lumbo_image::WallTrace trace;
    std::vector<std::int16_t> memory = std::vector<std::int16_t>(kSamples);

    Followed() { trace.follow(memory.data(), kSamples * 2 + 4, 0, kWindow, kKept); }

    // The line of counter `counter` handed on, at time `time` (in lines).
    void hand(int counter, int time)
    {
        const std::vector<std::int16_t> line = lineAt(time);
        std::memcpy(memory.data(), line.data(), line.size() * sizeof(std::int16_t));
        lumbo_image::WallTrace::onFrame(&trace, memory.data(), 1, static_cast<unsigned>(counter));
    }
};

std::size_t lostIn(const std::vector<double>& depths)
{
    return static_cast<std::size_t>(std::count_if(depths.begin(), depths.end(), [](double d) { return std::isnan(d); }));
}

// Lines lost between two counters are kept, not a number, at their time:
// the period fitted over the lines held is the wall's, as a series closed
// up over the gap would not give it. Each case: the lines handed on (the
// counter is the line's time), those held and those lost.
TEST(WallTraceTest, LinesLostAreKeptAtTheirTime)
{
    struct Case {
        const char* name;
        int lostFrom, lostTo; // counters never handed on: [from, to)
        std::size_t held, lost;
    };
    for (const Case& c : {Case{"none lost", 0, 0, 300, 0}, Case{"a lap lost midway", 130, 220, 300, 90},
                          Case{"more lost than kept", 10, 700, kKept, 300}}) {
        SCOPED_TRACE(c.name);
        Followed followed;
        const int last = c.lostTo > 300 ? c.lostTo + 100 : 300;
        for (int counter = 0; counter < last; ++counter)
            if (counter < c.lostFrom || counter >= c.lostTo)
                followed.hand(counter, counter);
        const std::vector<double> depths = followed.trace.depths();
        EXPECT_EQ(followed.trace.lost(), c.lostTo - c.lostFrom);
        ASSERT_EQ(depths.size(), c.held);
        EXPECT_EQ(lostIn(depths), c.lost);
        EXPECT_EQ(followed.trace.lines(), c.held);
        const lumbo_image::SineFit fit = lumbo_image::fitSine(depths, 20, 80);
        ASSERT_TRUE(fit.valid);
        EXPECT_NEAR(fit.period, kPeriodLines, 0.1);
        EXPECT_NEAR(fit.amplitude, 30.0 * kWindow / kSamples, 60.0) << "µm";
        // Closed up, lines on either side of those lost read a phase jump,
        // and a period further off than the M check allows.
        if (c.lost == 0 || std::isnan(depths.front()))
            continue;
        std::vector<double> closed;
        std::copy_if(depths.begin(), depths.end(), std::back_inserter(closed), [](double d) { return !std::isnan(d); });
        const lumbo_image::SineFit jumped = lumbo_image::fitSine(closed, 20, 80);
        EXPECT_FALSE(jumped.valid && std::abs(jumped.period - kPeriodLines) < 0.02 * kPeriodLines)
            << jumped.period << " lines a period, residual " << jumped.residual << " µm against " << fit.residual;
    }
}

// A counter that wraps to 0 goes on without a loss; one that comes back
// lower but not to 0 wrapped within the lines lost, how many the counter
// cannot tell: the lines before it are forgotten rather than misplaced.
TEST(WallTraceTest, ACounterThatWrappedWithinALossStartsTheLinesAnew)
{
    Followed followed;
    for (int counter = 0; counter < 50; ++counter)
        followed.hand(counter, counter);
    for (int counter = 0; counter < 50; ++counter)
        followed.hand(counter, 50 + counter);
    EXPECT_EQ(followed.trace.lines(), 100u);
    EXPECT_EQ(followed.trace.lost(), 0);
    followed.hand(30, 200);
    followed.hand(31, 201);
    EXPECT_EQ(followed.trace.lines(), 2u);
    EXPECT_EQ(lostIn(followed.trace.depths()), 0u);
}

} // namespace
