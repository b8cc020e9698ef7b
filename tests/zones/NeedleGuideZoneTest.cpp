#include "ImageZoneFixture.h"

#include "Zones/CZoneBiopsy.h"
#include "Zones/CZoneEpidural.h"
#include "commonui/CMainThreadWnd.h"
#include "foundation/KvzTString.h"
#include "platform/gui/BalloonTipWindow.h"
#include "platform/gui/CursorPosition.h"
#include "platformgui/DrawingProbe.h"
#include "sysutil/sysutil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using zones_test::imageVariables;
using zones_test::ImageZoneTest;
using zones_test::zoneEntry;

namespace {

// The linear setup's 160 x 130 zone with 300 um pixels and 500 um samples.
class NeedleGuideZoneTest : public ImageZoneTest {
protected:
    void SetUp() override
    {
        ImageZoneTest::SetUp();
        KvzTString::loadStringTable(folder.write("strings.txt", "balloon.nobiopsy.msg=No biopsy bracket\n"
                                                                "balloon.noepidural.msg=No epidural bracket\n"));
        ASSERT_TRUE(CMainThreadWnd::Create());
    }
    void TearDown() override
    {
        CMainThreadWnd::Destroy();
        KvzTString::unloadStringTable();
        ImageZoneTest::TearDown();
    }
    template <typename Zone>
    Zone* guide(const char* type)
    {
        load(zoneEntry(std::string(R"(id="g" name="Guide" type=")") + type + R"(" container="0")",
                       imageVariables(R"(<variable id="Image Flip" type="integer" value="0"/>
)")));
        // The bracket fields set by the test stay on the setup's probe.
        const KvzProbe brackets = geometry.probe;
        useGeometry(0, linearSetup());
        geometry.probe.m_biopsyDepth = brackets.m_biopsyDepth;
        geometry.probe.m_biopsyAngle = brackets.m_biopsyAngle;
        geometry.probe.m_biopsyDistance = brackets.m_biopsyDistance;
        geometry.probe.m_biopsyWidth = brackets.m_biopsyWidth;
        geometry.probe.m_epiduralDepthOffset = brackets.m_epiduralDepthOffset;
        geometry.probe.m_epiduralWidth = brackets.m_epiduralWidth;
        auto* zone = make<Zone>(0);
        zone->Update(true);
        return zone;
    }
    // The pixel of an element position and sample of the zone's geometry.
    UPoint pixel(int position, int sample, int flip = 0, int deviation = 0)
    {
        return sysutil::GetPixelCoordinates(position, sample, geometry.origin, geometry.scale,
                                            geometry.samplingFrequency, deviation, 0, &geometry.probe, 1540, 0,
                                            160, 130, flip);
    }
    // The entry point of the bracket at the depth, 500 um a sample.
    UPoint entry(int depth, int flip = 0) { return pixel(0, depth / 500, flip); }
    void setBiopsy(int depth, int angle, int distance, int width)
    {
        geometry.probe.m_biopsyDepth = depth;
        geometry.probe.m_biopsyAngle = angle;
        geometry.probe.m_biopsyDistance = distance;
        geometry.probe.m_biopsyWidth = width;
    }
    static const BalloonTipWindow* tip() { return CMainThreadWnd::Instance()->ToolTip().GetToolTipWindow(); }
    static constexpr COLORREF kCyan = RGB(0, 255, 255);
};

} // namespace

TEST_F(NeedleGuideZoneTest, WithoutBracketGeometryTheToggleWarnsAndStaysOff)
{
    auto* biopsy = guide<CZoneBiopsy>("Biopsy");
    biopsy->DoAction(0, 0);
    EXPECT_FALSE(biopsy->IsGuideOn());
    ASSERT_TRUE(runQtUntil([] { return tip() && tip()->isActive(); }));
    EXPECT_EQ(tip()->text(), L"No biopsy bracket");
    EXPECT_EQ(tip()->icon(), CToolTipProvider::eIconWarning);

    entries.clear();
    zones.clear();
    auto* epidural = guide<CZoneEpidural>("Epidural");
    const auto shown = tip()->shownCount();
    epidural->DoAction(0, 0);
    EXPECT_FALSE(epidural->IsGuideOn());
    ASSERT_TRUE(runQtUntil([&] { return tip()->shownCount() > shown; }));
    EXPECT_EQ(tip()->text(), L"No epidural bracket");
}

TEST_F(NeedleGuideZoneTest, TheWidthOffsetStopsAtFiftyAndAtTenMinusTheWidthAndNotUnderHDZoom)
{
    setBiopsy(5000, 20000, 3000, 12);
    auto* zone = guide<CZoneBiopsy>("Biopsy");
    for (int i = 0; i < 60; ++i)
        zone->DoAction(1, 0);
    EXPECT_EQ(zone->GetWidthOffset(), 50);
    for (int i = 0; i < 60; ++i)
        zone->DoAction(2, 0);
    EXPECT_EQ(zone->GetWidthOffset(), 10 - 12);
    CZone::m_HDZoomActive = true;
    zone->DoAction(1, 0);
    zone->DoAction(0, 0);
    EXPECT_EQ(zone->GetWidthOffset(), -2);
    EXPECT_FALSE(zone->IsGuideOn());
}

TEST_F(NeedleGuideZoneTest, TheBiopsyGuideIsDashedAlongItsPathWithRoundCaps)
{
    sysutil::WriteProfileInt(L"Settings\\Biopsy", L"SingleBiopsyLine", 1);
    setBiopsy(5000, 20000, 3000, 1500);
    auto* zone = guide<CZoneBiopsy>("Biopsy");
    zone->DoAction(0, 0);
    ASSERT_TRUE(zone->IsGuideOn());
    EXPECT_TRUE(zone->IsSingleLine());
    DrawingProbe drawn(160, 130);
    zone->Draw(&drawn.dc);

    // The path through the entry point, from the image's (vertical) left edge.
    const UPoint e = entry(5000);
    const double k = 20.0 / (20.0 * std::tan(20.0 * std::numbers::pi / 180.0));
    const double b = e.y - std::trunc(e.x * k);
    const int startX = pixel(24, 0).x;
    const double startY = static_cast<int>(k * startX + b);
    const double length = std::hypot(1.0, k);
    auto along = [&](double t) {
        return CPoint(static_cast<int>(std::lround(startX + t / length)),
                      static_cast<int>(std::lround(startY + t * k / length)));
    };
    // Dashes of 2 pixels with a pixel of cap at each end, gaps of 6 less the
    // caps, then the long gap of 40; the pattern repeats every 68 pixels.
    for (const double lit : {1.0, 9.0, 17.0, 25.0}) {
        const CPoint p = along(lit);
        EXPECT_EQ(drawn.at(p.x, p.y), kCyan) << "dash at " << lit;
    }
    for (const double dark : {5.0, 13.0, 21.0, 35.0, 50.0, 62.0}) {
        const CPoint p = along(dark);
        EXPECT_NE(drawn.at(p.x, p.y), kCyan) << "gap at " << dark;
    }
    // One line: nothing beside the path.
    const CPoint beside = along(9.0);
    EXPECT_NE(drawn.at(beside.x + 8, beside.y), kCyan);
}

TEST_F(NeedleGuideZoneTest, TheMarkerCrossesThePathAndTheLabelGivesItsDistance)
{
    setBiopsy(5000, 20000, 3000, 1500);
    auto* zone = guide<CZoneBiopsy>("Biopsy");
    zone->DoAction(0, 0);
    zone->MouseChangeVariableValue(CPoint(60, 80));
    DrawingProbe drawn(160, 130);
    zone->Draw(&drawn.dc);
    const UPoint e = entry(5000);
    const double k = 20.0 / (20.0 * std::tan(20.0 * std::numbers::pi / 180.0));
    const double b = e.y - std::trunc(e.x * k);
    // Steep: the guide keeps its depth and the marker sits on the path there.
    const CPoint m = zone->GetGuidePoint();
    EXPECT_EQ(m.y, 80);
    EXPECT_EQ(m.x, static_cast<int>((80 - b) / k));
    EXPECT_EQ(drawn.at(m.x, m.y), kCyan);
    // Two lines, 5 pixels either side of the path.
    EXPECT_EQ(drawn.at(static_cast<int>((80 - 5 - b) / k), 80), kCyan);
    const int dy = std::abs(m.y - e.y) * 300 / 1000;
    const int dx = std::abs(m.x - e.x) * 300 / 1000;
    const int value = static_cast<int>(std::ceil(std::sqrt(double(dy * dy + dx * dx)))) + 3;
    EXPECT_EQ(zone->GetLabel(), std::to_wstring(value) + L" mm ");
    // The mask has the same marks in black.
    DrawingProbe mask(160, 130);
    zone->DrawMask(&mask.dc);
    EXPECT_EQ(mask.at(m.x, m.y), RGB(0, 0, 0));
    EXPECT_EQ(mask.at(150, 5), RGB(255, 255, 255));

    // Above the entry depth the guide is held at it.
    zone->MouseChangeVariableValue(CPoint(60, 0));
    EXPECT_EQ(zone->GetGuidePointClient().y, e.y);
    // The precision point is the path at that depth, on the screen.
    const POINT path = zone->GetPrecisionPoint();
    EXPECT_EQ(toClient(zone, path), CPoint(static_cast<int>((e.y - b) / k), e.y));
}

TEST_F(NeedleGuideZoneTest, NinetyDegreesDrawsNothingAndKeepsTheDrawnPoint)
{
    setBiopsy(5000, 20000, 3000, 1500);
    auto* zone = guide<CZoneBiopsy>("Biopsy");
    zone->DoAction(0, 0);
    DrawingProbe first(160, 130);
    zone->Draw(&first.dc);
    const CPoint drawnPoint = zone->GetGuidePoint();
    geometry.probe.m_biopsyAngle = 90000;
    zone->MouseChangeVariableValue(CPoint(150, 120));
    DrawingProbe drawn(160, 130);
    zone->Draw(&drawn.dc);
    EXPECT_EQ(drawn.drawnCount(), 0);
    EXPECT_EQ(zone->GetGuidePoint(), drawnPoint);
}

TEST_F(NeedleGuideZoneTest, MirroringMovesTheBiopsyGuideAndTheCursor)
{
    setBiopsy(5000, 60000, 3000, 1500);
    auto* zone = guide<CZoneBiopsy>("Biopsy");
    MouseCapture::Initialize(CRect(0, 0, 160, 130), eInputMouse);
    zone->DoAction(0, 0);
    ASSERT_TRUE(zone->IsGuideOn());
    zone->MouseChangeVariableValue(CPoint(120, 40));
    const CPoint before = zone->GetGuidePointClient();
    setInt(0, "Image Flip", 1);
    zone->Update(false);
    const CPoint after = zone->GetGuidePointClient();
    EXPECT_EQ(after.x, 160 - before.x);
    EXPECT_EQ(after.y, before.y);
    EXPECT_EQ(toClient(zone, platform::gui::lastCursorPos()), after);
    // Flat paths limit x only: the point stays on the entry's side.
    EXPECT_LE(after.x, entry(5000, 1).x);
}

TEST_F(NeedleGuideZoneTest, TheEpiduralScaleStartsAtTheDepthOffsetInCentimetreSteps)
{
    geometry.probe.m_epiduralDepthOffset = 15500;
    geometry.probe.m_epiduralWidth = 1500;
    auto* zone = guide<CZoneEpidural>("Epidural");
    zone->DoAction(0, 0);
    ASSERT_TRUE(zone->IsGuideOn());
    DrawingProbe drawn(160, 130);
    zone->Draw(&drawn.dc);
    const UPoint top = pixel(72, 10);
    const UPoint bottom = pixel(72, 73);
    const auto& scale = zone->GetScaleTexts();
    ASSERT_FALSE(scale.empty());
    const int step = (10000 + 299) / 300;
    for (std::size_t i = 0; i < scale.size(); ++i) {
        EXPECT_EQ(scale[i].first, top.y - 9 + static_cast<int>(i) * step) << i;
        EXPECT_EQ(scale[i].second, std::to_wstring(16 + 10 * i) + L" mm") << i;
    }
    // The last step lies above the image's bottom, the next would not.
    EXPECT_LT(scale.back().first, bottom.y);
    EXPECT_GE(scale.back().first + step, bottom.y);
    // The two lines: the middle of the image and 2 pixels to its left.
    const int middle = (top.y + bottom.y) / 2;
    bool right = false, left = false;
    for (int y = middle - 8; y < middle + 8; ++y) {
        right = right || drawn.at(bottom.x, y) == kCyan;
        left = left || drawn.at(bottom.x - 2, y) == kCyan;
    }
    EXPECT_TRUE(right);
    EXPECT_TRUE(left);
    EXPECT_EQ(zone->GetLabel(), std::to_wstring((65 - top.y) * 300 / 1000 + 16) + L" mm ");
}

TEST_F(NeedleGuideZoneTest, ANarrowEpiduralGuideStillDrawsAFourPixelMarker)
{
    geometry.probe.m_epiduralDepthOffset = 15500;
    geometry.probe.m_epiduralWidth = 1500; // 5 pixels: a half spacing of 2
    auto* zone = guide<CZoneEpidural>("Epidural");
    zone->DoAction(0, 0);
    DrawingProbe drawn(160, 130);
    zone->Draw(&drawn.dc);
    const int x = pixel(72, 73).x;
    const int y = zone->GetGuidePointClient().y;
    // From the left line 4 pixels to the right, round caps included.
    EXPECT_EQ(drawn.at(x - 2, y), kCyan);
    EXPECT_EQ(drawn.at(x + 2, y), kCyan);
    EXPECT_NE(drawn.at(x + 5, y), kCyan);
}

TEST_F(NeedleGuideZoneTest, EpiduralMirroringKeepsTheSideAndMirrorsTheDepthAndDragsNeedTheLock)
{
    geometry.probe.m_epiduralDepthOffset = 15500;
    geometry.probe.m_epiduralWidth = 1500;
    auto* zone = guide<CZoneEpidural>("Epidural");
    MouseCapture::Initialize(CRect(0, 0, 160, 130), eInputMouse);
    zone->DoAction(0, 0);
    ASSERT_TRUE(zone->IsLocked());
    zone->MouseChangeVariableValue(CPoint(130, 30));
    const CPoint before = zone->GetGuidePointClient();
    EXPECT_EQ(before.y, 30);
    setInt(0, "Image Flip", 1);
    zone->Update(false);
    EXPECT_EQ(zone->GetGuidePointClient().y, before.y);
    setInt(0, "Image Flip", 3);
    zone->Update(false);
    EXPECT_EQ(zone->GetGuidePointClient().y, 130 - before.y);
    // Without the lock a drag does nothing.
    MouseCapture::Unlock();
    const CPoint held = zone->GetGuidePointClient();
    zone->MouseChangeVariableValue(CPoint(10, 10));
    EXPECT_EQ(zone->GetGuidePointClient(), held);
}

TEST_F(NeedleGuideZoneTest, EpiduralPathPointsOfNearlyVerticalPathsStayFinite)
{
    geometry.probe.m_epiduralDepthOffset = 15500;
    geometry.probe.m_epiduralWidth = 1500;
    auto* zone = guide<CZoneEpidural>("Epidural");
    zone->DoAction(0, 0);
    const UPoint e = entry(15500);
    const int y = zone->GetGuidePointClient().y;
    // No angle, and one whole-pixel slope would have divided by zero: both
    // give a point on the path below the entry.
    EXPECT_EQ(toClient(zone, zone->GetPrecisionPoint()), CPoint(e.x, y));
    geometry.probe.m_biopsyAngle = 2000;
    const double k = 20.0 / (20.0 * std::tan(2.0 * std::numbers::pi / 180.0));
    const double b = e.y - std::trunc(e.x * k);
    EXPECT_EQ(toClient(zone, zone->GetPrecisionPoint()), CPoint(static_cast<int>((y - b) / k), y));
    VariableReader::m_probe = nullptr;
    const POINT none = zone->GetPrecisionPoint();
    EXPECT_EQ(none.x, -1);
    EXPECT_EQ(none.y, -1);
}
