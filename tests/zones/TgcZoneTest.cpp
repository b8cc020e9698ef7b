/*
 * Exercises the gain curve zone: how stored control values, sensitivity, general gain and
 * automatic offsets become one horizontal position per row, and how the curve is drawn, hidden and
 * edited. tgcZone loads one zone entry as index 0 and the tests reach its variables through
 * entry(0) and setInt. A changed variable reaches the points with the next Update(false), so that
 * call stands between a change and a look at GetPoints or the pixels. Expected values follow from
 * the 101-column width, where percent 0 is the first column and 100 the last.
 */
#include "ZoneFixture.h"

#include "Zones/CAttrDlgGain.h"
#include "Zones/CZoneTGC.h"
#include "ZoneDialogDriver.h"
#include "commonui/utilsOrvena.h"
#include "platform/gui/DialogResults.h"
#include "platformgui/DrawingProbe.h"

#include "Eventually.h"

#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

using zones_test::standardVariables;
using zones_test::zoneEntry;
using zones_test::ZoneTest;

namespace {

constexpr COLORREF kTgcLine = RGB(0, 255, 0);

class TgcZoneTest : public ZoneTest {
protected:
    // DevMode is static and would carry over into later tests. Resetting it here rather than in
    // the test that sets it also covers a test that stops at a failed assertion.
    void TearDown() override
    {
        utilsOrvena::DevMode = false;
        ZoneTest::TearDown();
    }

