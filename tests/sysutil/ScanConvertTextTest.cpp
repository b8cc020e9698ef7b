#include "sysutil/UScanConvert.h"

#include <gtest/gtest.h>

namespace {

UScanConvert sampleGeometry()
{
    UScanConvert sc;
    sc.microns = UPoint(100, 100);
    sc.origin = UPoint(320, 0);
    sc.samplingFrequency = 40000000;
    sc.lineDensity = 128;
    sc.speedOfSound = 1540;
    sc.imageRect = URect(0, 0, 127, 1024);
    return sc;
}

}  // namespace

TEST(ScanConvertText, WrittenForm)
{
    EXPECT_EQ(sampleGeometry().ToString(),
              L"[P] 100, 100; [P] 320, 0; 40000000; 128; 0; 0; 1540; [R] 0, 1024, 0, 127");
}

TEST(ScanConvertText, RoundTrips)
{
    EXPECT_EQ(UScanConvert(UScanConvert().ToString()), UScanConvert());
    UScanConvert sc = sampleGeometry();
    sc.deviationAngle = -15000;
    sc.extensionAngle = 30000;
    EXPECT_EQ(UScanConvert(sc.ToString()), sc);
}

TEST(ScanConvertText, PartialAndDamagedTexts)
{
    const UScanConvert three(std::wstring(L"[P] 100, 100; [P] 320, 0; 40000000"));
    EXPECT_EQ(three.microns, UPoint(100, 100));
    EXPECT_EQ(three.origin, UPoint(320, 0));
    EXPECT_EQ(three.samplingFrequency, 40000000);
    EXPECT_EQ(three.lineDensity, 0);
    EXPECT_EQ(three.speedOfSound, 0);
    EXPECT_EQ(three.imageRect, URect());

    const UScanConvert untagged(std::wstring(L"100, 100; [P] 320, 0; 40000000; 128; 0; 0; 1540; [R] 0, 1024, 0, 127"));
    EXPECT_EQ(untagged.microns, UPoint(0, 0));
    EXPECT_EQ(untagged.origin, UPoint(320, 0));
    EXPECT_EQ(untagged.speedOfSound, 1540);
    EXPECT_EQ(untagged.imageRect, URect(0, 0, 127, 1024));

    // Pieces after the eighth are ignored.
    const UScanConvert extra(sampleGeometry().ToString() + L"; 99; 98");
    EXPECT_EQ(extra, sampleGeometry());
    EXPECT_EQ(UScanConvert(std::wstring()), UScanConvert());
}

TEST(ScanConvertText, EqualityCoversEveryMember)
{
    UScanConvert other = sampleGeometry();
    other.imageRect.bottom = 1023;
    EXPECT_NE(other, sampleGeometry());
    other = sampleGeometry();
    other.extensionAngle = 1;
    EXPECT_NE(other, sampleGeometry());
    other = sampleGeometry();
    EXPECT_EQ(other, sampleGeometry());
}
