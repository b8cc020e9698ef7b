/*
 * Checks a zone that draws a breast picture with a wand on top, turned to the motor position. The
 * fixture writes small bitmaps in flat colours, so a single pixel tells screen, breast and wand
 * apart. A test makes a zone with motor(), shows one side with DoAction, changes a variable or a
 * point, and then reads pixels or getters. A changed variable reaches the zone through Update, so
 * setInt is followed by Update before the result is checked.
 */
#include "ImageZoneFixture.h"

#include "Zones/CZoneDizeMotor.h"
#include "commonui/LocalizedText.h"
#include "commonui/MouseCapture.h"
#include "platform/Utf8.h"
#include "platformgui/DrawingProbe.h"
#include "sysutil/kvzPath.h"

#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>

using zones_test::FeedbackConsumer;
using zones_test::ImageZoneTest;
using zones_test::standardVariables;
using zones_test::zoneEntry;

namespace {

constexpr COLORREF kDizeScreen = RGB(9, 8, 7);
constexpr QRgb kDizeLeftColour = qRgb(200, 0, 200);
constexpr QRgb kDizeRightColour = qRgb(0, 200, 200);
constexpr QRgb kDizeWandTop = qRgb(255, 0, 0);
constexpr QRgb kDizeWandBody = qRgb(0, 0, 255);
constexpr QRgb kDizeWandBottom = qRgb(0, 255, 0);

// QRgb keeps red in the highest of its three colour bytes and COLORREF in the lowest, so the raw
// numbers can't be compared. kDizeWandTop is 0xFFFF0000 as a QRgb and becomes 0x000000FF here.
COLORREF dizeColour(QRgb rgb)
{
    return RGB(qRed(rgb), qGreen(rgb), qBlue(rgb));
}

class DizeMotorZoneTest : public ImageZoneTest {
protected:
    void SetUp() override
    {
        ImageZoneTest::SetUp();
        // The pictures: each breast black but for its colour below row 10,
        // the wand 10 x 20 in three bands with a black top-left corner.
        const std::filesystem::path misc = folder.path() / "icons" / "misc";
        std::filesystem::create_directories(misc);
        for (const auto& [name, colour] : {std::pair{"dize_BrstLt.bmp", kDizeLeftColour}, {"dize_BrstRt.bmp", kDizeRightColour}}) {
            QImage breast(80, 80, QImage::Format_RGB32);
            breast.fill(qRgb(0, 0, 0));
            for (int y = 10; y < 80; ++y)
                for (int x = 0; x < 80; ++x)
                    breast.setPixel(x, y, colour);
            ASSERT_TRUE(breast.save(QString::fromStdString((misc / name).string()), "BMP"));
        }
        QImage wand(10, 20, QImage::Format_RGB32);
        wand.fill(kDizeWandBody);
        for (int x = 0; x < 10; ++x) {
            wand.setPixel(x, 0, kDizeWandTop);
            wand.setPixel(x, 19, kDizeWandBottom);
        }
        // Painted after the loop, which would otherwise colour this corner as part of the top row.
        wand.setPixel(0, 0, qRgb(0, 0, 0));
        ASSERT_TRUE(wand.save(QString::fromStdString((misc / "dize_wand.bmp").string()), "BMP"));
        kvzPath::setPath(kvzPath::Icons, folder.file("icons") + L"/");
        modes.SetBkgColor(kDizeScreen);
    }
    // The zone's name is the test's own: the channels of its published
    // values, which keep their last value for the whole process, are then
    // fresh in every test, whichever ran before.
    static std::string zoneName()
    {
        return std::string("Motor ") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    }
    // Builds the zone of the entry loaded last, hence size() - 1 below. Without the three Dize
    // variables the zone falls back to defaults, which the publishing test expects to be 0, 200
    // and 0. The forced update comes before a test gets to look at the zone.
    CZoneDizeMotor* motor(const CRect& rect = CRect(0, 0, 80, 80), bool withVariables = true)
    {
        load(zoneEntry(R"(id="d" name=")" + zoneName() + R"(" type="DIZE Motor" container="0")",
                       standardVariables() + (withVariables ? R"(<variable id="Dize-CurrentMotorPos" type="integer" value="5"/>
<variable id="Dize-FPV" type="integer" value="150"/>
<variable id="Dize-Degree" type="integer" value="45"/>
)"
                                                            : "")));
        const std::size_t index = entries.size() - 1;
        setRect(index, rect);
        auto* zone = make<CZoneDizeMotor>(index);
        zone->Update(true);
        return zone;
    }
    void drawAt(CZoneDizeMotor* zone, int position, DrawingProbe& drawn)
    {
        setInt(0, "Dize-CurrentMotorPos", position);
        zone->Update(false);
        zone->Draw(&drawn.dc);
    }
};

} // namespace

