#include "Measurements/CCalculation.h"

#include <gtest/gtest.h>
#include <muParser.h>

namespace {

TEST(MeasurementTag, BuildsTheShortestText)
{
    struct Case {
        const wchar_t* first;
        const wchar_t* second;
        const wchar_t* statistic;
        const wchar_t* unit;
        int count, latest;
        const wchar_t* tag;
    };
    const Case cases[] = {
        {L"BPD", L"BPD", L"", L"", -1, -1, L"[BPD.BPD]"},
        {L"OB_FETAL_BIOMETRY_BPD", L"BPD", L"AVG", L"mm", 1, 0, L"[OB_FETAL_BIOMETRY_BPD.BPD.AVG{mm|1|0}]"},
        {L"A.B", L"C", L"", L"", -1, -1, L"[A~~B.C]"},
        {L"OB_BPD_GA", L"", L"AVG", L"", -1, -1, L"[OB_BPD_GA.AVG]"},
        {L"BPD", L"BPD", L"", L"mm", -1, -1, L"[BPD.BPD{mm}]"},
        {L"X", L"Y", L"MAX", L"", 2, -1, L"[X.Y.MAX{|2}]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CCalculation::createMeasurementTag(c.first, c.second, c.statistic, c.unit, c.count, c.latest), c.tag);
    EXPECT_EQ(CCalculation::createMeasurementTag(L"T", L"D", L"CUR", CValue::UNIT_CM, 1, 0), L"[T.D.CUR{cm|1|0}]");
    EXPECT_EQ(CCalculation::createMeasurementTag(L"T", L"D", L"", CValue::UNIT_UNKNOWN, -1, -1), L"[T.D]");
}

TEST(MeasurementTag, SplitsIntoItsParts)
{
    struct Case {
        const wchar_t* tag;
        const wchar_t* first;
        const wchar_t* second;
        const wchar_t* statistic;
        CValue::UnitType unit;
        int count, latest;
    };
    const Case cases[] = {
        {L"[A~~B.C]", L"A.B", L"C", L"CUR", CValue::UNIT_UNKNOWN, 1, 0},
        {L"[X.AVG{cm}]", L"X", L"", L"AVG", CValue::UNIT_CM, 1, 0},
        {L"[OB_FETAL_BIOMETRY_BPD.BPD.AVG{mm|3|2}]", L"OB_FETAL_BIOMETRY_BPD", L"BPD", L"AVG", CValue::UNIT_MM, 3, 2},
        {L"[BPD.BPD.MAX{|1|0}]", L"BPD", L"BPD", L"MAX", CValue::UNIT_UNKNOWN, 1, 0},
        {L"[CALC]", L"CALC", L"", L"CUR", CValue::UNIT_UNKNOWN, 1, 0},
        {L"[X.avg]", L"X", L"avg", L"CUR", CValue::UNIT_UNKNOWN, 1, 0},
    };
    for (const Case& c : cases) {
        const MeasurementTag parts = CCalculation::splitMeasurementTag(c.tag);
        EXPECT_EQ(parts.first, c.first) << c.tag;
        EXPECT_EQ(parts.second, c.second) << c.tag;
        EXPECT_EQ(parts.statistic, c.statistic) << c.tag;
        EXPECT_EQ(parts.unit, c.unit) << c.tag;
        EXPECT_EQ(parts.count, c.count) << c.tag;
        EXPECT_EQ(parts.latest, c.latest) << c.tag;
    }
}

TEST(MeasurementTag, TextsThatAreNoTagsAreRefused)
{
    for (const wchar_t* text : {L"BPD.BPD]", L"", L"[BPD"}) {
        try {
            CCalculation::splitMeasurementTag(text);
            ADD_FAILURE() << "accepted";
        } catch (const mu::ParserError& error) {
            EXPECT_EQ(error.GetMsg(), "[!mmt.warn.missingmmtid!]");
        }
    }
}

TEST(MeasurementTag, SetMethodRewritesTheTagsOfOneTool)
{
    CCalculation ratio(L"R", L"R", L"[BPD.BPD] / [HC.HC]", CValue::UNIT_RATIO);
    ratio.setMethod(L"BPD", L"MAX", 0);
    EXPECT_EQ(ratio.getCalculation(), L"[BPD.BPD.MAX{|1|0}] / [HC.HC]");
    ratio.setMethod(L"BPD", L"AVG", 0);
    EXPECT_EQ(ratio.getCalculation(), L"[BPD.BPD.AVG{|1|0}] / [HC.HC]");

    CCalculation repeated(L"R", L"R", L"[A.B{cm|2|1}]+[AB.B]+[A.B{cm|2|1}]", CValue::UNIT_CM);
    repeated.setMethod(L"A", L"MIN", 0);
    EXPECT_EQ(repeated.getCalculation(), L"[A.B.MIN{cm|2|1}]+[AB.B]+[A.B.MIN{cm|2|1}]");
}

} // namespace
