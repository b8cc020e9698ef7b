/*
 * Feeds hand-made tracker records to a zone, lets it draw into a 160 by 130 pixel picture and
 * checks single pixels, colour counts or whole areas. ApplyRecord turns millimetres into pixels
 * and Draw paints from the result, so each check follows that order. At 0.3 mm per pixel with the
 * lateral zero at x = 80, positions can be worked out by hand. Text is checked by writing the
 * expected words into a second picture with the same font and comparing the two. Settings are
 * written before the zone is made, or taken over later by Update(true).
 */
#include "TrackingZoneFixture.h"

#include "platform/gui/CBitmap.h"
#include "platform/gui/CDC.h"
#include "platform/gui/CFont.h"
#include "platformgui/DrawingProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

using zones_test::TrackingZoneTest;

namespace {

// Pixels are matched by exact colour, so these values must equal what the zone paints. A slightly
// different shade counts as absent.
constexpr COLORREF kTrackingGreenMark = RGB(20, 200, 20);
constexpr COLORREF kTrackingNeutral = RGB(200, 200, 200);
constexpr COLORREF kTrackingNeedleGreen = RGB(60, 150, 60);
constexpr COLORREF kTrackingOutlineRed = RGB(255, 0, 0);

class TrackingZoneDrawingTest : public TrackingZoneTest {
protected:
    void SetUp() override
    {
        TrackingZoneTest::SetUp();
        // The probe head frame spans (10, 50) to (130, 75) and would run through the areas sampled
        // around (113, 50). The side view test turns it on again.
        setting(L"DrawProbeHead", 0);
    }
    // A needle crossing the plane at 10 mm lateral and 15 mm deep, pixel
    // (113, 50), 1 mm ahead of its tip at the top of the image.
    static GpsSampleWindow::Result crossing(double surfaceAngle, double distance)
    {
        // The pixel follows from 80 + 10 / 0.3 = 113.3 and 15 / 0.3 = 50, with the fraction
        // dropped.
        GpsSampleWindow::Result r = record(700, 700);
        r.params.surfaceAngle = surfaceAngle;
        r.params.InterLineNumber = 10;
        r.params.InterRadius = 15;
        r.params.Distance = distance;
        return r;
    }
    // The text as the zone writes it: Arial of the point size, neutral, over what lies below.
    static void writeText(DrawingProbe& drawn, int decipoints, const std::wstring& text, CRect rect, UINT format)
    {
        CFont font;
        font.CreatePointFont(decipoints, L"Arial");
        // The old font is selected back before the local one is destroyed, so the device context
        // doesn't keep a font that is gone.
        CFont* old = drawn.dc.SelectObject(&font);
        drawn.dc.SetTextColor(kTrackingNeutral);
        drawn.dc.SetBkMode(TRANSPARENT);
        drawn.dc.DrawText(text, &rect, format);
        drawn.dc.SelectObject(old);
    }
    // The pixels of the area (right and bottom inclusive) are the same in both.
    static bool sameIn(const DrawingProbe& a, const DrawingProbe& b, int left, int top, int right, int bottom)
    {
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
                if (a.at(x, y) != b.at(x, y))
                    return false;
        return true;
    }
    void loadNeedleTexts()
    {
        // The zone fills in the placeholders, which gives texts such as "Needle: None" and "Port
        // 1". The table must be loaded before the zone draws.
        ASSERT_TRUE(KvzTString::loadStringTable(folder.write("strings.txt", "tovixgps.sensorunplugged=UNPLUGGED\n"
                                                                            "zones.gps.needletype=Needle: %s\n"
                                                                            "zones.gps.activeport=Port %d\n"
                                                                            "zones.gps.noneedleselected=None\n")));
    }
    static int countIn(const DrawingProbe& drawn, COLORREF colour, int left, int top, int right, int bottom)
    {
        int n = 0;
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
                n += drawn.at(x, y) == colour;
        return n;
    }
};

}  // namespace

