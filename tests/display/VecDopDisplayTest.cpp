/*
 * Drives the vector Doppler display through the shared sweep fixture: a test writes samples or
 * calls the display directly, then reads its columns back with marked. Columns are painted with
 * kMarker beforehand, so a marker that is gone shows that the column was redrawn, blanked or
 * moved, and one that remains shows that it was left alone. SetUp selects the mode and then
 * updates the display, before any test body runs.
 */
#include "DopplerSweepFixture.h"

#include "Display/CDisplayVecDop.h"

using namespace display_test;

namespace {

class VecDopDisplayTest : public DopplerSweepTest<CDisplayVecDop, DISPLAY_VECTOR_DOPPLER> {
protected:
    void SetUp() override
    {
        DopplerSweepTest::SetUp();
        modes.setMode(19);
        display->Update(false);
    }
};

} // namespace

TEST_F(VecDopDisplayTest, LiveLinesBecomeColumns)
{
    for (int x = 0; x < kW; ++x)
        display->mark(x, kMarker);
    write(5 * kSamplesPerLine);
    processPass();
    EXPECT_EQ(display->GetSamplesPerFFT(), kSamplesPerLine);
    EXPECT_EQ(display->GetFrameCount(), 5);
    EXPECT_FALSE(display->NeedsUpdate());
    Canvas canvas(kW, kH);
    display->Draw(&canvas.dc);
    // The processor's own line rate decides how many columns the packets made.
    const int line = display->GetCurrentLine();
    // Guards the loop below, which would check nothing if the line were still at 0.
    ASSERT_GT(line, 2);
    for (int x = 0; x < line; ++x)
        EXPECT_FALSE(display->marked(x, kMarker)) << x;
    EXPECT_TRUE(display->marked(line + 1, kMarker));
}

TEST_F(VecDopDisplayTest, RegionsSplitIntoVelocityBelowAndAnglesAbove)
{
    std::vector<SRegion> regions;
    ASSERT_EQ(display->GetRegions(regions), 2);
    EXPECT_EQ(regions[0].pixelRect, CRect(0, kH / 2, kW, kH));
    EXPECT_EQ(regions[0].flag, 0);
    EXPECT_EQ(regions[1].pixelRect, CRect(0, 0, kW, kH / 2));
    EXPECT_EQ(regions[1].flag, 2);
    EXPECT_EQ(regions[1].deltaY.getUnit(), CValue::UNIT_DEG);
    // The upper half covers a full turn, so a height of 400 would give 360 / 200 = 1.8 degrees per
    // row.
    EXPECT_DOUBLE_EQ(regions[1].deltaY.getValue(), 360.0 / (kH / 2));
    EXPECT_EQ(regions[1].displayType, DISPLAY_VECTOR_DOPPLER);
}

TEST_F(VecDopDisplayTest, ClearingLeavesTheProcessorAtLineOne)
{
    write(5 * kSamplesPerLine);
    processPass();
    display->mark(2, kMarker);
    EXPECT_TRUE(display->ClearSpectrum());
    Canvas canvas(kW, kH);
    display->Draw(&canvas.dc);
    EXPECT_EQ(display->GetCurrentLine(), 1);
    EXPECT_TRUE(display->marked(2, 0));
}

TEST_F(VecDopDisplayTest, FrozenStepsOfThreeOrFourLinesKeepTheShiftedColumns)
{
    write(200 * kSamplesPerLine);
    freeze.set(true);
    const struct {
        int step;
        bool kept;
    } cases[] = {{3, true}, {4, true}, {-3, true}, {-4, true}, {2, false}, {5, false}, {-5, false}, {1, false}};
    for (const auto& c : cases) {
        // Each case starts again from 100, so its step does not depend on where the case before
        // ended.
        ASSERT_TRUE(display->ProcessFrame(100, false, true, false));
        // Column 20 lies away from the four lines a pass makes at 100 and 100 + step.
        display->mark(20, kMarker);
        ASSERT_TRUE(display->ProcessFrame(100 + c.step, false, true, false));
        // A step of 3 moves the marker from 20 to 17 and one of -4 moves it to 24. A step of 5
        // moves nothing: 15 has no marker and 20 keeps its own.
        EXPECT_EQ(display->marked(20 - c.step, kMarker), c.kept) << c.step;
        EXPECT_EQ(display->marked(20, kMarker), !c.kept) << c.step;
    }
}

TEST_F(VecDopDisplayTest, GapsBlankTheLostColumnsFromTheCurrentLine)
{
    ManualClock clock;
    set("Lrp", 500);
    display->ClearSpectrum();
    for (int x = 0; x < kW; ++x)
        display->mark(x, kMarker);
    clock.setMs(1000);
    display->StartNoData();
    clock.setMs(1010);
    display->EndNoData(false);
    // 10 ms at 500 µs per line: 20 lines from line 1.
    EXPECT_TRUE(display->marked(0, kMarker));
    for (int x = 1; x <= 20; ++x)
        ASSERT_TRUE(display->marked(x, 0)) << x;
    EXPECT_TRUE(display->marked(21, kMarker));
}

TEST_F(VecDopDisplayTest, CineStoreReplayWithALeadWiderThanTheImageStaysInside)
{
    write(150 * kSamplesPerLine);
    display->mark(60, kMarker);
    EXPECT_TRUE(display->ProcessCineStore(0, 10, kW, kW - 10));
    EXPECT_FALSE(display->marked(60, kMarker));
    set("Prp", 0);
    EXPECT_FALSE(display->ProcessCineStore(0, 10, kW, 0));
}
