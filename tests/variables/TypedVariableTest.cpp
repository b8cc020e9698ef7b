/*
 * Tests single typed variables: which values they accept, whom they notify, and how they step
 * through their ranges. SetValue checks equation, ranges and callback and reports a real change to
 * listeners and the change set, whereas SetValueNoCheck skips the checks, which the tests use to
 * place a starting value. Stepping, percentages and the lowest and highest value are all worked
 * out from the loaded ranges. The last test shows that an equation survives refused text and goes
 * with accepted text.
 */
#include "VariableTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Negative odd numbers are refused too, since their remainder is -1 and not 0.
bool refuseOdd(const int& value)
{
    return value % 2 == 0;
}

bool refuseAll(const int&)
{
    // Leaves a stepping variable no acceptable target, which is how the tests show that the search
    // ends.
    return false;
}

bool acceptAll(const int&)
{
    return true;
}

} // namespace

TEST(TypedVariableTest, SetValueRefusesInOrderAndAnEqualValueNotifiesNobody)
{
    TestVariable<int> variable;
    RecordingListener listener;
    listener.ListenTo(&variable);
    VariableChangeSet changed;

    ASSERT_TRUE(variable.SetValue(4, changed));
    EXPECT_EQ(listener.calls, 1);
    EXPECT_EQ(changed.count(&variable), 1u);

    changed.clear();
    // True means that the value was accepted, not that it changed; the listener count and the
    // empty set show the difference.
    EXPECT_TRUE(variable.SetValue(4, changed));
    EXPECT_EQ(listener.calls, 1);
    EXPECT_TRUE(changed.empty());

    variable.LoadRanges(Ranges({R(L"0", L"10", L"2")}));
    // 12 lies beyond the end 10. After that, 5 lies between the ends but is refused by the
    // callback.
    EXPECT_FALSE(variable.SetValue(12, changed));
    variable.SetValidationCallback(&refuseOdd);
    EXPECT_FALSE(variable.CanSetValue(5));
    EXPECT_FALSE(variable.SetValue(5, changed));
    EXPECT_TRUE(variable.SetValue(6, changed));

    // An equation refuses even the current value; the unchecked store still
    // writes.
    TestCollection collection;
    ASSERT_TRUE(variable.SetValueString(L"eq:8", &collection));
    EXPECT_EQ(variable.GetValue(), 8);
    EXPECT_FALSE(variable.SetValue(8, changed));
    EXPECT_FALSE(variable.CanSetValue(8));
    // 3 is odd and the variable has an equation, so it would be refused twice over; the unchecked
    // store applies neither rule.
    variable.SetValueNoCheck(3, changed);
    EXPECT_EQ(variable.GetValue(), 3);
}

TEST(TypedVariableTest, NotANumberCountsAsAChangeEveryTime)
{
    TestVariable<float> variable;
    RecordingListener listener;
    listener.ListenTo(&variable);
    VariableChangeSet changed;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(variable.SetValue(nan, changed));
    // NaN is never equal to itself, so the comparison that silences a repeated value does not hold
    // here.
    EXPECT_TRUE(variable.SetValue(nan, changed));
    EXPECT_EQ(listener.calls, 2);
}

