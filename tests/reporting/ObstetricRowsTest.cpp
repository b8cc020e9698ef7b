/*
 * Lays out obstetric measurement rows on a report page and checks their texts, computed values and
 * gestational ages. A test adds results, files the stack into rows, and passes a row to addRowOB()
 * or addRowOBRatio(), which create the controls that texts() and controls() look up by tag. The
 * configured author and a remembered method have to be set before the row is laid out. Later
 * changes go through the control's combo and button handlers, which recompute the row and the age
 * averaged over the checked rows.
 */
#include "MeasurementControlRig.h"
#include "ObstetricTables.h"

#include "Presets/CXMLSettings.h"
#include "platform/gui/CButton.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// "Other" has an FL table and none for BPD.
constexpr const char* kOtherAges = R"(<tables author="Other">
  <table type="age" name="FL" unit="mm" ageunit="days" range="stddev" stddevrange="2"><data>
    <point><mmt>10</mmt><ga>90</ga><sd>2</sd></point><point><mmt>70</mmt><ga>250</ga><sd>2</sd></point>
  </data></table>
</tables>)";

// The control over the rig with obstetric age tables and an obstetric page.
struct ObstetricRig : MeasurementControlRig {
    ObstetricRig()
    {
        useObTableFolders(scratch);
        scratch.folder.write("ObTables/hadlock.xml", kHadlockBpdAges);
        scratch.folder.write("ObTables/other.xml", kOtherAges);
        // Loaded only after both table files are written, since files added later need another
        // load.
        ages.Load(true);
        probe.report() = &rig.report;
    }
    // Files the stack as obstetric rows and returns the first.
    MmtCtrlInfo* obRow()
    {
        // Needs at least one measurement added beforehand, as front() on an empty list is
        // undefined.
        fileStack(1);
        return probe.rows().front();
    }
    int nextId = CMeasurementControl::kFirstControlId;
};

// A result as its edit shows it.
std::wstring shown(const CMeasurementValue& result)
{
    // Works on a copy, because convert() changes the value it is called on. The result has to be
    // in its display unit before its display precision makes sense.
    CValue value = result.getValue();
    value.convert(result.getDisplayUnit());
    return value.format(result.getDisplayPrecision(), false);
}

} // namespace

// Of 5.1, 5.3, 5.2 and 5.4 the row drops the oldest and shows the rest in stack order. Their mean
// is 15.9 / 3 = 5.3, whereas all four would give 5.25, so the value also proves that the first
// result is left out.
TEST(ObstetricRows, TheNewestThreeResultsFillTheRowAndTheirMeanIsItsValue)
{
    ObstetricRig r;
    CMeasurementValue& first = r.add(L"Fetal", L"OB_BPD", 5.1);
    r.addTo(first, 5.3, 1);
    r.addTo(first, 5.2, 2);
    r.addTo(first, 5.4, 3);
    MmtCtrlInfo* row = r.obRow();
    r.probe.addRowOB(r.nextId, r.rig.page, row);

    EXPECT_EQ(r.texts(L"[mmt1]"), std::vector<std::wstring>{shown(*row->m_results[1])});
    EXPECT_EQ(r.texts(L"[mmt2]"), std::vector<std::wstring>{shown(*row->m_results[2])});
    EXPECT_EQ(r.texts(L"[mmt3]"), std::vector<std::wstring>{shown(*row->m_results[3])});
    // These are positions in the full stack: the first edit shows result 1 and the third shows
    // result 3.
    EXPECT_EQ(row->m_resultIndex[0], 1);
    EXPECT_EQ(row->m_resultIndex[2], 3);
    EXPECT_NEAR(row->m_lastValue.getValue(), 5.3, 1e-9);
    EXPECT_EQ(r.texts(L"[value]"), std::vector<std::wstring>{CValue(5.3, CValue::UNIT_MM).format(2, true)});
    ASSERT_NE(row->m_methodCombo, nullptr);
    EXPECT_EQ(row->m_methodCombo->GetLBText(row->m_methodCombo->GetCurSel()), L"avg");
    EXPECT_EQ(r.probe.orderedOutput(), MmtCtrlInfoArray{row});
    EXPECT_EQ(r.probe.rowTop(), 30);
}

