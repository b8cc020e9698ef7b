/*
 * Draws the live ECG trace into a probe picture and reads pixels back, to pin down where the
 * sweep, its text, the marks and the cine land. Samples go in through the test connection, a draw
 * call brings them into the picture, and rowOf() gives the row where a value must appear. The
 * trace sits on a B display, whose 600 rows, not the zone's own 200, place the band. Where the
 * text line would disturb the reading, a test switches it off first.
 */
#include "EcgZoneFixture.h"

#include "Display/CDisplay.h"
#include "Display/CDisplayCollection.h"
#include "platformgui/DrawingProbe.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using zones_test::EcgZoneTest;

namespace {

using Bytes = std::vector<unsigned char>;

constexpr COLORREF kTrace = RGB(50, 200, 50);
constexpr int kWidth = 800;
constexpr int kHeight = 600;
// Rows of sample values on a 600-row host display: the band starts at row
// 460 and 255 values span its 180 rows.
constexpr int kBandTop = 460;
// The cast truncates: 60 * 180 / 255 = 42.35 gives row 502, 20 gives row 474 and 128 gives row
// 550. Values above 198 land on row 600 or lower, outside the picture, because the band runs on to
// row 640.
constexpr int rowOf(int value)
{
    return kBandTop + static_cast<int>(value * (180 / 255.0));
}

// The live trace over a B display of 800 x 600 that hosts it.
class EcgTraceDrawingTest : public EcgZoneTest {
protected:
    void SetUp() override
    {
        EcgZoneTest::SetUp();
        setMode(0);
        displays = CDisplayCollection::GetInstance();
        ASSERT_NE(displays, nullptr);
        auto display = std::make_unique<CDisplay>();
        DisplayInfo info;
        info.m_id = "b 1";
        info.m_type = DISPLAY_B;
        display->Create(info, nullptr, nullptr);
        display->CreateEx(0, nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, kWidth, kHeight), &host, 0);
        // Taken before release() empties the unique_ptr. From then on the collection holds the
        // display, and this pointer is only borrowed.
        hostDisplay = display.get();
        displays->AddDisplay(CDisplayCollection::DisplayPtr(display.release()));
        // Set before makeEcg(), so that the display is there to host the trace when the zone comes
        // up.
        CZone::m_displays = displays;
        zone = makeEcg();
        ASSERT_NE(zone, nullptr);
        live = zone->GetTrace();
        ASSERT_TRUE(live->IsValid());
    }
    void TearDown() override
    {
        // The zones go first, while the display their trace points to still exists. The static
        // pointer is cleared before the collection behind it is destroyed.
        zones.clear();
        CZone::m_displays = nullptr;
        displays->Terminate();
        CDisplayCollection::DestroyInstance();
        EcgZoneTest::TearDown();
    }

    // The sweep as the host display draws it, onto a fresh picture.
    std::unique_ptr<DrawingProbe> drawHost()
    {
        auto probe = std::make_unique<DrawingProbe>(kWidth, kHeight);
        hostDisplay->Draw(&probe->dc);
        return probe;
    }
    // Asks the trace alone, without the host display. Each call gets a new probe, so older samples
    // seen in it come from what the trace itself has kept.
    std::unique_ptr<DrawingProbe> drawSweep()
    {
        auto probe = std::make_unique<DrawingProbe>(kWidth, kHeight);
        live->DrawDisplay(&probe->dc);
        return probe;
    }
    // Columns [from, to) whose pixel at the row has the trace's colour.
    static int tracedColumns(const DrawingProbe& probe, int row, int from, int to)
    {
        int n = 0;
        for (int x = from; x < to; ++x)
            n += probe.at(x, row) == kTrace;
        return n;
    }

    CDisplayCollection* displays = nullptr;
    CDisplay* hostDisplay = nullptr;
    CZoneECG* zone = nullptr;
    CECGTrace* live = nullptr;
};

TEST_F(EcgTraceDrawingTest, TheBandLiesAtTheBottomOfTheHostDisplay)
{
    // The trace takes the display's rectangle: its baseline lies 140 rows above the bottom, 600 -
    // 140 = 460.
    EXPECT_EQ(live->GetHostDisplay(), hostDisplay);
    EXPECT_EQ(live->GetRect(), CRect(0, 0, kWidth, kHeight));
    EXPECT_EQ(live->GetBaseline(), kBandTop);
    EXPECT_EQ(live->GetSignalRange(), 180);
    live->ToggleShowText();
    connection.deliver(Bytes(100, 128));
    // Drawn by the display that hosts the trace, at the end of its own drawing.
    const auto probe = drawHost();
    EXPECT_EQ(rowOf(128), 550);
    // 100 samples fill columns 0 to 99; the last one is left out of the count. With the text off,
    // a flat signal must leave a box exactly one row high.
    EXPECT_EQ(tracedColumns(*probe, 550, 0, 99), 99);
    const auto box = probe->drawnBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->top, 550);
    EXPECT_EQ(box->bottom, 550);
}

