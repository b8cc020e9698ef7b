/*
 * Drives the Doppler spectrum display through its live, frozen, audio and cine store paths and
 * inspects the resulting pixels. Tests write raw samples to the ring, run a processing pass or
 * call ProcessFrame, and then compare display columns, the current line and the drawn canvas.
 * Columns are marked beforehand to tell which of them a pass rewrote, shifted or left alone.
 * Several tests depend on the ratio of Lrp to Prp, which sets how many samples make one line.
 */
#include "DopplerSweepFixture.h"

#include "../imgchain/SoundOut.h"
#include "Display/CDisplaySpectrum.h"
#include "Display/DestroyWnd.h"
#include "commonui/spectralTraceData.h"

using namespace display_test;

namespace {

class SpectrumDisplayTest : public DopplerSweepTest<CDisplaySpectrum, DISPLAY_SPECTRUM> {
protected:
    // The cine holds lines whole lines; the display shows line `at` frozen.
    void freezeOn(int lines, int at)
    {
        // The ring is filled before the freeze, since the frozen display steps through lines that
        // are already stored.
        write(lines * kSamplesPerLine);
        freeze.set(true);
        display->m_cineState = 1;
        ASSERT_TRUE(display->ProcessFrame(at, false, true, false));
    }
};

} // namespace

TEST_F(SpectrumDisplayTest, LiveLinesBecomeColumnsFromTheLeft)
{
    // The three extra samples do not complete a ninth line, so they neither advance the current
    // line nor count as pending work.
    write(8 * kSamplesPerLine + 3);
    processPass();
    EXPECT_EQ(display->GetCurrentLine(), 8);
    EXPECT_FALSE(display->NeedsUpdate());
    // The first three lines' windows of 64 samples reach back before the
    // first: their columns are blank alike; every later one shows its own.
    for (int x = 0; x < 7; ++x) {
        bool differs = false;
        for (int y = 0; y < kH; ++y)
            differs = differs || display->pixel(x, y) != display->pixel(x + 1, y);
        // Pairs 0-1 and 1-2 compare blank with blank. Pair 2-3 is the first to set a blank column
        // against a real one.
        EXPECT_EQ(differs, x >= 2) << x;
    }
    // Column 8 waits for its line.
    EXPECT_TRUE(display->marked(8, 0));
}

