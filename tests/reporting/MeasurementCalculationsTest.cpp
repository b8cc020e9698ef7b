/*
 * Drives the control's recalculation on rows built by hand and reads the outcome back from the
 * page. CalculationRig links the control to the report and gives each row its own controls,
 * prefilled with "keep", so a test can tell a control that was written from one left alone. The
 * first two tests fill the calculation lists and call UpdateCalculations; the third puts tagged
 * labels and a selector on the page and calls OnComboChange. Most numbers come from constant
 * formulas in the rig's fixture, so a measurement is needed only where a formula names one.
 */
#include "MeasurementControlRig.h"

#include "sysutil/sysutil.h"

#include <gtest/gtest.h>

namespace {

struct CalculationRig : MeasurementControlRig {
    CalculationRig() { probe.report() = &rig.report; }
    // A calculation row with a value label, six column edits and a range.
    MmtCtrlInfo* row(const wchar_t* id, CValue::UnitType unit, MmtCtrlInfoArray& into)
    {
        // The id doubles as the item's id and name. The call must append its row to the list,
        // since back() picks it up below.
        const CToolItem item(id, id, unit, true);
        probe.addCalculation(calculation(id), &item, L"Fetal", into);
        MmtCtrlInfo* made = into.back();
        made->m_valueCtrl = rig.page->AddStatic(next++, CRect(0, 0, 50, 20), L"keep", L"[value]", L"", 0, 0, 0, 1, 1);
        for (auto& edit : made->m_resultCtrls)
            edit = rig.page->AddEdit(next++, CRect(0, 0, 50, 20), L"keep", L"[mmt]", L"", 0, 0, 0, 0, 1, 1);
        made->m_rangeStatic = rig.page->AddStatic(next++, CRect(0, 0, 50, 20), L"keep", L"[range]", L"", 0, 0, 0, 1, 1);
        return made;
    }
    // Each control takes a fresh id. A row uses eight (value, six edits, range), so the second row
    // starts at 508.
    int next = 500;
};

} // namespace

TEST(MeasurementCalculations, RowsAreSolvedAgainAndRatiosShowTheirRange)
{
    CMeasurementCollection::m_methodList.clear();
    CalculationRig r;
    // The order of creation fixes the indexes used below: the second [value] label belongs to
    // never and the third [range] label to ratio, whichever list holds the row.
    MmtCtrlInfo* other = r.row(L"OB_OTHER_CALC", CValue::UNIT_MM, r.probe.cardiacCalcRows());
    MmtCtrlInfo* never = r.row(L"ABD_NOWHERE", CValue::UNIT_MM, r.probe.cardiacCalcRows());
    MmtCtrlInfo* ratio = r.row(L"OB_HCAC_RATIO", CValue::UNIT_RATIO, r.probe.obCalcRows());
    MmtCtrlInfo* percent = r.row(L"OB_FLAC_RATIO", CValue::UNIT_PERCENT, r.probe.obCalcRows());
    r.control.UpdateCalculations();

    // The label carries the unit and the column edit only the number: the constant formula 7 reads
    // 7.00mm in one and 7.00 in the other.
    EXPECT_EQ(CReportPageWnd::GetControlText(*r.controls(L"[value]")[0]).str(), L"7.00mm");
    EXPECT_EQ(other->m_resultCtrls[5]->GetWindowText(), L"7.00");
    EXPECT_EQ(other->m_resultIndex[0], 0);
    // The mean needs no remembered method.
    EXPECT_TRUE(CMeasurementCollection::m_methodList.empty());
    // A row that never solves is left as it stood.
    EXPECT_EQ(CReportPageWnd::GetControlText(*r.controls(L"[value]")[1]).str(), L"keep");
    EXPECT_EQ(never->m_resultCtrls[0]->GetWindowText(), L"keep");
    // Ratios read to two places, per cent whole; without a range "***".
    EXPECT_EQ(ratio->m_resultCtrls[0]->GetWindowText(), CValue(1.1, CValue::UNIT_RATIO).format(2, true));
    EXPECT_EQ(percent->m_resultCtrls[0]->GetWindowText(), CValue(21.6, CValue::UNIT_PERCENT).format(0, true));
    EXPECT_EQ(CReportPageWnd::GetControlText(*r.controls(L"[range]")[2]).str(), L"***");
    EXPECT_EQ(ratio->m_resultCtrls[1]->GetWindowText(), L"keep");
}