TEST(ObstetricRows, TheNameCarriesTheConfiguredAuthorOnlyWhenItHasATableAndAnAgeShowsTheAuaBox)
{
    ObstetricRig r;
    r.add(L"Fetal", L"OB_BPD", 55);
    MmtCtrlInfo* row = r.obRow();
    // Set after the row is filed and before it is laid out; addRowOB() is what brings the author
    // into the row.
    CXMLSettings::SetAuthorTableValue(L"OB_CALC_BPD", L"Hadlock");
    r.probe.addRowOB(r.nextId, r.rig.page, row);
    EXPECT_EQ(r.texts(L"[mmt_name]"), std::vector<std::wstring>{L"BPD (Hadlock)"});
    EXPECT_EQ(r.controls(L"[mmt_name]").front()->tag2, L"Hadlock");
    EXPECT_EQ(row->m_author, L"Hadlock");
    // 55 mm reads 154 days, within 152 to 156.
    CValue age = row->RowAge();
    EXPECT_NEAR(age.convert(CValue::UNIT_DAYS).getValue(), 154, 1e-6);
    EXPECT_EQ(r.texts(L"[ob_mmt_age]"), std::vector<std::wstring>{row->RowAge().format(2, true)});
    CString range;
    range = row->FormatRange(2, CValue::UNIT_UNKNOWN, CString());
    // Checked first, because two empty strings would also pass the comparison below.
    EXPECT_FALSE(range.IsEmpty());
    EXPECT_EQ(r.texts(L"[ob_mmt_range]"), std::vector<std::wstring>{range.str()});
    ASSERT_NE(row->m_auaCheck, nullptr);
    EXPECT_TRUE(row->m_auaCheck->IsWindowVisible());
    EXPECT_EQ(row->m_auaCheck->GetCheck(), BST_CHECKED);
    // The study age is compared without a conversion, so it is held in weeks: 154 days are 22
    // weeks.
    EXPECT_NEAR(r.probe.gaAua().getValue(), age.convert(CValue::UNIT_WEEKS).getValue(), 1e-6);

    // An author without a BPD table: the name alone, and no age.
    r.control.ClearMeasurements();
    // The same measurement is laid out again on a page of its own, so the texts read from it do
    // not mix with those of the first row.
    CReportPageWnd* page = r.rig.report.AddPage(0);
    // A control on a hidden page counts as not visible, so the page is shown to make the check on
    // the AUA box depend on the box itself.
    page->ShowWindow(SW_SHOW);
    MmtCtrlInfo* plain = r.obRow();
    CXMLSettings::SetAuthorTableValue(L"OB_CALC_BPD", L"Other");
    r.probe.addRowOB(r.nextId, page, plain);
    EXPECT_EQ(r.texts(L"[mmt_name]", page), std::vector<std::wstring>{L"BPD"});
    EXPECT_EQ(plain->m_author, L"Other");
    EXPECT_EQ(plain->RowAge().getValue(), 0.0);
    EXPECT_FALSE(plain->m_auaCheck->IsWindowVisible());
    // The age control is still created; it just holds an empty text.
    EXPECT_EQ(r.texts(L"[ob_mmt_age]", page), std::vector<std::wstring>{L""});
    EXPECT_EQ(r.probe.gaAua().getValue(), 0.0);
}

TEST(ObstetricRows, ARowWithoutResultsIsStillAddedEmpty)
{
    ObstetricRig r;
    r.add(L"Fetal", L"OB_BPD", 55);
    MmtCtrlInfo* row = r.obRow();
    // Emptied by hand after filing, so the row exists but has nothing to show. Its value then
    // reads 0 and its three edits stay blank.
    row->m_results.clear();
    r.probe.addRowOB(r.nextId, r.rig.page, row);
    for (const wchar_t* tag : {L"[mmt1]", L"[mmt2]", L"[mmt3]"})
        EXPECT_EQ(r.texts(tag), std::vector<std::wstring>{L""}) << tag;
    EXPECT_EQ(row->m_lastValue.getValue(), 0.0);
    EXPECT_EQ(r.probe.orderedOutput(), MmtCtrlInfoArray{row});
    // Without a page only the output order takes the row.
    r.probe.addRowOB(r.nextId, nullptr, row);
    EXPECT_EQ(r.probe.orderedOutput(), (MmtCtrlInfoArray{row, row}));
}