TEST_F(SpectrumDisplayTest, InterleavedLinesSkipTheEmptySlots)
{
    set("Live", 2);
    set("Frames Before Skip", 3);
    set("Frames Skipped", 2);
    set("Lrp", kPrp);
    // With Lrp equal to Prp one sample makes one line, so data frames and lines can be counted
    // alike below.
    ASSERT_EQ(display->GetSamplesPerFFT(), 1);
    write(9);
    // Slots 0 1 2 hold data frames 0 1 2, slots 3 4 are skipped.
    const struct {
        // Slot 7 is offset 2 in the second group of five: 1 * 3 + 2 = frame 5. Skipped slot 4
        // falls back to frame 2 when it ends a range but gives 4 when it starts one, and a
        // negative slot gives 0.
        int slot;
        bool rangeEnd;
        int frame;
    } cases[] = {{0, false, 0}, {2, false, 2}, {5, false, 3}, {7, false, 5}, {10, false, 6},
                 {4, true, 2},  {4, false, 4}, {-3, false, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(display->LineToDataFrame(c.slot, c.rangeEnd), c.frame) << c.slot << " " << c.rangeEnd;
    // Nine data frames are three groups of five slots.
    EXPECT_EQ(display->GetFrameCount(), 15);
    // The last data frame of each group, 2, 5 and 8, is the one followed by a gap.
    for (int id = 0; id < 9; ++id)
        EXPECT_EQ(display->HasMissingSamples(id), id % 3 == 2) << id;
}

TEST_F(SpectrumDisplayTest, TheLastFrameBeforeASkipMakesTheProcessorFillTheGap)
{
    set("Live", 2);
    set("Frames Before Skip", 3);
    set("Frames Skipped", 2);
    set("Lrp", kPrp);
    // Held frames give no line until the third brings the gap's filling.
    write(2);
    processPass();
    EXPECT_EQ(display->GetCurrentLine(), 0);
    write(1);
    processPass();
    EXPECT_GT(display->GetCurrentLine(), 2);
}

TEST_F(SpectrumDisplayTest, NoFramesBeforeASkipIsNoInterleaving)
{
    set("Live", 2);
    set("Frames Skipped", 2);
    set("Frames Before Skip", 0);
    write(3 * kSamplesPerLine);
    EXPECT_FALSE(display->HasMissingFrames());
    EXPECT_EQ(display->GetFrameCount(), 3);
    EXPECT_EQ(display->LineToDataFrame(2, true), 2 * kSamplesPerLine);
}

TEST_F(SpectrumDisplayTest, ContinuousWaveMultipliesTheSamplesPerLine)
{
    // The base value is lrp / prp, 950 / 95 = 10. Modes 11 and 14 raise it tenfold to 100, but
    // with a prp of 5 mode 11 stays at 50 / 5 = 10. A prp of 0 gives 0 instead of a division.
    const struct {
        int mode, prp, lrp, samples;
    } cases[] = {{11, 95, 950, 100}, {14, 95, 950, 100}, {3, 95, 950, 10}, {11, 5, 50, 10}, {3, 0, 950, 0}};
    for (const auto& c : cases) {
        modes.setMode(c.mode);
        variables.setInt("Prp", c.prp);
        variables.setInt("Lrp", c.lrp);
        display->Update(false);
        EXPECT_EQ(display->GetSamplesPerFFT(), c.samples) << c.mode << " " << c.prp;
    }
}

TEST_F(SpectrumDisplayTest, AFrozenStepForwardWithinTheWidthKeepsTheShiftedColumns)
{
    freezeOn(300, 40);
    // The marker stands for an already processed column. It survives a shift but not a
    // recalculation, which is how this test and the next tell the two apart.
    display->mark(30, kMarker);
    ASSERT_TRUE(display->ProcessFrame(50, false, true, false));
    // Moved ten columns left, not reprocessed.
    EXPECT_TRUE(display->marked(20, kMarker));
    EXPECT_EQ(display->m_shownFrame, 50);
}

TEST_F(SpectrumDisplayTest, AFrozenStepBeyondTheWidthReprocessesEverything)
{
    freezeOn(300, 0);
    display->mark(30, kMarker);
    // A step of 180 lines exceeds the 100 columns, so no old column can be reused.
    ASSERT_TRUE(display->ProcessFrame(180, false, true, false));
    for (int x = 0; x < kW; ++x)
        ASSERT_FALSE(display->marked(x, kMarker)) << x;
}

TEST_F(SpectrumDisplayTest, AudioReplayFeedsTheSoundOutputAndLeavesTheImage)
{
    SoundOut sound;
    // The driver has to be attached before the period changes below, or it would miss the rate.
    // Lrp moves together with Prp, so the number of samples per line stays the same.
    display->SetSoundDriver(&sound.audio);
    // A new period hands the driver its rate.
    variables.setInt("Lrp", (kPrp + 1) * kSamplesPerLine);
    set("Prp", kPrp + 1);
    freezeOn(200, 5);
    std::vector<std::uint32_t> before;
    for (int x = 0; x < kW; ++x)
        before.push_back(display->pixel(x, kH / 2));
    const int line = display->GetCurrentLine();

    ASSERT_TRUE(display->ProcessAudio(0, 30));
    // Playing out the queued buffers makes the byte count show that audio really reached the
    // device.
    sound.sink.device()->playAll();
    EXPECT_GT(sound.sink.device()->bytesPlayed(), 0u);
    for (int x = 0; x < kW; ++x)
        ASSERT_EQ(display->pixel(x, kH / 2), before[static_cast<std::size_t>(x)]) << x;
    EXPECT_EQ(display->GetCurrentLine(), line);
    // The driver is local to this test while the display lives on until TearDown, so the pointer
    // must not stay behind.
    display->SetSoundDriver(nullptr);
}

TEST_F(SpectrumDisplayTest, TheLiveDisplayPublishesItsTraceAndACopyNeverTouchesTheRecord)
{
    spectralTraceData record;
    // The record pointer is static and shared by displays. The guard resets it even when an
    // assertion leaves the test early. It must be in place before Init, which publishes the trace
    // buffers.
    struct Installed {
        explicit Installed(spectralTraceData* r) { CDisplay::m_pDopplerTraceData = r; }
        ~Installed() { CDisplay::m_pDopplerTraceData = nullptr; }
    } installed(&record);
    display->Init();
    ASSERT_NE(record.getDataSet(TRACE_FARTHER), nullptr);
    EXPECT_EQ(record.getSetSize(), kW);
    unsigned char* published = record.getDataSet(TRACE_FARTHER);
    // The record's trace types are the processor's own.
    for (eTraceType type : {TRACE_UPPER, TRACE_LOWER, TRACE_FARTHER, TRACE_MEAN})
        EXPECT_EQ(record.getDataSet(type), display->m_processor.GetTraceData(type)) << type;
    {
        write(3 * kSamplesPerLine);
        // The copy has its own processor and runs a full replay while the record is installed. The
        // inner scope then destroys it, so the last check also covers its destruction.
        std::unique_ptr<OpenSweep<CDisplaySpectrum>, DestroyWnd> copy(new OpenSweep<CDisplaySpectrum>);
        copy->CopyInit(display);
        copy->AddCineBlock(udtPWSpectrum, &ring->block);
        copy->ProcessCineStore(0, 0, kW, 5);
        EXPECT_EQ(record.getDataSet(TRACE_FARTHER), published);
    }
    // The copy is gone and the record still holds the live display's trace.
    EXPECT_EQ(record.getDataSet(TRACE_FARTHER), published);
}

TEST_F(SpectrumDisplayTest, TheTraceIsBurntIntoStoredCinesButNotDrawnInMeasurements)
{
    // The default trace colour; the grey spectrum never holds it.
    constexpr COLORREF kTrace = RGB(255, 0, 0);
    display->ToggleTrace();
    ASSERT_TRUE(display->m_traceVisible);
    write(120 * kSamplesPerLine);
    processPass();
    // Takes any pixel reader, so the same count works on the drawn canvas and on the display's own
    // buffer.
    const auto countTrace = [&](auto pixelAt) {
        int n = 0;
        for (int x = 0; x < kW; ++x)
            for (int y = 0; y < kH; ++y)
                n += pixelAt(x, y) == kTrace;
        return n;
    };
    Canvas canvas(kW, kH);
    const auto onScreen = [&](int x, int y) { return canvas.dc.GetPixel(x, y); };
    display->Draw(&canvas.dc);
    EXPECT_GT(countTrace(onScreen), kW / 2);

    // Measurement mode stays on through the cine store call below: Draw leaves the trace out, yet
    // the replay still writes it into the image itself.
    freeze.ToggleUserModeMeasurements();
    ASSERT_TRUE(freeze.IsUserModeMeasurements());
    display->Draw(&canvas.dc);
    EXPECT_EQ(countTrace(onScreen), 0);

    ASSERT_TRUE(display->ProcessCineStore(0, 0, kW, 0));
    EXPECT_GT(countTrace([&](int x, int y) { return asColorRef(display->pixel(x, y)); }), kW / 2);
    freeze.ToggleUserModeMeasurements();
}

TEST_F(SpectrumDisplayTest, CineStoreReplayWithALeadWiderThanTheImageStaysInside)
{
    write(150 * kSamplesPerLine);
    // Lead 32 and a shift of 90 on 100 columns: the first line would sit at
    // column -22. Under the address sanitizer nothing lands outside.
    display->mark(60, kMarker);
    EXPECT_TRUE(display->ProcessCineStore(0, 10, kW, kW - 10));
    EXPECT_FALSE(display->marked(60, kMarker));
    display->mark(60, kMarker);
    // A shift of three widths puts the first line even further out, at 100 - 300 - 32 = -232, and
    // column 60 must still be repainted.
    EXPECT_TRUE(display->ProcessCineStore(0, 10, kW, 3 * kW));
    EXPECT_FALSE(display->marked(60, kMarker));
}

TEST_F(SpectrumDisplayTest, CineStoreReplayWithoutARepetitionPeriodEnds)
{
    write(kSamplesPerLine);
    set("Prp", 0);
    // A period of 0 means 0 samples per line, so no line can be formed and the replay has to
    // return false rather than divide or loop.
    EXPECT_FALSE(display->ProcessCineStore(0, 0, kW, 0));
    EXPECT_EQ(display->GetFrameCount(), 0);
}

TEST_F(SpectrumDisplayTest, GapsPaintTheLostLinesBlack)
{
    ManualClock clock;
    const struct {
        // Lost lines follow from the gap and the line period: 100 ms at 4000 is 25 lines and 3 ms
        // at 250 is 12. At 1600 the count is one line per whole millisecond, so 20 ms gives 20.
        // The 2000 ms gap paints nothing.
        int lrp;
        int ms;
        int lines;
    } cases[] = {{4000, 100, 25}, {1600, 20, 20}, {500, 10, 20}, {250, 3, 12}, {1600, 2000, 0}};
    for (const auto& c : cases) {
        set("Lrp", c.lrp);
        // Clearing returns the write position to column 0 for each case. The marks come afterwards
        // so that clearing cannot remove them.
        display->ClearSpectrum();
        for (int x = 0; x < kW; ++x)
            display->mark(x, kMarker);
        clock.setMs(1000);
        display->StartNoData();
        clock.setMs(1000 + c.ms);
        display->EndNoData(false);
        EXPECT_EQ(display->GetCurrentLine(), c.lines % kW) << c.lrp;
        for (int x = 0; x < c.lines; ++x)
            ASSERT_TRUE(display->marked(x, 0)) << c.lrp << " " << x;
        // The first column after the gap keeps its marker, which shows that painting stops at the
        // exact line.
        EXPECT_TRUE(display->marked(c.lines, kMarker)) << c.lrp;
    }
}

TEST_F(SpectrumDisplayTest, ScrollingPutsTheNewestColumnsAtTheRightAndSkipsTheWriteColumn)
{
    set("Scroll Type", 1);
    write((kW + 10) * kSamplesPerLine);
    processPass();
    ASSERT_EQ(display->GetCurrentLine(), 10);
    Canvas canvas(kW, kH);
    // Red does not occur in the grey spectrum, so a pixel that is still red was not drawn.
    canvas.dc.FillSolidRect(CRect(0, 0, kW, kH), RGB(255, 0, 0));
    display->Draw(&canvas.dc);
    const auto drawnAs = [&](int canvasX, int bufferX) {
        for (int y = 0; y < kH; ++y)
            if (canvas.dc.GetPixel(canvasX, y) != asColorRef(display->pixel(bufferX, y)))
                return false;
        return true;
    };
    // Ten lines past the wrap, buffer columns 0 to 9 are the newest and land at 90 to 99. The
    // older columns 11 to 99 fill 0 to 88, which leaves canvas column 89 for write column 10.
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(drawnAs(kW - 10 + i, i)) << i;
    for (int x = 0; x < kW - 11; ++x)
        EXPECT_TRUE(drawnAs(x, x + 11)) << x;
    // The column about to be written is not shown.
    EXPECT_EQ(canvas.dc.GetPixel(kW - 11, kH / 2), RGB(255, 0, 0));
}
TEST_F(SpectrumDisplayTest, ALivePassThatWrapsShowsItsNewLinesAtTheLeft)
{
    write(90 * kSamplesPerLine);
    processPass();
    const auto leftColumns = [&] {
        std::vector<std::uint32_t> pixels;
        for (int x = 0; x < 10; ++x)
            for (int y = 0; y < kH; ++y)
                pixels.push_back(display->pixel(x, y));
        return pixels;
    };
    const auto before = leftColumns();
    // 90 + 20 = 110 lines, so the last ten wrap round and overwrite columns 0 to 9.
    write(20 * kSamplesPerLine);
    processPass();
    ASSERT_EQ(display->GetCurrentLine(), 10);
    // Not the first sweep's lines again.
    EXPECT_NE(leftColumns(), before);
}

TEST_F(SpectrumDisplayTest, LiveColumnsShowTheProcessorsImageThroughTheColourTable)
{
    // Passes that wrap past the right edge, one of them by more than a screen.
    int lines = 0;
    // The running totals are 3, 63, 123 and 230 lines, so the third and fourth passes cross the
    // right edge.
    for (const int pass : {3, 60, 60, kW + 7}) {
        SCOPED_TRACE(pass);
        write(pass * kSamplesPerLine);
        processPass();
        lines += pass;
        const std::uint8_t* image = display->m_processor.GetImage();
        // Until the first wrap just the columns written so far are compared. The mask drops the
        // top byte of the table entry, leaving the colour that pixel returns.
        for (int x = 0; x < std::min(lines, kW); ++x)
            for (int y = 0; y < kH; ++y)
                ASSERT_EQ(display->pixel(x, y),
                          static_cast<std::uint32_t>(display->m_colorTable[image[y * kW + x]]) & 0xFFFFFF)
                    << "x " << x << " y " << y;
    }
}
