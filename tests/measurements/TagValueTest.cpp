/*
 * Puts values on a stack and solves formulas whose tags pick them by tool and result name, then
 * compares the number or the error text. The solve() helper fixes the result unit to mm and passes
 * on the fetus and column that narrow the choice.
 */
#include "StackedValues.h"

#include <gtest/gtest.h>

namespace {

struct TagOutcome {
    bool ok;
    double value;
    std::wstring error;
};

TagOutcome solve(const std::wstring& formula, int fetus, int column)
{
    CValue result;
    std::wstring error;
    const bool ok = CCalculation(L"C", L"C", formula, CValue::UNIT_MM).solve(result, error, fetus, column);
    return {ok, result.getValue(), error};
}

TEST(TagValue, StatisticsOverTheValuesOfOneFetus)
{
    // Fetus 0 owns 4, 6 and 8 in that order. The 20 of fetus 1 and the other result lie between
    // and after them to show that they are skipped.
    StackedValues stack;
    stack.add(L"T", L"D", 4.0, 0);
    stack.add(L"T", L"D", 6.0, 0);
    stack.add(L"T", L"D", 20.0, 1);
    stack.add(L"T", L"D", 8.0, 0);
    stack.add(L"T", L"Other", 100.0, 0);

    struct Case {
        const wchar_t* formula;
        int column;
        double value;
        const wchar_t* error;
    };
    // Columns count from 0, so column 2 is the 8 and column 3 is one too many. A plain tag with
    // column -1 reads the first value. The range {|1|2} leaves 6 and 8, whose average is 7, while
    // {|4} asks for more than the three values offer.
    const Case cases[] = {
        {L"[T.D.AVG]", -1, 6.0, L""},
        {L"[T.D.MIN]", -1, 4.0, L""},
        {L"[T.D.MAX]", -1, 8.0, L""},
        {L"[T.D.FIRST]", -1, 4.0, L""},
        {L"[T.D.LAST]", -1, 8.0, L""},
        {L"[T.D.AVG{cm}]", -1, 0.6, L""},
        {L"[T.D.AVG{|1|2}]", -1, 7.0, L""},
        {L"[t.d.avg]", -1, 6.0, L""},
        {L"[T.D]", -1, 4.0, L""},
        {L"[T.D]", 2, 8.0, L""},
        {L"[T.D]", 3, 0.0, L"[!mmt.warn.badcount!]"},
        {L"[T.D.AVG{|4}]", -1, 0.0, L"[!mmt.warn.missingvalues!]"},
        {L"[T.Missing]", -1, 0.0, L"[!mmt.warn.missingvalues!]"},
        {L"[T.D.MAX]+[T.Other]", -1, 108.0, L""},
    };
    for (const Case& c : cases) {
        const TagOutcome outcome = solve(c.formula, 0, c.column);
        EXPECT_EQ(outcome.error, c.error) << c.formula << " column " << c.column;
        EXPECT_EQ(outcome.ok, outcome.error.empty()) << c.formula;
        if (outcome.ok) {
            EXPECT_NEAR(outcome.value, c.value, 1e-12) << c.formula << " column " << c.column;
        }
    }
    // Fetus -1 does not filter: (4 + 6 + 20 + 8) / 4 = 9.5.
    EXPECT_EQ(solve(L"[T.D.AVG]", -1, -1).value, 9.5);
}

TEST(TagValue, MapIdsJoinToolsAndNullValuesShiftTheColumn)
{
    StackedValues stack;
    stack.add(L"T", L"D", 4.0).setMapId(L"LN.1");
    stack.add(L"U", L"E", 10.0).setMapId(L"LN.1");
    stack.add(L"T", L"D", 0.0).setNull(true);
    stack.add(L"T", L"D", 7.0);

    // The shared map id brings in U's value, so the average is (4 + 10 + 7) / 3 = 7. The null
    // value is left out: counted as 0 it would give 5.25.
    EXPECT_EQ(solve(L"[T.D.AVG]", 0, -1).value, 7.0);
    EXPECT_EQ(solve(L"[T.D.MAX]", 0, -1).value, 10.0);
    // Column 2 counts the null placeholder before it: the second value read.
    EXPECT_EQ(solve(L"[T.D]", 0, 2).value, 10.0);
    // A calculation tag finds no calculations without a collection.
    EXPECT_EQ(solve(L"[OB_EFW]", 0, 0).error, L"[!mmt.warn.missingvalues!]");
}

} // namespace
