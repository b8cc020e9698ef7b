/*
 * Checks the tag parser and the row record behind a measurement line of the report. ParseMmtTag is
 * run over plain texts. The row tests build MmtCtrlInfo objects directly from results that the rig
 * adds, then join, summarise, date or output them. A row keeps pointers to its results, so the rig
 * has to outlive the rows made from it. Nothing is generated by the section; where the output
 * depends on page controls, the test attaches them to the row by hand.
 */
#include "MeasurementControlRig.h"

#include "Reporting/MmtCtrlInfo.h"
#include "Reporting/MmtTag.h"
#include "foundation/kvzXMLFile.h"
#include "platform/gui/CButton.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

TEST(MeasurementTag, FieldsAreCountedFromTheEnd)
{
    struct Case {
        const wchar_t* text;
        std::vector<std::wstring> fields;
    };
    // The last six fields are tool, item, unit, precision, fetus and showGA, and whatever stands
    // before them is the name, dots included. "Ratio..21.R..3.1.0" ends in 21, R, an empty unit,
    // 3, 1 and 0, which leaves "Ratio." as the name. With just two fields they are name and tool.
    const Case cases[] = {
        {L"_MMT[BPD.21.DST.mm.2.0.1]", {L"BPD", L"21", L"DST", L"mm", L"2", L"0", L"1"}},
        {L"_MMT[Ratio..21.R..3.1.0]", {L"Ratio.", L"21", L"R", L"", L"3", L"1", L"0"}},
        {L"_MMT[A.B.C.21.DST.mm.2.0.0]", {L"A.B.C", L"21", L"DST", L"mm", L"2", L"0", L"0"}},
        {L"_MMT[Len.21.DST..4.0.1]", {L"Len", L"21", L"DST", L"", L"4", L"0", L"1"}},
        {L"_MMT[BPD.21]", {L"BPD", L"21", L"-", L"-", L"-", L"-", L"-"}},
    };
    for (const Case& c : cases) {
        // Filled with "-" so that a field the parser left alone can be told from one it set to
        // empty.
        MmtTag tag{L"-", L"-", L"-", L"-", L"-", L"-", L"-", L"-"};
        ASSERT_TRUE(ParseMmtTag(CString(c.text), tag)) << c.text;
        EXPECT_EQ((std::vector<std::wstring>{tag.name.str(), tag.tool.str(), tag.item.str(), tag.unit.str(),
                                             tag.precision.str(), tag.fetus.str(), tag.showGA.str()}),
                  c.fields)
            << c.text;
        EXPECT_EQ(tag.tag.str(), c.text);
    }
    // A refused text must leave the record as it was. The prefix is compared with its case, so
    // "_mmt" is refused as well as a missing prefix.
    MmtTag untouched;
    untouched.name = L"n";
    EXPECT_FALSE(ParseMmtTag(CString(L"_mmt[BPD.21.DST.mm.2.0.1]"), untouched));
    EXPECT_FALSE(ParseMmtTag(CString(L"[BPD]"), untouched));
    EXPECT_EQ(untouched.name.str(), L"n");
    EXPECT_TRUE(untouched.tag.IsEmpty());
}

class MeasurementRowRecord : public ::testing::Test {
protected:
    MeasurementControlRig r;

    // The first value makes the measurement and the row, and the others are added to the same
    // measurement and joined to the row. The list must not be empty, since front() is read at
    // once. The caller owns the row but not the results in it.
    std::unique_ptr<MmtCtrlInfo> rowOf(const std::vector<double>& values)
    {
        CMeasurementValue& first = r.add(L"Abdomen", L"ABD_KIDNEY", values.front());
        auto row = std::make_unique<MmtCtrlInfo>(&first, 0);
        for (std::size_t i = 1; i < values.size(); ++i)
            row->AddValue(&r.addTo(first, values[i], static_cast<int>(i)));
        return row;
    }
};

TEST_F(MeasurementRowRecord, SummariesCountWhatTheyTakeSoMinusOneIsAValue)
{
    struct Case {
        int method;
        std::vector<double> values;
        double expected;
    };
    // The methods are 1 mean, 2 smallest, 3 largest, 4 last, 5 smallest by magnitude and 6 largest
    // by magnitude, the last two keeping the sign: of -3 and 2, method 5 gives 2 and method 6
    // gives -3. The cases with -1 would fail if -1 stood for "nothing found yet", and the largest
    // of -5 and -1 would fail if the search began at 0.
    const Case cases[] = {
        {1, {2, 4}, 3}, {5, {-3, 2}, 2}, {6, {-3, 2}, -3}, {2, {-1}, -1}, {3, {-5, -1}, -1},
        {1, {-1}, -1},  {4, {7, 1}, 1},  {2, {3, 1, 2}, 1}, {3, {3, 9, 2}, 9},
    };
    for (const Case& c : cases) {
        auto row = rowOf(c.values);
        CValue result;
        row->ComputeValue(result, c.method, MmtCtrlInfo::kColumns, CValue::UNIT_MM);
        EXPECT_DOUBLE_EQ(result.getValue(), c.expected) << "method " << c.method;
        EXPECT_EQ(result.getUnit(), CValue::UNIT_MM);
    }
}

