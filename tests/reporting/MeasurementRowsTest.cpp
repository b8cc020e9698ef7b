/*
 * Checks the lines that the section puts on a report page, with their texts, places, ids and print
 * settings, and the state each line leaves behind. Measurements are added to the rig and turned
 * into rows by fileStack(), while calculated rows come from addCalculation(). A row is then drawn
 * through the probe and its controls are found again by tag. The control id and the row top are
 * carried from one call to the next, so a row that is not drawn must leave the top alone. The last
 * two tests ask rows for a range text or validity without drawing them.
 */
#include "MeasurementControlRig.h"

#include "Measurements/MeasurementSettings.h"
#include "sysutil/sysutil.h"

#include <gtest/gtest.h>

namespace {

const wchar_t* const kRowResultTags[] = {L"[mmt1]", L"[mmt2]", L"[mmt3]", L"[mmt4]", L"[mmt5]", L"[mmt6]"};

std::vector<std::wstring> rowResultTexts(MeasurementControlRig& r)
{
    std::vector<std::wstring> all;
    for (const wchar_t* tag : kRowResultTags) {
        const auto texts = r.texts(tag);
        all.push_back(texts.empty() ? L"<none>" : texts.back());
    }
    return all;
}

} // namespace

TEST(MeasurementRows, AGeneralRowShowsItsLastSixResultsAndTheirValue)
{
    struct Case {
        int results;
        std::vector<std::wstring> columns;
        std::array<int, 6> indexes;
        const wchar_t* value;
    };
    // With results 1 to 8 the columns show 3 to 8, the indexes are 2 to 7 and the mean is 33 / 6 =
    // 5.50. With two results the columns fill from the left, and -1 marks a column without a
    // result.
    const Case cases[] = {
        {8, {L"3.00", L"4.00", L"5.00", L"6.00", L"7.00", L"8.00"}, {2, 3, 4, 5, 6, 7}, L"5.50mm"},
        {2, {L"1.00", L"2.00", L"", L"", L"", L""}, {0, 1, -1, -1, -1, -1}, L"1.50mm"},
    };
    for (const Case& c : cases) {
        MeasurementControlRig r;
        CMeasurementValue& first = r.add(L"Abdomen", L"ABD_KIDNEY", 1);
        for (int i = 2; i <= c.results; ++i)
            r.addTo(first, i, i - 1);
        r.fileStack();
        MmtCtrlInfo* row = r.probe.rows().front();
        int id = 500;
        r.probe.rowTop() = 40;
        r.probe.addRowGen(id, r.rig.page, row, 1, 1);
        EXPECT_EQ(rowResultTexts(r), c.columns) << c.results;
        EXPECT_EQ(row->m_resultIndex, c.indexes) << c.results;
        EXPECT_EQ(r.texts(L"[value]"), std::vector<std::wstring>{c.value});
        EXPECT_EQ(r.texts(L"[mmt_name]"), std::vector<std::wstring>{L"Length"});
        // Nine ids are used: the name, the method selector, the value and six result fields.
        EXPECT_EQ(id, 509);
        // A line is 25 high and the next one starts 30 below it, so 40 becomes 70.
        EXPECT_EQ(r.probe.rowTop(), 70);
        const _controlData* m1 = r.controls(L"[mmt1]").front();
        EXPECT_EQ(m1->rect, CRect(200, 40, 280, 65));
        EXPECT_EQ(m1->printSetting, 0x11);
        EXPECT_EQ(m1->generated, 1);
        // A column without a result is read-only, since there is no value that typing could
        // change. The sixth is filled just in the case of eight results.
        EXPECT_EQ(r.controls(L"[mmt6]").front()->readOnly, c.results == 8 ? 0 : 1);
        const auto* method = dynamic_cast<CCustomCombo*>(r.controls(L"[method_combo]").front()->wnd);
        ASSERT_NE(method, nullptr);
        ASSERT_EQ(method->GetCount(), 4);
        EXPECT_EQ(method->GetLBText(method->GetCurSel()), L"avg");
        EXPECT_EQ(r.probe.orderedOutput(), MmtCtrlInfoArray{row});
    }
}