    // 101 columns wide, so that a point's percent is its column.
    CZoneTGC* tgcZone(int rows = 80)
    {
        // The second raw string needs its own delimiter x: the id "curve variable (req)" contains
        // a closing bracket followed by a quote, which would end a plain raw string early.
        load(zoneEntry(R"(id="g" name="TGC" type="TGC" container="0")",
                       standardVariables() + R"x(<variable id="curve variable (req)" type="gaincurve" value="[GC] 0, 0, 0, 0, 0, 0, 0, 0"/>
<variable id="hide timeout variable" type="integer" value="0"/>
<variable id="linecolor variable" type="color"/>
<variable id="general gain" type="integer" value="0"/>
<variable id="Digital TGC Sensitivity" type="integer" value="100"/>
<variable id="Auto TGC Curve" type="array"/>
)x"));
        setRect(0, CRect(0, 0, 101, rows));
        setColor(0, "linecolor variable", kTgcLine);
        auto* zone = make<CZoneTGC>(0);
        zone->Update(true);
        return zone;
    }
    void setGain(const UGainCurve& curve)
    {
        VariableChangeSet changed;
        ASSERT_TRUE(entry(0).variables.WriteGainCurve("curve variable (req)")->SetValue(curve, changed));
    }
    UGainCurve stored() { return entry(0).variables.ReadGainCurve("curve variable (req)")->GetValue(); }
    std::unique_ptr<DrawingProbe> drawn(CZone* zone)
    {
        // A new black probe for each call, so pixels of a curve drawn earlier are not counted
        // again.
        auto probe = std::make_unique<DrawingProbe>(101, 80, RGB(0, 0, 0));
        zone->Draw(&probe->dc);
        return probe;
    }
};

} // namespace

TEST_F(TgcZoneTest, ControlValuesGainAndTheAutomaticCurvePlaceThePoints)
{
    CZoneTGC* zone = tgcZone();
    ASSERT_EQ(zone->GetPoints().size(), 80u);
    EXPECT_TRUE(zone->IsCurveVisible());
    // -100 + 50, clamped: the left edge on every row.
    auto probe = drawn(zone);
    for (const int row : {0, 40, 78})
        EXPECT_EQ(probe->at(0, row), kTgcLine) << row;
    EXPECT_EQ(probe->count(kTgcLine), 79); // a line leaves out its last point

    // 255 is the other end of the range: 100 + 50 = 150, clamped to 100, the last column.
    setGain(UGainCurve(255));
    zone->Update(false);
    probe = drawn(zone);
    for (const int row : {0, 40, 78})
        EXPECT_EQ(probe->at(100, row), kTgcLine) << row;

    // Without swing the points are the gain's offset: 5000 counts as 3000.
    setInt(0, "Digital TGC Sensitivity", 0);
    // The offset is 50 + gain / 60: 3000 gives 100 and -1500 gives 25. -9000 is past the lower end
    // and gives 0.
    const int gains[][2] = {{0, 50}, {3000, 100}, {5000, 100}, {-1500, 25}, {-9000, 0}};
    for (const auto& g : gains) {
        setInt(0, "general gain", g[0]);
        zone->Update(false);
        EXPECT_EQ(zone->GetPoints().front(), g[1]) << g[0];
        EXPECT_EQ(zone->GetPoints().back(), g[1]) << g[0];
    }
    // The automatic offsets, resampled to the rows, add to them.
    setInt(0, "general gain", 0);
    VariableChangeSet changed;
    // Four values serve 80 rows. Each adds 10 to the middle, 50, so both the first and the last
    // row end at 60.
    ASSERT_TRUE(entry(0).variables.WriteArray("Auto TGC Curve")->SetValue(std::vector<int>{10, 10, 10, 10}, changed));
    zone->Update(false);
    EXPECT_EQ(zone->GetPoints().front(), 60);
    EXPECT_EQ(zone->GetPoints().back(), 60);
}

TEST_F(TgcZoneTest, FewerPointsThanRowsDrawNoCurve)
{
    CZoneTGC* zone = tgcZone();
    // The window grows to 120 rows without an Update, so the zone still holds the 80 points made
    // for the old height.
    zone->MoveWindow(0, 0, 101, 120);
    DrawingProbe probe(101, 120);
    zone->Draw(&probe.dc);
    EXPECT_EQ(probe.count(kTgcLine), 0);
    // In developer mode the band of the selected value is still marked.
    utilsOrvena::DevMode = true;
    zone->Draw(&probe.dc);
    // 101 pixels are one row across the full width. The curve itself stays undrawn, as it would
    // add to the count.
    EXPECT_EQ(probe.count(kTgcLine), 101);
}

TEST_F(TgcZoneTest, TheCurveHidesASecondAfterTheLastUpdate)
{
    CZoneTGC* zone = tgcZone();
    EXPECT_FALSE(zone->IsTimerRunning()); // a time-out of 0 never hides
    setInt(0, "hide timeout variable", 1);
    QElapsedTimer clock;
    // Started before the update that starts the hide timer, so the measured time cannot be shorter
    // than the timer's own.
    clock.start();
    zone->Update(false);
    EXPECT_TRUE(zone->IsCurveVisible());
    EXPECT_TRUE(zone->IsTimerRunning());
    // qWaitFor runs the event loop while it waits; without that the timer could not fire.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !zone->IsCurveVisible(); }, kvztest::kPatienceMs));
    // The time-out of 1 means 1000 ms; 900 leaves room for a timer that fires slightly early.
    EXPECT_GE(clock.elapsed(), 900);
    EXPECT_FALSE(zone->IsTimerRunning());
    EXPECT_EQ(drawn(zone)->count(kTgcLine), 0);
    // The next update shows it again; with 0 it stays.
    setInt(0, "hide timeout variable", 0);
    zone->Update(false);
    EXPECT_TRUE(zone->IsCurveVisible());
    EXPECT_FALSE(zone->IsTimerRunning());
}

TEST_F(TgcZoneTest, CommandsSelectAndStepTheControlValuesWithinRange)
{
    CZoneTGC* zone = tgcZone();
    // Code 0 selects the next control value. Seven calls lead from 0 to 7, the last of eight, and
    // the eighth wraps to 0.
    for (int i = 0; i < 7; ++i)
        zone->DoAction(0, 0);
    EXPECT_EQ(zone->GetSelectedPoint(), 7);
    zone->DoAction(0, 0);
    EXPECT_EQ(zone->GetSelectedPoint(), 0);
    UGainCurve curve(0);
    curve.points[0] = 5;
    curve.points[1] = 250;
    setGain(curve);
    // Needed so that the zone steps from the new values 5 and 250 rather than from the zeros it
    // was made with.
    zone->Update(false);
    // Code 1 lowers the selected value and code 2 raises it. 5 and 250 lie close enough to the
    // ends that one step reaches 0 and 255, where the value is held.
    zone->DoAction(1, 0);
    EXPECT_EQ(stored().points[0], 0);
    zone->DoAction(0, 0);
    zone->DoAction(2, 0);
    EXPECT_EQ(stored().points[1], 255);
    // Any other code writes the curve as it is.
    setGain(UGainCurve(3));
    // No Update follows the curve of threes, so the zone still has its own 0 and 255, and writing
    // them replaces the threes in the variable.
    zone->DoAction(9, 0);
    EXPECT_EQ(stored().points[0], 0);
    EXPECT_EQ(stored().points[1], 255);
}

TEST_F(TgcZoneTest, ThePropertiesDialogWritesTheTimeoutAndColourOnOk)
{
    CZoneTGC* zone = tgcZone();
    // Set up before ShowPropertiesDlg, which returns only once the dialog has ended; the lambda
    // acts on the open dialog and the last argument is the result it ends with.
    zones_test::whileZoneDialogRuns<CAttrDlgGain>(
        [](CAttrDlgGain& dialog) {
            EXPECT_EQ(dialog.m_curvePicker.GetBkColour(), kTgcLine);
            dialog.m_hideTimeout = 4;
        },
        IDCANCEL);
    EXPECT_EQ(zone->ShowPropertiesDlg(), IDCANCEL);
    // The 4 entered in the dialog is dropped on cancel, so the variable keeps its 0.
    EXPECT_EQ(entry(0).variables.ReadInt("hide timeout variable")->GetValue(), 0);
    zones_test::whileZoneDialogRuns<CAttrDlgGain>(
        [](CAttrDlgGain& dialog) { dialog.m_curvePicker.SetBkColour(RGB(9, 9, 9)); }, IDOK);
    EXPECT_EQ(zone->ShowPropertiesDlg(), IDOK);
    EXPECT_EQ(entry(0).variables.ReadColor("linecolor variable")->GetValue(), UColor(RGB(9, 9, 9)));
}
