/*
 * Lines written to the fixture's ring become columns of the display's pixel buffer in a processing
 * pass, and Draw then puts that buffer on a canvas with an erase bar, scrolled or flipped. The
 * tests read both sides: the buffer for what processing made, the canvas for what drawing added.
 * The newest column wraps at the right edge, so expected positions follow from the number of lines
 * written, modulo the width. Settings, freeze state and cine playing persist between steps of a
 * test, so the order of the calls matters.
 */
#include "MDisplayFixture.h"

#include "sysutil/sysutil.h"

using namespace display_test;

namespace {

// Canvas pixel equals buffer pixel for every listed (canvas x, buffer x) pair.
void expectColumnsDrawn(Canvas& canvas, TestDisplayM& display, int canvasX, int bufferX, int count, bool upDown)
{
    const int h = display.m_clientRect.Height();
    for (int i = 0; i < count; ++i)
        for (int y = 0; y < h; ++y) {
            // With upDown set, canvas row 0 is compared with buffer row h - 1 and the last canvas
            // row with buffer row 0.
            const int sourceY = upDown ? h - 1 - y : y;
            // A failed ASSERT leaves only this helper, so the calling test goes on with its next
            // check. The buffer value is converted because a COLORREF holds red in its lowest
            // byte.
            ASSERT_EQ(canvas.dc.GetPixel(canvasX + i, y), asColorRef(display.pixel(bufferX + i, sourceY)))
                << "canvas x " << canvasX + i << " y " << y;
        }
}

// Painted on a canvas before drawing, so that a pixel Draw leaves alone can be told from one it
// paints black.
constexpr COLORREF kSweepRed = RGB(255, 0, 0);

} // namespace
TEST_F(MDisplayTest, LiveFramesBecomeColumnsFromTheLeftAndAreConsumed)
{
    write(5);
    processPass();
    // Five lines fill columns 0 to 4, and the sweep line is the index of the newest column, not
    // the number of lines.
    EXPECT_EQ(display->GetSweepLine(), 4);
    EXPECT_FALSE(display->NeedsUpdate());
    // Neighbouring columns must differ, which shows that each was made from its own line rather
    // than one line repeated.
    for (int x = 0; x < 4; ++x)
        EXPECT_NE(display->column(x), display->column(x + 1)) << x;
    EXPECT_NE(display->pixel(4, kH / 2), 0u);
    EXPECT_EQ(display->pixel(5, kH / 2), 0u);
    // Rows of one column differ: the ramp is drawn down the column.
    EXPECT_NE(display->pixel(0, kH / 4), display->pixel(0, 3 * kH / 4));
}

TEST_F(MDisplayTest, ModeSeventeenTakesEightBitLinesOfTheBlocksLineSize)
{
    prmsScanConvertSpectrum sc;
    display->m_mProcessor.GetScParams(sc);
    EXPECT_TRUE(display->m_eightBitInput);
    EXPECT_EQ(sc.m_numSamples, kSamples);

    // The mode change reaches the processor's parameters through Update, so they are read again
    // only after it.
    modes.setMode(1);
    display->Update(false);
    display->m_mProcessor.GetScParams(sc);
    EXPECT_FALSE(display->m_eightBitInput);
    // 1000 µm window at 5 MHz: a 40 MHz RF line decimated by 8.
    EXPECT_EQ(sc.m_numSamples, sysutil::CalcNumRFSamples(1000, 1540, 0) / 8);
}

TEST_F(MDisplayTest, EraseBarBlanksFourColumnsOnScreenOnly)
{
    write(11);
    processPass();
    // A copy taken before drawing; comparing it afterwards proves that the bar is painted on the
    // canvas and not into the buffer.
    const auto before = display->pixels();
    Canvas canvas(kW, kH);
    canvas.dc.FillSolidRect(CRect(0, 0, kW, kH), kSweepRed);
    display->Draw(&canvas.dc);
    EXPECT_EQ(display->GetCurrentLine(), 10);
    EXPECT_EQ(display->pixels(), before);
    // The bar starts on the newest column itself: with 11 lines it covers 10 to 13, which is why
    // the comparisons cover 0 to 9 and then 14 onwards.
    for (int x = 10; x < 14; ++x)
        EXPECT_EQ(canvas.dc.GetPixel(x, kH / 2), RGB(0, 0, 0)) << x;
    expectColumnsDrawn(canvas, *display, 0, 0, 10, false);
    expectColumnsDrawn(canvas, *display, 14, 14, kW - 14, false);
}