TEST(MeasurementRows, ANullResultIsEmptyAndAnEditedOneIsMarked)
{
    MeasurementControlRig r;
    CMeasurementValue& first = r.add(L"Abdomen", L"ABD_KIDNEY", 10);
    r.addTo(first, 11, 1).setNull(true);
    r.addTo(first, 12.5, 2).setModifiedByUser(true);
    r.fileStack();
    int id = 500;
    r.probe.addRowGen(id, r.rig.page, r.probe.rows().front(), 0, 1);
    // The null result keeps its column, so 12.50 stays in the third. The star marks a value
    // changed by the user.
    EXPECT_EQ(rowResultTexts(r), (std::vector<std::wstring>{L"10.00", L"", L"12.50*", L"", L"", L""}));
    // The null result does not count for the mean.
    EXPECT_EQ(r.texts(L"[value]"), std::vector<std::wstring>{L"11.25mm"});
    // Follows the 0 passed to addRowGen as its fourth argument; the test above passes 1 there and
    // gets a print setting.
    EXPECT_EQ(r.controls(L"[mmt1]").front()->printSetting, 0);
}

TEST(MeasurementRows, ADefaultMethodOtherThanTheMeanIsRemembered)
{
    MeasurementControlRig r;
    CMeasurementValue& first = r.add(L"Carotid", L"RT_ICA_VELOCITY", -90);
    r.addTo(first, 60, 1);
    r.add(L"Abdomen", L"ABD_KIDNEY", 10);
    r.fileStack();
    MmtCtrlInfo* vessel = r.probe.rows()[0];
    MmtCtrlInfo* kidney = r.probe.rows()[1];
    // Has to come before the rows are drawn, because the application decides which methods the
    // selectors offer.
    r.collection.m_packages.SetApp(4);
    int id = 500;
    r.probe.addRowGen(id, r.rig.page, vessel, 1, 6);
    r.probe.addRowGen(id, r.rig.page, kidney, 1, 1);
    const auto& methods = CMeasurementCollection::m_methodList;
    // Just the vessel row is stored, with its method 6. The kidney row was drawn with 1, the mean,
    // which is the default and needs no entry.
    ASSERT_EQ(methods.size(), 1u);
    EXPECT_EQ(methods.at(vessel->GetUID(L'_')), 6);
    // The largest magnitude keeps its sign.
    EXPECT_EQ(r.texts(L"[value]").front(), L"-90.00cm/s");
    EXPECT_EQ(vessel->m_lastValue.getValue(), -90);
    // While the vascular application is selected, min and max are by magnitude.
    const auto* method = dynamic_cast<CCustomCombo*>(vessel->m_methodCombo);
    ASSERT_NE(method, nullptr);
    EXPECT_EQ(method->GetLBText(method->GetCurSel()), L"max");
    // The second entry carries 5, the smallest by magnitude, where a plain minimum would be 2.
    EXPECT_EQ(method->GetItemData(1), 5);
}

TEST(MeasurementRows, AHeartRateRowOfTheCardiacReportSetsTheMeasuredRateWithoutALine)
{
    MeasurementControlRig r;
    CMeasurementValue& first = r.add(L"TV (Doppler)", L"CARDIAC_HR", 71.4);
    r.addTo(first, 72.6, 1);
    r.fileStack();
    r.probe.appId() = 7;
    r.probe.rowTop() = 100;
    int id = 500;
    r.probe.addRowGen(id, r.rig.page, r.probe.rows().front(), 1, 1);
    // 72.6 is rounded to 73. The mean of 71.4 and 72.6 would have given 72.
    EXPECT_EQ(r.probe.measuredHr(), 73);
    // The row is used up by the rate: no control is made and the top stays at 100, yet the row
    // still goes into the output list.
    EXPECT_EQ(r.rig.page->GetControlCount(), 0);
    EXPECT_EQ(r.probe.rowTop(), 100);
    EXPECT_EQ(r.probe.orderedOutput(), MmtCtrlInfoArray{r.probe.rows().front()});
}

