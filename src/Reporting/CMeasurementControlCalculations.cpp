/*
 * Refreshes what the report shows for calculation rows and for the estimated fetal weight, using
 * the methods and formulas now chosen in its selectors. UpdateCalculations solves the filed rows
 * again and writes the results straight into their controls. UpdateEFW solves the chosen weight
 * formula, keeps the result in m_efw and m_efwRange, fills the report's tags and then hands the
 * weight to UpdateEFWGrowth and UpdateEFWAge. Those two each look for their own selector and read
 * the age or percentile from m_ratioTables.
 */
#include "Reporting/CMeasurementControl.h"

#include "Measurements/CCalculation.h"
#include "Measurements/CMeasurementCollection.h"
#include "Measurements/CMeasurementsApp.h"
#include "Measurements/COBTable.h"
#include "Reporting/CCustomEdit.h"
#include "Reporting/CCustomStatic.h"
#include "Reporting/CReportWnd.h"
#include "Reporting/_controlData.h"
#include "platform/gui/CComboBox.h"
#include "sysutil/sysutil.h"

#include <string>

namespace {

constexpr const wchar_t* kReportingSettings = L"Settings\\Reporting";

bool IsObRatio(const MmtCtrlInfo& row)
{
    for (const wchar_t* id : {L"OB_FLAC_RATIO", L"OB_FLBPD_RATIO", L"OB_FLHC_RATIO", L"OB_HCAC_RATIO", L"OB_CIHC_RATIO"})
        if (row.m_id.str() == id)
            return true;
    return false;
}

// Gives an empty string for a null combo, which is also what the callers' dynamic_cast yields for
// another kind of control, and when nothing is selected.
CString EfwComboChoice(const CComboBox* combo)
{
    const int at = combo ? combo->GetCurSel() : -1;
    return at >= 0 ? CString(combo->GetLBText(at)) : CString();
}

} // namespace

// Method 1 is never added but does overwrite: choosing 3 adds an entry, and going back to 1 sets
// that entry to 1 instead of erasing it.
void CMeasurementControl::RememberMethod(const MmtCtrlInfo& row, int method)
{
    // The mean is what a row shows unasked; it needs no entry of its own.
    auto& methods = CMeasurementCollection::m_methodList;
    const CString key = row.GetUID(L'_');
    const auto known = methods.find(key);
    if (known != methods.end())
        known->second = method;
    else if (method != 1)
        methods[key] = method;
}

CString CMeasurementControl::GetMethodText(int method) const
{
    const auto found = CMeasurementCollection::m_mapMethods.find(method);
    return found == CMeasurementCollection::m_mapMethods.end() ? CString() : found->second;
}

void CMeasurementControl::UpdateCalculations()
{
    const KeptValuesScope update(CMeasurementsApp::instance().m_parserMgr);
    // Only the pointers are copied, so the loop still updates the filed rows themselves.
    MmtCtrlInfoArray rows = m_cardiacCalcRows;
    rows.insert(rows.end(), m_vascularCalcRows.begin(), m_vascularCalcRows.end());
    rows.insert(rows.end(), m_obCalcRows.begin(), m_obCalcRows.end());
    for (MmtCtrlInfo* row : rows) {
        if (!row || !row->IsCalcRow())
            continue;
        if (IsObRatio(*row)) {
            row->ComputeRatioRange(*m_ratioTables, m_gaLmp);
            CValue value;
            row->ComputeValue(value, 1, MmtCtrlInfo::kColumns, row->ToolUnit());
            if (value.getValue() == 0 || value.getUnit() == 0)
                continue;
            // The value's unit decides the decimals of both range and result, so the value has to
            // be computed before either is formatted.
            const int decimals = value.getUnit() == CValue::UNIT_RATIO ? 2 : 0;
            SetControlText(row->m_rangeStatic, row->FormatRange(decimals, value.getUnit(), L"***"));
            SetControlText(row->m_resultCtrls[0], CString(value.format(static_cast<unsigned int>(decimals), true)));
            continue;
        }
        std::array<CString, MmtCtrlInfo::kColumns> texts;
        if (!CalcColumnTexts(*row, texts))
            continue;
        const int method = row->GetSelectedMethod();
        RememberMethod(*row, method);
        CValue value;
        row->ComputeValue(value, method, MmtCtrlInfo::kColumns, row->ToolUnit());
        // The column texts already include the RAP for RVSP rows, so only the summary value needs
        // it added here.
        SetControlText(row->m_valueCtrl,
                       CString(WithRap(*row, value).format(static_cast<unsigned int>(row->ToolPrecision()), true)));
        for (std::size_t i = 0; i < texts.size(); ++i)
            SetControlText(row->m_resultCtrls[i], texts[i]);
    }
}