TEST_F(TrackingZoneDrawingTest, TheQualityMeterFillsBarsUpToTheClassOrSaysTheSensorIsUnplugged)
{
    // With ports 2 and 3 off there is no needle port and so no needle text, which would otherwise
    // add neutral pixels to the area counted below the meter.
    setting(L"ActivePort2", 0);
    setting(L"ActivePort3", 0);
    CZoneGPS* zone = tracking();
    // Bar i from the bottom of the frame (135, 9)-(160, 69), 9 pixels high.
    auto barCentre = [](int i) { return 62 - 11 * (i - 1); };
    // A probe quality of 700 fills three of the five bars, whose centres lie at y = 62, 51, 40, 29
    // and 18.
    zone->ApplyRecord(record(700, 700));
    DrawingProbe three(160, 130);
    zone->Draw(&three.dc);
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(i <= 3 ? RGB(224, 241, 20) : RGB(0, 0, 0), three.at(147, barCentre(i))) << i;
    EXPECT_EQ(0, countIn(three, kTrackingNeutral, 0, 80, 159, 129));

    zone->ApplyRecord(record(kvz::gps::Params::kNoQuality, kvz::gps::Params::kNoQuality));
    DrawingProbe none(160, 130);
    zone->Draw(&none.dc);
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(RGB(0, 0, 0), none.at(147, barCentre(i))) << i;
    // This pixel lies inside the frame but left of the bars. Its grey tells an empty meter from
    // one that wasn't drawn at all.
    EXPECT_EQ(RGB(30, 30, 30), none.at(138, barCentre(1)));
    // "UNPLUGGED" right-aligned in the lower right corner.
    EXPECT_GT(countIn(none, kTrackingNeutral, 90, 80, 159, 100), 0);
    EXPECT_EQ(0, countIn(none, kTrackingNeutral, 0, 80, 60, 129));
}

TEST_F(TrackingZoneDrawingTest, TheIntersectionMarkTurnsGreenNearThePlaneAndIsLeftOutInPlane)
{
    CZoneGPS* zone = tracking();
    // The flags say whether the colour shows up, not how many pixels it has. The distance counts
    // without its sign: 1.0 and -2.1 are near and green, 5.0 is neutral. Angles are radians, and
    // 3.0 lies only 0.14 short of pi, so it is left out just like 0.1.
    struct Case {
        double surfaceAngle, distance;
        int green, neutral;
    };
    // The open cross: segments from 4 to 8 pixels off the centre diagonally.
    for (const Case& c : {Case{1.0, 1.0, 1, 0}, Case{1.0, -2.1, 1, 0}, Case{1.0, 5.0, 0, 1}, Case{0.1, 1.0, 0, 0},
                          Case{3.0, 1.0, 0, 0}}) {
        zone->ApplyRecord(crossing(c.surfaceAngle, c.distance));
        ASSERT_EQ(CPoint(113, 50), zone->IntersectionPoint());
        DrawingProbe drawn(160, 130);
        zone->Draw(&drawn.dc);
        // The area reaches 9 pixels from (113, 50) to each side, enough to hold the ends of the
        // cross at 8 pixels.
        const int green = countIn(drawn, kTrackingGreenMark, 104, 41, 122, 59);
        const int neutral = countIn(drawn, kTrackingNeutral, 104, 41, 122, 59);
        EXPECT_EQ(c.green != 0, green > 0) << c.surfaceAngle << " " << c.distance;
        EXPECT_EQ(c.neutral != 0, neutral > 0) << c.surfaceAngle << " " << c.distance;
        // The centre stays open.
        EXPECT_EQ(0, countIn(drawn, kTrackingGreenMark, 111, 48, 115, 52) + countIn(drawn, kTrackingNeutral, 111, 48, 115, 52));
    }
}