TEST_F(DizeMotorZoneTest, TheWandTurnsWithTheMotorPosition)
{
    // The angle is 360 less the whole degrees turned, at 8000 positions to a turn: position 1 has
    // turned 360 / 8000, cut to 0, which leaves 360, while 7999 has turned 359, which leaves 1.
    // Past one turn the angle isn't wrapped: 10000 is 450 degrees, which leaves -90.
    const std::pair<int, int> table[] = {{0, 360},    {2000, 270}, {4000, 180}, {6000, 90},
                                         {1, 360},    {7999, 1},   {8000, 0},   {10000, -90}};
    CZoneDizeMotor* zone = motor();
    // A new zone is hidden and would draw just the background, so it's shown first.
    zone->DoAction(0, 1);
    for (const auto& [position, angle] : table) {
        EXPECT_EQ(CZoneDizeMotor::MotorAngle(position), angle) << position;
        DrawingProbe drawn(80, 80);
        drawAt(zone, position, drawn);
        EXPECT_EQ(zone->GetDrawnAngle(), angle) << position;
    }
    // Upright: the wand's top row at row 30 from x 20, its bottom at row 49.
    DrawingProbe upright(80, 80);
    drawAt(zone, 0, upright);
    // Column 20 is skipped because the wand's corner there is black and lets the breast show. The
    // wand covers x 20 to 29, so x 30 below is the first column past it.
    EXPECT_EQ(upright.at(21, 30), dizeColour(kDizeWandTop));
    EXPECT_EQ(upright.at(29, 30), dizeColour(kDizeWandTop));
    EXPECT_EQ(upright.at(25, 40), dizeColour(kDizeWandBody));
    EXPECT_EQ(upright.at(21, 49), dizeColour(kDizeWandBottom));
    EXPECT_EQ(upright.at(30, 40), dizeColour(kDizeLeftColour));
    // A quarter turn counter-clockwise about the wand's centre (25, 40): the
    // top end lies at the left, the bottom end at the right.
    DrawingProbe turned(80, 80);
    drawAt(zone, 2000, turned);
    // Lying down, the wand covers x 15 to 34 and y 35 to 44; the rows nearest its long edges are
    // left out of the check.
    for (int y = 37; y <= 42; ++y) {
        EXPECT_EQ(turned.at(15, y), dizeColour(kDizeWandTop)) << y;
        EXPECT_EQ(turned.at(34, y), dizeColour(kDizeWandBottom)) << y;
    }
    EXPECT_EQ(turned.at(25, 31), dizeColour(kDizeLeftColour));
}

