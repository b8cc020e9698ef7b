#include "VariableTestSupport.h"

#include <gtest/gtest.h>

namespace {

// [0..10 step 3] and [20].
CRangeCollection<int> StepsAndTwenty()
{
    return CRangeCollection<int>(Ranges({R(L"0", L"10", L"3"), R(L"20")}));
}

} // namespace

TEST(ValueRangeTest, NextAndPreviousWalkTheRangesInOrder)
{
    const auto ranges = StepsAndTwenty();
    struct Case {
        int from;
        bool up;
        bool wrap;
        bool moved;
        int to;
    };
    const Case cases[] = {
        {0, true, false, true, 3},    {9, true, false, true, 10},   {10, true, false, true, 20},
        {20, true, false, false, 20}, {20, true, true, true, 0},    {20, false, false, true, 10},
        {10, false, false, true, 7},  {1, false, false, true, 0},   {0, false, false, false, 0},
        {0, false, true, true, 20},
        // Between the ranges: to the nearest allowed value on that side.
        {15, true, false, true, 20},  {15, false, false, true, 10}, {15, false, true, true, 10},
        {-5, false, false, false, -5}, {-5, false, true, true, 20}, {-5, true, false, true, 0},
        {25, true, false, false, 25}, {25, true, true, true, 0},    {25, false, false, true, 20},
    };
    for (const Case& c : cases) {
        int value = c.from;
        const bool moved = c.up ? ranges.Next(value, c.wrap) : ranges.Previous(value, c.wrap);
        EXPECT_EQ(moved, c.moved) << c.from << (c.up ? " up" : " down") << (c.wrap ? " wrap" : "");
        EXPECT_EQ(value, c.to) << c.from << (c.up ? " up" : " down") << (c.wrap ? " wrap" : "");
    }
}

TEST(ValueRangeTest, RangeQueries)
{
    const auto ranges = StepsAndTwenty();
    int index = 7, count = 0;
    EXPECT_FALSE(ranges.GetRangeIndex(15, index, count));
    EXPECT_EQ(index, -1);
    EXPECT_EQ(count, 2);
    EXPECT_TRUE(ranges.GetRangeIndex(20, index, count));
    EXPECT_EQ(index, 1);

    CRangeCollection<int> other(Ranges({R(L"10", L"20", L"1"), R(L"5")}));
    int min = 0, max = 0;
    ASSERT_TRUE(other.GetRangeMinMax(min, max));
    EXPECT_EQ(min, 5);
    EXPECT_EQ(max, 20);

    std::vector<int> starts{99};
    int first = 0, last = 0;
    ASSERT_TRUE(other.GetRangeStarts(starts, first, last));
    EXPECT_EQ(starts, (std::vector<int>{99, 10, 5}));
    EXPECT_EQ(first, 10);
    EXPECT_EQ(last, 5);
}

TEST(ValueRangeTest, RecordsWithoutStartRestrictNothing)
{
    CRangeCollection<int> ranges(Ranges({R(L"", L"10", L"1"), R(L"")}));
    EXPECT_TRUE(ranges.Contains(12345));
    int value = 3;
    EXPECT_FALSE(ranges.Next(value, true));
    EXPECT_FALSE(ranges.Previous(value, true));
    int index = 5, count = 5;
    EXPECT_TRUE(ranges.GetRangeIndex(value, index, count));
    EXPECT_EQ(index, 0);
    EXPECT_EQ(count, 0);
    int min = 0, max = 0;
    EXPECT_FALSE(ranges.GetRangeMinMax(min, max));
}

TEST(ValueRangeTest, FloatIntervalsStepInFloatAndSaveTheirTexts)
{
    CRangeCollection<float> ranges(Ranges({R(L"0.5", L"1.5", L"0.25")}));
    float value = 1.4f;
    ASSERT_TRUE(ranges.Next(value, false));
    EXPECT_EQ(value, 1.5f);
    EXPECT_FALSE(ranges.Next(value, false));
    value = 0.5f;
    ASSERT_TRUE(ranges.Next(value, false));
    EXPECT_EQ(value, 0.75f);
    std::vector<RangeInfo> saved;
    ranges.Save(saved);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].m_start, L"0.500000");
    EXPECT_EQ(saved[0].m_stop, L"1.500000");
    EXPECT_EQ(saved[0].m_step, L"0.250000");
}

TEST(ValueRangeTest, SavedTexts)
{
    CRangeCollection<int> ranges(Ranges({R(L"7", L"", L"2"), R(L"0", L"10")}));
    std::vector<RangeInfo> saved;
    ranges.Save(saved);
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0], R(L"7"));
    EXPECT_EQ(saved[1], R(L"0", L"10", L"0"));

    CRangeCollection<UColor> colours(Ranges({R(L"[RGB] 1, 2, 3", L"[RGB] 9, 9, 9", L"[RGB] 1, 1, 1")}));
    EXPECT_TRUE(colours.Contains(UColor(1, 2, 3)));
    EXPECT_FALSE(colours.Contains(UColor(9, 9, 9)));
    UColor colour(1, 2, 3);
    EXPECT_FALSE(colours.Next(colour, false));
    saved.clear();
    colours.Save(saved);
    EXPECT_EQ(saved[0], R(L"[RGB] 1, 2, 3", L"[RGB] 9, 9, 9", L"[RGB] 1, 1, 1"));
}

TEST(ValueRangeTest, NonNumbersCompareWithTheirStart)
{
    CRangeCollection<bool> flags(Ranges({R(L"true", L"false")}));
    EXPECT_TRUE(flags.Contains(true));
    EXPECT_FALSE(flags.Contains(false));

    CRangeCollection<std::wstring> choices(Ranges({R(L"low"), R(L"mid"), R(L"high")}));
    std::wstring choice = L"mid";
    ASSERT_TRUE(choices.Next(choice, false));
    EXPECT_EQ(choice, L"high");
    EXPECT_FALSE(choices.Next(choice, false));
    ASSERT_TRUE(choices.Next(choice, true));
    EXPECT_EQ(choice, L"low");
    EXPECT_FALSE(choices.Contains(L"Low"));
}

TEST(ValueRangeTest, IntervalsWithoutAPositiveStepHoldValuesButDoNotStep)
{
    for (const wchar_t* step : {L"0", L"-2", L""}) {
        CRangeCollection<int> ranges(Ranges({R(L"0", L"10", step), R(L"20")}));
        EXPECT_TRUE(ranges.Contains(5)) << step;
        int value = 5;
        ASSERT_TRUE(ranges.Next(value, false)) << step;
        EXPECT_EQ(value, 20) << step;
    }
    CRangeCollection<float> tiny(Ranges({R(L"0", L"1e9", L"1")}));
    float big = 1e8f;
    EXPECT_TRUE(tiny.Contains(big));
    EXPECT_FALSE(tiny.Next(big, false)); // a step lost in rounding is no step
}