TEST_F(TrackingZoneDrawingTest, ImageFlipMirrorsTheIntersectionAndACircleReplacesTheCross)
{
    CZoneGPS* zone = tracking(1);
    zone->ApplyRecord(crossing(1.0, 1.0));
    DrawingProbe mirrored(160, 130);
    zone->Draw(&mirrored.dc);
    // The place of the unflipped mark must be empty, so a mark drawn on both sides would fail too.
    EXPECT_EQ(0, countIn(mirrored, kTrackingGreenMark, 104, 41, 122, 59));
    EXPECT_GT(countIn(mirrored, kTrackingGreenMark, 38, 41, 56, 59), 0);  // about x = 160 - 113

    setting(L"DrawCircleIntersect", 1);
    setInt(0, "Image Flip", 0);
    // Both the setting and the variable are changed before this update, and the record goes in
    // again so that its pixel is computed without the flip.
    zone->Update(true);
    zone->ApplyRecord(crossing(1.0, 1.0));
    DrawingProbe circle(160, 130);
    zone->Draw(&circle.dc);
    // 2 mm at 300 um pixels: radius 6 around (113, 50), crossing the axes
    // where the cross has nothing; the cross's far ends stay dark.
    const int onAxes = countIn(circle, kTrackingGreenMark, 118, 48, 121, 52) + countIn(circle, kTrackingGreenMark, 105, 48, 108, 52) +
                       countIn(circle, kTrackingGreenMark, 111, 42, 115, 45) + countIn(circle, kTrackingGreenMark, 111, 55, 115, 58);
    EXPECT_GT(onAxes, 4);
    // The ends of a cross, 8 pixels off on both axes, would lie at hypot(8, 8) = 11.3 and be
    // counted. The circle of radius 6 stays well within 9.5.
    int far = 0;
    for (int y = 30; y < 70; ++y)
        for (int x = 93; x < 133; ++x)
            far += circle.at(x, y) == kTrackingGreenMark && std::hypot(x - 113.0, y - 50.0) > 9.5;
    EXPECT_EQ(0, far);
}

TEST_F(TrackingZoneDrawingTest, ANeedleAtNinetyDegreesIsAVerticalLineThroughTheTip)
{
    CZoneGPS* zone = tracking();
    GpsSampleWindow::Result r = record(700, 700);
    // A right angle in the plane points straight up the image. The tip is at depth 20 / 0.3 =
    // 66.7, pixel row 66, and the crossing at -10 mm lies near x = 47, clear of the needle's
    // column.
    r.params.AngleInPlane = std::numbers::pi / 2;
    r.params.surfaceAngle = 1.0;
    r.params.VertLineNumber = 0;
    r.params.VertRadius = 20;
    r.params.InterLineNumber = -10;
    r.params.InterRadius = 10;
    zone->ApplyRecord(r);
    ASSERT_EQ(CPoint(80, 66), zone->TipPoint());
    // Freezing recomputes the pixels from the same record.
    freeze(zone, true);
    ASSERT_EQ(CPoint(80, 66), zone->TipPoint());
    DrawingProbe drawn(160, 130);
    zone->Draw(&drawn.dc);
    // Ahead (up, within the image) the green path, behind it the red body.
    EXPECT_GT(countIn(drawn, kTrackingNeedleGreen, 80, 20, 80, 60), 5);
    EXPECT_GT(countIn(drawn, kTrackingOutlineRed, 80, 70, 80, 125), 10);
    // Equal counts for the whole picture and for the three columns around x = 80 prove that no
    // needle pixel lies elsewhere, so the line is upright.
    EXPECT_EQ(countIn(drawn, kTrackingNeedleGreen, 0, 0, 159, 129), countIn(drawn, kTrackingNeedleGreen, 79, 0, 81, 129));
    EXPECT_EQ(countIn(drawn, kTrackingOutlineRed, 0, 0, 159, 129), countIn(drawn, kTrackingOutlineRed, 79, 0, 81, 129));

    // The mask, a one-bit picture as the display keeps it, shows the same
    // marks in black on white: a colour left in would come out white.
    CDC mask;
    CBitmap bits;
    mask.CreateCompatibleDC(nullptr);
    bits.CreateBitmap(160, 130, 1, 1, nullptr);
    mask.SelectObject(&bits);
    zone->DrawMask(&mask);
    int column = 0;
    for (int y = 70; y <= 125; ++y)
        column += mask.GetPixel(80, y) == RGB(0, 0, 0);
    EXPECT_GT(column, 10);
    EXPECT_EQ(RGB(0, 0, 0), mask.GetPixel(147, 62));  // the filled quality bar
    // A spot without any mark has to stay white, which rules out a mask that is black all over.
    EXPECT_EQ(RGB(255, 255, 255), mask.GetPixel(20, 100));
}

