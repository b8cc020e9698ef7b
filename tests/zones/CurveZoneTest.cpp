/*
 * Tests a curve zone whose start, knee and end handles are moved by mouse, wheel and numbered
 * commands. Two copies of the curve matter: the variable, reached through stored() and setCurve(),
 * and the zone's own, read with GetCurve(), which the wheel changes and writes back. Mouse tests
 * send Qt events to the zone's widget and move the pointer first, so that a handle is selected
 * before it is dragged. The zone is 100 wide and 200 high, so one column is one percent of level
 * and two rows are one percent of knee position.
 */
#include "ZoneFixture.h"

#include "Zones/CAttrDlgCurve.h"
#include "Zones/CZoneCurve.h"
#include "ZoneDialogDriver.h"
#include "platform/gui/DialogResults.h"
#include "platformgui/DrawingProbe.h"

#include <QApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

using zones_test::standardVariables;
using zones_test::zoneEntry;
using zones_test::ZoneTest;

namespace {

constexpr COLORREF kLine = RGB(0, 200, 0);
constexpr COLORREF kBorder = RGB(0, 0, 200);

class CurveZoneTest : public ZoneTest {
protected:
    CZoneCurve* curveZone(const char* curve = "[C] 0, 50, 100, 5")
    {
        // The x in the raw string delimiters is needed: the name "curve (req)" contains a closing
        // bracket followed by a quote, which would end a plain raw string early.
        load(zoneEntry(R"(id="c" name="Gain curve" type="Curve" container="0")",
                       standardVariables() + R"x(<variable id="curve (req)" type="curve" value=")x" + curve + R"x("/>
<variable id="back color" type="color"/>
<variable id="border color" type="color"/>
<variable id="line color" type="color"/>
)x"));
        setRect(0, CRect(0, 0, 100, 200));
        setColor(0, "line color", kLine);
        setColor(0, "border color", kBorder);
        auto* zone = make<CZoneCurve>(0);
        zone->Update(true);
        return zone;
    }
    // Reads the variable and not the zone, so it shows what an edit has really written.
    UCurve stored() { return entry(0).variables.ReadCurve("curve (req)")->GetValue(); }
    void setCurve(const UCurve& curve)
    {
        // The change set is local and dropped, and no Update() follows, so the zone's own curve
        // can differ from the variable afterwards.
        VariableChangeSet changed;
        ASSERT_TRUE(entry(0).variables.WriteCurve("curve (req)")->SetValue(curve, changed));
    }
    void mouse(CZone* zone, QEvent::Type type, CPoint at, Qt::MouseButton button = Qt::NoButton)
    {
        const QPoint local(at.x, at.y);
        // Qt leaves the released button out of the held buttons, so a release reports none. A move
        // given the left button is a drag, one without it a hover.
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent event(type, local, zone->widget()->mapToGlobal(local), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(zone->widget(), &event);
    }
    // Selects the zone and the handle of the band under the point.
    void pointAt(CZone* zone, CPoint at)
    {
        mouse(zone, QEvent::MouseMove, at);
        mouse(zone, QEvent::MouseMove, at);
    }
    void drag(CZone* zone, CPoint from, CPoint to)
    {
        // The handle must be selected before the press, since the drag moves the selected one.
        pointAt(zone, from);
        mouse(zone, QEvent::MouseButtonPress, from, Qt::LeftButton);
        mouse(zone, QEvent::MouseMove, to, Qt::LeftButton);
        mouse(zone, QEvent::MouseButtonRelease, to, Qt::LeftButton);
    }
};

} // namespace

TEST_F(CurveZoneTest, AKneeBelowTenIsShownAtFiftyAlongTheDrawnCurve)
{
    CZoneCurve* zone = curveZone();
    EXPECT_EQ(zone->GetCurve(), UCurve(0, 50, 100, 50));
    DrawingProbe probe(100, 200);
    zone->Draw(&probe.dc);
    EXPECT_EQ(probe.at(50, 0), kBorder);
    EXPECT_EQ(probe.at(0, 150), kBorder);
    // The expected line uses the shown knee position of 50, not the 5 in the variable.
    const UCurve shown(0, 50, 100, 50);
    for (const int row : {20, 60, 90, 140, 180}) {
        // The curve is drawn sideways: the row is the curve's x, along a length of 198, and the
        // height, out of 100, is the pixel column.
        const int b = static_cast<int>(shown.GetHeightAtX(198, 100, row));
        // The line is kept within columns 3 to 97: a height of 1 is expected at column 3 and one
        // of 100 at column 97.
        const int x = b <= 2 ? 3 : std::min(b, 97);
        EXPECT_EQ(probe.at(x, row), kLine) << row;
    }
    // The knee handle at 50 % across and 50 % down.
    EXPECT_EQ(probe.at(48, 97), CZoneCurve::kHandleColor);
    EXPECT_TRUE(probe.boxWhere(CRect(48, 96, 56, 106), [&](int x, int y) {
        return probe.at(x, y) == CZoneCurve::kShadowColor;
    }));
    // The curve variable is not written by an update.
    EXPECT_EQ(stored(), UCurve(0, 50, 100, 5));
}

TEST_F(CurveZoneTest, ThePointerHeightSelectsTheHandle)
{
    CZoneCurve* zone = curveZone();
    struct Case {
        int y;
        bool start, knee, end;
    };
    // The rows fall in the top, middle and bottom parts of the 200 high zone, and each must select
    // one handle and clear the other two.
    for (const Case c : {Case{10, true, false, false}, Case{100, false, true, false}, Case{190, false, false, true}}) {
        pointAt(zone, CPoint(50, c.y));
        EXPECT_EQ(zone->IsStartSelected(), c.start) << c.y;
        EXPECT_EQ(zone->IsKneeSelected(), c.knee) << c.y;
        EXPECT_EQ(zone->IsEndSelected(), c.end) << c.y;
        EXPECT_TRUE(zone->IsWheelActive()) << c.y;
    }
    // Row 250 is below the zone, which drops the handle; the wheel is checked only after
    // MouseLeave().
    zone->MouseMove(CPoint(50, 250)); // outside the zone
    EXPECT_FALSE(zone->IsEndSelected());
    zone->MouseLeave();
    EXPECT_FALSE(zone->IsWheelActive());
}

TEST_F(CurveZoneTest, DraggingClampsTheKneeAndTheEnds)
{
    CZoneCurve* zone = curveZone();
    // Row 0 would put the knee at 0 percent, so the lower limit of 10 applies.
    drag(zone, CPoint(50, 100), CPoint(50, 0));
    EXPECT_EQ(stored().kneePosition, 10);
    // The knee now sits at 10 percent, which is row 20, yet row 100 still picks it: the handle is
    // chosen by pointer height and not by where it is drawn. Row 199 is then held at 90, and
    // column 70 gives level 70.
    drag(zone, CPoint(50, 100), CPoint(70, 199));
    EXPECT_EQ(stored().kneePosition, 90);
    EXPECT_EQ(stored().kneeLevel, 70);
    // The end is already 100 and the start below already 0, so these drags check that going past
    // the edge does not push a level out of 0 to 100.
    drag(zone, CPoint(50, 195), CPoint(150, 195));
    EXPECT_EQ(stored().endLevel, 100);
    drag(zone, CPoint(50, 5), CPoint(-20, 5));
    EXPECT_EQ(stored().startLevel, 0);
    EXPECT_FALSE(zone->IsStartSelected()); // the release clears the handles
}

TEST_F(CurveZoneTest, TheWheelStopsAtOneHundredAndStillWrites)
{
    CZoneCurve* zone = curveZone("[C] 100, 50, 100, 50");
    pointAt(zone, CPoint(50, 10));
    ASSERT_TRUE(zone->IsStartSelected());
    // Changed behind the zone's back: the wheel writes the zone's own curve.
    setCurve(UCurve(7, 50, 100, 50));
    // A step up from 100 changes nothing in the zone, yet the variable goes from 7 back to 100,
    // which shows that the write still happens.
    zone->WheelChangeVariableValue(120);
    EXPECT_EQ(stored(), UCurve(100, 50, 100, 50));
    zone->WheelChangeVariableValue(-120);
    EXPECT_EQ(stored(), UCurve(99, 50, 100, 50));
    // The selected start handle and its read-out while activated.
    EXPECT_EQ(zone->GetValueText(), L"99");
    DrawingProbe probe(100, 200);
    zone->Draw(&probe.dc);
    EXPECT_GT(probe.count(CZoneCurve::kSelectedHandleColor), 3);
}

TEST_F(CurveZoneTest, CommandsStepTheHandlesAndMoveTheKneeWithinTenToNinety)
{
    CZoneCurve* zone = curveZone("[C] 10, 50, 90, 50");
    // Together the three commands raise the start by one, lower the knee level by one and raise
    // the end by one: 10, 50, 90 becomes 11, 49, 91.
    zone->DoAction(1, 0);
    zone->DoAction(2, 0);
    zone->DoAction(5, 0);
    EXPECT_EQ(stored(), UCurve(11, 49, 91, 50));
    // Twelve commands cover the 40 points from 50 to 10 and twenty the 80 back up to 90, so each
    // step is larger than one point.
    for (int i = 0; i < 12; ++i)
        zone->DoAction(6, 0);
    EXPECT_EQ(stored().kneePosition, 10);
    for (int i = 0; i < 20; ++i)
        zone->DoAction(7, 0);
    EXPECT_EQ(stored().kneePosition, 90);
    // Differs from the zone's own curve in every value, so a write by command 8 or 100 would show
    // in the variable.
    setCurve(UCurve(1, 2, 3, 40));
    zone->DoAction(8, 0);
    zone->DoAction(100, 0);
    EXPECT_EQ(stored(), UCurve(1, 2, 3, 40));
    EXPECT_EQ(zone->GetCurve(), UCurve(11, 49, 91, 90));
    // Not activable: nothing.
    setInt(0, "Activation value", 1);
    zone->Update(false);
    zone->DoAction(1, 0);
    // A command that did run would have stepped a value and written it, so the unchanged curve
    // shows that it was refused.
    EXPECT_EQ(stored(), UCurve(1, 2, 3, 40));
}

TEST_F(CurveZoneTest, ThePropertiesDialogWritesTheColoursOnOk)
{
    CZoneCurve* zone = curveZone();
    zones_test::whileZoneDialogRuns<CAttrDlgCurve>(
        [](CAttrDlgCurve& dialog) {
            EXPECT_EQ(dialog.m_backPicker.GetBkColour(), RGB(0, 0, 0));
            EXPECT_EQ(dialog.m_linePicker.GetBkColour(), kLine);
            dialog.m_borderPicker.SetBkColour(RGB(1, 2, 3));
        },
        IDOK);
    EXPECT_EQ(zone->ShowPropertiesDlg(), IDOK);
    EXPECT_EQ(entry(0).variables.ReadColor("border color")->GetValue(), UColor(RGB(1, 2, 3)));
    // The dialog did not touch this colour, so OK must write it back as it was.
    EXPECT_EQ(entry(0).variables.ReadColor("back color")->GetValue(), UColor(RGB(0, 0, 0)));
}