TEST(ObstetricRows, ARememberedMethodIsSelectedAndRecomputesTheValue)
{
    ObstetricRig r;
    CMeasurementValue& first = r.add(L"Fetal", L"OB_BPD", 52);
    r.addTo(first, 58, 1);
    MmtCtrlInfo* row = r.obRow();
    // The method is remembered under the row's own id, so the row must be filed first, and the
    // entry must be there before addRowOB() reads it. Entry 4 selects "last", giving 58 where the
    // average of 52 and 58 would be 55.
    CMeasurementCollection::m_methodList[row->GetUID(L'_')] = 4;
    r.probe.addRowOB(r.nextId, r.rig.page, row);
    EXPECT_EQ(row->m_methodCombo->GetLBText(row->m_methodCombo->GetCurSel()), L"last");
    EXPECT_NEAR(row->m_lastValue.getValue(), 58, 1e-9);
    EXPECT_EQ(r.texts(L"[value]"), std::vector<std::wstring>{CValue(58, CValue::UNIT_MM).format(2, true)});
}

TEST(ObstetricRows, AMeasuredRatioLineShowsBothSidesWholeAndOnlyTheRightRange)
{
    ObstetricRig r;
    r.add(L"Fetal", L"OB_BPD", 55.4);
    r.add(L"Fetal", L"OB_FL", 40.6);
    // One call files both measurements, so the two rows stand side by side: BPD first as the right
    // side, FL second as the left.
    r.fileStack(1);
    MmtCtrlInfo* right = r.probe.rows()[0];
    MmtCtrlInfo* left = r.probe.rows()[1];
    r.probe.addRowOBRatio(r.nextId, r.rig.page, right, left);
    EXPECT_EQ(r.texts(L"[mmt_name]"), (std::vector<std::wstring>{L"BPD", L"FL"}));
    EXPECT_EQ(r.texts(L"[value]"), (std::vector<std::wstring>{CValue(55.4, CValue::UNIT_MM).format(0, true),
                                                               CValue(40.6, CValue::UNIT_MM).format(0, true)}));
    ASSERT_NE(left->m_resultCtrls[0], nullptr);
    EXPECT_EQ(r.controls(L"[value]").front()->readOnly, 1);
    EXPECT_NE(right->m_rangeStatic, nullptr);
    EXPECT_EQ(left->m_rangeStatic, nullptr);
    // The ratio line moves the next row down by the same 30 as a single row does, though it holds
    // two measurements.
    EXPECT_EQ(r.probe.rowTop(), 30);
    // Unlike addRowOB(), the ratio line adds neither side to the output order.
    EXPECT_TRUE(r.probe.orderedOutput().empty());
}

TEST(ObstetricRows, ChangingTheMethodSelectorRecomputesTheRowAndTheGestationalAge)
{
    ObstetricRig r;
    CXMLSettings::SetAuthorTableValue(L"OB_CALC_BPD", L"Hadlock");
    CMeasurementValue& first = r.add(L"Fetal", L"OB_BPD", 52);
    r.addTo(first, 58, 1);
    MmtCtrlInfo* row = r.obRow();
    r.probe.addRowOB(r.nextId, r.rig.page, row);
    CValue average = r.probe.gaAua();
    // The average of 52 and 58 mm is 55 mm, which reads 154 days.
    EXPECT_NEAR(average.convert(CValue::UNIT_DAYS).getValue(), 154, 1e-6);

    row->m_methodCombo->SetCurSel(2); // max
    // Setting the selection from code does not reach the control by itself, so its handler is
    // called directly. The handler reads the new selection, which therefore has to be set first.
    r.control.OnComboChange(0, row->m_methodCombo);
    EXPECT_EQ(r.texts(L"[value]"), std::vector<std::wstring>{CValue(58, CValue::UNIT_MM).format(2, true)});
    CValue largest = r.probe.gaAua();
    // 58 mm reads 162.4 days.
    EXPECT_NEAR(largest.convert(CValue::UNIT_DAYS).getValue(), 162.4, 1e-6);
    EXPECT_EQ(r.texts(L"[ob_mmt_age]"), std::vector<std::wstring>{row->RowAge().format(2, true)});
}

