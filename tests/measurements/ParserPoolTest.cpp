/*
 * Checks the pool of formula parsers that calculations borrow from while they are solved. Takes
 * and releases work as a stack: a release gives back the latest take, and the depth counts the
 * takes still open. The pool belongs to the one application instance and also carries a current
 * fetus and column, so a guard at the top of each test restores all of this at the end. Some tests
 * drive the pool directly, others through solving a formula.
 */
#include "StackedValues.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

CParserMgr& pool()
{
    return CMeasurementsApp::instance().m_parserMgr;
}

// Hands back whatever a test took from the pool.
struct PoolGuard {
    // Runs also when an ASSERT leaves the test early, so open takes or a changed fetus or column
    // cannot reach the next test.
    ~PoolGuard()
    {
        while (pool().depth() > 0)
            pool().ReleaseParser();
        pool().setFetus(-1);
        pool().setColumn(-1);
    }
};

TEST(ParserPool, NestedTakesKeepTheOuterParsersInPlace)
{
    PoolGuard guard;
    mu::Parser* outer = pool().GetParser();
    outer->SetExpr("6*7");
    std::vector<mu::Parser*> nested;
    for (int i = 0; i < 40; ++i)
        nested.push_back(pool().GetParser());
    // One outer take plus 40 nested ones. The outer pointer must stay valid while the pool grows,
    // since a formula in progress still uses it.
    EXPECT_EQ(pool().depth(), 41u);
    EXPECT_EQ(outer->Eval(), 42.0);
    for (std::size_t i = 0; i < nested.size(); ++i)
        pool().ReleaseParser();
    // After 40 releases the depth is 1 again, and the next take hands out the same parser that the
    // first nested take received.
    EXPECT_EQ(pool().GetParser(), nested.front());
    pool().ReleaseParser();
    EXPECT_EQ(outer->Eval(), 42.0);
    pool().ReleaseParser();
    EXPECT_EQ(pool().depth(), 0u);
    // A release with nothing taken is ignored; the unsigned depth stays 0 and does not wrap
    // around.
    pool().ReleaseParser();
    EXPECT_EQ(pool().depth(), 0u);
}

TEST(ParserPool, ATakeBeyondTheNestingLimitIsRefusedAndReported)
{
    PoolGuard guard;
    for (std::size_t i = 0; i < CParserMgr::kMaxDepth; ++i)
        ASSERT_NE(pool().GetParser(), nullptr);
    EXPECT_EQ(pool().GetParser(), nullptr);

    const CCalculation calculation(L"SELF", L"Self", L"1+1", CValue::UNIT_MM);
    CValue result;
    std::wstring error;
    EXPECT_FALSE(calculation.solve(result, error));
    EXPECT_EQ(error, L"[!mmt.warn.nestingdepth!]");
    EXPECT_FALSE(calculation.solveSd(result, CValue(1.0, CValue::UNIT_MM), error));
    // Neither the refused take nor the two failed solves changed the depth.
    EXPECT_EQ(pool().depth(), CParserMgr::kMaxDepth);

    // One level below the limit the formula solves, but a condition inside it
    // finds no parser left and takes its else-part.
    pool().ReleaseParser();
    const CCalculation conditional(L"C", L"C", L"ifThenElse(1, 5, 9)", CValue::UNIT_MM);
    EXPECT_TRUE(conditional.solve(result, error)) << error;
    EXPECT_EQ(result.getValue(), 9.0);
    EXPECT_EQ(pool().depth(), CParserMgr::kMaxDepth - 1);
}

TEST(ParserPool, ASolveLeavesFetusAndColumnAsItFoundThem)
{
    PoolGuard guard;
    StackedValues stack;
    // The last argument is the fetus: fetus 0 has the single value 4, fetus 1 has 9 and then 11.
    stack.add(L"T", L"D", 4.0, 0);
    stack.add(L"T", L"D", 9.0, 1);
    stack.add(L"T", L"D", 11.0, 1);

    pool().setFetus(0);
    pool().setColumn(5);
    const CCalculation current(L"C", L"C", L"[T.D]", CValue::UNIT_MM);
    CValue result;
    std::wstring error;
    // Fetus 1 and column 1 pick the second value of that fetus, 11, although the manager is set to
    // fetus 0 and column 5.
    ASSERT_TRUE(current.solve(result, error, 1, 1)) << error;
    EXPECT_EQ(result.getValue(), 11.0);
    EXPECT_EQ(pool().getFetus(), 0);
    EXPECT_EQ(pool().getColumn(), 5);

    const CCalculation broken(L"B", L"B", L"[T.D]+", CValue::UNIT_MM);
    // The trailing plus makes the formula fail, and the manager's settings must be put back on
    // this path too.
    EXPECT_FALSE(broken.solve(result, error, 1, 0));
    EXPECT_EQ(pool().getFetus(), 0);
    EXPECT_EQ(pool().getColumn(), 5);

    // Without a column of its own the solve reads the manager's.
    pool().setColumn(-1);
    ASSERT_TRUE(current.solve(result, error)) << error;
    // Fetus 0 is still set in the manager, so its value 4 is read.
    EXPECT_EQ(result.getValue(), 4.0);
    EXPECT_EQ(pool().depth(), 0u);
}

} // namespace

namespace {

TEST(ParserPool, AGivenBackParserIsKeptWithoutTheVariablesItsUserDefined)
{
    PoolGuard guard;
    mu::Parser* first = pool().GetParser();
    double local = 3.0;
    // The parser stores the address of this local variable. Were the definition kept, a later user
    // of the parser could read it after the test has ended.
    first->DefineVar("_MEAN", &local);
    pool().ReleaseParser();
    mu::Parser* again = pool().GetParser();
    EXPECT_EQ(again, first);
    EXPECT_TRUE(again->GetVar().empty());
    pool().ReleaseParser();
    // The kept parser still knows the tags and functions.
    StackedValues stack;
    stack.add(L"T", L"D", 4.0);
    CValue result;
    std::wstring error;
    ASSERT_TRUE(CCalculation(L"C", L"C", L"[T.D]+Count(\"[T.D]\")", CValue::UNIT_MM).solve(result, error)) << error;
    // The tag gives 4 and the count of its values gives 1.
    EXPECT_EQ(result.getValue(), 5.0);
}

} // namespace
