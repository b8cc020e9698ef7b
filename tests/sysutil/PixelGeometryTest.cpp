#include "sysutil/KvzProbe.h"
#include "sysutil/UPoint.h"
#include "sysutil/URect.h"
#include "sysutil/sysutil.h"

#include <gtest/gtest.h>

// Expected pixels below were worked out by hand (or, for the convex arrays,
// with a separate calculator script) from the geometry, not from this code.
// 40 MHz and 1540 m/s give 19.25 um per sample throughout.

namespace {

constexpr int kFs = 40000000;
constexpr int kSound = 1540;

KvzProbe makeProbe(int type, int elements, int pitch, int radius, double transmitOffset, int maxSteer)
{
    KvzProbe probe;
    probe.m_type = type;
    probe.m_numberOfElements = elements;
    probe.m_pitch = pitch;
    probe.m_radius = radius;
    probe.m_transmitOffset = transmitOffset;
    probe.m_maxSteerAngle = maxSteer;
    return probe;
}

// 128 elements of 300 um: 38100 um between the outer element centres.
const KvzProbe kLinear = makeProbe(2, 128, 300, 0, 0.0, 10000);
// 128 elements of 475 um on a 60 mm radius; a transmit offset of half an element.
const KvzProbe kConvex = makeProbe(0, 128, 475, 60000, 0.5, 20000);

struct PixelCase {
    int line, sample, deviation, extension;
    int x, y;
};

UPoint corePixel(const KvzProbe& probe, const PixelCase& c, const UPoint& microns, const UPoint& origin)
{
    int x = -999;
    int y = -999;
    sysutil::GetPixelCoordinates(c.line, c.sample, x, y, microns, origin, kFs, c.deviation, c.extension, &probe,
                                 kSound);
    return UPoint(x, y);
}

} // namespace

TEST(PixelGeometry, LinearArrayPixels)
{
    const PixelCase cases[] = {
        // Outer lines at -19050 and +19050 um: 320 -/+ 190.5, halves rounded away from zero.
        {0, 0, 0, 0, 130, 0},
        {127, 0, 0, 0, 511, 0},
        // Without steering a line runs straight down: 400 samples are 7700 um.
        {0, 400, 0, 0, 130, 77},
        // An extension of 60 degrees asks for +/-30 at the outer lines; 10 is the limit.
        {0, 400, 0, 60000, 116, 76},
        {127, 400, 0, 60000, 524, 76},
        // The deviation steers the whole image (150 um - 7700 sin 5 deg) ...
        {64, 400, 5000, 0, 315, 77},
        // ... and is limited too, in the other direction.
        {64, 400, -30000, 0, 335, 76},
        {10, 400, 3000, 20000, 146, 76},
    };
    for (const PixelCase& c : cases) {
        const UPoint p = corePixel(kLinear, c, UPoint(100, 100), UPoint(320, 0));
        EXPECT_EQ(p, UPoint(c.x, c.y)) << "line " << c.line << " sample " << c.sample;
    }
}

TEST(PixelGeometry, ConvexArrayPixels)
{
    const PixelCase cases[] = {
        {0, 0, 0, 0, 33, 527},
        {127, 0, 0, 0, 607, 527},
        {64, 0, 0, 0, 322, 600},
        {0, 500, 0, 10000, -20, 607},
        {100, 800, 0, 10000, 540, 721},
        {0, 800, 0, 60000, -82, 629},  // steering limited to 20 degrees
    };
    for (const PixelCase& c : cases) {
        const UPoint p = corePixel(kConvex, c, UPoint(100, 100), UPoint(320, 0));
        EXPECT_EQ(p, UPoint(c.x, c.y)) << "line " << c.line << " sample " << c.sample;
        // The deviation plays no part for a convex array.
        PixelCase deviated = c;
        deviated.deviation = 15000;
        EXPECT_EQ(corePixel(kConvex, deviated, UPoint(100, 100), UPoint(320, 0)), p);
    }
}

