#include "sysutil/sysutil.h"

#include <gtest/gtest.h>

#include <climits>

TEST(SampleGeometry, RoundingAndDivision)
{
    EXPECT_EQ(sysutil::round(2.5), 3);
    EXPECT_EQ(sysutil::round(-2.5), -3);
    EXPECT_EQ(sysutil::round(-0.4), 0);
    EXPECT_EQ(sysutil::round(0.49999999999999994), 0);
    EXPECT_EQ(sysutil::CeilDivide(7, 2), 4);
    EXPECT_EQ(sysutil::CeilDivide(8, 2), 4);
    EXPECT_EQ(sysutil::RoundDivide(7, 2), 4);
    EXPECT_EQ(sysutil::RoundDivide(5, 4), 1);
    EXPECT_EQ(sysutil::RoundDivide(6, 4), 2);
    // Truncation toward zero, as the integer helpers are written.
    EXPECT_EQ(sysutil::CeilDivide(-7, 2), -3);
    EXPECT_EQ(sysutil::CeilDivide(7, 0), 0);
    EXPECT_EQ(sysutil::RoundDivide(7, 0), 0);
}

TEST(SampleGeometry, SamplesMicronsAndPixels)
{
    // 1540 m/s at 40 MHz: 1540e6 / 80e6 = 19.25 um per sample.
    EXPECT_DOUBLE_EQ(sysutil::GetSampleSize(40000000, 1540), 19.25);
    EXPECT_DOUBLE_EQ(sysutil::GetSampleSize(0, 1540), 0.0);
    // 3000 m/s would overflow a 32-bit product: 3000e6 / 80e6 = 37.5.
    EXPECT_DOUBLE_EQ(sysutil::GetSampleSize(40000000, 3000), 37.5);
    EXPECT_EQ(sysutil::MicronsToUSSamples(1925, 40000000, 1540), 100);
    EXPECT_EQ(sysutil::MicronsToUSSamples(1944, 40000000, 1540), 100);
    EXPECT_EQ(sysutil::USSamplesToMicrons(101, 40000000, 1540), 1944);
    // 10 pixels of 385 um are 3850 um, 200 samples of 19.25 um.
    EXPECT_EQ(sysutil::PixelsToUSSamples(10, 40000000, 385, 1540), 200);
    EXPECT_EQ(sysutil::USSamplesToPixels(200, 40000000, 385, 1540), 10);
    EXPECT_EQ(sysutil::USSamplesToPixels(219, 40000000, 385, 1540), 10);
    EXPECT_EQ(sysutil::MicronsToUSSamples(1925, 0, 1540), 0);
    EXPECT_EQ(sysutil::USSamplesToPixels(200, 40000000, 0, 1540), 0);
}

TEST(SampleGeometry, SequencerQuantities)
{
    // 40000 / 19.25 = 2077.92 -> 2078, >> 1 = 1039, raised to 1040.
    EXPECT_EQ(sysutil::CalcNumRFSamples(40000, 1540, 1), 1040);
    EXPECT_EQ(sysutil::CalcNumRFSamples(40000, 1540, 0), 2078);
    EXPECT_EQ(sysutil::CalcNumRFSamples(40000, 1540, 33), 1040);  // shift taken modulo 32
    // Above 100 us the depth plays no part: 500 um is 26 samples (25.97 -> 26).
    EXPECT_EQ(sysutil::CalcMonoPWSamples(200, 99999, 1540, 0), 52);
    EXPECT_EQ(sysutil::CalcMonoPWSamples(150, 99999, 1540, 0), 39);
    EXPECT_EQ(sysutil::CalcMonoPWSamples(100, 40000, 1540, 1), 1040);

    EXPECT_EQ(sysutil::CalcLineDuration(1000, 40000000, 0), 1650);
    EXPECT_EQ(sysutil::CalcLineDuration(1000, 20000000, 10), 2660);
    // 30 MHz: ceil(53686 * 40000 / 30000) = 71582; beyond, 2 ticks per sample.
    EXPECT_EQ(sysutil::CalcLineDuration(53686, 30000000, 0), 71582 + 650);
    EXPECT_EQ(sysutil::CalcLineDuration(53687, 30000000, 0), 2 * 53687 + 650);
    EXPECT_EQ(sysutil::CalcLineDuration(1000, 500, 0), 650);

    EXPECT_EQ(sysutil::MaxShootPRFLimited(50, 10), 4);    // 20000 Hz
    EXPECT_EQ(sysutil::MaxShootPRFLimited(70, 10), 5);    // 14285 Hz
    EXPECT_EQ(sysutil::MaxShootPRFLimited(90, 10), 6);    // 11111 Hz
    EXPECT_EQ(sysutil::MaxShootPRFLimited(100, 10), 8);   // 10000 Hz
    EXPECT_EQ(sysutil::MaxShootPRFLimited(199, 10), 8);   // 5025 Hz
    EXPECT_EQ(sysutil::MaxShootPRFLimited(200, 10), 10);  // 5000 Hz
    EXPECT_EQ(sysutil::MaxShootPRFLimited(300, 10), 10);
    EXPECT_EQ(sysutil::MaxShootPRFLimited(50, 3), 3);
    EXPECT_EQ(sysutil::MaxShootPRFLimited(0, 10), 4);
}