TEST_F(MeasurementRowRecord, ARowWithoutUsableValuesSummarisesToZero)
{
    auto row = rowOf({5});
    row->m_results.front()->setNull(true);
    // Starts at 9 cm, so that the 0 below shows the result was written and not merely left alone.
    CValue result(9, CValue::UNIT_CM);
    row->ComputeValue(result, 1, MmtCtrlInfo::kColumns, CValue::UNIT_MM);
    EXPECT_EQ(result.getValue(), 0);
    // Only the last count values are taken.
    auto counted = rowOf({10, 20, 30});
    counted->ComputeValue(result, 1, 2, CValue::UNIT_MM);
    // (20 + 30) / 2 = 25, while the mean of all three would be 20.
    EXPECT_DOUBLE_EQ(result.getValue(), 25);
}

TEST_F(MeasurementRowRecord, ValuesJoinByNameIdFetusAndApplicationOrByAlternateName)
{
    CMeasurementValue& first = r.add(L"Abdomen", L"ABD_KIDNEY", 1);
    // Cleared so that the first joins are decided without the alternate name.
    first.setMapId(L"");
    MmtCtrlInfo row(&first, 0);
    CMeasurementValue& same = r.addTo(first, 2, 1);
    CMeasurementValue& otherFetus = r.addTo(first, 3, 2);
    otherFetus.setFetus(1);
    CMeasurementValue& renamed = r.addTo(first, 4, 3);
    renamed.setName(L"Other");
    // AddValue gives 1 when it takes the value and 0 when it refuses it; a refused value is not
    // kept in m_results.
    EXPECT_EQ(row.AddValue(&same), 1);
    EXPECT_EQ(row.AddValue(&otherFetus), 0);
    EXPECT_EQ(row.AddValue(&renamed), 0);
    row.m_mapId = L"KIDNEY_LEN";
    // The name still differs. The equal map id on both sides is now enough to join.
    renamed.setMapId(L"KIDNEY_LEN");
    EXPECT_EQ(row.AddValue(&renamed), 1);
    EXPECT_EQ(row.m_results, (std::vector<CMeasurementValue*>{&first, &same, &renamed}));
    EXPECT_EQ(row.GetValueAt(2), &renamed);
    // A position past the end or below zero gives null, not an error.
    EXPECT_EQ(row.GetValueAt(3), nullptr);
    EXPECT_EQ(row.GetValueAt(-1), nullptr);
    EXPECT_EQ(row.MaxColumnId(), 3);
}

TEST_F(MeasurementRowRecord, AnEarlySacWithoutItsAgeCalculationHasNoAge)
{
    CMeasurementValue& sac = r.add(L"Abdomen", L"ABD_KIDNEY", 12);
    MmtCtrlInfo row(&sac, 1);
    row.m_id = L"OB_EARLYOB_GS";
    // An age set beforehand must be cleared by ComputeGA, or an old age would pass for a new
    // result.
    row.m_age = CValue(3, CValue::UNIT_WEEKS);
    row.ComputeGA(r.ages);
    EXPECT_EQ(row.RowAge().getValue(), 0);
}

// Gives the names in document order, so one comparison checks which elements exist and how they
// are ordered. The loop ends at the first node that is not valid.
std::vector<std::wstring> childNames(const kvzXMLNode& node)
{
    std::vector<std::wstring> names;
    for (kvzXMLNode child = node.getFirstChild(); child.isValid(); child = child.getNextElement())
        names.push_back(child.getName());
    return names;
}

