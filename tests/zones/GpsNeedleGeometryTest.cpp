#include "Zones/GpsNeedleGeometry.h"
#include "Zones/GpsStatusTexts.h"

#include <gtest/gtest.h>

#include <numbers>
#include <string>

namespace {

constexpr double kNeedleGeometryPi = std::numbers::pi;

double needleRadians(double degrees)
{
    return degrees * kNeedleGeometryPi / 180;
}

}  // namespace

TEST(GpsNeedleGeometryTest, InPlaneAndNearPlaneBounds)
{
    struct Case {
        double angle;
        bool inPlane, nearPlane;
    };
    const Case cases[] = {
        {0, true, true},          {0.157, true, true},       {0.1571, false, true},   {-0.157, true, true},
        {0.5235, false, true},    {0.5237, false, false},    {1.5, false, false},     {2.62, false, false},
        {2.621, false, true},     {2.9845, false, true},     {2.9846, true, true},    {3.142, true, true},
        {3.1421, false, false},   {-2.9846, true, true},     {-3.1415, true, true},   {-3.1416, false, true},
        {-2.621, false, true},    {-3.1421, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.inPlane, GpsNeedleGeometry::IsInPlane(c.angle)) << c.angle;
        EXPECT_EQ(c.nearPlane, GpsNeedleGeometry::IsNearPlane(c.angle)) << c.angle;
    }
}

TEST(GpsNeedleGeometryTest, TheAxisCrossesTheZoneFromWhereTheNeedleComesToWhereItPoints)
{
    const CRect zone(0, 0, 160, 130);
    struct Case {
        double degrees;
        CPoint tip, from, to;
    };
    const Case cases[] = {
        // Vertical: straight through the tip across the whole zone.
        {90, CPoint(50, 60), CPoint(50, 130), CPoint(50, 0)},
        {-90, CPoint(50, 60), CPoint(50, 0), CPoint(50, 130)},
        {0, CPoint(50, 60), CPoint(0, 60), CPoint(160, 60)},
        {180, CPoint(50, 60), CPoint(160, 60), CPoint(0, 60)},
        // Up to the right at 45 degrees through (80, 65).
        {45, CPoint(80, 65), CPoint(15, 130), CPoint(145, 0)},
        {-45, CPoint(80, 65), CPoint(15, 0), CPoint(145, 130)},
        {-135, CPoint(80, 65), CPoint(145, 0), CPoint(15, 130)},
    };
    for (const Case& c : cases) {
        CPoint from;
        CPoint to;
        ASSERT_TRUE(GpsNeedleGeometry::Crossings(c.tip, needleRadians(c.degrees), zone, from, to)) << c.degrees;
        EXPECT_EQ(c.from, from) << c.degrees;
        EXPECT_EQ(c.to, to) << c.degrees;
    }
    CPoint from;
    CPoint to;
    EXPECT_FALSE(GpsNeedleGeometry::Crossings(CPoint(50, 300), needleRadians(0), zone, from, to));
    EXPECT_FALSE(GpsNeedleGeometry::Crossings(CPoint(200, 60), needleRadians(90), zone, from, to));
}

TEST(GpsNeedleGeometryTest, PixelsFlipsAndClipping)
{
    // 20 mm lateral and 15 mm deep at 300 um pixels from (80, 0).
    EXPECT_EQ(CPoint(146, 50), GpsNeedleGeometry::PixelOfMm(20, 15, UPoint(80, 0), UPoint(300, 300)));
    EXPECT_EQ(CPoint(80, 0), GpsNeedleGeometry::PixelOfMm(20, 15, UPoint(80, 0), UPoint(0, 0)));
    const CRect zone(0, 0, 160, 130);
    EXPECT_EQ(CPoint(150, 20), GpsNeedleGeometry::Flipped(CPoint(10, 20), zone, 1));
    EXPECT_EQ(CPoint(10, 110), GpsNeedleGeometry::Flipped(CPoint(10, 20), zone, 2));
    EXPECT_EQ(CPoint(150, 110), GpsNeedleGeometry::Flipped(CPoint(10, 20), zone, 3));

    CPoint a(-20, 50);
    CPoint b(200, 50);
    ASSERT_TRUE(GpsNeedleGeometry::ClipSegment(a, b, CRect(10, 0, 100, 100)));
    EXPECT_EQ(CPoint(10, 50), a);
    EXPECT_EQ(CPoint(100, 50), b);
    CPoint c(0, 200);
    CPoint d(50, 200);
    EXPECT_FALSE(GpsNeedleGeometry::ClipSegment(c, d, CRect(10, 0, 100, 100)));
}

TEST(GpsStatusTextsTest, CalibrationTextsWithTheirContinuationLines)
{
    const std::wstring more = L"\r\n" + std::wstring(21, L' ');
    EXPECT_EQ(L"GPS Needle Calibration Step 1/3: Data #7/30" + more +
                  L"Rotate needle by the tip, press button at each stop." + more + L"Pos: 1.0 -2.5 3.3",
              GpsStatusTexts::NeedleCalibration(1, 0, 7, XVector3by1(1, -2.5, 3.3)));
    EXPECT_EQ(L"GPS Needle Calibration Step 2/3" + more + L"Lay the needle flat inside the calibration canal." + more +
                  L"Press button when ready.",
              GpsStatusTexts::NeedleCalibration(1, 1, 30, XVector3by1()));
    EXPECT_EQ(L"GPS Needle Calibration Step 3/3" + more + L"Push the needle further along the calibration canal." +
                  more + L"Press button when ready.",
              GpsStatusTexts::NeedleCalibration(1, 2, 30, XVector3by1()));
    EXPECT_EQ(L"GPS Tracking Needle Calibration...\r\n Not useful step.",
              GpsStatusTexts::NeedleCalibration(2, 0, 0, XVector3by1()));
    EXPECT_EQ(L"GPS Tracking Needle Calibration...\r\nPlace the needle in position 2.",
              GpsStatusTexts::NeedleCalibration(2, 2, 0, XVector3by1()));

    EXPECT_EQ(L"GPS Tracking Probe Calibration...\r\nIteration #3\r\nDist pts: 4.50 12.00",
              GpsStatusTexts::ProbeCalibration(3, 4.5, 12, XVector3by1(1, 2, 3)));
    EXPECT_EQ(L"GPS Tracking Probe Calibration...\r\nIteration #3\r\nTest pts: 1.00 2.00 3.25",
              GpsStatusTexts::ProbeCalibration(3, -1, -1, XVector3by1(1, 2, 3.25)));

    kvz::gps::Params params;
    params.AngleInPlane = 3.14159265 / 2;
    params.VertRadius = 12500;
    params.probeQuality = 300;
    const std::wstring debug = GpsStatusTexts::Debug(params);
    EXPECT_EQ(0u, debug.find(L"AngleInPlane=90.00\r\nAngleOutPlane=0.00\r\n"));
    EXPECT_NE(std::wstring::npos, debug.find(L"\r\nVertRadius=12.50\r\nQuality(Probe)=300\r\n"));
    EXPECT_EQ(debug.size() - 2, debug.rfind(L"\r\n"));
}