TEST_F(DizeMotorZoneTest, ShowPicksTheSideAndBlackIsTransparent)
{
    CZoneDizeMotor* zone = motor();
    EXPECT_EQ(zone->GetSide(), 1);
    EXPECT_FALSE(zone->IsShown());
    zone->DoAction(0, 1);
    DrawingProbe left(80, 80);
    zone->Draw(&left.dc);
    EXPECT_EQ(zone->GetWandPosition(), CPoint(20, 30));
    EXPECT_EQ(left.at(5, 5), kDizeScreen);
    EXPECT_EQ(left.at(5, 50), dizeColour(kDizeLeftColour));
    // The wand's black corner shows the breast beneath.
    EXPECT_EQ(left.at(20, 30), dizeColour(kDizeLeftColour));
    DrawingProbe mask(80, 80);
    zone->DrawMask(&mask.dc);
    // Black in the picture, which Draw leaves as screen, comes out white in the mask, while the
    // coloured part keeps its colour.
    EXPECT_EQ(mask.at(5, 5), RGB(255, 255, 255));
    EXPECT_EQ(mask.at(5, 50), dizeColour(kDizeLeftColour));

    // The second argument picks the side, 1 for left and 0 for right. Changing it while the zone
    // is shown moves the wand from x 20 to x 30.
    zone->DoAction(0, 0);
    DrawingProbe right(80, 80);
    zone->Draw(&right.dc);
    EXPECT_EQ(zone->GetSide(), 0);
    EXPECT_EQ(zone->GetWandPosition(), CPoint(30, 30));
    EXPECT_EQ(right.at(5, 50), dizeColour(kDizeRightColour));
    EXPECT_EQ(right.at(31, 30), dizeColour(kDizeWandTop));

    // Hidden: the background only, and no point for the lock.
    setInt(0, "Mouse Lock", 1);
    zone->Update(false);
    MouseCapture::Initialize(CRect(), eInputTouch);
    std::vector<POINT> points;
    zone->GetAutoPoints(points);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(toClient(zone, points[0]), CPoint(30, 30));
    zone->DoAction(1, 0);
    EXPECT_FALSE(zone->IsShown());
    // Emptied so that the check below sees what the second call adds, not the point from the
    // first.
    points.clear();
    zone->GetAutoPoints(points);
    EXPECT_TRUE(points.empty());
    DrawingProbe hidden(80, 80);
    zone->Draw(&hidden.dc);
    EXPECT_EQ(hidden.count(kDizeScreen), 80 * 80);

    // Not activable: show and hide do nothing.
    setInt(0, "Activation value", 1);
    zone->Update(false);
    zone->DoAction(0, 1);
    EXPECT_FALSE(zone->IsShown());
}

TEST_F(DizeMotorZoneTest, PlacementKeepsTheWandInsideTheZone)
{
    CZoneDizeMotor* zone = motor(CRect(0, 0, 40, 40));
    zone->DoAction(0, 1);
    zone->MouseChangeVariableValue(CPoint(3, 3));
    EXPECT_EQ(zone->GetWandPosition(), CPoint(24, 24));
    zone->DoAction(0, 0);
    // The same click ends at x 24 with the left side and at x 20 with the right, so the limit
    // depends on the side shown.
    zone->MouseChangeVariableValue(CPoint(3, 3));
    EXPECT_EQ(zone->GetWandPosition(), CPoint(20, 24));
    // Fine input places it the same way and answers with the wand on the screen.
    EXPECT_TRUE(zone->SetPrecisionPoint(toScreen(zone, CPoint(1, 1))));
    EXPECT_EQ(toClient(zone, zone->GetPrecisionPoint()), CPoint(20, 24));
}

TEST_F(DizeMotorZoneTest, TheThreeValuesArePublishedWithTheirLabels)
{
    FeedbackConsumer feedback;
    for (const wchar_t* method : {L"Dize-CurrentMotorPos", L"Dize-FPV", L"Dize-Degree"})
        feedback.listen(ActionStateInfo(platform::fromUtf8(zoneName()), ActionStateType(0), method));
    // Both zones share one name and so the same channels. The first publishes the values of its
    // variables, the second has none and publishes the defaults.
    motor(CRect(0, 0, 80, 80), true);
    motor(CRect(0, 0, 80, 80), false);
    const std::vector<std::wstring> expected = {
        L"Dize-CurrentMotorPos|" + GetStr("zone.dize.currentpos").str() + L"|5",
        L"Dize-FPV|" + GetStr("zone.dize.fpv").str() + L"|150",
        L"Dize-Degree|" + GetStr("zone.dize.deg").str() + L"|45",
        L"Dize-CurrentMotorPos|" + GetStr("zone.dize.currentpos").str() + L"|0",
        L"Dize-FPV|" + GetStr("zone.dize.fpv").str() + L"|200",
        L"Dize-Degree|" + GetStr("zone.dize.deg").str() + L"|0",
    };
    // Guards the end() - 6 below, which needs six elements. More may have arrived before those
    // six, so just the tail is compared.
    ASSERT_GE(feedback.arrivals.size(), expected.size());
    EXPECT_EQ(std::vector<std::wstring>(feedback.arrivals.end() - 6, feedback.arrivals.end()), expected);
}