TEST_F(EcgTraceDrawingTest, NewSamplesRedrawOnlyTheirColumnsAndWrapAtTheRightEdge)
{
    live->ToggleShowText();
    connection.deliver(Bytes(600, 60));
    // Draws the first 600 samples, so that the next sweep has only the 300 new ones left to add.
    drawSweep();
    EXPECT_EQ(live->GetDrawOffset(), 600u);
    connection.deliver(Bytes(300, 20));
    const auto probe = drawSweep();
    // The offset wraps at the width: 600 + 300 = 900, and 900 - 800 = 100.
    EXPECT_EQ(live->GetDrawOffset(), 100u);
    // 600 to 799 and 0 to 99 now show the new samples.
    EXPECT_EQ(tracedColumns(*probe, rowOf(20), 601, 799), 198);
    EXPECT_EQ(tracedColumns(*probe, rowOf(20), 0, 99), 99);
    EXPECT_EQ(tracedColumns(*probe, rowOf(60), 601, 800), 0) << "erased before redrawing";
    EXPECT_EQ(tracedColumns(*probe, rowOf(60), 0, 99), 0);
    // The rest keeps the first sweep.
    EXPECT_EQ(tracedColumns(*probe, rowOf(60), 101, 599), 498);
    // The counts leave out the seams at columns 600, 799 and 100, where old and new levels or the
    // two edges meet.
    EXPECT_EQ(tracedColumns(*probe, rowOf(20), 101, 599), 0);
}

TEST_F(EcgTraceDrawingTest, InvertRedrawsTheSweepOnceUpsideDownButNotTheCine)
{
    live->ToggleShowText();
    connection.deliver(Bytes(400, 60));
    drawSweep();
    live->Invert();
    // Inverting measures from the band's lower end: 60 is 42 rows from the top, so it moves from
    // row 502 to 460 + 180 - 42 = 598.
    const int inverted = kBandTop + 180 - static_cast<int>(60 * (180 / 255.0));
    auto probe = drawSweep();
    EXPECT_EQ(tracedColumns(*probe, inverted, 1, 399), 398);
    EXPECT_EQ(tracedColumns(*probe, rowOf(60), 1, 399), 0);
    // The flat rest of the ring is redrawn too, inverted.
    EXPECT_EQ(tracedColumns(*probe, kBandTop + 180 - 90, 401, 799), 398);
    // Once: the next frame draws only what is new, still inverted.
    connection.deliver(Bytes(50, 200));
    probe = drawSweep();
    // 200 scales to 141 rows, so the inverted line stands on row 640 - 141 = 499.
    EXPECT_EQ(tracedColumns(*probe, kBandTop + 180 - static_cast<int>(200 * (180 / 255.0)), 401, 449), 48);
    EXPECT_EQ(live->GetDrawOffset(), 450u);

    ASSERT_TRUE(live->Stop(true));
    DrawingProbe cine(kWidth, kHeight);
    // Column 700 puts the cursor outline far to the right of the columns counted below.
    live->DrawCine(&cine.dc, 700, 0, nullptr, 2);
    EXPECT_EQ(tracedColumns(cine, rowOf(60), 1, 399), 398) << "the cine is drawn upright";
}

TEST_F(EcgTraceDrawingTest, AmplificationGrowsTheBandOnlyAtTheTopLevel)
{
    ASSERT_EQ(live->GetGain(), 2);
    // Starts at level 2, the highest reached here. Steps down to 0 change only the gain, and a
    // further step at 0 changes nothing.
    live->DecAmplification();
    EXPECT_EQ(live->GetGain(), 1) << "the band already reaches below the display";
    EXPECT_EQ(live->GetSignalRange(), 180);
    live->DecAmplification();
    EXPECT_EQ(live->GetGain(), 0);
    live->DecAmplification();
    EXPECT_EQ(live->GetGain(), 0);
    live->IncAmplification();
    live->IncAmplification();
    EXPECT_EQ(live->GetGain(), 2);
    // At level 2 a further step enlarges the band instead: the range grows by 10 and the baseline
    // rises by 10, so the lower end stays at 450 + 190 = 640.
    live->IncAmplification();
    EXPECT_EQ(live->GetGain(), 2);
    EXPECT_EQ(live->GetSignalRange(), 190);
    EXPECT_EQ(live->GetBaseline(), kBandTop - 10);
    EXPECT_EQ(connection.takeCalls().back(), "gain 2 lead 1");

    // The baseline moves in steps of 5 within its limits.
    live->SetBaseline(-60);
    // Increasing moves the band up, to smaller rows. -65 is the upper limit, so the second step
    // has no effect.
    live->IncBaseline();
    EXPECT_EQ(live->GetBaseline(), -65);
    live->IncBaseline();
    EXPECT_EQ(live->GetBaseline(), -65);
    live->SetBaseline(kHeight - 63);
    // A step down from 537 would give 542, past the lower limit, so the baseline stays.
    live->DecBaseline();
    EXPECT_EQ(live->GetBaseline(), kHeight - 63);
}