TEST_F(MeasurementRowRecord, OutputWritesItsElementsInOrderAndTheOptionalOnesWithTheirControls)
{
    auto row = rowOf({2, 4});
    // The mean of 2 and 4 is 3. With no value control on the row, Output writes this as "3.00mm".
    row->ComputeValue(row->m_lastValue, 1, MmtCtrlInfo::kColumns, CValue::UNIT_MM);
    kvzXMLFile file;
    ASSERT_TRUE(file.newDocument(L"mmts", false));
    kvzXMLNode bare = file.getRootElement().createElement(L"bare", nullptr);
    row->Output(bare, CString(L"_1"));
    // The suffix is added to each name. Method, AUA, Age and Range are absent because the row has
    // no control for them, while m1 to m6 are written even without controls.
    EXPECT_EQ(childNames(bare),
              (std::vector<std::wstring>{L"PackageName_1", L"ToolName_1", L"Fetus_1", L"Author_1", L"ExamType_1",
                                         L"IsOB_1", L"IsCalc_1", L"ShowPackageHeading_1", L"Name_1",
                                         L"CommonTitle_1", L"ShowHeading_1", L"Value_1", L"m1_1", L"m2_1", L"m3_1",
                                         L"m4_1", L"m5_1", L"m6_1"}));
    EXPECT_EQ(bare.getValueByName(L"Value_1", L"-"), L"3.00mm");
    EXPECT_EQ(bare.getValueByName(L"Author_1", L"-"), L"Hadlock");
    EXPECT_EQ(bare.getValueByName(L"IsCalc_1", L"-"), L"0");

    CReportPageWnd* page = r.rig.page;
    row->m_nameStatic = page->AddStatic(900, CRect(0, 0, 100, 20), L"Kidney", L"", L"", 0, 0, 0, 1, 0);
    // Differs from the computed 3.00mm to show that the control's text wins once there is a
    // control.
    row->m_valueCtrl = page->AddStatic(901, CRect(0, 0, 100, 20), L"3.1 mm", L"", L"", 0, 0, 0, 1, 0);
    row->m_methodCombo = page->AddCombo(902, CRect(0, 0, 100, 20), L"", L"", 0, 0, 1, 1, 0);
    row->m_methodCombo->SetCurSel(row->m_methodCombo->AddString(L"avg"));
    // The item data is unlike the text on purpose: Output writes the text "avg", while
    // GetSelectedMethod returns the number 3.
    row->m_methodCombo->SetItemData(0, 3);
    row->m_auaCheck = page->AddCheckbox(903, CRect(0, 0, 100, 20), L"", L"", L"", 0, 0, 1, 0);
    row->m_auaCheck->SetCheck(BST_CHECKED);
    row->m_ageStatic = page->AddStatic(904, CRect(0, 0, 100, 20), L"20w1d", L"", L"", 0, 0, 0, 1, 0);
    row->m_rangeStatic = page->AddStatic(905, CRect(0, 0, 100, 20), L"1 - 2", L"", L"", 0, 0, 0, 1, 0);
    // Index 1 is the second column, so its text comes out as m2.
    row->m_resultCtrls[1] = page->AddEdit(906, CRect(0, 0, 100, 20), L"4.00", L"", L"", 0, 0, 0, 0, 1, 0);
    kvzXMLNode full = file.getRootElement().createElement(L"full", nullptr);
    row->Output(full, CString());
    const std::vector<std::wstring> names = childNames(full);
    // The first 11 names, PackageName to ShowHeading, are the same as above and are skipped.
    EXPECT_EQ(std::vector<std::wstring>(names.begin() + 11, names.end()),
              (std::vector<std::wstring>{L"Value", L"Method", L"AUA", L"m1", L"m2", L"m3", L"m4", L"m5", L"m6",
                                         L"Age", L"Range"}));
    EXPECT_EQ(full.getValueByName(L"Name", L"-"), L"Kidney");
    EXPECT_EQ(full.getValueByName(L"Value", L"-"), L"3.1 mm");
    EXPECT_EQ(full.getValueByName(L"Method", L"-"), L"avg");
    EXPECT_EQ(full.getValueByName(L"AUA", L"-"), L"1");
    EXPECT_EQ(full.getValueByName(L"m2", L"-"), L"4.00");
    EXPECT_EQ(full.getValueByName(L"Range", L"-"), L"1 - 2");

    kvzXMLNode simple = file.getRootElement().createElement(L"simple", nullptr);
    row->OutputSimple(simple, CString(L"R"));
    EXPECT_EQ(childNames(simple), (std::vector<std::wstring>{L"CommonTitleR", L"PackageNameR", L"ToolNameR",
                                                            L"ExamTypeR", L"IsOBR", L"IsCalcR", L"NameR", L"ValueR"}));
    EXPECT_EQ(row->GetSelectedMethod(), 3);
    row->m_methodCombo = nullptr;
    // Without a selector the row falls back to method 1, the mean.
    EXPECT_EQ(row->GetSelectedMethod(), 1);
}

} // namespace
