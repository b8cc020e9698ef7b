/*
 * Solves the estimated fetal weight for the selected exam and runs the value field with its unit
 * list. updateValueField fills both for the selected row, unitSelected converts the typed text in
 * place, and setMeasurement hands the number to the measurements provider, so a unit change alone
 * alters only the field. The weight is solved from the formulas of the shared measurement
 * collection, for the fetus the provider shows.
 */
#include "Patient/CFetalTrendDlg.h"

#include "Measurements/CCalculation.h"
#include "Measurements/CMeasurementCollection.h"
#include "Patient/FetalTrendExams.h"
#include "Patient/FetalTrendMeasurements.h"

#include <algorithm>
#include <array>
#include <cwchar>
#include <cwctype>
#include <set>
#include <string>
#include <vector>

// The value field, its units and the estimated weight of the fetal trend.

namespace {

constexpr std::array<const wchar_t*, 7> kEFWInputs = {
    L"OB_FETAL_BIOMETRY_BPD", L"OB_FETAL_BIOMETRY_AC",   L"OB_FETAL_BIOMETRY_FL",  L"OB_FETAL_BIOMETRY_HC",
    L"OB_FETAL_BIOMETRY_TTD", L"OB_FETAL_BIOMETRY_APTD", L"OB_FETAL_BIOMETRY_FTA",
};

// The EFW formula averaged over every input, solved for the fetus.
CValue solveEFW(const CCalculation& formula, int fetus)
{
    // The averaging is set on a copy because the formula passed in belongs to the collection. The
    // error text is dropped, so callers judge the outcome by the value alone.
    CCalculation averaged = formula;
    for (const wchar_t* input : kEFWInputs)
        averaged.setMethod(input, L"AVG", 0);
    CValue result(0.0, CValue::UNIT_G);
    std::wstring error;
    averaged.solve(result, error, fetus, -1);
    return result;
}

// Counts the characters after the point: "12.50" has 5 with the point at index 2, so 5 - 2 - 1 =
// 2; "12" and "12." both give 0.
int decimalsTyped(const std::wstring& text)
{
    const std::size_t point = text.find(L'.');
    return point == std::wstring::npos ? 0 : static_cast<int>(text.size() - point - 1);
}

bool lessNoCase(const std::wstring& a, const std::wstring& b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](wchar_t x, wchar_t y) {
        return std::towlower(x) < std::towlower(y);
    });
}

} // namespace

CValue CFetalTrendDlg::ComputeEFW() const
{
    CValue result(0.0, CValue::UNIT_G);
    const int exam = selectedExam();
    CMeasurementCollection* collection = CMeasurementCollection::getCollection();
    if (exam < 0 || m_efwRow < 0 || !collection || m_examsProvider->GetValue(exam, 1).text() != L"No")
        return result;
    CCalculationCollection::CalculationMap formulas;
    collection->m_calculations.GetEFWCalculations(formulas);
    const int fetus = m_measurementsProvider->GetFetus();
    const auto configured = formulas.find(m_efwId);
    if (configured != formulas.end() && configured->second)
        result = solveEFW(*configured->second, fetus);
    // Any non-zero weight from the configured formula is final. Otherwise the formulas are tried
    // in map order until one gives more than 0 g.
    if (result.getValue() != 0)
        return result;
    for (const auto& [id, formula] : formulas) {
        if (!formula)
            continue;
        result = solveEFW(*formula, fetus);
        if (result.getValue() > 0)
            break;
    }
    return result;
}

void CFetalTrendDlg::updateValueField()
{
    // Cleared before the checks, so without a selected row or an editable exam the field ends up
    // empty and the list has no selection, which makes unitSelected and setMeasurement return
    // early.
    m_units.ResetContent();
    m_value.clear();
    const int row = selectedMeasurement();
    if (row >= 0 && IsEditable() && m_measurementsProvider) {
        std::wstring text;
        const CValue value = m_measurementsProvider->GetMeasurementValue(row, text);
        std::set<CValue::UnitType> units;
        CValue::canConvertTo(value.getUnit(), units);
        // Adding the value's own unit keeps it in the list whatever canConvertTo returns; the set
        // absorbs a duplicate.
        units.insert(value.getUnit());
        std::vector<std::wstring> names;
        for (CValue::UnitType unit : units)
            names.emplace_back(CValue::StringFromUnit(unit));
        std::sort(names.begin(), names.end(), lessNoCase);
        for (const std::wstring& name : names)
            m_units.AddString(name.c_str());
        // The unit's own entry, not one that merely begins like it.
        const auto own = std::find(names.begin(), names.end(), CValue::StringFromUnit(value.getUnit()));
        m_units.SetCurSel(own == names.end() ? 0 : static_cast<int>(own - names.begin()));
        m_unit = value.getUnit();
        m_value = text.empty() ? value.format(2, false) : std::wstring();
    }
    UpdateData(false);
}

void CFetalTrendDlg::unitSelected()
{
    const int chosen = m_units.GetCurSel();
    if (chosen < 0)
        return;
    UpdateData(true);
    const CValue::UnitType unit = CValue::UnitFromString(m_units.GetLBText(chosen).c_str());
    // m_unit still names the unit the typed number is in, so it must be read here before it takes
    // the new one. For "2.5" going from cm to mm, the value becomes 25 and is formatted with one
    // decimal, as typed.
    CValue value(static_cast<float>(std::wcstof(m_value.c_str(), nullptr)), m_unit);
    value.convert(unit);
    m_unit = unit;
    m_value = value.format(static_cast<unsigned>(decimalsTyped(m_value)), false);
    UpdateData(false);
}

void CFetalTrendDlg::setMeasurement()
{
    UpdateData(true);
    const int row = selectedMeasurement();
    const int chosen = m_units.GetCurSel();
    if (row < 0 || !IsEditable() || chosen < 0)
        return;
    const CValue::UnitType unit = CValue::UnitFromString(m_units.GetLBText(chosen).c_str());
    m_measurementsProvider->SetValue(row, CValue(std::wcstod(m_value.c_str(), nullptr), unit));
    m_measurements.OnDataChanged(-1);
}
