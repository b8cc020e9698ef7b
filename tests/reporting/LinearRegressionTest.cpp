/*
 * Checks the straight-line fit that CLinearRegression builds point by point, the range of x it
 * keeps beside it, and the inputs that give no line.
 */
#include "Reporting/CLinearRegression.h"

#include <gtest/gtest.h>

TEST(LinearRegression, FitsALineAndKeepsTheFirstAndLastX)
{
    CLinearRegression line;
    // The points lie on y = 2x + 1, so 4 gives 9 and 0 gives 1.
    for (const auto& [x, y] : {std::pair{1.0, 3.0}, {2.0, 5.0}, {3.0, 7.0}})
        line.AddItem(x, y);
    EXPECT_NEAR(line.YLookup(4), 9.0, 1e-12);
    EXPECT_NEAR(line.YLookup(0), 1.0, 1e-12);
    EXPECT_EQ(line.GetFirstX(), 1.0);
    EXPECT_EQ(line.GetLastX(), 3.0);
    EXPECT_EQ(line.GetItemCount(), 3);

    // Reset clears the sums and the count, not the range; the next point
    // starts the range again.
    line.Reset();
    EXPECT_EQ(line.YLookup(4), 0.0);
    EXPECT_EQ(line.GetFirstX(), 1.0);
    EXPECT_EQ(line.GetLastX(), 3.0);
    // The count is back at 0, so this point sets both ends and the first x goes up from 1 to 12.
    line.AddItem(12, 1);
    EXPECT_EQ(line.GetFirstX(), 12.0);
    EXPECT_EQ(line.GetLastX(), 12.0);
}

TEST(LinearRegression, PointsAtXZeroLeaveTheFirstXFollowingThem)
{
    CLinearRegression line;
    line.AddItem(0, 1);
    line.AddItem(0, 2);
    EXPECT_EQ(line.GetFirstX(), 0.0);
    // A first x of 0 counts as not yet set, so 5 replaces it; 6 then leaves the 5 alone.
    line.AddItem(5, 3);
    EXPECT_EQ(line.GetFirstX(), 5.0);
    line.AddItem(6, 4);
    EXPECT_EQ(line.GetFirstX(), 5.0);
    EXPECT_EQ(line.GetLastX(), 6.0);
}

TEST(LinearRegression, OnePointOrOneSharedXGiveZeroEverywhere)
{
    struct Case {
        const char* what;
        std::vector<std::pair<double, double>> points;
    };
    // Three points at 0.7 leave a spread of rounding noise (2e-16), not 0.
    const Case cases[] = {
        {"no point", {}},
        {"one point", {{2, 5}}},
        {"one x", {{2, 1}, {2, 7}, {2, 3}}},
        {"one x with rounding", {{0.7, 1}, {0.7, 2}, {0.7, 4}}},
        {"all at zero", {{0, 1}, {0, 9}}},
    };
    for (const Case& c : cases) {
        CLinearRegression line;
        for (const auto& [x, y] : c.points)
            line.AddItem(x, y);
        // A point's own x is tried as well: (2, 5) alone gives 0 at 2, not 5.
        for (double x : {-3.0, 0.0, 0.7, 2.0, 100.0})
            EXPECT_EQ(line.YLookup(x), 0.0) << c.what << " at " << x;
    }
}
