#include "imgchain/N_SigProcLib.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using Values = std::vector<int>;

// Outputs not written keep -1.
Values downsampled(const Values& input, int outCount, int window)
{
    Values out(std::size_t(outCount), -1);
    N_SigProcLib::Downsampling(int(input.size()), input.data(), outCount, out.data(), window);
    return out;
}

Values oversampled(const Values& input, int outCount)
{
    Values out(std::size_t(outCount), -1);
    N_SigProcLib::OversamplingPWLinear(int(input.size()), input.data(), outCount, out.data());
    return out;
}

TEST(Downsampling, EndsAreCopiedAndInteriorOutputsAverageTheirWindow)
{
    const Values tens = {0, 10, 20, 30, 40, 50, 60, 70, 80, 90};
    // Centres 3 and 6: inputs 3 and 4, 6 and 7.
    EXPECT_EQ(downsampled(tens, 4, 2), (Values{0, 35, 65, 90}));
    // A window below 2 counts as 2; an odd window averages its 2 x (w / 2) inputs.
    EXPECT_EQ(downsampled(tens, 4, 0), (Values{0, 35, 65, 90}));
    EXPECT_EQ(downsampled(tens, 4, 3), (Values{0, 35, 65, 90}));
    EXPECT_EQ(downsampled(tens, 1, 2), (Values{90}));
    EXPECT_EQ(downsampled({-7, -2, -7}, 3, 2), (Values{-7, -4, -7})) << "(-9) / 2 truncates toward zero";
    N_SigProcLib::Downsampling(10, tens.data(), 0, nullptr, 2); // nothing to write
}

TEST(Downsampling, WindowsAreClippedAtBothEndsOfTheInput)
{
    const Values tens = {0, 10, 20, 30, 40, 50, 60, 70, 80, 90};
    // Window 8: centre 3 spans inputs 0 .. 7; centre 6 spans 3 .. 10, clipped to 3 .. 9.
    EXPECT_EQ(downsampled(tens, 4, 8), (Values{0, 35, 60, 90}));
    // A window wider than the input averages all of it.
    EXPECT_EQ(downsampled(tens, 4, 40), (Values{0, 45, 45, 90}));
    // More outputs than inputs: every centre still lies inside.
    EXPECT_EQ(downsampled({10, 20}, 4, 2), (Values{10, 15, 15, 20}));
}

TEST(Oversampling, TwoValuesRampWithoutReachingTheSecond)
{
    EXPECT_EQ(oversampled({100, 20}, 5), (Values{100, 100, 80, 60, 40}));
    EXPECT_EQ(oversampled({-7, 0}, 5), (Values{-7, -7, -5, -3, -1}));
    EXPECT_EQ(oversampled({0, 30, 60}, 7), (Values{0, 0, 10, 20, 30, 40, 50}));
    // Each interval starts one output after its input, so equal counts lag by one.
    EXPECT_EQ(oversampled({0, 30, 60, 90}, 4), (Values{0, 0, 30, 60}));
    EXPECT_EQ(oversampled({5}, 3), (Values{-1, -1, -1}));
    EXPECT_EQ(oversampled({5, 9}, 1), (Values{5}));
}
} // namespace
