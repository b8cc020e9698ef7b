/*
 * Checks how CDopplerScaling turns pulsed Doppler settings into velocity, angle and pixel scales.
 * One test passes all inputs as arguments, the other sets the process-wide values first and calls
 * the overloads that read them. The fixture copies those values before each test and writes them
 * back afterwards, so the tests can run in any order.
 */
#include "commonui/CDopplerScaling.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The scaling is process-wide: every test leaves it as it found it.
class DopplerScaling : public ::testing::Test {
protected:
    ~DopplerScaling() override
    {
        CDopplerScaling::SetPWPRP(prp);
        CDopplerScaling::SetPWFreq(freq);
        CDopplerScaling::SetPWFFT(fft);
        CDopplerScaling::SetPWVesselAngle(angle);
        CDopplerScaling::SetPWDisplayHeight(height);
        CDopplerScaling::SetVSound(sound);
        CDopplerScaling::SetBaselineStartPos(baseline);
        CDopplerScaling::SetVecDopScaleFactor(factor);
    }

    // These initialisers run before the test body, so they hold the values from before its first
    // setter call.
    const int prp = CDopplerScaling::GetPWPRP();
    const int freq = CDopplerScaling::GetPWFreq();
    const int fft = CDopplerScaling::GetPWFFT();
    const int angle = CDopplerScaling::GetPWVesselAngle();
    const int height = CDopplerScaling::GetPWDisplayHeight();
    const int sound = CDopplerScaling::GetVSound();
    const double baseline = CDopplerScaling::GetBaselineStartPos();
    const double factor = CDopplerScaling::GetVecDopScaleFactor();
};

} // namespace

TEST_F(DopplerScaling, VelocityPerPixelFollowsTheDopplerEquation)
{
    struct Case {
        const char* what;
        double period, frequency, height, angle, factor, expected;
    };
    // The first row traces as 1540 * (1000000 / 200) / (2 * 5000000) = 0.77, and 0.77 / 256 rows =
    // 0.0030078125. The angle is in thousandths of a degree: 60000 has a cosine of 0.5, which
    // doubles the result. A zero divisor must answer 0, not infinity.
    const Case cases[] = {
        {"straight on", 200, 5000000, 256, 0, 1, 0.0030078125},
        {"60 degrees doubles it", 200, 5000000, 256, 60000, 1, 0.006015625},
        {"scale factor divides", 200, 5000000, 256, 0, 2, 0.00150390625},
        {"no frequency", 200, 0, 256, 0, 1, 0.0},
        {"no period", 0, 5000000, 256, 0, 1, 0.0},
        {"no height", 200, 5000000, 0, 0, 1, 0.0},
        {"no scale factor", 200, 5000000, 256, 0, 0, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(CDopplerScaling::GetVelPerPixel(1540, c.period, c.frequency, c.height, c.angle, c.factor),
                    c.expected, 1e-12)
            << c.what;
}

TEST_F(DopplerScaling, StoredValuesFeedTheCalculations)
{
    EXPECT_EQ(sound, 1540);
    CDopplerScaling::SetPWPRP(200);
    CDopplerScaling::SetPWFreq(5000000);
    CDopplerScaling::SetPWDisplayHeight(256);
    CDopplerScaling::SetPWVesselAngle(60000);
    CDopplerScaling::SetVecDopScaleFactor(1.0);
    CDopplerScaling::SetVSound(1540);
    EXPECT_NEAR(CDopplerScaling::GetVelPerPixel(), 0.006015625, 1e-12);
    EXPECT_DOUBLE_EQ(CDopplerScaling::GetVecAnglePerPixel(), 360.0 / 256);

    CDopplerScaling::SetPWFFT(0);
    EXPECT_EQ(CDopplerScaling::GetPixelBaseline(64), 0.0);
    // With 128 bins over 256 rows each bin is 2 pixels, so bin 1 lands at 128 + 2 = 130 and bin
    // -64 at 128 - 128 = 0.
    CDopplerScaling::SetPWFFT(128);
    CDopplerScaling::SetBaselineStartPos(128.0);
    EXPECT_DOUBLE_EQ(CDopplerScaling::GetPixelBaseline(64), 256.0);
    EXPECT_DOUBLE_EQ(CDopplerScaling::GetPixelBaseline(-64), 0.0);
    EXPECT_DOUBLE_EQ(CDopplerScaling::GetPixelBaseline(1), 130.0);
}