TEST_F(TrackingZoneDrawingTest, WithoutTrackingSupportNothingIsDrawn)
{
    CZoneGPS* zone = tracking();
    // The same record gives a green mark and a filled lowest bar when the probe has support, so
    // the missing pixels come from this flag alone.
    geometry.probe.m_gps = false;
    zone->ApplyRecord(crossing(1.0, 1.0));
    DrawingProbe drawn(160, 130);
    zone->Draw(&drawn.dc);
    EXPECT_EQ(0, drawn.count(kTrackingGreenMark));
    EXPECT_EQ(RGB(0, 0, 0), drawn.at(147, 62));
}

TEST_F(TrackingZoneDrawingTest, SideBarsShowEachSideOfTheNeedleByOneAndTwoMillimetres)
{
    setting(L"DrawSideBar", 1);
    CZoneGPS* zone = tracking();
    struct Case {
        double distance;
        COLORREF colour;
    };
    // Up to 1 mm is green, up to 2 mm yellow and beyond that red, with the limits themselves in
    // the lower class. The sign makes no difference.
    const Case cases[] = {{0.5, RGB(18, 177, 38)},  {-1.0, RGB(18, 177, 38)}, {1.5, RGB(168, 180, 15)},
                          {-2.0, RGB(168, 180, 15)}, {2.5, RGB(183, 38, 12)},  {-7, RGB(183, 38, 12)}};
    for (const Case& c : cases) {
        GpsSampleWindow::Result r = record(700, 700);
        r.params.surfaceAngle = 0.3;  // near the plane, not in it
        r.params.sideDistance1 = c.distance;
        // A tenth of the first distance, at most 0.7 mm here, keeps the second bar green in each
        // case. The two bars are thus shown to be coloured independently.
        r.params.sideDistance2 = -c.distance / 10;
        zone->ApplyRecord(r);
        DrawingProbe drawn(160, 130);
        zone->Draw(&drawn.dc);
        // The first side's bar at left + 100, the second's at right - 120,
        // both from top + 70 to top + 150 and filled 4 pixels inside.
        EXPECT_EQ(c.colour, drawn.at(110, 110)) << c.distance;
        EXPECT_EQ(RGB(18, 177, 38), drawn.at(50, 110)) << c.distance;
        // The pixel on the bar's left edge has the border colour, not the fill.
        EXPECT_EQ(RGB(60, 60, 60), drawn.at(100, 110)) << c.distance;
    }
    // Away from the plane there are no bars.
    GpsSampleWindow::Result away = record(700, 700);
    away.params.surfaceAngle = 1.2;
    zone->ApplyRecord(away);
    DrawingProbe drawn(160, 130);
    zone->Draw(&drawn.dc);
    EXPECT_EQ(RGB(0, 0, 0), drawn.at(110, 110));
}