TEST(TypedVariableTest, StepsThroughRanges)
{
    TestVariable<int> variable;
    variable.LoadRanges(Ranges({R(L"0", L"10", L"3"), R(L"20")}));
    VariableChangeSet changed;
    struct Case {
        int from;
        bool up;
        bool wrap;
        bool changed;
        int to;
    };
    // A step that would pass the end of a range stops there: 9 + 3 is 12, so it gives 10. From 10
    // it goes on to 20, and wrapping leads from 20 to 0. 15 lies in no range and moves to the
    // nearest end in the direction of the step.
    const Case cases[] = {
        {9, true, false, true, 10},    {10, true, false, true, 20}, {20, true, false, false, 20},
        {20, true, true, true, 0},     {20, false, false, true, 10}, {0, false, false, false, 0},
        {0, false, true, true, 20},    {15, true, false, true, 20}, {15, false, false, true, 10},
    };
    for (const Case& c : cases) {
        // The unchecked store is needed to start from 15, which no range contains.
        variable.SetValueNoCheck(c.from, changed);
        const bool moved = c.up ? variable.Increment(c.wrap, changed) : variable.Decrement(c.wrap, changed);
        EXPECT_EQ(moved, c.changed) << c.from;
        EXPECT_EQ(variable.GetValue(), c.to) << c.from;
    }

    variable.SetValueNoCheck(15, changed);
    // From a value outside the ranges the call reports success but leaves 15 in place; from 3 it
    // goes to the end of the last range.
    EXPECT_TRUE(variable.MaximizeValue(changed));
    EXPECT_EQ(variable.GetValue(), 15);
    variable.SetValueNoCheck(3, changed);
    EXPECT_TRUE(variable.MaximizeValue(changed));
    EXPECT_EQ(variable.GetValue(), 20);
    // A long interval is passed in one go.
    variable.LoadRanges(Ranges({R(L"0", L"2000000000", L"1"), R(L"-5")}));
    variable.SetValueNoCheck(1, changed);
    EXPECT_TRUE(variable.MaximizeValue(changed));
    EXPECT_EQ(variable.GetValue(), -5);
    variable.LoadRanges(Ranges({R(L"0", L"10", L"3"), R(L"20")}));
    variable.SetValueNoCheck(20, changed);

    int index = 0, count = 0;
    EXPECT_TRUE(variable.GetRangeIndex(index, count));
    // Indexes count from 0, so the single value 20 is in range 1.
    EXPECT_EQ(index, 1);
    // Without ranges there is no end to go to and no index to report.
    variable.ClearBoundaries();
    EXPECT_FALSE(variable.MaximizeValue(changed));
    EXPECT_FALSE(variable.GetRangeIndex(index, count));
}

TEST(TypedVariableTest, StepsSkipValuesTheCallbackRefusesAndNeverSpinForEver)
{
    TestVariable<int> variable;
    variable.LoadRanges(Ranges({R(L"1", L"9", L"1")}));
    VariableChangeSet changed;
    variable.SetValueNoCheck(2, changed);
    variable.SetValidationCallback(&refuseOdd);
    // Going up, 3 is refused and 4 is taken. Going down with wrap, 1 is refused, the search goes
    // round to 9, which is refused as well, and ends at 8.
    EXPECT_EQ(variable.TestIncrement(false), 4);
    EXPECT_EQ(variable.TestDecrement(true), 8);

    variable.SetValidationCallback(&refuseAll);
    // With wrap the search could circle without end. It has to stop after finding nothing and keep
    // 2.
    EXPECT_FALSE(variable.Increment(true, changed));
    EXPECT_FALSE(variable.Decrement(true, changed));
    EXPECT_EQ(variable.GetValue(), 2);
}

TEST(TypedVariableTest, RangelessSteps)
{
    TestVariable<int> integer;
    VariableChangeSet changed;
    EXPECT_TRUE(integer.Increment(false, changed));
    EXPECT_EQ(integer.GetValue(), 1);
    integer.SetValueNoCheck(2, changed);
    integer.SetValidationCallback(&refuseOdd);
    // Without ranges the search does not go on past a refused value: 3 is refused and 4 is not
    // tried.
    EXPECT_FALSE(integer.Increment(false, changed));
    EXPECT_EQ(integer.GetValue(), 2);
    integer.SetValidationCallback(&acceptAll);
    integer.SetValueNoCheck(INT_MAX, changed);
    // Adding one to INT_MAX would overflow a signed integer, so the step is refused even though
    // the callback accepts everything.
    EXPECT_FALSE(integer.Increment(false, changed));

    // A collection without ranges never steps; no collection steps by one.
    integer.SetValueNoCheck(0, changed);
    integer.LoadRanges(Ranges({R(L"")}));
    EXPECT_FALSE(integer.Increment(false, changed));
    integer.LoadRanges({});
    EXPECT_TRUE(integer.Increment(false, changed));

    TestVariable<bool> flag;
    // A boolean steps without ranges, from false to true and back again.
    EXPECT_TRUE(flag.Increment(false, changed));
    EXPECT_TRUE(flag.GetValue());
    EXPECT_TRUE(flag.Decrement(false, changed));
    EXPECT_FALSE(flag.GetValue());

    TestVariable<std::wstring> text;
    // Text and rectangles have no next value, so even wrapping gives them no step.
    EXPECT_FALSE(text.Increment(true, changed));
    TestVariable<URect> rect;
    EXPECT_FALSE(rect.Decrement(true, changed));
}