TEST(MeasurementCalculations, ColumnsThatDoNotSolveShowTheErrorButAMissingStudyInputShowsNothing)
{
    CalculationRig r;
    // The length goes into column 0 and has to be on the stack before the update, as both formulas
    // read it.
    r.addItem(L"Abdomen", L"ABD_KIDNEY", L"L", 10);
    MmtCtrlInfo* measured = r.row(L"ABD_MEASURED", CValue::UNIT_MM, r.probe.cardiacCalcRows());
    MmtCtrlInfo* input = r.row(L"ABD_OR_INPUT", CValue::UNIT_MM, r.probe.cardiacCalcRows());
    r.control.UpdateCalculations();
    // The first column has a length; the others have none, so the second
    // formula asks for a study input there.
    EXPECT_EQ(measured->m_resultCtrls[0]->GetWindowText(), L"10.00");
    EXPECT_EQ(input->m_resultCtrls[0]->GetWindowText(), L"7.00");
    for (std::size_t column = 1; column < MmtCtrlInfo::kColumns; ++column) {
        EXPECT_NE(measured->m_resultCtrls[column]->GetWindowText(), L"") << column;
        EXPECT_NE(measured->m_resultCtrls[column]->GetWindowText(), L"keep") << column;
        EXPECT_EQ(input->m_resultCtrls[column]->GetWindowText(), L"") << column;
    }
}

TEST(MeasurementCalculations, TheFetalWeightFollowsItsFormulaSelectorInTheChosenUnit)
{
    CalculationRig r;
    CReportPageWnd& page = *r.rig.page;
    page.AddStatic(10, CRect(10, 10, 100, 30), L"[EFW_VALUE]", L"[EFW_VALUE]", L"", 0, 0, 0, 0, 1);
    page.AddStatic(11, CRect(10, 40, 100, 60), L"[EFW_RANGE]", L"[EFW_RANGE]", L"", 0, 0, 0, 0, 1);
    const auto text = [&](const wchar_t* tag) { return CReportPageWnd::GetControlText(*r.controls(tag).front()); };

    // Without the formula selector nothing is weighed.
    r.control.OnComboChange(0, nullptr);
    EXPECT_EQ(text(L"[EFW_VALUE]"), L"[EFW_VALUE]");

    sysutil::WriteProfileStringW(L"Settings\\Reporting", L"EFWUnit", L"lbs-oz");
    CCustomCombo* formula = page.AddCombo(12, CRect(10, 70, 100, 90), L"[EFW_COMBO]", L"", 0, 0, 1, 0, 1);
    formula->AddString(L"Shepard");
    formula->AddString(L"Nobody");
    formula->SetCurSel(0);
    r.control.OnComboChange(0, nullptr);
    // The fixture's EFW_SHEPARD is a constant 2000 g, about 4 lb 6.5 oz. It has no sd expression,
    // and the range label ends up empty.
    CValue expected(2000.0, CValue::UNIT_G);
    expected.convert(CValue::UNIT_LBS_OZ);
    EXPECT_EQ(text(L"[EFW_VALUE]"), expected.format(2, true));
    EXPECT_EQ(text(L"[EFW_RANGE]"), L"");

    // A formula the table lacks weighs nothing.
    formula->SetCurSel(1);
    // The label still held the Shepard weight, so this also shows that an old result is cleared.
    r.control.OnComboChange(0, nullptr);
    EXPECT_EQ(text(L"[EFW_VALUE]"), L"");
}