TEST_F(TrackingZoneDrawingTest, TheNeedleTextNamesTheSelectedNeedleAndItsPortAlongTheBottom)
{
    loadNeedleTexts();
    writeProbeCalibrations(" sn_sensor=\"0\"");
    setting(L"NeedlePort2", L"VirtuTRAX");
    struct Case {
        const char* needles;
        std::wstring name;
    };
    // An empty needle list gives the name "None". The needle whose two offsets are zero is named
    // together with the call to calibrate it.
    const Case cases[] = {
        {"<needles/>", L"None"},
        {R"(<needles><needle type="VirtuTRAX" name="Guided"><needleTipOffset x="0" y="0" z="0"/>)"
         R"(<middlePointOffset x="0" y="0" z="0"/></needle></needles>)",
         L"Guided Needs Calibration!"},
    };
    for (const Case& c : cases) {
        // Written before the zone is made, and the zones are cleared at the end of each round, so
        // each case starts with a zone that has its own needle list.
        folder.write("TovixGps/Needles.xml", c.needles);
        CZoneGPS* zone = tracking();
        // Port index 2 appears in the text as "Port 1".
        ASSERT_EQ(2, zone->NeedlePort());
        // In the plane and of class 1: neither intersection nor needle.
        GpsSampleWindow::Result r = record(700, 1300);
        r.params.surfaceAngle = 0.1;
        zone->ApplyRecord(r);
        DrawingProbe drawn(160, 130);
        zone->Draw(&drawn.dc);
        DrawingProbe expected(160, 130);
        writeText(expected, 140, L"Needle: " + c.name, CRect(20, 0, 160, 130), DT_SINGLELINE | DT_BOTTOM | DT_LEFT);
        writeText(expected, 140, L"Port 1", CRect(100, 0, 160, 130), DT_SINGLELINE | DT_BOTTOM | DT_LEFT);
        // Makes sure the expected picture holds text at all, since two empty pictures would also
        // compare equal. The comparison starts at row 75, below the quality meter, which ends at
        // 69.
        EXPECT_GT(countIn(expected, kTrackingNeutral, 0, 75, 159, 129), 20);
        EXPECT_TRUE(sameIn(drawn, expected, 0, 75, 159, 129)) << c.needles;
        zones.clear();
    }
    // Without a needle port there is no needle text.
    setting(L"ActivePort2", 0);
    setting(L"ActivePort3", 0);
    CZoneGPS* zone = tracking();
    zone->ApplyRecord(record(700, 1300));
    DrawingProbe drawn(160, 130);
    zone->Draw(&drawn.dc);
    EXPECT_EQ(0, countIn(drawn, kTrackingNeutral, 0, 75, 159, 129));
}

TEST_F(TrackingZoneDrawingTest, TheDebugTextListsTheRecordInDegreesAndMillimetres)
{
    setting(L"DebugInfo", 1);
    // No needle port, so the needle text along the bottom can't mix with the debug lines.
    setting(L"ActivePort2", 0);
    setting(L"ActivePort3", 0);
    CZoneGPS* zone = tracking();
    GpsSampleWindow::Result r = record(700, 1300);
    // Angles go in as radians and come out as degrees: pi / 2 gives 90.00, -pi / 4 gives -45.00
    // and 0.1 gives 5.73. Values are rounded to two decimals, as 1.126 to 1.13 shows.
    r.params.AngleInPlane = std::numbers::pi / 2;
    r.params.AngleOutPlane = -std::numbers::pi / 4;
    r.params.surfaceAngle = 0.1;
    r.params.Distance = 1.5;
    r.params.InterLineNumber = 10;
    r.params.InterRadius = 15.25;
    r.params.VertLineNumber = 2;
    r.params.VertRadius = 20;
    r.params.xEEprom = 1.126;
    zone->ApplyRecord(r);
    DrawingProbe drawn(160, 130);
    zone->Draw(&drawn.dc);
    const std::wstring text = L"AngleInPlane=90.00\r\nAngleOutPlane=-45.00\r\nsurfaceAngle=5.73\r\nDistance=1.50\r\n"
                              L"InterLineNumber=10.00\r\nInterRadius=15.25\r\nVertLineNumber=2.00\r\n"
                              L"VertRadius=20.00\r\nQuality(Probe)=700\r\nQuality(Needle)=1300\r\nxEEprom=1.13\r\n"
                              L"baseAEeprom=0.00\r\naEeprom=0.00\r\n";
    EXPECT_EQ(text, zone->StatusText());
    // Bottom-aligned in the lower left corner, the header lines above it.
    DrawingProbe expected(160, 130);
    const CRect block(0, 130 - 200, 300, 130);
    writeText(expected, 90, text, block, DT_BOTTOM);
    writeText(expected, 90, L"STI Convex Header Not there.", block, DT_LEFT);
    writeText(expected, 90, L"EEPROM Header Not Recognized.", CRect(0, 130 - 250, 300, 130), DT_LEFT);
    EXPECT_GT(countIn(expected, kTrackingNeutral, 0, 0, 129, 129), 20);
    // Stops at x = 129 because the quality meter begins at 135 and isn't part of the expected
    // picture.
    EXPECT_TRUE(sameIn(drawn, expected, 0, 0, 129, 129));

    setting(L"DebugInfo", 0);
    // The changed setting is taken over here. The text is read only after another record and
    // another drawing, so it is shown to stay empty through both.
    zone->Update(true);
    zone->ApplyRecord(r);
    zone->Draw(&drawn.dc);
    EXPECT_TRUE(zone->StatusText().empty());
}