TEST_F(EcgTraceDrawingTest, TheTextLineNamesMessageLeadAndGain)
{
    connection.message(ECG_INFO_HEART_RATE, 72);
    // The message comes from the connection's thread and the text follows through the GUI loop,
    // hence the wait. Lead 1 reads II and gain 2 reads G3, as both are shown counted from one.
    ASSERT_TRUE(runQtUntil([&] { return live->GetText() == L"72 BPM:II:G3"; })) << live->GetText();
    live->ToggleLead();
    live->SetAmplification(ECG_GAIN_4);
    EXPECT_EQ(live->GetText(), L"72 BPM:III:G5");
    live->SetLead(ECG_LEAD_0);
    // A level outside the known ones is still accepted, and the text says so instead of showing a
    // number.
    live->SetAmplification(static_cast<ecgGainLevel>(7));
    EXPECT_EQ(live->GetText(), L"72 BPM:I:Unknown Gain");
    const auto probe = drawSweep();
    EXPECT_GT(probe->count(RGB(200, 200, 200)), 0);
    const auto box = probe->boxWhere(RECT{0, 0, kWidth, kHeight},
                                     [&](int x, int y) { return probe->at(x, y) == RGB(200, 200, 200); });
    ASSERT_TRUE(box);
    EXPECT_GE(box->top, kBandTop) << "on the band's last line";
}

TEST_F(EcgTraceDrawingTest, MarksOfRWavesAndPeaksInTheirColours)
{
    live->ToggleShowText();
    // One sharp wave after 100 flat samples: the mark stands 3 columns back.
    Bytes samples(300, 128);
    samples[150] = 60;
    samples[151] = 20;
    samples[152] = 60;
    connection.deliver(samples);
    const auto probe = drawSweep();
    const int mark = live->GetRMark();
    EXPECT_GT(mark, 145);
    EXPECT_LT(mark, 160);
    // Row 560 is clear of the trace, whose rows here run from 474 for the dip to 550 for the flat
    // part, so the colour can only be the mark's.
    EXPECT_EQ(probe->at(mark, kBandTop + 100), RGB(0, 0, 255));

    connection.version = ECG_VERSION_MOUSE_MONITOR;
    live->ShowRWave(1);
    EXPECT_FALSE(live->IsRWaveShown()) << "never on the monitor";
    EXPECT_EQ(drawSweep()->count(RGB(0, 0, 255)), 0);
    connection.version = ECG_VERSION_SERIAL;
    live->ShowRWave(1);
    EXPECT_TRUE(live->IsRWaveShown());

    // Kept on the display after a stop, the sweep shows the peak pair.
    connection.message(ECG_INFO_HEART_RATE, 100);
    ASSERT_TRUE(live->Stop(false));
    EXPECT_TRUE(live->CanDisplay());
    const auto held = drawSweep();
    EXPECT_TRUE(live->ArePeaksFound());
    EXPECT_EQ(held->at(live->GetPeak(1), kBandTop + 20), RGB(0, 255, 255));

    // The cine: its cursor outline and the pair in the cine's colours.
    DrawingProbe cine(kWidth, kHeight);
    live->DrawCine(&cine.dc, 400, 0, nullptr, 2);
    EXPECT_EQ(cine.at(400, kBandTop + 100), kTrace);
    EXPECT_EQ(cine.at(403, kBandTop), kTrace) << "the outline's top edge";
    EXPECT_EQ(cine.at(live->GetPeak(1), kBandTop + 20), RGB(0, 255, 255));
    // The samples hold a single wave, so the first peak of the pair may be absent. A negative
    // column marks that and must not be used to read a pixel.
    if (live->GetPeak(0) >= 0) {
        EXPECT_EQ(cine.at(live->GetPeak(0), kBandTop + 20), RGB(190, 0, 255));
    }
}

TEST_F(EcgTraceDrawingTest, CreateFailsWithoutAModuleOrAWidth)
{
    CECGTrace trace;
    EXPECT_FALSE(trace.Create(10, 0, 10, 100, zone)) << "zero width";
    connection.acceptGainLead = false;
    EXPECT_FALSE(trace.Create(0, 0, 100, 100, zone)) << "gain and lead refused";
    // Put back before the start is made to fail, so that the last Create() has one reason to be
    // refused.
    connection.acceptGainLead = true;
    connection.startResult = false;
    EXPECT_FALSE(trace.Create(0, 0, 100, 100, zone)) << "the module does not start";
    EXPECT_FALSE(trace.IsValid());
    // After the failed attempts the trace must stay inert: it neither runs nor stops, and drawing
    // it leaves the picture untouched.
    EXPECT_FALSE(trace.Run());
    EXPECT_FALSE(trace.Stop(false));
    DrawingProbe probe(100, 100);
    trace.DrawDisplay(&probe.dc);
    EXPECT_FALSE(probe.drawnBox());
}

} // namespace
