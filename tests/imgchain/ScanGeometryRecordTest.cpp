/*
 * Checks how a scan geometry turns a rectangle given in array elements into frame lines and
 * samples, and how it takes over the values of a UScanConvert. The line test builds probe and
 * geometry from a table of cases and asks for rectangle and line count with the same probe
 * pointer, which may be null. The assignment test fills some fields beforehand to see that they
 * survive.
 */
#include "imgchain/prmsScanConvert.h"

#include "sysutil/KvzProbe.h"
#include "sysutil/UScanConvert.h"

#include <gtest/gtest.h>

namespace
{
KvzProbe probeOf(int elements)
{
    KvzProbe probe;
    probe.m_numberOfElements = elements;
    return probe;
}

prmsScanConvert geometry(int density, int left, int right)
{
    prmsScanConvert prms;
    prms.m_lineDensity = density;
    prms.m_imageRect = URect(left, 0, right, 0);
    return prms;
}
} // namespace

TEST(ScanGeometryRecord, ElementsBecomeLines)
{
    struct Case
    {
        int density, elements, left, right, interpolation;
        bool withProbe;
        int lineLeft, lineRight, lines;
    };
    const Case cases[] = {
        {128, 128, 0, 127, 0, true, 0, 127, 128},
        {128, 128, 0, 127, 2, true, 0, 127, 512},
        {256, 128, 10, 20, 0, true, 20, 41, 22},
        {256, 0, 10, 20, 0, false, 20, 41, 22}, // no probe counts 128 elements
        {256, 128, 0, 127, 0, true, 0, 255, 256}, // the last line is not passed
        {0, 0, 5, 9, 0, true, 5, 9, 5},           // a probe without elements keeps the rectangle
    };
    for (const Case& c : cases) {
        const KvzProbe probe = probeOf(c.elements);
        prmsScanConvert prms = geometry(c.density, c.left, c.right);
        prms.m_rfInterpolation = c.interpolation;
        const KvzProbe* p = c.withProbe ? &probe : nullptr;
        const URect rect = prms.getImageRectLD(p);
        EXPECT_EQ(rect.left, c.lineLeft) << c.density << " " << c.left;
        EXPECT_EQ(rect.right, c.lineRight) << c.density << " " << c.right;
        EXPECT_EQ(prms.GetNumLines(p), c.lines) << c.density << " " << c.left;
    }
}

TEST(ScanGeometryRecord, SamplesAndDefaults)
{
    prmsScanConvert prms;
    EXPECT_EQ(prms.m_soundVelocity, 1540);
    // The second and fourth values bound the samples: 612 - 100 = 512, without the 1 that is added
    // for lines.
    prms.m_imageRect = URect(0, 100, 0, 612);
    EXPECT_EQ(prms.GetNumSamples(), 512);
}

TEST(ScanGeometryRecord, AssignmentFromVariableKeepsTrailingFields)
{
    prmsScanConvert prms;
    // Set before the assignment, which must not reset these three.
    prms.m_rfInterpolation = 2;
    prms.m_downsample = 1;
    prms.m_lateralFilter = 3;
    UScanConvert geometryVariable;
    // The values differ from one another, so two fields exchanged by the assignment would show.
    geometryVariable.microns = UPoint(100, 90);
    geometryVariable.origin = UPoint(400, 20);
    geometryVariable.samplingFrequency = 10000000;
    geometryVariable.lineDensity = 256;
    geometryVariable.deviationAngle = -5000;
    geometryVariable.extensionAngle = 7000;
    geometryVariable.speedOfSound = 1480;
    geometryVariable.imageRect = URect(1, 2, 3, 4);
    prms = geometryVariable;
    EXPECT_EQ(prms.m_microns, UPoint(100, 90));
    EXPECT_EQ(prms.m_origin, UPoint(400, 20));
    EXPECT_EQ(prms.m_samplingFreq, 10000000);
    EXPECT_EQ(prms.m_lineDensity, 256);
    EXPECT_EQ(prms.m_deviationAngle, -5000);
    EXPECT_EQ(prms.m_extensionAngle, 7000);
    EXPECT_EQ(prms.m_soundVelocity, 1480);
    EXPECT_EQ(prms.m_imageRect, URect(1, 2, 3, 4));
    EXPECT_EQ(prms.m_rfInterpolation, 2);
    EXPECT_EQ(prms.m_downsample, 1);
    EXPECT_EQ(prms.m_lateralFilter, 3);
}