TEST(MeasurementRows, TheRightAtrialPressureIsAddedToRVSPAndFollowsItsEdit)
{
    MeasurementControlRig r;
    r.probe.report() = &r.rig.report;
    const CToolItem item(L"RVSP", L"RVSP", CValue::UNIT_MMHG, true);
    r.probe.addCalculation(r.calculation(L"CARDIAC_RVSP"), &item, L"TV (Doppler)", r.probe.cardiacCalcRows());
    int id = 500;
    r.probe.addRowGen(id, r.rig.page, r.probe.cardiacCalcRows().front(), 1, 1);
    // The 45 already holds the pressure of 10 that the RAP line shows below, so the calculation
    // itself gives 35. A calculation has no single results, and the same figure stands in all six
    // columns.
    EXPECT_EQ(rowResultTexts(r), std::vector<std::wstring>(6, L"45.00"));
    EXPECT_EQ(r.texts(L"[value]"), std::vector<std::wstring>{L"45.00mmHg"});
    // Set by drawing the RVSP row, and so known before the RAP line is added.
    EXPECT_EQ(r.probe.rapUsed(), 1);

    r.probe.addRowRAP(id, r.rig.page, 1);
    const _controlData* edit = r.controls(L"[rap_edit]").front();
    EXPECT_EQ(CReportPageWnd::GetControlText(*edit), L"10");
    EXPECT_EQ(edit->printSetting, 1);
    EXPECT_EQ(edit->readOnly, 0);
    EXPECT_EQ(r.texts(L"[rap]"), std::vector<std::wstring>{L"RAP"});
    // The pressure is no measurement in the collection, so the section makes a row for it and
    // keeps that row itself. This lets it appear in the output list like any other.
    ASSERT_EQ(r.probe.ownedRows().size(), 1u);
    const MmtCtrlInfo* rapRow = r.probe.ownedRows().front();
    EXPECT_EQ(rapRow->m_packageName, L"TV (Doppler)");
    EXPECT_EQ(rapRow->m_lastValue.getValue(), 10);
    EXPECT_EQ(r.probe.orderedOutput().back(), rapRow);

    edit->wnd->SetWindowText(L"12");
    // The edit takes effect when its window is passed in, and 1 means it was recognised. The new
    // pressure is stored in the settings too, and the RVSP texts become 35 + 12 = 47.
    EXPECT_EQ(r.control.UpdateRVSP(edit->wnd), 1);
    EXPECT_EQ(r.probe.rap(), 12);
    EXPECT_EQ(sysutil::GetProfileIntW(kMeasurementSettings, L"RAP", 0), 12);
    EXPECT_EQ(rowResultTexts(r), std::vector<std::wstring>(6, L"47.00"));
    EXPECT_EQ(r.texts(L"[value]"), std::vector<std::wstring>{L"47.00mmHg"});
    // Any other edit is not the RAP edit.
    EXPECT_EQ(r.control.UpdateRVSP(r.controls(L"[mmt1]").front()->wnd), 0);
    EXPECT_EQ(r.control.UpdateRVSP(nullptr), 0);
}

TEST(MeasurementRows, CalculationRowsShowFolliclesAsDashesAndLeaveOutThoseThatNeverSolve)
{
    MeasurementControlRig r;
    const CToolItem item(L"F", L"Follicle", CValue::UNIT_MM, true);
    r.probe.addCalculation(r.calculation(L"GYN_FOLLICLE_AVGDIST"), &item, L"Follicles", r.probe.cardiacCalcRows());
    r.probe.addCalculation(r.calculation(L"ABD_NOWHERE"), &item, L"Abdomen", r.probe.cardiacCalcRows());
    int id = 500;
    r.probe.rowTop() = 40;
    // The row that cannot be solved is drawn first. Any control, moved top or output entry found
    // here could come from nothing else.
    r.probe.addRowGen(id, r.rig.page, r.probe.cardiacCalcRows()[1], 1, 1);
    EXPECT_EQ(r.rig.page->GetControlCount(), 0);
    EXPECT_EQ(r.probe.rowTop(), 40);
    EXPECT_TRUE(r.probe.orderedOutput().empty());

    r.probe.addRowGen(id, r.rig.page, r.probe.cardiacCalcRows()[0], 1, 1);
    // The dashes replace the columns alone; the calculated value of 12.00mm is still shown.
    EXPECT_EQ(rowResultTexts(r), std::vector<std::wstring>(6, L"-"));
    EXPECT_EQ(r.texts(L"[value]"), std::vector<std::wstring>{L"12.00mm"});
    // Starts at 40, so the row left out above caused no gap.
    EXPECT_EQ(r.controls(L"[mmt_name]").front()->rect, CRect(10, 40, 140, 65));
    EXPECT_EQ(r.controls(L"[mmt1]").front()->readOnly, 1);
    EXPECT_EQ(r.probe.rowTop(), 70);
}