TEST_F(TrackingZoneDrawingTest, TheSideViewFrameTellsHowFarAnInPlaneNeedleLiesOffTheImagePlane)
{
    // Only the head frame is wanted: picture and arrows are off so that they can't cover the
    // sampled frame pixels.
    setting(L"DrawProbeHead", 1);
    setting(L"DrawProbeImage", 0);
    setting(L"DrawArrows", 0);
    CZoneGPS* zone = tracking();
    // The probe head box from (10, 50) to (130, 75), framed twice.
    struct Case {
        double surfaceAngle, offPlane;
        COLORREF outer, inner;
    };
    const COLORREF grey[2] = {RGB(240, 240, 240), RGB(120, 120, 120)};
    const COLORREF yellow[2] = {RGB(240, 240, 0), RGB(120, 120, 0)};
    const COLORREF green[2] = {RGB(0, 240, 0), RGB(0, 120, 0)};
    // The distance from the plane counts without its sign: 0 and 1.4 mm are green, 2 mm is yellow
    // and 3 mm falls back to grey. At an angle of 1.0 even a distance of 0 stays grey.
    const Case cases[] = {
        {0.1, 0.0, green[0], green[1]},   {0.1, 1.4, green[0], green[1]},   {0.1, 2.0, yellow[0], yellow[1]},
        {0.1, -2.0, yellow[0], yellow[1]}, {0.1, 3.0, grey[0], grey[1]},     {0.1, -3.0, grey[0], grey[1]},
        {1.0, 0.0, grey[0], grey[1]},  // out of plane: the default frame
    };
    for (const Case& c : cases) {
        GpsSampleWindow::Result r = record(700, 700);
        r.params.surfaceAngle = c.surfaceAngle;
        // Both sides get the same distance, so the cases don't depend on which of the two decides.
        r.params.sideDistance1 = c.offPlane;
        r.params.sideDistance2 = c.offPlane;
        zone->ApplyRecord(r);
        DrawingProbe drawn(160, 130);
        zone->Draw(&drawn.dc);
        for (int x : {15, 125}) {
            EXPECT_EQ(c.outer, drawn.at(x, 50)) << c.surfaceAngle << " " << c.offPlane << " " << x;
            EXPECT_EQ(c.inner, drawn.at(x, 51)) << c.surfaceAngle << " " << c.offPlane << " " << x;
        }
        // The right edge is checked as well: the box ends before x = 130, so the outer frame is at
        // 129 and the inner one at 128.
        EXPECT_EQ(c.outer, drawn.at(129, 55)) << c.offPlane;
        EXPECT_EQ(c.inner, drawn.at(128, 55)) << c.offPlane;
        // The square on the left edge at mid-height.
        EXPECT_EQ(RGB(240, 240, 240), drawn.at(12, 62)) << c.offPlane;
    }
    // Without a needle reading only the plain frame is drawn.
    zone->ApplyRecord(record(700, kvz::gps::Params::kNoQuality));
    DrawingProbe plain(160, 130);
    zone->Draw(&plain.dc);
    EXPECT_EQ(RGB(240, 240, 240), plain.at(15, 50));
    // The black pixel inside the outer line is what sets this frame apart from the grey one of an
    // out-of-plane needle, which has a darker second line here.
    EXPECT_EQ(RGB(0, 0, 0), plain.at(15, 51));
}
