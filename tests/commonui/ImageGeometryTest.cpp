#include "GeometrySetups.h"
#include "imgchain/ScanTestSetups.h"

#include "commonui/CImgGeometry.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CDC.h"
#include "sysutil/sysutil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

URect toLines(const GeometrySetup& s, const URect& elements)
{
    const int n = s.probe.m_numberOfElements;
    return URect(elements.left * s.lineCount / n, elements.top, elements.right * s.lineCount / n, elements.bottom);
}

// Every pixel tested on its own against the outline.
std::vector<std::uint8_t> bruteForceMask(const QPainterPath& outline, int width, int height, std::uint8_t value)
{
    std::vector<std::uint8_t> mask(std::size_t(width) * height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (outline.contains(QPointF(x, y)))
                mask[std::size_t(y) * width + x] = value;
    return mask;
}

std::vector<std::uint8_t> imageMask(const GeometrySetup& s, const URect& region)
{
    std::vector<std::uint8_t> mask(std::size_t(s.width) * s.height, 0xEE);
    EXPECT_TRUE(CImgGeometry::CreateImageMask(mask.data(), s.width, s.height, s.samplingFrequency, s.steering,
                                              s.lineCount, region, s.sector, &s.probe, 1540, s.origin, s.scale, 7));
    return mask;
}

QPainterPath outlineOf(const GeometrySetup& s, const URect& lines, int flags = 0)
{
    return CImgGeometry::RegionOutline(lines, s.origin, s.scale, s.samplingFrequency, s.steering, s.sector, &s.probe,
                                       1540, s.lineCount, s.width, s.height, flags);
}

TEST(ImageGeometryTest, CenterImageRectCentresTheWidth)
{
    CRect rect(5, 3, 645, 400);
    CImgGeometry::CenterImageRect(rect, 800);
    EXPECT_EQ(rect, CRect(79, 3, 719, 400));
}

TEST(ImageGeometryTest, UsDistanceTruncatesSamplesTimesSpacing)
{
    EXPECT_EQ(CImgGeometry::GetUSDistance(10, 20, 40000000, 1540), 192);
    EXPECT_EQ(CImgGeometry::GetUSDistance(20, 10, 40000000, 1540), -192);
}

TEST(ImageGeometryTest, IntersectionOfLines)
{
    const ULine vertical(UPoint(3, -10), UPoint(3, 10));
    const ULine half(UPoint(0, 0), UPoint(10, 5));
    const struct {
        ULine a, b;
        bool found;
        UPoint at;
    } cases[] = {
        {vertical, half, true, UPoint(3, 1)},  // 1.5 truncated
        {half, vertical, true, UPoint(3, 2)},  // 1.5 rounded
        {vertical, ULine(UPoint(7, 0), UPoint(7, 4)), false, {}},
        {half, ULine(UPoint(0, 1), UPoint(10, 6)), false, {}},
        {half, ULine(UPoint(0, 10), UPoint(10, 0)), true, UPoint(7, 3)},
    };
    for (const auto& c : cases) {
        UPoint at(-99, -99);
        EXPECT_EQ(CImgGeometry::GetIntersectPt(c.a, c.b, at), c.found);
        if (c.found) {
            EXPECT_EQ(at, c.at);
        }
    }
}

TEST(ImageGeometryTest, DistanceCoordinatesGoWholeSamplesDeeperOnTheLine)
{
    const GeometrySetup s = convexSetup();
    // 625 um samples: 2600 um is 4 whole samples.
    for (int flags : {0, 1, 3}) {
        const UPoint deeper = CImgGeometry::GetPixelDistanceCoordinates(
            40, 20, 2600, s.origin, s.scale, s.samplingFrequency, 0, 0, &s.probe, 1540, 2, s.width, s.height, flags);
        EXPECT_EQ(deeper, sysutil::GetPixelCoordinates(40, 24, s.origin, s.scale, s.samplingFrequency, 0, 0,
                                                       &s.probe, 1540, 2, s.width, s.height, flags));
    }
}

TEST(ImageGeometryTest, MasksEqualTheirOutlineTestedPixelByPixel)
{
    for (const GeometrySetup& s : {linearSetup(), linearSetup(15000), convexSetup(), convexSetup(10000),
                                   phasedSetup(), phasedSetup(20000)}) {
        const auto mask = imageMask(s, s.region);
        const auto reference = bruteForceMask(outlineOf(s, toLines(s, s.region)), s.width, s.height, 7);
        EXPECT_EQ(mask, reference) << s.name << " steering " << s.steering;
        EXPECT_GT(std::count(mask.begin(), mask.end(), 7), 500) << s.name;
    }
}

TEST(ImageGeometryTest, SteeredColourBoxIsCutAtTheImageEdgeOnlyOnALinearProbe)
{
    for (const GeometrySetup& s : {linearSetup(), convexSetup()}) {
        const int colourSteering = 20000;
        // A colour box at the left edge of the image, steered further left.
        const URect colour(s.region.left, s.region.top + 5, s.region.left + 48, s.region.bottom - 5);
        std::vector<std::uint8_t> mask(std::size_t(s.width) * s.height);
        CImgGeometry::CreateColorMask(mask.data(), s.width, s.height, s.samplingFrequency, colourSteering,
                                      s.lineCount, colour, s.sector, s.samplingFrequency, s.steering, s.lineCount,
                                      s.region, s.sector, &s.probe, 1540, s.origin, s.scale, 1);
        GeometrySetup steered = s;
        steered.steering = colourSteering;
        const auto uncut = imageMask(steered, colour);
        const auto image = imageMask(s, s.region);
        int outsideImage = 0, differing = 0;
        for (std::size_t i = 0; i < mask.size(); ++i) {
            outsideImage += mask[i] && !image[i];
            differing += (mask[i] != 0) != (uncut[i] != 0);
        }
        if (s.probe.isLinearArray()) {
            EXPECT_EQ(outsideImage, 0);
            EXPECT_GT(differing, 50) << "the steered box reaches past the image";
        } else {
            EXPECT_EQ(differing, 0) << s.name;
        }
    }
}

TEST(ImageGeometryTest, CollinearTopPointsGiveAStraightTopEdge)
{
    const GeometrySetup s = linearSetup(10000);
    const QPainterPath outline = outlineOf(s, URect(10, 10, 50, 60));
    for (int i = 0; i < outline.elementCount(); ++i)
        EXPECT_FALSE(outline.elementAt(i).isCurveTo());
    // A convex image has an arc on top.
    const GeometrySetup c = convexSetup();
    const QPainterPath arc = outlineOf(c, URect(10, 10, 50, 60));
    bool curved = false;
    for (int i = 0; i < arc.elementCount(); ++i)
        curved |= arc.elementAt(i).isCurveTo();
    EXPECT_TRUE(curved);
}

TEST(ImageGeometryTest, UsCoordinatesMapPixelsBackWithinOne)
{
    // Near its apex a phased sector's lines lie closer than a pixel: there
    // a pixel cannot tell one line from the next.
    const std::vector<int> all{15, 30, 55}, deep{30, 55};
    const std::pair<GeometrySetup, std::vector<int>> setups[] = {
        {linearSetup(), all},  {linearSetup(10000), all},  {convexSetup(), all},
        {phasedSetup(), deep}, {phasedSetup(10000), deep}, {phasedSetup(-10000), deep},
    };
    for (const auto& [s, samples] : setups) {
        const int n = s.probe.m_numberOfElements;
        for (int line : {8, 20, 32, 50}) {
            for (int sample : samples) {
                const UPoint p = sysutil::GetPixelCoordinatesLD(line, sample, s.origin, s.scale, s.samplingFrequency,
                                                                s.steering, s.sector, &s.probe, 1540, s.lineCount, 0,
                                                                0, 0, 0);
                const UPoint us = CImgGeometry::GetUSCoordinates(p.x, p.y, s.origin, s.scale, s.samplingFrequency,
                                                                 s.steering, s.sector, s.lineCount, &s.probe, 1540,
                                                                 0, 0, 0, 0);
                EXPECT_LE(std::abs(us.x - line * n / s.lineCount), n / s.lineCount)
                    << s.name << " line " << line << " sample " << sample;
                EXPECT_LE(std::abs(us.y - sample), 1) << s.name << " line " << line << " sample " << sample;
            }
        }
    }
    const GeometrySetup s = linearSetup();
    EXPECT_EQ(CImgGeometry::GetUSCoordinates(10, 10, s.origin, s.scale, s.samplingFrequency, 0, 0, 64, nullptr,
                                             1540, 0, 0, 0, 0),
              UPoint(0, 0));
}

// Every pixel the scan converter draws of a phased sector, steered or not,
// maps to a line and sample that the pixel mapping puts back on that pixel:
// a measurement lands where the operator pointed.
TEST(ImageGeometryTest, PhasedPixelsMapToLinesAndSamplesDrawnOnThem)
{
    for (int steering : {0, 10000, -10000}) {
        // 64 elements and 64 lines over 60 degrees, 0.25 mm samples, 1 mm
        // pixels: lines and samples lie less than half a pixel apart all over
        // the image, so whole lines and samples can come back within one.
        scantest::ScanSetup s;
        s.probe = probeOf(2, 64, 150, 0, 1.5);
        s.prms.m_microns = UPoint(1000, 1000);
        s.prms.m_origin = UPoint(40, 2);
        s.prms.m_samplingFreq = 3080000;
        s.prms.m_lineDensity = 64;
        s.prms.m_extensionAngle = 60000;
        s.prms.m_deviationAngle = steering;
        s.prms.m_imageRect = URect(0, 0, 63, 120);
        s.width = 80;
        s.height = 40;
        const prmsScanConvert& p = s.prms;
        ScanConverter converter;
        ASSERT_TRUE(converter.CalcTables(&s.probe, p, s.width, s.height));
        int drawn = 0;
        scantest::forEachEntry(converter.tables(), [&](int column, int row, std::uint32_t) {
            ++drawn;
            const UPoint us = CImgGeometry::GetUSCoordinates(column, row, p.m_origin, p.m_microns, p.m_samplingFreq,
                                                             steering, p.m_extensionAngle, p.m_lineDensity, &s.probe,
                                                             p.m_soundVelocity, 0, 0, 0, 0);
            const UPoint back = sysutil::GetPixelCoordinatesLD(us.x, us.y, p.m_origin, p.m_microns, p.m_samplingFreq,
                                                               steering, p.m_extensionAngle, &s.probe,
                                                               p.m_soundVelocity, p.m_lineDensity, 0, 0, 0, 0);
            EXPECT_LE(std::abs(back.x - column), 1) << "steering " << steering << " at " << column << "," << row;
            EXPECT_LE(std::abs(back.y - row), 1) << "steering " << steering << " at " << column << "," << row;
        });
        EXPECT_GT(drawn, 300) << "steering " << steering;
    }
}

struct GeometryCanvas {
    CDC dc;
    CBitmap bitmap;
    GeometryCanvas(int width, int height)
    {
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateBitmap(width, height, 1, 32, nullptr);
        dc.SelectObject(&bitmap);
        dc.FillSolidRect(CRect(0, 0, width, height), RGB(0, 0, 0));
    }
    int lit(int x0, int y0, int x1, int y1)
    {
        int count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                count += dc.GetPixel(x, y) != RGB(0, 0, 0);
        return count;
    }
};

TEST(ImageGeometryTest, HorizontalLineIsAnArcOnAConvexProbe)
{
    const GeometrySetup s = convexSetup();
    GeometryCanvas canvas(s.width, s.height);
    CPen pen(PS_SOLID, 1, RGB(255, 255, 255));
    canvas.dc.SelectObject(&pen);
    const URect bounds = CImgGeometry::DrawHorizontalUSLine(&canvas.dc, 40, 8, 56, s.origin, s.scale,
                                                            s.samplingFrequency, 0, 0, &s.probe, 1540, 0, s.width,
                                                            s.height, 0, s.lineCount);
    const UPoint left = sysutil::GetPixelCoordinatesLD(8, 40, s.origin, s.scale, s.samplingFrequency, 0, 0, &s.probe,
                                                       1540, s.lineCount, 0, s.width, s.height, 0);
    EXPECT_EQ(bounds.left, left.x);
    EXPECT_EQ(bounds.bottom, std::max(left.y, bounds.bottom));
    // The arc bulges below the chord between its ends.
    EXPECT_GT(canvas.lit(s.width / 2 - 2, bounds.bottom + 2, s.width / 2 + 3, s.height), 0);
    EXPECT_EQ(canvas.lit(0, 0, s.width, bounds.top - 2), 0);

    EXPECT_EQ(CImgGeometry::DrawHorizontalUSLine(&canvas.dc, 40, 8, 56, s.origin, UPoint(0, 600),
                                                 s.samplingFrequency, 0, 0, &s.probe, 1540, 0, s.width, s.height, 0,
                                                 s.lineCount),
              URect(0, 0, 0, 0));
}

TEST(ImageGeometryTest, VerticalLineRunsBetweenItsMappedEnds)
{
    const GeometrySetup s = linearSetup();
    GeometryCanvas canvas(s.width, s.height);
    CPen pen(PS_SOLID, 1, RGB(255, 255, 255));
    canvas.dc.SelectObject(&pen);
    const URect r = CImgGeometry::DrawVerticalUSLine(&canvas.dc, 32, 60, 10, s.origin, s.scale, s.samplingFrequency,
                                                     0, 0, &s.probe, 1540, 0, s.width, s.height, 0, s.lineCount);
    EXPECT_LT(r.top, r.bottom);
    EXPECT_EQ(canvas.lit(r.left, r.top, r.right + 1, r.bottom + 1), r.bottom - r.top);
}

TEST(ImageGeometryTest, BoxClipReturnsTheOutwardRoundedBoundsOfTheClippedFigure)
{
    const GeometrySetup s = linearSetup(20000);
    const ULine left(UPoint(40, 10), UPoint(40, 100));
    const ULine middle(UPoint(80, 10), UPoint(80, 100));
    const ULine right(UPoint(120, 10), UPoint(120, 100));
    GeometryCanvas canvas(s.width, s.height);
    canvas.dc.BeginPath();
    const URect r = CImgGeometry::DrawUSBoxClip(&canvas.dc, URect(30, 15, 60, 50), s.origin, s.scale,
                                                s.samplingFrequency, s.steering, 0, &s.probe, 1540, left, middle,
                                                right, 0, s.width, s.height, 0, s.lineCount);
    canvas.dc.EndPath();
    const QRectF exact = canvas.dc.path().boundingRect();
    EXPECT_GE(r.left, 40);
    EXPECT_LE(r.right, 120);
    EXPECT_LE(r.left, exact.left());
    EXPECT_LE(r.top, exact.top());
    EXPECT_GE(r.right, exact.right());
    EXPECT_GE(r.bottom, exact.bottom());
    CBrush brush(RGB(255, 255, 255));
    canvas.dc.SelectObject(&brush);
    canvas.dc.FillPath();
    EXPECT_EQ(canvas.lit(0, 0, 40, s.height), 0);
    EXPECT_GT(canvas.lit(r.left, r.top, r.right, r.bottom), 100);
}

} // namespace
