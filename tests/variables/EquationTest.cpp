/*
 * Checks how equation text is parsed, folded and evaluated, and how variables driven by equations
 * follow their inputs. The first tests compute expressions directly with CEquation or COperation
 * against the fixture's store. The later ones assign text starting with "eq:" through the store,
 * change an input and look at the owner's value, the change set and the listener calls. Nesting
 * limits, cycles, replaced inputs and damaged text are covered as well, where evaluation has to
 * end with some number.
 */
#include "VariableTestSupport.h"

#include "platform/LargestAllocation.h"
#include "platform/MutatedInputs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// a = 7, b = 2, c = 1, roi from (10, 20) to (110, 220), r an alias of a.
class EquationTest : public ::testing::Test {
protected:
    // The inputs exist before an expression is evaluated, and the alias is added after its target
    // a.
    void SetUp() override
    {
        VariableChangeSet changed;
        store.AddVariable<int>("a")->SetValue(7, changed);
        store.AddVariable<int>("b")->SetValue(2, changed);
        store.AddVariable<float>("c")->SetValue(1.0f, changed);
        store.AddVariable<URect>("roi")->SetValue(URect(10, 20, 110, 220), changed);
        store.AddAlias("r", "a");
    }

    double Evaluate(const std::string& expression)
    {
        // Parsing and evaluation both happen here, so a test compares the outcome of the whole
        // path. The floating-point result keeps fractions that an integer owner would lose.
        CEquation equation(expression, nullptr, &store);
        return equation.GetValueFloat();
    }

    TestCollection store;
};

} // namespace

TEST_F(EquationTest, ExpressionsEvaluateAsWritten)
{
    // Operators of equal rank run from left to right, powers included: 2 ^ 3 ^ 2 is 8 ^ 2 = 64. A
    // leading sign binds tighter than the power, so -2 ^ 2 is 4. Division by zero, unknown ids and
    // malformed text give 0 instead of an error, and a surplus argument does not count: max(1, 2,
    // 3) is 2.
    const std::pair<const char*, double> cases[] = {
        {"{a} - {b} - {c}", 4},
        {"{a} - {b} * {c} + 1", 6},
        {"2 ^ 3 ^ 2", 64},
        {"-2 ^ 2", 4},
        {"{a} * -1", -7},
        {"max({a}, {b} * 3)", 7},
        {"({roi}:right - {roi}:left) / 2", 50},
        {"{a} / ({b} - 2)", 0},
        {"_pi * 2", 6.283185307179586},
        {"sqrt(16)", 4},
        {"max(5)", 5},
        {"min({a})", 7},
        {"max(1, 2, 3)", 2},
        {"sqrt(1, 2)", 1},
        {"2--3", 5},
        {"*3", 0},
        {"[1+2]", 0},
        {"{roi}", 0},
        {"{a}:left", 0},
        {"{roi}:bottom", 220},
        {"SQRT(4)", 0},
        {"0 ^ -1", 0},
        {"{missing} + 1", 1},
        {"", 0},
        {"  \t ", 0},
        {"12abc", 12},
        {"{r} + 1", 8},
        {"abs(-3) + cos(0) + sin(0)", 4},
        {"min(2, 2)", 2},
        // Enclosing brackets peel however they nest; "(a)(b)" is not enclosed.
        {" ( ( {a} + 1 ) ) * 2", 16},
        {"max( ((1)) , (({b})) )", 2},
        {"((2)) - ((1))", 1},
        {"(({a}))({b})", 0},
        // A sign before a reference, a function or a bracket negates it, and
        // an exponent keeps its sign.
        {"-{a}", -7},
        {"-sqrt(4)", -2},
        {"-(1 + 2) * 2", -6},
        {"-_pi", -3.141592653589793},
        {"1e-3", 0.001},
        {"2.5E+1 - 1", 24},
        {"{a} - -{b}", 9},
        {"+{a}", 7},
    };
    for (const auto& [expression, expected] : cases) {
        CEquation equation(expression, nullptr, &store);
        EXPECT_NEAR(equation.GetValueFloat(), expected, 1e-6) << expression;
    }
    COperation pi("_pi * 2");
    pi.Reduce();
    // The expression refers to no variable, so it can be evaluated without a value map.
    EXPECT_DOUBLE_EQ(pi.Evaluate(nullptr), 6.283185307179586);
}

TEST_F(EquationTest, ConstantPartsFoldWithoutChangingTheValue)
{
    // With a = 7 this is 6 + 7 * 3 = 27. The parts 2 * 3 and 4 - 1 are constant, while the product
    // with {a} must stay open.
    COperation operation("2 * 3 + {a} * (4 - 1)");
    std::map<std::string, double> values{{"a", 7}};
    const double before = operation.Evaluate(&values);
    operation.Reduce();
    EXPECT_DOUBLE_EQ(operation.Evaluate(&values), before);
    EXPECT_DOUBLE_EQ(before, 27);
    std::set<std::string> ids;
    operation.GetStringIDs(ids);
    // Folding must keep the reference, or the owner of such an equation would lose track of its
    // input.
    EXPECT_EQ(ids, std::set<std::string>{"a"});
}

