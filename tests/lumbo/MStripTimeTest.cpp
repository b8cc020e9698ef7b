// The M strip as a time axis on a busy machine: its drawing falls behind
// the lines (every batch drawn late, and once for longer than the cine
// memory keeps the lines), and a moving wall's period read off the strip as
// the M check reads it still is the board's, the lines lost drawn as a gap
// at their time.
#include "CompoundImaging.h"
#include "ShippedProbes.h"

#include "lumbo-image/session/ImageGrab.h"
#include "lumbo-image/checks/MotionFit.h"
#include "lumbo-image/phantom/PhantomPoint.h"
#include "lumbo-image/session/SdkStart.h"
#include "lumbo-image/session/TimeStrip.h"
#include "lumbo-image/checks/WallCheck.h"
#include "lumbo/lumbo.h"
#include "simulators/PciSimulatedBoardFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kStripWidth = 400;
constexpr int kStripHeight = 200;
constexpr double kWallDepth = 30000;  // µm
constexpr double kWallPeriod = 0.25;  // s

// Every batch drawn late; once, until more M lines have come than the cine
// memory keeps.
struct LateDrawing {
    const char* mLines = nullptr; // the M lines' cine block
    std::atomic<int> lines{0};
    std::atomic<int> stallUntil{-1};
    std::atomic<bool> stalled{false};
};

void countLine(void* user, void* data, int, unsigned)
{
    auto* late = static_cast<LateDrawing*>(user);
    if (static_cast<const char*>(data) >= late->mLines)
        ++late->lines;
}

void drawLate(void* user, int, int)
{
    auto* late = static_cast<LateDrawing*>(user);
    const int until = late->stallUntil.exchange(-1);
    if (until < 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        return;
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (late->lines < until && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    late->stalled = true;
}

// Follows the strip until it has advanced `columns` columns since the
// sweep began.
bool advance(lumbo_image::Sweep& sweep, int columns)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (std::chrono::steady_clock::now() < end) {
        sweep.done();
        if (sweep.columnsAdvanced() >= columns)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

TEST(MStripTimeTest, AStripDrawnLateKeepsTheWallsPeriodAndLeavesLostLinesAtTheirTime)
{
    const lumbo_test::ShippedProbe probe = lumbo_test::kShippedLinear;
    const std::string text = "sound 1540\nwall -10000 10000 " + std::to_string(int(kWallDepth)) + " 6000 3000 " +
                             std::to_string(int(kWallPeriod * 1000)) + "\n";
    simulators::PciSimulatedBoardFile file({});
    std::string error;
    ASSERT_TRUE(file.parse(text, error)) << error;
    lumbo_test::CompoundImaging imaging{160, kStripHeight};
    imaging.defaults.board->setPhantom(file.phantom());
    imaging.start(probe.connector, probe.code);
    ASSERT_FALSE(HasFatalFailure());
    std::string why;
    ASSERT_TRUE(lumbo_image::imageDownTo(40, why)) << why;
    ASSERT_EQ(lumboInitMode(1), 1);
    const int line = probe.elements / 2;
    lumboSetParamI("m-mline pos", line);
    lumboSetParamI("m-mline depth", 0);
    // M computes the strip's line and window start from its own settings.
    EXPECT_EQ(lumboGetParam("M Horizontal Line Pos"), line);
    EXPECT_EQ(lumboGetParam("M SV Start"), 0);
    lumboSetParamI("M SV Size", 40000);
    ASSERT_EQ(lumboSetDisplayDimensions(0, 160, kStripHeight), 1);
    ASSERT_EQ(lumboSetDisplayDimensions(1, kStripWidth, kStripHeight), 1);
    const int linePeriod = lumboGetParam("M LRP"); // µs
    ASSERT_GT(linePeriod, 0);
    const double linesPerSecond = 1e6 / linePeriod;

    // The M lines come after the B frames, in the second cine block.
    LateDrawing late;
    late.mLines = static_cast<const char*>(lumboGetCineStart(1));
    lumboSetRawDataCallback(countLine, &late);
    lumboSetDisplayCallback(1, drawLate, &late);
    ASSERT_EQ(lumboRunImage(), 1);
    // A whole strip drawn late, then the long stall and half a strip after
    // it, so that the strip holds the lines before, the gap and the lines
    // after.
    lumbo_image::Sweep before(1);
    EXPECT_TRUE(advance(before, kStripWidth));
    const long droppedBefore = lumboGetDisplayDroppedFrames(1);
    // More lines came than the cine holds, so it holds as many as it can.
    const int kept = lumboGetFrameCount(1);
    ASSERT_GT(late.lines.load(), kept);
    // Half a strip counted from before the stall: the lines kept, drawn at
    // once when it ends, are part of it. Counted from after them, the
    // strip would go on past the gap, which then leaves the strip in part.
    lumbo_image::Sweep after(1);
    after.done();
    late.stallUntil = late.lines + kept + kStripWidth / 8;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!late.stalled && std::chrono::steady_clock::now() < end) {
        after.done();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(advance(after, kStripWidth / 2));
    EXPECT_EQ(lumboStopImage(), 1);
    lumboSetDisplayCallback(1, nullptr, nullptr);
    lumboSetRawDataCallback(nullptr, nullptr);
    const long lost = lumboGetDisplayDroppedFrames(1) - droppedBefore;
    const lumbo_image::Strip strip = lumbo_image::grabStrip(1);
    ASSERT_EQ(strip.image.width, kStripWidth);
    ASSERT_GE(strip.newest, 0);

    // The wall's row in each column, oldest first, as the M check reads it;
    // none in a black column.
    const lumbo_image::PixelSpot top = lumbo_image::pixelOfLine(0, line, kWallDepth - 4500);
    const lumbo_image::PixelSpot bottom = lumbo_image::pixelOfLine(0, line, kWallDepth + 4500);
    ASSERT_TRUE(top.valid && bottom.valid);
    const std::vector<double> rows =
        lumbo_image::stripWallRows(strip, static_cast<int>(top.y), static_cast<int>(bottom.y));
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(kStripWidth));
    const auto black = std::count_if(rows.begin(), rows.end(), [](double row) { return std::isnan(row); });
    // The stall outlasted the lines kept: those lost lie black on the strip,
    // as many as the display counts lost.
    EXPECT_GT(lost, 0);
    EXPECT_EQ(black, lost);
    const double expected = kWallPeriod * linesPerSecond; // columns
    const lumbo_image::SineFit fit = lumbo_image::fitSine(rows, 0.5 * expected, 2.0 * expected);
    ASSERT_TRUE(fit.valid);
    EXPECT_NEAR(fit.period / expected, 1.0, 0.005) << fit.period << " columns a period, " << expected << " expected";
    // Closed up, the phase would jump at the gap and the sine, 15 rows
    // high, fit it badly (by several rows); on a busy machine the wall's
    // row is read within a row or so.
    EXPECT_LT(fit.residual, 3.0) << "rows";
}

} // namespace