TEST(MeasurementRows, VascularVelocitiesGetSelectionRadiosAndDiametersTheirPrefix)
{
    MeasurementControlRig r;
    r.add(L"Carotid", L"RT_ICA_VELOCITY", 80);
    r.add(L"Carotid", L"RT_ICA_DIST", 70);
    r.add(L"Carotid", L"RT_CCA_DIAM", 6);
    r.fileStack();
    MmtCtrlInfoArray& rows = r.probe.rows();
    int id = 500;
    r.probe.rowTop() = 100;
    // Puts two rows side by side on one line. A null second row, as in the next call, leaves the
    // right half free.
    r.probe.addRowGenNormalRadio(id, r.rig.page, rows[0], rows[2]);
    r.probe.addRowGenNormalRadio(id, r.rig.page, rows[1], nullptr);
    EXPECT_EQ(r.texts(L"[mmt_name]"), (std::vector<std::wstring>{L"Rt ICA PSV", L"Rt CCA D ", L"Rt ICA Dist PSV"}));
    EXPECT_EQ(r.texts(L"[value]"), (std::vector<std::wstring>{L"80.00cm/s", L"6.00mm", L"70.00cm/s"}));
    const auto radios = r.controls(L"ICA PSV");
    ASSERT_EQ(radios.size(), 1u);
    // The second tag holds the package and the tool, which tells the radios of different vessels
    // apart.
    EXPECT_EQ(radios[0]->tag2, L"Carotid - Rt ICA");
    EXPECT_EQ(radios[0]->rect, CRect(25, 100, 45, 125));
    EXPECT_EQ(radios[0]->printSetting, 1);
    // Of the three rows just the one with the id RT_ICA_VELOCITY has a radio in this list.
    EXPECT_EQ(r.probe.rtRadios(), std::vector<_controlData*>{const_cast<_controlData*>(radios[0])});
    EXPECT_TRUE(r.probe.ltRadios().empty());
    EXPECT_EQ(r.controls(L"[mmt_name]")[1]->rect, CRect(400, 100, 540, 125));
    EXPECT_EQ(rows[0]->m_resultCtrls[0]->GetWindowText(), L"80.00cm/s");
    EXPECT_EQ(r.probe.pairedOutput().size(), 2u);
    // Two lines of 30 each were used, however many rows they hold: 100 + 2 * 30 = 160.
    EXPECT_EQ(r.probe.rowTop(), 160);
}

TEST(MeasurementRows, TheRangeTextNeedsAnAgeAndAProperRange)
{
    MeasurementControlRig r;
    r.add(L"Abdomen", L"ABD_KIDNEY", 10);
    r.fileStack();
    MmtCtrlInfo& row = *r.probe.rows().front();
    struct Case {
        double age;
        double low;
        double high;
        CValue::UnitType unit;
        const wchar_t* text;
    };
    // The limits are given in cm, so 1 to 2 becomes 10.0 to 20.0 in mm, while an unknown unit
    // leaves them in cm. The fallback text appears when the age is 0, when the low limit is
    // negative, and when it is equal to or above the high one.
    const Case cases[] = {
        {20, 1, 2, CValue::UNIT_MM, L"10.0mm - 20.0mm"}, {20, 1, 2, CValue::UNIT_UNKNOWN, L"1.0cm - 2.0cm"},
        {0, 1, 2, CValue::UNIT_MM, L"***"},              {20, 2, 2, CValue::UNIT_MM, L"***"},
        {20, -1, 2, CValue::UNIT_MM, L"***"},            {20, 3, 2, CValue::UNIT_MM, L"***"},
    };
    for (const Case& c : cases) {
        row.m_age = CValue(c.age, CValue::UNIT_WEEKS);
        row.m_rangeLow = CValue(c.low, CValue::UNIT_CM);
        row.m_rangeHigh = CValue(c.high, CValue::UNIT_CM);
        CString text;
        text = row.FormatRange(1, c.unit, L"***");
        EXPECT_EQ(text, c.text) << c.age << " " << c.low << " " << c.high;
    }
    EXPECT_EQ(row.RowAge().getValue(), 20);
}

TEST(MeasurementRows, ACalculationIsValidWhenItSolvesInOneOfItsColumns)
{
    MeasurementControlRig r;
    const CToolItem item(L"X", L"X", CValue::UNIT_MM, true);
    MmtCtrlInfoArray& rows = r.probe.cardiacCalcRows();
    r.probe.addCalculation(r.calculation(L"CARDIAC_RVSP"), &item, L"TV (Doppler)", rows);
    r.probe.addCalculation(r.calculation(L"ABD_NOWHERE"), &item, L"Abdomen", rows);
    EXPECT_EQ(r.control.IsCalcValid(rows[0]), 1);
    EXPECT_EQ(r.control.IsCalcValid(rows[1]), 0);
    // A null row counts as not valid and is no error.
    EXPECT_EQ(r.control.IsCalcValid(nullptr), 0);
}