TEST(ObstetricRows, AnEarlySacIsDatedOnlyWhileTheSacsAgeCalculationSolves)
{
    ObstetricRig r;
    r.scratch.folder.write("ObTables/early.xml", R"(<tables author="Early">
  <table type="age" name="GS" unit="mm" ageunit="days" range="stddev" stddevrange="2"><data>
    <point><mmt>10</mmt><ga>35</ga><sd>2</sd></point><point><mmt>30</mmt><ga>55</ga><sd>2</sd></point>
  </data></table></tables>)");
    // The constructor loaded the tables before early.xml existed, so they are loaded again.
    r.ages.Load(true);
    r.add(L"Fetal", L"OB_EARLYOB_GS", 20);
    MmtCtrlInfo* row = r.obRow();
    // This test never calls addRowOB(), so the author and value that ComputeGA() works from are
    // filled in by hand.
    row->m_author = L"Early";
    row->m_lastValue = CValue(20, CValue::UNIT_MM);

    struct Case {
        const char* calculations;
        double days;
    };
    // The first two cases, with no calculation and with one whose reference does not resolve,
    // expect no age. In the third the formula is the constant 45, which is also the table's
    // reading: 20 mm lies midway between 10 mm at 35 days and 30 mm at 55. The raw strings need
    // the x delimiter because "GA(GS)" contains the sequence that would end a plain one.
    const Case cases[] = {
        {"<calculations/>", 0},
        {R"x(<calculations><calc id="OB_GS_GA__USER" name="GA(GS)" unit="days"><formula>[NOPE.X]</formula></calc>
            </calculations>)x",
         0},
        {R"x(<calculations><calc id="OB_GS_GA__USER" name="GA(GS)" unit="days"><formula>45</formula></calc>
            </calculations>)x",
         45},
    };
    for (const Case& c : cases) {
        r.scratch.settings("calculations.xml", c.calculations);
        r.collection.m_calculations.Load();
        // The order matters: the settings file is written, the calculations are loaded from it,
        // and only then is the row's age computed anew.
        row->ComputeGA(r.ages);
        CValue age = row->RowAge();
        // An age of 0 means that there is none, so it is compared as it stands and not converted
        // to days.
        EXPECT_NEAR(age.getValue() == 0 ? 0.0 : age.convert(CValue::UNIT_DAYS).getValue(), c.days, 1e-6)
            << c.calculations;
        CString range;
        range = row->FormatRange(2, CValue::UNIT_UNKNOWN, L"none");
        // An empty text and the "none" passed in both count as no range, which must go together
        // with having no age.
        EXPECT_EQ(range.IsEmpty() || range == L"none", c.days == 0) << c.calculations;
    }
}

TEST(ObstetricRows, TheAuaBoxAndTheStudyWideAgeFollowTheCheckedRows)
{
    ObstetricRig r;
    CXMLSettings::SetAuthorTableValue(L"OB_CALC_BPD", L"Hadlock");
    CMeasurementValue& first = r.add(L"Fetal", L"OB_BPD", 52);
    r.addTo(first, 58, 1);
    // The whole study's age needs no row of the section.
    const CValue before = r.probe.gaAua();
    // Works from the stored measurements: it returns 154 days while no row has been filed, and
    // leaves the section's own age as it was.
    CValue whole = r.control.RefreshGAfromAUA();
    EXPECT_NEAR(whole.convert(CValue::UNIT_DAYS).getValue(), 154, 1e-6);
    EXPECT_EQ(r.probe.gaAua().getValue(), before.getValue());
    EXPECT_TRUE(r.probe.rows().empty());

    MmtCtrlInfo* row = r.obRow();
    r.probe.addRowOB(r.nextId, r.rig.page, row);
    // The handler writes the averaged age into this control, so it must be on the page before the
    // first click.
    r.rig.page->AddStatic(10, CRect(10, 500, 100, 520), L"[GA_AUA]", L"[GA_AUA]", L"", 0, 0, 0, 0, 1);
    const auto shownAua = [&] { return r.texts(L"[GA_AUA]").front(); };
    // SetCheck() only changes the box, so the click handler is called afterwards and finds the new
    // state. With its only row unchecked, the average has nothing to work from: the text is empty
    // and the age is 0.
    row->m_auaCheck->SetCheck(BST_UNCHECKED);
    r.control.OnButtonClicked(row->m_auaCheck->GetDlgCtrlID(), row->m_auaCheck);
    EXPECT_EQ(shownAua(), L"");
    EXPECT_EQ(r.probe.gaAua().getValue(), 0.0);
    row->m_auaCheck->SetCheck(BST_CHECKED);
    r.control.OnButtonClicked(row->m_auaCheck->GetDlgCtrlID(), row->m_auaCheck);
    EXPECT_EQ(shownAua(), r.probe.gaAua().format(2, true));
    CValue aua = r.probe.gaAua();
    EXPECT_NEAR(aua.convert(CValue::UNIT_DAYS).getValue(), 154, 1e-6);
}
