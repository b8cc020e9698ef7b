// Screen pixel back to line and sample: the inverse the measurements use must
// land where the tables read.

#include "ScanTestSetups.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace scantest;

namespace
{
struct Located
{
    int line = 1234, sample = 5678;
    unsigned lineFrac = 99, sampleFrac = 98;

    double linePosition() const { return line + lineFrac / 16.0; }
    double samplePosition() const { return sample + sampleFrac / 16.0; }
    bool rejected() const { return line == -1 && sample == 0 && lineFrac == 0 && sampleFrac == 0; }
};

Located locate(const ScanSetup& s, int px, int py, bool rejectOutside, const KvzProbe* probe)
{
    Located at;
    const double steer = radians(s.prms.m_deviationAngle);
    ScanConverter::GetPreciseUSCoordinates(px, py, &at.line, &at.sample, &at.lineFrac, &at.sampleFrac,
                                           s.prms.getImageRectLD(&s.probe), probe, s.prms.m_soundVelocity,
                                           s.prms.m_deviationAngle, s.prms.m_extensionAngle, s.prms.m_lineDensity,
                                           s.prms.m_samplingFreq, s.prms.m_origin, s.prms.m_microns,
                                           std::sin(steer), std::cos(steer), rejectOutside);
    return at;
}

Located locate(const ScanSetup& s, int px, int py, bool rejectOutside = true)
{
    return locate(s, px, py, rejectOutside, &s.probe);
}

ScanSetup steered(ScanSetup s, int millidegrees)
{
    s.prms.m_deviationAngle = millidegrees;
    return s;
}
} // namespace

TEST(ScanInverseMapping, RejectsPixelsOffTheImageAsLineMinusOne)
{
    const ScanSetup c = convex(); // origin row -83, arc of 60 mm = 100 pixels
    EXPECT_TRUE(locate(c, 80, -90).rejected()) << "above the origin";
    EXPECT_TRUE(locate(c, 80, -83 + 50).rejected()) << "inside the arc";
    EXPECT_TRUE(locate(c, 0, 60).rejected()) << "left of the first line";
    EXPECT_FALSE(locate(c, 80, 60).rejected());
    EXPECT_FALSE(locate(c, 80, -83 + 50, false).rejected()) << "kept when not asked to reject";

    // Line 0 of the linear array lies 19.1 mm left of the centre, 63.67
    // pixels, and the array's end half a pitch (0.1 mm) further: a pixel
    // there shows line 0, one further left is off the image.
    const ScanSetup l = linear();
    EXPECT_TRUE(locate(l, 15, 60).rejected()) << "beyond the array's end is not line 0";
    const Located end = locate(l, 16, 60);
    EXPECT_EQ(end.line, 0);
    EXPECT_EQ(end.lineFrac, 0u);
    const Located first = locate(l, 17, 60);
    EXPECT_EQ(first.line, 0);
    EXPECT_NEAR(first.linePosition(), 200.0 / (38200.0 / 63), 1.0 / 16);

    // Above the origin is where a concave image lies.
    for (int type : {3, 0}) {
        const Located at = locate(concave(type), 80, 60);
        EXPECT_FALSE(at.rejected()) << "type " << type;
        EXPECT_NEAR(at.linePosition(), 31.5, 0.1) << "on the axis, between the middle lines";
    }
}

TEST(ScanInverseMapping, LeavesTheOutputsAloneWhereItHasNoInverse)
{
    ScanSetup plainPhased = phased();
    plainPhased.prms.m_extensionAngle = 0;
    ScanSetup extendedConcave = concave(3);
    extendedConcave.prms.m_extensionAngle = 20000;
    for (const ScanSetup& s : {plainPhased, extendedConcave}) {
        const Located at = locate(s, 80, 60, true);
        EXPECT_EQ(at.line, 1234);
        EXPECT_EQ(at.sample, 5678);
        EXPECT_EQ(at.lineFrac, 99u);
        EXPECT_EQ(at.sampleFrac, 98u);
    }
    const Located none = locate(convex(), 80, 60, true, nullptr);
    EXPECT_EQ(none.line, 1234);
}

TEST(ScanInverseMapping, PhasedSectorCountsLinesAcrossTheSectorAngle)
{
    // 80 degrees from the first line to the last of 64, 1 mm samples, 0.6 mm
    // pixels: straight down lies half-way between the middle lines.
    const ScanSetup s = phased();
    const Located down = locate(s, 80, 5 + 100);
    EXPECT_EQ(down.line, 31);
    EXPECT_EQ(down.lineFrac, 8u);
    EXPECT_EQ(down.sample, 60);
    EXPECT_EQ(down.sampleFrac, 0u);
    // 20 degrees to the right is a quarter of the sector further.
    const double angle = radians(20000);
    const Located right = locate(s, 80 + int(std::lround(100 * std::sin(angle))), 5 + int(std::lround(100 * std::cos(angle))));
    EXPECT_NEAR(right.linePosition(), 31.5 + 63 / 4.0, 0.3);
}

TEST(ScanInverseMapping, AgreesWithTheTablesOnEveryPixel)
{
    struct Case
    {
        std::string name;
        ScanSetup setup;
        // The convex tables read one sample less deep than the depth with RF
        // interpolation off; the inverse gives the depth itself.
        double tableSampleOffset;
    };
    const Case cases[] = {
        {"convex", convex(), 1.0},
        {"convex steered right", steered(convex(), 10000), 1.0},
        {"convex steered left", steered(convex(), -10000), 1.0},
        {"linear", linear(), 0.0},
        {"linear steered", steered(linear(), 10000), 0.0},
        {"convex extended", with20DegreeExtension(convex()), 1.0},
        {"linear extended", with20DegreeExtension(linear()), 0.0},
        {"phased", phased(), 0.0},
        {"phased steered right", steered(phased(), 10000), 0.0},
        {"phased steered left", steered(phased(), -10000), 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScanSetup& s = c.setup;
        ScanConverter converter;
        ASSERT_TRUE(converter.CalcTables(&s.probe, s.prms, s.width, s.height));
        const ScanConvertTables& t = converter.tables();
        ASSERT_GT(t.m_pixelCount, 3000u);
        const double tolerance = 1.0 / 16 + 0.01;
        forEachEntry(t, [&](int column, int row, std::uint32_t k) {
            const Base base = baseOf(t, k);
            const double line = base.line + t.pixelWeights()[2 * k + 1] / 255.0;
            const double sample = base.sample + t.pixelWeights()[2 * k] / 255.0 + c.tableSampleOffset;
            const Located at = locate(s, column, row);
            ASSERT_FALSE(at.rejected()) << column << "," << row;
            ASSERT_NEAR(at.linePosition(), line, tolerance) << column << "," << row;
            ASSERT_NEAR(at.samplePosition(), sample, tolerance) << column << "," << row;
        });
    }
}
