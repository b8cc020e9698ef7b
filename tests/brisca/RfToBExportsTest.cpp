#include "brisca/brisca.h"

#include "TestData.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

class RfToBExports : public ::testing::Test {
protected:
    void TearDown() override { briscaDestroy(); }

    static std::vector<int> golden(const std::string& label)
    {
        std::ifstream file(kvztest::dataFolder() / "brisca" / "rf_to_b_golden.txt");
        for (std::string line; std::getline(file, line);) {
            std::istringstream words(line);
            std::string first;
            words >> first;
            if (first != label)
                continue;
            std::vector<int> values;
            for (int v; words >> v;)
                values.push_back(v);
            return values;
        }
        ADD_FAILURE() << "no " << label << " in the reference file";
        return {};
    }
};

TEST_F(RfToBExports, ProcessingNeedsAnInitialisedChainAndBothPointers)
{
    std::vector<short> rf(100, 1000);
    std::vector<unsigned char> out(100, 0xAA);
    EXPECT_EQ(0, briscaProcessRfToB(rf.data(), 0, out.data()));
    ASSERT_EQ(1, briscaInitRfToB(5, 3, 4, 40, 100, 1, 60, 0));
    EXPECT_EQ(0, briscaProcessRfToB(nullptr, 0, out.data()));
    EXPECT_EQ(0, briscaProcessRfToB(rf.data(), 0, nullptr));
    EXPECT_EQ(std::vector<unsigned char>(100, 0xAA), out);
    EXPECT_EQ(1, briscaProcessRfToB(rf.data(), 0, out.data()));
    briscaDestroy();
    EXPECT_EQ(0, briscaProcessRfToB(rf.data(), 0, out.data()));
}

TEST_F(RfToBExports, ARefusedSetUpKeepsTheEarlierChain)
{
    ASSERT_EQ(1, briscaInitRfToB(5, 3, 4, 40, 100, 0, 60, 0));
    std::vector<short> rf(100, 0);
    for (const std::vector<int>& bad : std::vector<std::vector<int>>{
             {0, 3, 4, 40, 100}, {5, 0, 4, 40, 100}, {5, 3, 0, 40, 100}, {5, 3, 4, 0, 100}, {5, 3, 4, 40, 0},
             {5, 3, 4, 1, 100}, {5, 3, 4, 40, -5}}) {
        EXPECT_EQ(0, briscaInitRfToB(bad[0], bad[1], bad[2], bad[3], bad[4], 1, 60, 0));
    }
    // Still the linear chain of 100 samples: a line of zeros gives 0 everywhere,
    // and exactly 100 bytes are written.
    std::vector<unsigned char> out(101, 0xAA);
    EXPECT_EQ(1, briscaProcessRfToB(rf.data(), 0, out.data()));
    EXPECT_EQ(std::vector<unsigned char>(100, 0), std::vector<unsigned char>(out.begin(), out.begin() + 100));
    EXPECT_EQ(0xAA, out[100]);
}

TEST_F(RfToBExports, DecimationKeepsEveryStepthSampleAndANegativeExponentWritesNothing)
{
    ASSERT_EQ(1, briscaInitRfToB(5, 3, 4, 40, 1000, 0, 60, 0));
    std::vector<short> rf(1000);
    for (std::size_t i = 0; i < rf.size(); ++i)
        rf[i] = static_cast<short>((i % 7) * 3000 - 9000);
    std::vector<unsigned char> full(1000);
    ASSERT_EQ(1, briscaProcessRfToB(rf.data(), 0, full.data()));
    std::vector<unsigned char> quarter(260, 0xAA);
    ASSERT_EQ(1, briscaProcessRfToB(rf.data(), 2, quarter.data()));
    for (std::size_t j = 0; j < 250; ++j)
        ASSERT_EQ(full[j * 4], quarter[j]) << j;
    EXPECT_EQ(std::vector<unsigned char>(10, 0xAA), std::vector<unsigned char>(quarter.begin() + 250, quarter.end()));

    std::vector<unsigned char> none(8, 0xAA);
    EXPECT_EQ(1, briscaProcessRfToB(rf.data(), -1, none.data()));
    EXPECT_EQ(1, briscaProcessRfToB(rf.data(), 40, none.data()));
    EXPECT_EQ(std::vector<unsigned char>(8, 0xAA), none);
}

TEST_F(RfToBExports, AChirpLineMatchesTheReferenceOutput)
{
    const std::vector<int> s = golden("setup");
    ASSERT_EQ(8u, s.size());
    const std::vector<int> rfValues = golden("rf");
    const std::vector<int> expected = golden("out");
    ASSERT_EQ(static_cast<std::size_t>(s[4]), rfValues.size());
    ASSERT_EQ(1, briscaInitRfToB(s[0], s[1], s[2], s[3], s[4], 1, s[5], s[6]));
    const std::vector<short> rf(rfValues.begin(), rfValues.end());
    std::vector<unsigned char> out(expected.size());
    ASSERT_EQ(1, briscaProcessRfToB(rf.data(), s[7], out.data()));
    EXPECT_EQ(expected, std::vector<int>(out.begin(), out.end()));
}

} // namespace