TEST_F(EquationTest, IntegerResultsRoundByTheConversionRule)
{
    // A value very close to a whole number snaps to it, so 2.99999 gives 3, while others lose
    // their fraction towards zero, so 2.5 gives 2. Values beyond the int range stop at its ends.
    const std::pair<double, int> cases[] = {{2.99999, 3}, {2.5, 2}, {-2.99999, -3}, {-0.5, 0},
                                            {1e20, INT_MAX}, {-1e20, INT_MIN}};
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(CEquation::ToInt(value), expected) << value;
    // NaN compares false with both limits, so a range check alone would not catch it.
    EXPECT_EQ(CEquation::ToInt(std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST_F(EquationTest, VeryDeepNestingReadsAsZero)
{
    // Brackets count as each one opens, wherever they stand.
    const auto nested = [](int levels, const std::string& inside) {
        return std::string(levels, '(') + inside + std::string(levels, ')');
    };
    // The limit itself is still allowed; one bracket more turns the result into 0.
    EXPECT_EQ(Evaluate(nested(COperation::kMaxDepth, "3")), 3);
    EXPECT_EQ(Evaluate(nested(COperation::kMaxDepth + 1, "3")), 0);
    EXPECT_EQ(Evaluate(nested(6000, "1")), 0);
    // The whole expression becomes 0, not just the part that is too deep: a zero in its place
    // would give 2 + 0 * 7 = 2.
    EXPECT_EQ(Evaluate("2 + " + nested(COperation::kMaxDepth + 1, "1") + " * {a}"), 0);
    EXPECT_EQ(Evaluate(std::string(6000, '(') + "1"), 0); // never closed
    std::string functions;
    for (int i = 0; i < 5000; ++i)
        functions += "abs(";
    functions += "1" + std::string(5000, ')');
    EXPECT_EQ(Evaluate(functions), 0);
    std::string chain = "1";
    // A flat sum without any bracket meets a limit too and reads as 0 instead of 5001.
    for (int i = 0; i < 5000; ++i)
        chain += "+1";
    EXPECT_EQ(Evaluate(chain), 0);
    EXPECT_EQ(Evaluate(std::string(5000, '-') + "1"), 0);
}

TEST_F(EquationTest, OwnersFollowTheirInputsInTheSameChangeSet)
{
    auto* owner = store.AddVariable<int>("owner");
    auto* second = store.AddVariable<float>("second");
    ASSERT_TRUE(store.SetText("owner", "eq:{a} + {b}"));
    // An equation may read another owner: owner is 7 + 2 = 9, and second is 9 / 2 = 4.5.
    ASSERT_TRUE(store.SetText("second", "eq:{owner} / 2"));
    EXPECT_EQ(owner->GetValue(), 9);
    EXPECT_EQ(second->GetValue(), 4.5f);
    RecordingListener listener;
    listener.ListenTo(second);

    VariableChangeSet changed;
    // One call carries the change through the chain: a = 11 gives owner 11 + 2 = 13 and second 13
    // / 2 = 6.5.
    ASSERT_TRUE(store.SetVariable("a", 11, &changed, CVariableCollection::UPDATE_NONE));
    EXPECT_EQ(owner->GetValue(), 13);
    EXPECT_EQ(second->GetValue(), 6.5f);
    // The alias r of a is in the set too.
    EXPECT_EQ(changed, (VariableChangeSet{store.FindVariable("a", false), store.FindVariable("r", false), owner,
                                          second}));
    EXPECT_EQ(listener.calls, 1);

    // An equal integer result notifies nobody.
    ASSERT_TRUE(store.SetText("owner", "eq:{a} / 100"));
    // Entries from the first change would otherwise still be in the set and spoil the count.
    changed.clear();
    store.SetVariable("a", 12, &changed, CVariableCollection::UPDATE_NONE);
    EXPECT_EQ(changed.count(owner), 0u);
}

TEST_F(EquationTest, ASteppedOwnerHoldsItsValueUntilAnInputChanges)
{
    auto* owner = store.AddVariable<int>("owner");
    ASSERT_TRUE(store.SetText("owner", "eq:{b} * 10"));
    VariableChangeSet changed;
    // The step goes from 2 * 10 = 20 to 21 and does not write back to b.
    EXPECT_TRUE(owner->Increment(false, changed));
    EXPECT_EQ(owner->GetValue(), 21);
    // The new input runs the equation again, and 3 * 10 replaces the stepped value.
    store.SetVariable("b", 3, &changed, CVariableCollection::UPDATE_NONE);
    EXPECT_EQ(owner->GetValue(), 30);
}

TEST_F(EquationTest, AFloatOwnerThatIsNotANumberNotifiesEachTime)
{
    auto* owner = store.AddVariable<float>("owner");
    // The root of 0 - 7 is NaN. NaN differs even from itself, so a recomputation that gives NaN
    // again still counts as a change.
    ASSERT_TRUE(store.SetText("owner", "eq:sqrt(0 - {a})"));
    EXPECT_TRUE(std::isnan(owner->GetValue()));
    RecordingListener listener;
    // Attached after the equation was set, so the two calls expected below come from the two
    // changes of a.
    listener.ListenTo(owner);
    VariableChangeSet changed;
    store.SetVariable("a", 8, &changed, CVariableCollection::UPDATE_NONE);
    store.SetVariable("a", 9, &changed, CVariableCollection::UPDATE_NONE);
    EXPECT_EQ(listener.calls, 2);
}

TEST_F(EquationTest, CyclesOfEquationsComeToRest)
{
    auto* x = store.AddVariable<int>("x");
    auto* y = store.AddVariable<int>("y");
    ASSERT_TRUE(store.SetText("x", "eq:{y} + 1"));
    // From zero, x first takes 0 + 1 = 1. Setting y then gives 1 + 1 = 2, which runs x once more
    // to 3, and there the round stops.
    ASSERT_TRUE(store.SetText("y", "eq:{x} + 1"));
    // Each equation runs once per change that reaches it: x took y + 1,
    // y's own run was cut where it came back to itself.
    EXPECT_EQ(x->GetValue(), y->GetValue() + 1);
    auto* self = store.AddVariable<int>("self");
    ASSERT_TRUE(store.SetText("self", "eq:{self} + 1"));
    // The equation reads its own starting value 0 and is not run again by its own result.
    EXPECT_EQ(self->GetValue(), 1);
    // A later change of the ring also ends.
    VariableChangeSet changed;
    EXPECT_TRUE(x->Increment(false, changed));
    EXPECT_TRUE(x->IsEquation());
    EXPECT_TRUE(y->IsEquation());
}

TEST_F(EquationTest, AnInputThatGoesAwayKeepsItsLastValue)
{
    auto* owner = store.AddVariable<int>("owner");
    ASSERT_TRUE(store.SetText("owner", "eq:{b} + {a}"));
    EXPECT_EQ(owner->GetValue(), 9);
    // The new b starts at 0, yet owner keeps counting with the old 2, so a = 1 gives 2 + 1 = 3.
    store.AddVariable<int>("b"); // replaces b; the equation forgets it
    VariableChangeSet changed;
    store.SetVariable("a", 1, &changed, CVariableCollection::UPDATE_NONE);
    EXPECT_EQ(owner->GetValue(), 3);
}

TEST_F(EquationTest, OnlyNumbersTakeEquations)
{
    auto* flag = store.AddVariable<bool>("flag");
    auto* list = store.AddVariable<std::vector<int>>("list");
    // The text is accepted but read as an ordinary value, not as an equation: the flag becomes
    // false and the list gets a single 0.
    ASSERT_TRUE(store.SetText("flag", "eq:1"));
    ASSERT_TRUE(store.SetText("list", "eq:1"));
    EXPECT_FALSE(flag->IsEquation());
    EXPECT_FALSE(flag->GetValue());
    EXPECT_FALSE(list->IsEquation());
    EXPECT_EQ(list->GetValue(), std::vector<int>{0});
}

TEST_F(EquationTest, DamagedExpressionsParseToSomeNumberWithinBounds)
{
    // The last expression stays one level below the nesting limit, so a few brackets more take it
    // to the limit and past it.
    const std::string valid[] = {
        "max({a}, min({b} * 2, sqrt(16))) - -{c} / (1e-3 + _pi)",
        "abs(-({roi}:right - {roi}:left)) ^ 0.5 + cos(0) * [{r} + 2.5E+1]",
        std::string(COperation::kMaxDepth - 1, '(') + "{a} + 1" + std::string(COperation::kMaxDepth - 1, ')'),
    };
    unsigned seed = 3;
    for (const std::string& expression : valid) {
        // A different seed for each expression keeps the three from sharing one sequence of
        // mutations.
        for (const std::string& mutant : mutatedInputs(expression, 1500, seed++)) {
            // Created before the equation, so that memory taken while parsing is measured too. The
            // number computed does not matter, as long as evaluation returns.
            LargestAllocation largest;
            CEquation equation(mutant, nullptr, &store);
            (void)equation.GetValueInt();
            // The tree holds copies of pieces of the text, never more than
            // one level's worth per level.
            if (LargestAllocation::available()) {
                EXPECT_LE(largest.bytes(), 64u * 1024) << mutant;
            }
        }
    }
}