TEST(PixelGeometry, UnplaceableInputWritesNothing)
{
    const PixelCase c{0, 100, 0, 0, 0, 0};
    int x = -999;
    int y = -999;
    sysutil::GetPixelCoordinates(0, 100, x, y, UPoint(100, 100), UPoint(0, 0), kFs, 0, 0, nullptr, kSound);
    EXPECT_EQ(UPoint(x, y), UPoint(-999, -999));

    // Geometry that would divide by zero has no pixel.
    for (const KvzProbe& probe : {makeProbe(2, 1, 300, 0, 0, 0), makeProbe(0, 128, 475, 0, 0, 0)})
        EXPECT_EQ(corePixel(probe, c, UPoint(100, 100), UPoint(0, 0)), UPoint(-999, -999));
    EXPECT_EQ(corePixel(kLinear, c, UPoint(0, 100), UPoint(0, 0)), UPoint(-999, -999));

    // An unknown array kind gives the origin of the screen.
    EXPECT_EQ(corePixel(makeProbe(3, 128, 300, 0, 0, 0), c, UPoint(100, 100), UPoint(50, 50)), UPoint(0, 0));
}

TEST(PixelGeometry, PointFormAddsTheLineOffsetAndFlips)
{
    // Line 0 of the linear array lands on (10, 20) with this origin.
    const UPoint origin(200, 20);
    const UPoint microns(100, 100);
    const auto point = [&](int line, const KvzProbe* probe, int offset, int width, int height, int flags) {
        return sysutil::GetPixelCoordinates(line, 0, origin, microns, kFs, 0, 0, probe, kSound, offset, width,
                                            height, flags);
    };
    EXPECT_EQ(point(0, &kLinear, 0, 0, 0, 0), UPoint(10, 20));
    EXPECT_EQ(point(-5, &kLinear, 5, 0, 0, 0), UPoint(10, 20));
    EXPECT_EQ(point(0, &kLinear, 0, 640, 480, 3), UPoint(630, 460));
    EXPECT_EQ(point(0, &kLinear, 0, 640, 480, 1), UPoint(630, 20));
    EXPECT_EQ(point(0, &kLinear, 0, 640, 480, 2), UPoint(10, 460));
    EXPECT_EQ(point(0, &kLinear, 0, 640, 0, 3), UPoint(10, 20));
    EXPECT_EQ(point(0, nullptr, 0, 640, 480, 3), UPoint(0, 0));
}

TEST(PixelGeometry, LineDensityForm)
{
    struct Case {
        const KvzProbe* probe;
        int line, sample, x, y;
    };
    // 64 lines over the array, extension 10 degrees. Convex lines start one
    // sample deeper; their angles step by span / 64.
    const Case cases[] = {
        {&kConvex, 0, 0, 33, 527},   {&kConvex, 63, 100, 609, 548}, {&kConvex, 32, 100, 320, 619},
        {&kLinear, 0, 0, 130, 0},    {&kLinear, 63, 100, 512, 19},  {&kLinear, 32, 100, 323, 19},
    };
    for (const Case& c : cases) {
        int x = -999;
        int y = -999;
        sysutil::GetPixelCoordinatesLD(c.line, c.sample, x, y, UPoint(100, 100), UPoint(320, 0), kFs, 0, 10000,
                                       c.probe, kSound, 64);
        EXPECT_EQ(UPoint(x, y), UPoint(c.x, c.y)) << c.probe->m_type << " line " << c.line;
        const UPoint flippedPoint = sysutil::GetPixelCoordinatesLD(
            c.line - 2, c.sample, UPoint(320, 0), UPoint(100, 100), kFs, 0, 10000, c.probe, kSound, 64, 2, 640, 480, 2);
        EXPECT_EQ(flippedPoint, UPoint(c.x, 480 - c.y));
    }

    int x = -999;
    int y = -999;
    sysutil::GetPixelCoordinatesLD(0, 0, x, y, UPoint(100, 0), UPoint(320, 0), kFs, 0, 0, &kLinear, kSound, 64);
    EXPECT_EQ(UPoint(x, y), UPoint(-999, -999));
    sysutil::GetPixelCoordinatesLD(0, 0, x, y, UPoint(100, 100), UPoint(320, 0), kFs, 0, 0, &kLinear, kSound, 1);
    EXPECT_EQ(UPoint(x, y), UPoint(-999, -999));
}

