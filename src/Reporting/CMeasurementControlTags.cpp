#include "Reporting/CMeasurementControl.h"

#include "Measurements/CMeasurementCollection.h"
#include "Measurements/CMeasurementValue.h"
#include "Measurements/COBTable.h"
#include "Presets/CApplication.h"
#include "Reporting/CCustomStatic.h"
#include "Reporting/CReportPageWnd.h"
#include "Reporting/CReportWnd.h"
#include "Reporting/MmtTag.h"
#include "Reporting/_controlData.h"
#include "platform/WideFormat.h"

#include <cwchar>
#include <memory>
#include <string>
#include <vector>

namespace {

// The method a field tag names: MIN, MAX and LAST, anything else the mean.
int FieldTagMethod(const std::wstring& text)
{
    if (text == L"MIN")
        return 2;
    if (text == L"MAX")
        return 3;
    if (text == L"LAST")
        return 4;
    return 1;
}

CString Underscored(CString text)
{
    text.Replace(L".", L"_");
    return text;
}

// A field tag split at its first four dots: application, package, tool,
// name and method. False for fewer than four.
bool SplitFieldTag(CString tag, std::vector<std::wstring>& parts)
{
    tag.Remove(L'[');
    tag.Remove(L']');
    const std::wstring text = tag.str();
    parts.clear();
    std::size_t from = 0;
    for (int i = 0; i < 4; ++i) {
        const std::size_t dot = text.find(L'.', from);
        if (dot == std::wstring::npos)
            return false;
        parts.push_back(text.substr(from, dot - from));
        from = dot + 1;
    }
    parts.push_back(text.substr(from));
    return true;
}

// The row's summary over its last three results in the unit of its newest.
CValue NewestSummary(MmtCtrlInfo& row, const CMeasurementValue& newest, int method)
{
    CValue value;
    row.ComputeValue(value, method, 3, newest.getDisplayUnit());
    value.convert(newest.getDisplayUnit());
    return value;
}

} // namespace

void CMeasurementControl::PopulateMeasurements(CReportWnd* report)
{
    m_report = report;
    if (!report)
        return;
    MmtCtrlInfoArray rows;
    for (const auto& entry : CMeasurementCollection::GetStack())
        if (CMeasurementValue* result = entry.second)
            AddMeasurement(result, CApplication(static_cast<clinicalApps>(result->getAppId())).isOb() ? 1 : 0, rows);
    FillParameterTags(rows);
    FillFieldTags(rows);
    for (MmtCtrlInfo* row : rows)
        delete row;
}

void CMeasurementControl::FillParameterTags(const MmtCtrlInfoArray& rows)
{
    for (MmtCtrlInfo* row : rows) {
        const CMeasurementValue* newest = row->m_results.empty() ? nullptr : row->m_results.back();
        MmtTag tag;
        if (!newest || !newest->getToolItem().isSetByUser() || !ParseMmtTag(CString(newest->getParam()), tag))
            continue;
        const CValue value = NewestSummary(*row, *newest, 4);
        const CString valueText(value.format(newest->getDisplayPrecision(), true));
        CString text = valueText;
        if (std::wcstol(tag.showGA.str().c_str(), nullptr, 10) != 0) {
            // The age in the author's age table: sacs are dated by
            // "Hansmann", everything else by "Hadlock". A value the table
            // does not date reads "***".
            CValue inCm = value;
            inCm.convert(CValue::UNIT_CM);
            const wchar_t* author = newest->getName() == L"GS" ? L"Hansmann" : L"Hadlock";
            CValue ga = m_obTables ? m_obTables->GetValue(newest->getName().c_str(), inCm, author, nullptr, nullptr, false)
                                   : CValue();
            CString gaText(L"***");
            if (ga.getValue() != 0) {
                ga.convert(CValue::UNIT_WEEKS);
                gaText = CString(ga.format(1, true));
            }
            text = platform::wformat(L"%ls (%ls)", valueText.str().c_str(), gaText.str().c_str());
        }
        m_report->ReplaceTag(CString(newest->getParam()), text, 0);
    }
}

void CMeasurementControl::FillFieldTags(const MmtCtrlInfoArray& rows)
{
    std::vector<std::wstring> parts;
    for (int p = 0; p < m_report->GetPageCount(1); ++p) {
        CReportPageWnd* page = m_report->GetPage(p);
        for (int c = 0; page && c < page->GetControlCount(); ++c) {
            _controlData* control = page->GetControl(c);
            if (!control || control->tag.Find(L"_MMT") == 0 || !SplitFieldTag(control->tag, parts))
                continue;
            const int application = static_cast<int>(std::wcstol(parts[0].c_str(), nullptr, 10));
            for (MmtCtrlInfo* row : rows) {
                if (row->m_appId != application || Underscored(row->m_packageName).str() != parts[1] ||
                    Underscored(row->m_toolName).str() != parts[2] || Underscored(row->m_name).str() != parts[3] ||
                    !control->wnd || row->m_results.empty() || !row->m_results.back())
                    continue;
                const CMeasurementValue& newest = *row->m_results.back();
                const CString text(NewestSummary(*row, newest, FieldTagMethod(parts[4]))
                                       .format(newest.getDisplayPrecision(), false));
                if (auto* label = control->type == eReportStatic ? dynamic_cast<CCustomStatic*>(control->wnd) : nullptr)
                    label->SetText(text);
                else
                    control->wnd->SetWindowText(text.str());
            }
        }
    }
}