TEST_F(MDisplayTest, ScrollingPutsTheColumnsBeforeTheNewestAtTheRightEnd)
{
    set("Scroll Method", 1);
    ASSERT_FALSE(display->m_eraseBar);
    write(kW + 11);
    processPass();
    processPass();
    // The sweep has wrapped once: line kW + 11 has index kW + 10, which is column 10 again.
    ASSERT_EQ(display->GetSweepLine(), 10);
    Canvas canvas(kW, kH);
    canvas.dc.FillSolidRect(CRect(0, 0, kW, kH), kSweepRed);
    display->Draw(&canvas.dc);
    // Buffer columns 0 to 9, the latest ones before the newest, end at the right edge. The older
    // ones from the previous round fill the canvas from its left.
    expectColumnsDrawn(canvas, *display, 90, 0, 10, false);
    expectColumnsDrawn(canvas, *display, 0, 10, 89, false);
    // The two drawn runs cover canvas columns 0 to 88 and 90 to 99, so column 89 between them
    // keeps the fill colour.
    EXPECT_EQ(canvas.dc.GetPixel(89, kH / 2), kSweepRed);
}

TEST_F(MDisplayTest, UpDownFlipMirrorsLiveAndFrozenLeftRightAloneDoesNot)
{
    write(kW);
    processPass();
    struct Case {
        int flip;
        bool frozen;
        bool mirrored;
    };
    // Flip values 2 and 3 mirror the rows and 1 does not. Value 2 is tried both live and frozen
    // because the two states must agree.
    for (const Case c : {Case{2, false, true}, Case{2, true, true}, Case{1, false, false}, Case{3, true, true},
                         Case{1, true, false}}) {
        SCOPED_TRACE(testing::Message() << "flip " << c.flip << " frozen " << c.frozen);
        freeze.set(c.frozen);
        set("Flip", c.flip);
        Canvas canvas(kW, kH);
        display->Draw(&canvas.dc);
        // A live display has the erase bar from the sweep line on, so only the columns before it
        // can match the buffer. Frozen, the full width is compared.
        const int bar = c.frozen ? kW : display->GetSweepLine();
        expectColumnsDrawn(canvas, *display, 0, 0, std::min(bar, kW), c.mirrored);
    }
}

TEST_F(MDisplayTest, NoDataGapsPaintLostLinesBlackAfterTheNewest)
{
    struct Case {
        int ms, lrp;
        bool suppress;
        // Truncated, not rounded: 1999 ms at 100000 µs a line is 19.99 lines and counts as 19.
        int lost;
    };
    // Below 1000 µs a line the count is t × 1000 ÷ LRP; an LRP of 0 loses nothing.
    const Case cases[] = {{50, 10000, false, 5},  {10, 1000, false, 10}, {1999, 100000, false, 19},
                          {2000, 1000, false, 0}, {50, 10000, true, 0},  {3, 500, false, 6},
                          {100, 0, false, 0}};
    // The gap is set by hand on this clock, so the count of lost lines does not depend on how fast
    // the test runs.
    ManualClock clock;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ms << " ms, LRP " << c.lrp);
        // Each case starts from an empty sweep, so its 20 lines always end at column 19.
        display->ClearSpectrum();
        set("LRP", c.lrp);
        write(20);
        processPass();
        const auto newest = display->column(19);
        // The first column beyond the gap; it must survive, which catches a gap painted one column
        // too wide. The largest case reaches column 39, so nothing wraps.
        const auto after = display->column(20 + c.lost);
        clock.setMs(1000);
        display->StartNoData();
        clock.setMs(1000 + c.ms);
        // The result is true even when the gap is suppressed or loses no line.
        EXPECT_TRUE(display->EndNoData(c.suppress));
        EXPECT_EQ(display->column(19), newest);
        for (int x = 20; x < 20 + c.lost; ++x)
            EXPECT_EQ(display->column(x), std::vector<std::uint32_t>(kH, 0u)) << x;
        EXPECT_EQ(display->column(20 + c.lost), after);
        // Both positions move past the black columns; with 5 lost lines they go from 19 to 24.
        EXPECT_EQ(display->GetFreezeLine(), 19 + c.lost);
        EXPECT_EQ(display->GetSweepLine(), 19 + c.lost);
    }
}