namespace {

struct Sizing {
    URect image{-1, -1, -1, -1};
    UPoint microns{-1, -1};
    UPoint origin{-1, -1};
};

const URect kDisplay(0, 0, 639, 480);  // 640 columns inclusive, 480 rows

bool sizeImage(Sizing& out, const KvzProbe* probe, int depth, int sector, int deviation, int userZoom,
               const UPoint& offset = UPoint(0, 0), bool fit = false, int initialZoom = 100)
{
    return sysutil::SizeImage(kDisplay, depth, sector, probe, kFs, deviation, 0, initialZoom, userZoom, offset,
                              out.image, out.microns, out.origin, false, kSound, fit);
}

} // namespace

TEST(ImageSizing, LinearArrayFitsItsWidth)
{
    // 19269 um are 1001 samples, raised to 1004. RoundDivide(19269, 480) = 40
    // um/px puts line 0 at column -156, so the array width decides:
    // 300 * 128 / 640 = 60. Line 64 at sample 1004 is row 322, centred by
    // (480 - 322) / 2 = 79.
    Sizing s;
    ASSERT_TRUE(sizeImage(s, &kLinear, 19269, 50, 0, 100));
    EXPECT_EQ(s.image, URect(32, 0, 95, 1004));
    EXPECT_EQ(s.microns, UPoint(60, 60));
    EXPECT_EQ(s.origin, UPoint(320, 79));

    // Fitting the depth keeps 40 um/px: row 483, (480 - 483) / 2 = -1.
    ASSERT_TRUE(sizeImage(s, &kLinear, 19269, 50, 0, 100, UPoint(0, 0), true));
    EXPECT_EQ(s.microns, UPoint(40, 40));
    EXPECT_EQ(s.origin, UPoint(320, -1));

    // Zoom 150 %: 40 / 1.5 = 26.7 -> 27 um/px, row 716, (480 - 716) / 2 = -118, then the offset.
    ASSERT_TRUE(sizeImage(s, &kLinear, 19269, 50, 0, 150, UPoint(5, -7), true));
    EXPECT_EQ(s.microns, UPoint(27, 27));
    EXPECT_EQ(s.origin, UPoint(325, -125));

    // A deviation of 10 degrees slants the samples: 3117 / cos 10 = 3165 -> 3168.
    ASSERT_TRUE(sizeImage(s, &kLinear, 60000, 150, 10000, 100));
    EXPECT_EQ(s.image, URect(0, 0, 127, 3168));
    EXPECT_EQ(s.microns, UPoint(125, 125));
    EXPECT_EQ(s.origin, UPoint(320, 0));
}

TEST(ImageSizing, LineWindowHoldsAnEvenNumberOfLines)
{
    struct Case {
        int elements, sector, left, right;
    };
    const Case cases[] = {
        {128, 50, 32, 95},   {127, 50, 31, 94},  // t = 65, one line dropped on the right
        {128, 101, 0, 127},  {128, 100, 0, 127}, {127, 100, 0, 125}, {128, 3, 62, 65},
    };
    for (const Case& c : cases) {
        const KvzProbe probe = makeProbe(2, c.elements, 300, 0, 0.0, 0);
        Sizing s;
        ASSERT_TRUE(sizeImage(s, &probe, 19269, c.sector, 0, 100));
        EXPECT_EQ(s.image.left, c.left) << c.elements << " at " << c.sector;
        EXPECT_EQ(s.image.right, c.right) << c.elements << " at " << c.sector;
        EXPECT_EQ((s.image.right - s.image.left + 1) % 2, 0);
    }
}

TEST(ImageSizing, ConvexArrayPutsTheEdgeLinesOnTheFirstRow)
{
    const KvzProbe convex = makeProbe(0, 128, 475, 60000, 0.0, 0);
    Sizing s;
    ASSERT_TRUE(sizeImage(s, &convex, 150000, 100, 0, 100));
    EXPECT_EQ(s.image, URect(0, 0, 127, 7792));
    EXPECT_EQ(s.microns, UPoint(329, 329));
    EXPECT_EQ(s.origin, UPoint(320, -159));

    ASSERT_TRUE(sizeImage(s, &convex, 150000, 60, 3000, 125));
    EXPECT_EQ(s.image, URect(26, 0, 101, 7804));
    EXPECT_EQ(s.microns, UPoint(263, 263));
    EXPECT_EQ(s.origin, UPoint(320, -259));
}

