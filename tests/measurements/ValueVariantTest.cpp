#include "StackedValues.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

TEST(ValueVariant, UnitValuesCompareThroughTheSixOperators)
{
    const CValueVariant five(CValue(5.0, CValue::UNIT_MM));
    const CValueVariant four(CValue(4.0, CValue::UNIT_MM));
    const CValueVariant halfCm(CValue(0.5, CValue::UNIT_CM));
    struct Case {
        const CValueVariant& left;
        const CValueVariant& right;
        bool less, greater, lessEqual, greaterEqual, equal;
    };
    const Case cases[] = {
        {five, four, false, true, false, true, false},
        {four, five, true, false, true, false, false},
        {five, halfCm, false, false, true, true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.left < c.right, c.less);
        EXPECT_EQ(c.left > c.right, c.greater);
        EXPECT_EQ(c.left <= c.right, c.lessEqual);
        EXPECT_EQ(c.left >= c.right, c.greaterEqual);
        EXPECT_EQ(c.left == c.right, c.equal);
        EXPECT_EQ(c.left != c.right, !c.equal);
    }
}

TEST(ValueVariant, CalculationsAreBothSolvedForTheLeftOperandsFetus)
{
    StackedValues stack;
    stack.add(L"T", L"D", 4.0, 0);
    stack.add(L"T", L"D", 9.0, 1);
    const CCalculation reading(L"C", L"C", L"[T.D]", CValue::UNIT_MM);
    const CValueVariant fetus0(reading, 0, 0);
    const CValueVariant fetus1(reading, 1, 0);

    EXPECT_EQ(static_cast<CValue>(fetus0).getValue(), 4.0);
    EXPECT_EQ(static_cast<CValue>(fetus1).getValue(), 9.0);
    // Both sides read fetus 0 when the left one is for fetus 0, and fetus 1
    // the other way round: equal either way.
    EXPECT_TRUE(fetus0 == fetus1);
    EXPECT_TRUE(fetus1 == fetus0);
    EXPECT_FALSE(fetus0 < fetus1);
}

TEST(ValueVariant, AFailedSolveLeavesAnErrorThatCopiesDoNotCarry)
{
    const CValueVariant broken(CCalculation(L"B", L"B", L"1+", CValue::UNIT_MM), -1, -1);
    const CValue result = broken;
    EXPECT_EQ(result.getValue(), 0.0);
    EXPECT_EQ(result.getUnit(), CValue::UNIT_NONE);
    EXPECT_TRUE(broken.hasError());

    CValueVariant copy(broken);
    EXPECT_FALSE(copy.hasError());
    static_cast<void>(static_cast<CValue>(copy));
    EXPECT_TRUE(copy.hasError());

    // Assignment keeps the target's own error text.
    CValueVariant target(CValue(1.0, CValue::UNIT_MM));
    target = broken;
    EXPECT_FALSE(target.hasError());
    EXPECT_TRUE(target.isCalc());
    target = CValue(2.0, CValue::UNIT_MM);
    EXPECT_FALSE(target.isCalc());
    EXPECT_EQ(target.getFetus(), -1);
}

TEST(MeasurementValue, ModifiedByUserSignalsOnlyTheFirstChangeToTrue)
{
    struct Listener {
        Listener() { slot.bind(this, &Listener::onModified); }
        void onModified(CMeasurementValue* value) { seen.push_back(value); }
        std::vector<CMeasurementValue*> seen;
        cSlot<Listener, void, CMeasurementValue*> slot;
    } listener;
    CMeasurementValue value;
    value.m_userModifiedSignal.connect(&listener.slot);

    value.setModifiedByUser(false);
    EXPECT_TRUE(listener.seen.empty());
    value.setModifiedByUser(true);
    value.setModifiedByUser(true);
    ASSERT_EQ(listener.seen.size(), 1u);
    EXPECT_EQ(listener.seen[0], &value);
    EXPECT_TRUE(value.getModifiedByUser());
    value.setModifiedByUser(false);
    EXPECT_EQ(listener.seen.size(), 1u);

    // A copy starts without the owner's connections.
    CMeasurementValue copy(value);
    copy.setModifiedByUser(false);
    copy.setModifiedByUser(true);
    EXPECT_EQ(listener.seen.size(), 1u);
}

TEST(MeasurementValue, AssignmentKeepsColumnAndTypeWhileCopyingTakesThem)
{
    const CMeasurementDescriptor tool(L"T", L"Tool", static_cast<eMmtType>(12), false);
    const CMeasurementValue source(L"T", CValueVariant(CValue(3.0, CValue::UNIT_CM)), CToolItem(L"D", true), tool, 3,
                                   0);
    CMeasurementValue target;
    target.setColumnId(1);
    target = source;
    EXPECT_EQ(target.getColumnId(), 1);
    EXPECT_EQ(target.getMmtType(), MMT_UNKNOWN);
    EXPECT_EQ(target.getValue(), CValue(3.0, CValue::UNIT_CM));
    EXPECT_EQ(target.getName(), L"D");
    EXPECT_TRUE(target == source);

    const CMeasurementValue copy(source);
    EXPECT_EQ(copy.getColumnId(), 3);
    EXPECT_EQ(copy.getMmtType(), 12);
}

} // namespace