bool CMeasurementControl::UpdateEFW()
{
    const _controlData* control = m_report ? m_report->GetControl(L"[EFW_COMBO]") : nullptr;
    if (!control)
        return false;
    const CValue::UnitType unit = CValue::UnitFromString(
        sysutil::GetProfileStringW(kReportingSettings, L"EFWUnit", L"g").c_str());
    // The whole name must match: a choice "A 1" looks for the calculation named "EFW(A 1)".
    const CString key = L"EFW(" + EfwComboChoice(dynamic_cast<const CComboBox*>(control->wnd)) + L")";
    CValue efw;
    CString text;
    m_efwRange = CString();
    const CCalculation* found = nullptr;
    if (m_collection)
        for (const auto& entry : m_collection->m_calculations.GetCalulations())
            if (entry.second && CString(entry.second->getName()) == key)
                found = entry.second;
    if (found) {
        // The row methods are set on a local copy, not on the collection's own entry.
        CCalculation calculation(*found);
        for (const MmtCtrlInfo* row : m_rows)
            if (row && row->m_isOb)
                calculation.setMethod(row->m_id.str(), GetMethodText(row->GetSelectedMethod()).str(), 0);
        std::wstring error;
        const int fetus = m_collection ? m_collection->GetCurrentFetus() : 0;
        if (calculation.solve(efw, error, fetus, 0)) {
            efw.convert(unit);
            text = CString(efw.format(2, true));
        } else {
            // On failure the solver's message takes the place of the weight, unless it contains
            // "INF:", which leaves the text blank.
            efw = CValue();
            text = CString(error);
        }
        if (text.Find(L"INF:") >= 0)
            text = CString();
        CValue range = COBTable::GetEFWRange(key, efw);
        if (range.getValue() > 0)
            m_efwRange = L"\u00b1" + CString(range.convert(unit).format(2, true));
    }
    m_efw = efw;
    // m_report needs no check here, because a control was found through it above.
    m_report->ReplaceTag(L"[EFW_VALUE]", text, 0);
    m_report->ReplaceTag(L"[EFW_RANGE]", m_efwRange, 0);
    UpdateGraphPage();
    UpdateEFWGrowth(efw);
    UpdateEFWAge(efw);
    // True means that the selector exists, even when no weight could be solved.
    return true;
}

void CMeasurementControl::UpdateEFWAge(const CValue& efw)
{
    const _controlData* control = m_report ? m_report->GetControl(L"[EFW_COMBO]") : nullptr;
    if (!control)
        return;
    CString author = EfwComboChoice(dynamic_cast<const CComboBox*>(control->wnd));
    author.TrimLeft();
    // The age lookup takes only the first word of the choice: "A 1" becomes "A", while a choice
    // without a blank stays whole.
    if (const int blank = author.Find(L' '); blank >= 0)
        author = author.Left(blank);
    CValue low;
    CValue high;
    CValue age = m_ratioTables->GetValue(L"EFW", efw, author.str().c_str(), &low, &high, true);
    age.convert(CValue::UNIT_WEEKS);
    m_report->ReplaceTag(L"[EFW_AGE]", age.getValue() != 0 ? CString(age.format(0, true)) : CString(), 0);
    m_report->ReplaceTag(L"[EFW_AGERANGE]", CString(), 0);
}

void CMeasurementControl::UpdateEFWGrowth(const CValue& efw)
{
    const _controlData* control = m_report ? m_report->GetControl(L"[EFW_GROWTH_AUTHOR]") : nullptr;
    if (!control || efw.getValue() <= 0)
        return;
    const CString author = EfwComboChoice(dynamic_cast<const CComboBox*>(control->wnd));
    const CValue p = m_ratioTables->GetPercentile(author.str().c_str(), L"EFW", m_gaLmp, efw);
    CString text = L"N/A";
    // A percentile of exactly 0 counts as no result and leaves "N/A".
    if (p.getValue() != 0) {
        CValue low;
        CValue high;
        m_ratioTables->GetRangeText(L"EFW", author.str().c_str(), &low, &high);
        // Percentile and bounds come as fractions; they read as per cent.
        const auto percent = [](CValue value) { return CString(value.convert(CValue::UNIT_PERCENT).format(0, true)); };
        // With bounds 0.1 and 0.9, 0.95 reads as above 90 per cent, 0.05 as below 10, and 0.5 as
        // 50. The lambda converts its own copy, so the comparisons still work on fractions.
        if (p.getValue() > high.getValue())
            text = L">" + percent(high);
        else if (p.getValue() < low.getValue())
            text = L"<" + percent(low);
        else
            text = percent(p);
    }
    m_report->ReplaceTag(L"[EFW_GROWTH]", text, 0);
}