TEST(ImageSizing, RefusedInputLeavesTheOutputs)
{
    const Sizing untouched;
    struct Case {
        const KvzProbe* probe;
        int depth, userZoom, initialZoom;
    };
    const Case cases[] = {
        {&kLinear, 19269, 0, 100}, {nullptr, 19269, 100, 100}, {&kLinear, 0, 100, 100},
        // No usable scale: a zoom that rounds to 0, a depth too shallow for one um/px.
        {&kLinear, 19269, 100, 0}, {&kLinear, 100, 100, 100},
    };
    for (const Case& c : cases) {
        Sizing s;
        EXPECT_FALSE(sizeImage(s, c.probe, c.depth, 50, 0, c.userZoom, UPoint(0, 0), true, c.initialZoom));
        EXPECT_EQ(s.image, untouched.image);
        EXPECT_EQ(s.microns, untouched.microns);
        EXPECT_EQ(s.origin, untouched.origin);
    }
    Sizing s;
    EXPECT_FALSE(sysutil::SizeImage(URect(0, 0, 639, 0), 19269, 50, &kLinear, kFs, 0, 0, 100, 100, UPoint(0, 0),
                                    s.image, s.microns, s.origin, false, kSound, false));
    EXPECT_FALSE(sysutil::SizeImage(kDisplay, 19269, 50, &kLinear, 0, 0, 0, 100, 100, UPoint(0, 0), s.image,
                                    s.microns, s.origin, false, 0, false));
    EXPECT_EQ(s.microns, untouched.microns);
}

TEST(ImageSizing, ZoomedImage)
{
    struct Case {
        URect image;
        int userZoom, zoomScale;
        UPoint microns, origin;
    };
    const Case cases[] = {
        // 1004 samples are 19327 um, 64 lines 19200 um; the depth decides:
        // 19327 / 480 = 40 um/px, row 483, (480 - 483) / 2 = -1.
        {URect(32, 0, 95, 1004), 100, 100, UPoint(40, 40), UPoint(320, -1)},
        // Zoom scale 200: 9663 / 480 = 20 um/px, row 966, (480 - 966) / 2 = -243.
        {URect(32, 0, 95, 1004), 100, 200, UPoint(20, 20), UPoint(320, -243)},
        // 128 lines are 38400 um: the width decides, 38400 / 640 = 60;
        // 3850 um are row 64, (480 - 64) / 2 = 208.
        {URect(0, 0, 127, 200), 100, 100, UPoint(60, 60), UPoint(320, 208)},
        // User zoom 200 halves it: 30 um/px, row 128, (480 - 128) / 2 = 176.
        {URect(0, 0, 127, 200), 200, 100, UPoint(30, 30), UPoint(320, 176)},
    };
    for (const Case& c : cases) {
        UPoint microns(-1, -1);
        UPoint origin(-1, -1);
        ASSERT_TRUE(sysutil::SizeImageZoom(kDisplay, &kLinear, kFs, 0, 0, c.userZoom, UPoint(0, 0), c.image,
                                           microns, origin, c.zoomScale, kSound));
        EXPECT_EQ(microns, c.microns);
        EXPECT_EQ(origin, c.origin);
    }

    UPoint microns(-1, -1);
    UPoint origin(-1, -1);
    EXPECT_TRUE(sysutil::SizeImageZoom(kDisplay, &kLinear, kFs, 0, 0, 100, UPoint(4, 5), URect(0, 0, 127, 200),
                                       microns, origin, 100, kSound));
    EXPECT_EQ(origin, UPoint(324, 213));
    for (const int zoomScale : {0, -5}) {
        UPoint m(-1, -1);
        EXPECT_FALSE(sysutil::SizeImageZoom(kDisplay, &kLinear, kFs, 0, 0, 100, UPoint(0, 0),
                                            URect(0, 0, 127, 200), m, origin, zoomScale, kSound));
        EXPECT_EQ(m, UPoint(-1, -1));
    }
    EXPECT_FALSE(sysutil::SizeImageZoom(kDisplay, nullptr, kFs, 0, 0, 100, UPoint(0, 0), URect(0, 0, 127, 200),
                                        microns, origin, 100, kSound));
    // Too small an image for one um/px.
    EXPECT_FALSE(sysutil::SizeImageZoom(kDisplay, &kLinear, kFs, 0, 0, 100, UPoint(0, 0), URect(0, 0, 1, 2),
                                        microns, origin, 100, kSound));
}