TEST(TypedVariableTest, PercentAndPhysicalValue)
{
    TestVariable<int> variable;
    VariableChangeSet changed;
    variable.SetValueNoCheck(5, changed);
    EXPECT_EQ(variable.ToPercent(), 0.0);
    variable.LoadRanges(Ranges({R(L"0", L"10", L"1"), R(L"50")}));
    // The percentage refers to the range that holds the value: 5 in 0 to 10 is 50. Measured over
    // both ranges, up to 50, it would be 10.
    EXPECT_EQ(variable.ToPercent(), 50.0);
    EXPECT_EQ(variable.GetValuePercent().getValue(), 50.0);
    EXPECT_EQ(variable.GetValuePercent().getUnit(), CValue::UNIT_PERCENT);
    EXPECT_EQ(variable.GetValueClass().getValue(), 5.0);
    variable.LoadRanges(Ranges({R(L"5")}));
    // A range of one value has no width to divide by, so the result is 0.
    EXPECT_EQ(variable.ToPercent(), 0.0);
}

TEST(TypedVariableTest, RangeQueriesOfTheVariable)
{
    TestVariable<int> variable;
    int min = 0, max = 0;
    EXPECT_FALSE(variable.GetRangeMinMax(min, max));
    variable.LoadRanges(Ranges({R(L"10", L"20", L"1"), R(L"5")}));
    // The limits span all ranges whatever their order: the lowest value 5 comes from the second
    // range, the highest from the first.
    ASSERT_TRUE(variable.GetRangeMinMax(min, max));
    EXPECT_EQ(min, 5);
    EXPECT_EQ(max, 20);
    std::vector<RangeInfo> saved{R(L"stale")};
    // The earlier content of the vector is replaced, not extended, and the ranges keep the order
    // in which they were loaded.
    variable.SaveRanges(saved);
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[1], R(L"5"));
}

TEST(TypedVariableTest, TextThatIsRefusedKeepsTheEquation)
{
    TestCollection collection;
    auto* a = collection.AddVariable<int>("a");
    auto* owner = collection.AddVariable<int>("owner");
    VariableChangeSet changed;
    a->SetValue(3, changed);
    ASSERT_TRUE(collection.SetText("owner", "eq:{a} * 2"));
    EXPECT_EQ(owner->GetValue(), 6);
    // Loaded after the equation has run, with limits that contain the present 6 and the later 8.
    owner->LoadRanges(Ranges({R(L"0", L"10", L"1")}));

    // Refused by the ranges: the equation stays and still follows a.
    EXPECT_FALSE(collection.SetText("owner", "50"));
    EXPECT_TRUE(owner->IsEquation());
    // Proves that the link to the input is still there, not just the equation mark: 4 * 2 = 8.
    a->SetValue(4, changed);
    EXPECT_EQ(owner->GetValue(), 8);

    // Accepted: the equation goes.
    EXPECT_TRUE(collection.SetText("owner", "abc"));
    EXPECT_FALSE(owner->IsEquation());
    EXPECT_EQ(owner->GetValue(), 0);
    // Were the equation still attached, owner would now become 1 * 2 = 2.
    a->SetValue(1, changed);
    EXPECT_EQ(owner->GetValue(), 0);
}
