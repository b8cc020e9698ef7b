#include "ecg/ECGSamplingInfo.h"

#include <gtest/gtest.h>

namespace {

struct ThreeArgumentCase {
    int hw, final, cine;
    bool result;
    int hwPerEcg, ecgPerCine;
};

TEST(SamplingInfoTest, ThreeArgumentFormDerivesTheCounts)
{
    const ThreeArgumentCase cases[] = {
        {1000, 5000, 5000, true, 5, 1},
        {1000, 500, 500, true, -2, 1},
        {1000, 5000, 4000, false, 1, 1}, // counts keep the defaults
        {1000, 1000, 3000, true, 1, 3},
        {250, 1000, 0, true, 4, 0},
    };
    for (const auto& c : cases) {
        CECGSamplingInfo info;
        EXPECT_EQ(info.SetECGSamplingInfo(c.hw, c.final, c.cine), c.result) << c.hw << " " << c.final << " " << c.cine;
        EXPECT_EQ(info.GetECGFinalSamplingPeriod(), c.final);
        EXPECT_EQ(info.GetNumHWSamplesPerECG(), c.hwPerEcg) << c.cine;
        EXPECT_EQ(info.GetNumECGSamplesPerCine(), c.ecgPerCine) << c.cine;
    }
}

TEST(SamplingInfoTest, DefaultsAndConstructorForm)
{
    const CECGSamplingInfo defaults;
    EXPECT_EQ(defaults.GetECGFinalSamplingPeriod(), 1000);
    EXPECT_EQ(defaults.GetNumHWSamplesPerECG(), 1);
    EXPECT_EQ(defaults.GetNumECGSamplesPerCine(), 1);

    const CECGSamplingInfo sequencer(1000, 5000, 5000);
    EXPECT_EQ(sequencer.GetNumHWSamplesPerECG() * sequencer.GetNumECGSamplesPerCine(), 5);
}

struct OneArgumentCase {
    int cine;
    bool result;
    int final, hwPerEcg, ecgPerCine;
};

TEST(SamplingInfoTest, OneArgumentFormChoosesTheFinalPeriod)
{
    const OneArgumentCase cases[] = {
        {3000, true, 1000, 1, 3},
        {500, true, 500, -2, 1},
        {0, true, 500, -2, 0},
        {-1, false, 5000, 1, 1},
    };
    for (const auto& c : cases) {
        CECGSamplingInfo info;
        EXPECT_EQ(info.SetECGSamplingInfo(c.cine), c.result) << c.cine;
        EXPECT_EQ(info.GetECGFinalSamplingPeriod(), c.final) << c.cine;
        EXPECT_EQ(info.GetNumHWSamplesPerECG(), c.hwPerEcg) << c.cine;
        EXPECT_EQ(info.GetNumECGSamplesPerCine(), c.ecgPerCine) << c.cine;
    }
}

TEST(SamplingInfoTest, UnmatchedCinePeriodKeepsThePeriodsAndFails)
{
    CECGSamplingInfo info;
    ASSERT_TRUE(info.SetECGSamplingInfo(3000));
    EXPECT_FALSE(info.SetECGSamplingInfo(2500));
    EXPECT_EQ(info.GetECGFinalSamplingPeriod(), 1000);
    EXPECT_EQ(info.GetNumHWSamplesPerECG(), 1);
    EXPECT_EQ(info.GetNumECGSamplesPerCine(), 3);

    // After -1 the final period is 5000, so 2500 is still no multiple.
    CECGSamplingInfo unset;
    EXPECT_FALSE(unset.SetECGSamplingInfo(-1));
    EXPECT_FALSE(unset.SetECGSamplingInfo(2500));
    EXPECT_EQ(unset.GetECGFinalSamplingPeriod(), 5000);
}

TEST(SamplingInfoTest, ZeroPeriodsAreRefusedWithoutDividing)
{
    CECGSamplingInfo info;
    EXPECT_FALSE(info.SetECGSamplingInfo(1000, 0, 5000));
    EXPECT_FALSE(info.SetECGSamplingInfo(0, 1000, 5000));
    EXPECT_EQ(info.GetNumHWSamplesPerECG(), 1);
    EXPECT_EQ(info.GetNumECGSamplesPerCine(), 1);
}

} // namespace