TEST(SampleGeometry, FitLines)
{
    EXPECT_EQ(sysutil::CalcFitLines(128, 32), 4);
    EXPECT_EQ(sysutil::CalcFitLines(100, 101), 0);
    EXPECT_EQ(sysutil::CalcFitLines(100, 30), 2);         // 100 / 2 = 50 >= 30, 100 / 4 = 25 < 30
    EXPECT_EQ(sysutil::CalcFitLines(97, 10), 1);                 // a prime fits only whole
    EXPECT_EQ(sysutil::CalcFitLines(12, 0), 12);                 // a minimum below 1 counts as 1

    int divisor = -1;
    int count = -1;
    // 12: one part of 12 / 3 = 4 and four parts of 2 from the remaining 8.
    sysutil::CalcFitLines(12, 3, 2, divisor, count);
    EXPECT_EQ(divisor, 3);
    EXPECT_EQ(count, 4);
    sysutil::CalcFitLines(10, 6, 1, divisor, count);
    EXPECT_EQ(divisor, 0);
    EXPECT_EQ(count, 0);
    // Minima below 1 count as 1: the largest count is 11 parts of 1 beside 12 / 12.
    sysutil::CalcFitLines(12, 0, 0, divisor, count);
    EXPECT_EQ(divisor, 12);
    EXPECT_EQ(count, 11);
}

TEST(SampleGeometry, Rectangles)
{
    URect out;
    sysutil::ConvertRect(URect(0, 5, 127, 900), 256, 128, out);
    EXPECT_EQ(out, URect(0, 5, 255, 900));
    sysutil::ConvertRect(URect(3, 5, 127, 900), 128, 128, out);
    EXPECT_EQ(out, URect(3, 5, 127, 900));
    sysutil::ConvertRect(URect(10, 0, 63, 1), 64, 128, out);
    EXPECT_EQ(out, URect(5, 0, 32, 1));
    sysutil::ConvertRect(URect(10, 0, 63, 1), 64, 0, out);
    EXPECT_EQ(out, URect(10, 0, 63, 1));

    URect r(-5, -5, 3, 3);
    sysutil::CropRect(r, URect(0, 0, 10, 10));
    EXPECT_EQ(r, URect(0, 0, 3, 3));
    r = URect(20, 20, 30, 30);
    sysutil::CropRect(r, URect(0, 0, 10, 10));
    EXPECT_EQ(r, URect(9, 9, 10, 10));
    r = URect(-30, -30, -20, -20);
    sysutil::CropRect(r, URect(0, 0, 10, 10));
    EXPECT_EQ(r, URect(0, 0, 1, 1));
    r = URect(20, 20, 30, 30);
    sysutil::CropRect(r, URect(5, 5, 5, 10));  // empty bounds: unchanged
    EXPECT_EQ(r, URect(20, 20, 30, 30));
}

TEST(SampleGeometry, TransoesophagealSensors)
{
    // Hand-evaluated quadratics and lines.
    EXPECT_NEAR(sysutil::RawTeeToTemperature(2000), 0.00074594 * 4e6 - 3.4837 * 2000 + 4084.5, 1e-9);
    EXPECT_NEAR(sysutil::RawTeeToTemperature(2000), 100.86, 1e-9);
    EXPECT_NEAR(sysutil::RawMiniTeeToTemperature(2000), 11746.0 - 26226.0 + 14665.2, 1e-9);
    EXPECT_NEAR(sysutil::RawTnTeeToPhase(1000), 23.8, 1e-9);
    EXPECT_NEAR(sysutil::RawMiniTnTeeToPhase(1000), 39.37, 1e-9);

    for (int raw = 1500; raw < 2335; raw += 17)
        EXPECT_EQ(sysutil::TemperatureToRawTnTee(sysutil::RawTeeToTemperature(raw)), raw) << raw;
    for (int raw = 1800; raw < 2232; raw += 13)
        EXPECT_EQ(sysutil::TemperatureToRawMiniTnTee(sysutil::RawMiniTeeToTemperature(raw)), raw) << raw;

    // Below the vertex (about 17.09 and 26.11 degrees) the reading clamps to
    // the vertex instead of giving the root of a negative number.
    EXPECT_EQ(sysutil::TemperatureToRawTnTee(0.0), 2335);
    EXPECT_EQ(sysutil::TemperatureToRawTnTee(-40.0), 2335);
    EXPECT_EQ(sysutil::TemperatureToRawMiniTnTee(20.0), 2233);
}
