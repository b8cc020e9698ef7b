#include "brisca/RfToBChain.h"

#include "TestData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

namespace {

RfToBChain::Setup setup(int start, int end, int cut, int fs, int length, bool log = true, int range = 60,
                        int lower = 0)
{
    return {start, end, cut, fs, length, log, range, lower};
}

// One line of the reference file, after its label.
std::vector<double> golden(const std::string& label)
{
    std::ifstream file(kvztest::dataFolder() / "brisca" / "rf_to_b_golden.txt");
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream words(line);
        std::string first;
        words >> first;
        if (first != label)
            continue;
        std::vector<double> values;
        for (double v; words >> v;)
            values.push_back(v);
        return values;
    }
    ADD_FAILURE() << "no " << label << " in the reference file";
    return {};
}

TEST(RfToBChain, AZeroArgumentAHalfSamplingRateOfZeroOrANegativeLengthIsRefused)
{
    struct Case {
        RfToBChain::Setup s;
        bool usable;
    };
    for (const Case& c : std::vector<Case>{{setup(5, 3, 4, 40, 100), true},
                                           {setup(0, 3, 4, 40, 100), false},
                                           {setup(5, 0, 4, 40, 100), false},
                                           {setup(5, 3, 0, 40, 100), false},
                                           {setup(5, 3, 4, 0, 100), false},
                                           {setup(5, 3, 4, 40, 0), false},
                                           {setup(5, 3, 4, 1, 100), false},
                                           {setup(5, 3, 4, -1, 100), false},
                                           {setup(5, 3, 4, 2, 100), true},
                                           {setup(5, 3, 4, 40, -100), false},
                                           {setup(-5, 3, 4, 40, 100), true}}) {
        SCOPED_TRACE(testing::Message() << c.s.startFreq << " " << c.s.samplingFreq << " " << c.s.lineLength);
        EXPECT_EQ(c.usable, RfToBChain::IsUsable(c.s));
    }
}

TEST(RfToBChain, AQuarterOfTheSamplingRateMixesWithAPeriodOfFourSamplesFromSineOne)
{
    const RfToBChain chain(setup(10, 10, 4, 40, 64));
    const auto& sine = chain.sineTable();
    const auto& cosine = chain.cosineTable();
    ASSERT_EQ(64u, sine.size());
    EXPECT_NEAR(1.0, sine[0], 1e-12);
    EXPECT_NEAR(0.0, cosine[0], 1e-12);
    const double expectedSine[4] = {1, 0, -1, 0};
    const double expectedCosine[4] = {0, -1, 0, 1};
    for (std::size_t i = 0; i < sine.size(); ++i) {
        EXPECT_NEAR(expectedSine[i % 4], sine[i], 1e-9) << i;
        EXPECT_NEAR(expectedCosine[i % 4], cosine[i], 1e-9) << i;
    }
}

TEST(RfToBChain, TheKernelIsAUnitGainHammingLowPassAsTheReferenceDesignsIt)
{
    const RfToBChain chain(setup(5, 3, 4, 40, 16));
    const auto& h = chain.kernel();
    for (std::size_t i = 0; i < h.size(); ++i)
        EXPECT_NEAR(h[i], h[h.size() - 1 - i], 1e-15) << i;
    EXPECT_EQ(8, std::max_element(h.begin(), h.end()) - h.begin());
    EXPECT_NEAR(1.0, std::accumulate(h.begin(), h.end(), 0.0), 1e-12);
    const std::vector<double> reference = golden("taps");
    ASSERT_EQ(h.size(), reference.size());
    for (std::size_t i = 0; i < h.size(); ++i)
        EXPECT_NEAR(reference[i], h[i], 1e-12) << i;
    // The half sampling rate is an integer division: 41 designs as 40 does.
    const RfToBChain odd(setup(5, 3, 4, 41, 16));
    for (std::size_t i = 0; i < h.size(); ++i)
        EXPECT_DOUBLE_EQ(h[i], odd.kernel()[i]) << i;
}

TEST(RfToBChain, TheCompressionTablesAreLogarithmicOverTheRangeOrLinearUpTo255)
{
    const RfToBChain log(setup(5, 3, 4, 40, 16, true, 60, 0));
    const auto& table = log.compressionTable();
    ASSERT_EQ(32767u, table.size());
    EXPECT_EQ(0, table[0]);
    EXPECT_EQ(127, table[31]);
    EXPECT_EQ(255, table[9999]);
    EXPECT_EQ(255, table[32766]);
    EXPECT_TRUE(std::is_sorted(table.begin(), table.end()));
    // A lower level above the first entries clamps them to 0.
    const RfToBChain raised(setup(5, 3, 4, 40, 16, true, 40, 20));
    EXPECT_EQ(0, raised.compressionTable()[8]);
    EXPECT_EQ(static_cast<int>((20 * std::log10(100.0) - 20) * 255 / 40), raised.compressionTable()[99]);

    const RfToBChain linear(setup(5, 3, 4, 40, 16, false));
    for (int i = 0; i < 32767; ++i)
        ASSERT_EQ(std::min(i, 255), linear.compressionTable()[static_cast<std::size_t>(i)]) << i;
}

} // namespace