TEST_F(MDisplayTest, FrozenShortCineFillsTheRestWithColourEntryZero)
{
    write(30);
    freeze.set(true);
    // A known pattern in every byte, so that a column ProcessFrame did not write would still read
    // 0x555555.
    display->m_imageBuffer.Clear(0x55);
    display->ProcessFrame(0, false, false, false);
    for (int x = 0; x < 30; ++x)
        EXPECT_NE(display->column(x), std::vector<std::uint32_t>(kH, 0x555555u)) << x;
    // The top byte is masked off because the columns are compared as plain 24-bit colours.
    const auto entry0 = static_cast<std::uint32_t>(display->m_colorTable[0]) & 0xFFFFFF;
    for (int x = 30; x < kW; ++x)
        EXPECT_EQ(display->column(x), std::vector<std::uint32_t>(kH, entry0)) << x;
    EXPECT_EQ(display->m_shownFrame, 0);
}

TEST_F(MDisplayTest, CineStepsOfLessThanAScreenReuseTheShiftedColumns)
{
    write(240);
    freeze.set(true);
    display->SetCinePlaying(true);
    // Gives the first step a shown frame to shift from: going from 10 to 15 leaves 5 new columns.
    display->ProcessFrame(10, false, true, false);
    struct Step {
        int to, processed;
    };
    // Steps of less than a screen (forward 5, back 3, back 92) process only
    // the new columns; a step of a screen or more processes them all.
    for (const Step s : {Step{15, 5}, Step{12, 3}, Step{12 + kW, kW}, Step{20, 92}, Step{130, kW}}) {
        SCOPED_TRACE(s.to);
        display->ProcessFrame(s.to, false, true, false);
        // The current line is the index of the last line processed in this call, hence one less
        // than the count.
        EXPECT_EQ(display->m_mProcessor.GetCurrentLine(), s.processed - 1);
        const auto stepped = display->pixels();
        // The same frame with cine playing off gives the reference picture. Playing is switched on
        // again before the next step.
        display->SetCinePlaying(false);
        display->ProcessFrame(s.to, false, true, false);
        display->SetCinePlaying(true);
        EXPECT_EQ(stepped, display->pixels());
    }
}

TEST_F(MDisplayTest, UnfreezingClearsTheSweep)
{
    write(30);
    processPass();
    freeze.set(true);
    set("Frozen State", 1);
    // Freezing alone keeps the picture, so the empty buffer below is the effect of unfreezing.
    EXPECT_NE(display->pixel(5, kH / 2), 0u);
    freeze.set(false);
    set("Frozen State", 0);
    EXPECT_EQ(display->pixels(), std::vector<std::uint32_t>(kW * kH, 0u));
    write(1);
    processPass();
    // The sweep restarts at column 0 instead of going on after column 29.
    EXPECT_EQ(display->GetSweepLine(), 0);
}

TEST_F(MDisplayTest, PixelSizesFollowTheLineRateAndTheSampleSize)
{
    set("LRP", 2000);
    // One column is one line, so 2000 µs between lines is 0.002 s a pixel.
    EXPECT_NEAR(display->GetDeltaPerPixelX().getValue(), 0.002, 1e-9);
    EXPECT_EQ(display->GetDeltaPerPixelX().getUnit(), CValue::UNIT_S);
    const double sampleSize = sysutil::GetSampleSize(5000000, 1540);
    // The height of a pixel is cut to whole micrometres: the sampled depth is spread over kH rows
    // and the fraction dropped.
    EXPECT_EQ(display->GetDeltaPerPixelY().getValue(), static_cast<int>(kSamples * sampleSize / kH));
    EXPECT_EQ(display->GetDeltaPerPixelY().getUnit(), CValue::UNIT_UM);
}

TEST_F(MDisplayTest, ACopyTakesOverTheSweepState)
{
    set("Scroll Method", 1);
    set("M Chroma", 3);
    set("LRP", 10000);
    write(20);
    processPass();
    {
        ManualClock clock;
        display->StartNoData();
        clock.setMs(30);
        display->EndNoData(false);
    }
    // This copy gets no settings update of its own, so the values checked below can only come from
    // CopyInit or its defaults.
    TestDisplayM copy;
    ASSERT_TRUE(copy.CopyInit(display));
    EXPECT_FALSE(copy.m_eraseBar);
    EXPECT_TRUE(copy.m_eightBitInput);
    EXPECT_EQ(copy.m_chroma, 3);
    EXPECT_EQ(copy.m_windowSizeMicrons, display->m_windowSizeMicrons);
    EXPECT_EQ(copy.GetFreezeLine(), display->GetFreezeLine());
    EXPECT_EQ(copy.GetSweepLine(), display->GetSweepLine());
    EXPECT_EQ(copy.GetCurrentLine(), display->GetCurrentLine());
    EXPECT_EQ(0, std::memcmp(copy.m_colorTable, display->m_colorTable, sizeof copy.m_colorTable));
    prmsScanConvertSpectrum a, b;
    copy.m_mProcessor.GetScParams(a);
    display->m_mProcessor.GetScParams(b);
    EXPECT_EQ(a, b);
}

TEST_F(MDisplayTest, CineStoreReplayAndRecords)
{
    write(30);
    EXPECT_TRUE(display->ProcessCineStore(0, 5, 12, 0));
    // The end frame is excluded: frames 5 to 11 make seven columns, 0 to 6, and column 7 stays
    // empty.
    EXPECT_EQ(display->GetSweepLine(), 6);
    EXPECT_NE(display->pixel(6, kH / 2), 0u);
    EXPECT_EQ(display->pixel(7, kH / 2), 0u);

    int id = -1;
    const CDisplayData post = display->GetData(udtMPost, id);
    EXPECT_EQ(post.width, kW);
    EXPECT_EQ(post.height, kH);
    EXPECT_EQ(post.bitsPerSample, 8);
    EXPECT_NE(post.image, nullptr);
    const CDisplayData pre = display->GetData(udtMPre, id);
    EXPECT_EQ(pre.kind, udtMPre);
    EXPECT_EQ(pre.height, kSamples);
    EXPECT_EQ(display->GetData(udtRF, id).image, nullptr);

    TestDisplayM empty;
    EXPECT_FALSE(empty.ProcessCineStore(0, 0, 5, 0));
}

TEST_F(MDisplayTest, LiveColumnsShowTheStripThroughTheTableTheyWereMadeWith)
{
    const auto expectStrip = [&](int first, int end, const std::int32_t* table) {
        // The strip holds one table index per pixel in rows of kW. It is fetched on each call,
        // after the pass whose result is checked.
        const std::uint8_t* strip = display->m_mProcessor.GetImage();
        for (int x = first; x < end; ++x)
            for (int y = 0; y < kH; ++y)
                ASSERT_EQ(display->pixel(x, y), static_cast<std::uint32_t>(table[strip[y * kW + x]]) & 0xFFFFFF)
                    << "x " << x << " y " << y;
    };
    // Passes that wrap past the right edge, one of them by more than a screen.
    for (const int frames : {3, 60, 60, kW + 7}) {
        SCOPED_TRACE(frames);
        write(frames);
        processPass();
        expectStrip(0, kW, display->m_colorTable);
    }
    // Columns made before a colour change keep their colours; later ones
    // take the new table.
    std::int32_t before[256];
    // The colour change alters the display's table in place, so the old entries must be saved
    // first.
    std::copy(std::begin(display->m_colorTable), std::end(display->m_colorTable), before);
    write(5);
    processPass();
    const int newest = display->GetSweepLine();
    set("M Chroma", 3);
    // If the chroma change left the table as it was, the two strip checks below could not tell old
    // from new colours.
    ASSERT_NE(before[100], display->m_colorTable[100]);
    // The five columns 30 to 34 from before the change. The two later lines land in 35 and 36, so
    // neither range wraps.
    expectStrip(newest - 4, newest + 1, before);
    write(2);
    processPass();
    expectStrip(newest + 1, newest + 3, display->m_colorTable);
}
