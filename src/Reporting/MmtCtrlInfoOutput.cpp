#include "Reporting/MmtCtrlInfo.h"

#include "Presets/CApplication.h"
#include "Reporting/CCustomCombo.h"
#include "Reporting/CCustomEdit.h"
#include "Reporting/CCustomStatic.h"
#include "platform/gui/CButton.h"

#include <string>

namespace {

// What a row control shows: a label's own text, a combo box's selected
// entry, else the window text.
std::wstring shownText(const CWnd* control)
{
    if (const auto* label = dynamic_cast<const CCustomStatic*>(control))
        return label->GetText().str();
    if (const auto* combo = dynamic_cast<const CComboBox*>(control)) {
        const int selected = combo->GetCurSel();
        return selected >= 0 ? combo->GetLBText(selected) : std::wstring();
    }
    return control ? control->GetWindowText() : std::wstring();
}

void addField(kvzXMLNode& node, const wchar_t* element, const CString& suffix, const std::wstring& text)
{
    node.createElement((element + suffix.str()).c_str(), text.c_str());
}

} // namespace

void MmtCtrlInfo::Output(kvzXMLNode node, const CString& suffix) const
{
    addField(node, L"PackageName", suffix, GetPkgName().str());
    addField(node, L"ToolName", suffix, m_toolName.str());
    addField(node, L"Fetus", suffix, std::to_wstring(GetFetus()));
    addField(node, L"Author", suffix, m_author.str());
    addField(node, L"ExamType", suffix, CApplication(static_cast<clinicalApps>(GetAppID())).getName());
    addField(node, L"IsOB", suffix, std::to_wstring(m_isOb));
    addField(node, L"IsCalc", suffix, IsCalcRow() ? L"1" : L"0");
    addField(node, L"ShowPackageHeading", suffix, std::to_wstring(m_showPackageHeading));
    addField(node, L"Name", suffix, m_nameStatic ? shownText(m_nameStatic) : m_name.str());
    addField(node, L"CommonTitle", suffix, m_commonTitle.str());
    addField(node, L"ShowHeading", suffix, std::to_wstring(m_showHeading));
    addField(node, L"Value", suffix, m_valueCtrl ? shownText(m_valueCtrl) : m_lastValue.format(2, true));
    if (m_methodCombo)
        addField(node, L"Method", suffix, shownText(m_methodCombo));
    if (m_auaCheck)
        addField(node, L"AUA", suffix, std::to_wstring(m_auaCheck->GetCheck()));
    for (int i = 0; i < kColumns; ++i)
        addField(node, (L"m" + std::to_wstring(i + 1)).c_str(), suffix, shownText(m_resultCtrls[static_cast<std::size_t>(i)]));
    if (m_ageStatic)
        addField(node, L"Age", suffix, shownText(m_ageStatic));
    if (m_rangeStatic)
        addField(node, L"Range", suffix, shownText(m_rangeStatic));
}

void MmtCtrlInfo::OutputSimple(kvzXMLNode node, const CString& suffix) const
{
    addField(node, L"CommonTitle", suffix, m_commonTitle.str());
    addField(node, L"PackageName", suffix, GetPkgName().str());
    addField(node, L"ToolName", suffix, m_toolName.str());
    addField(node, L"ExamType", suffix, CApplication(static_cast<clinicalApps>(GetAppID())).getName());
    addField(node, L"IsOB", suffix, std::to_wstring(m_isOb));
    addField(node, L"IsCalc", suffix, IsCalcRow() ? L"1" : L"0");
    addField(node, L"Name", suffix, m_nameStatic ? shownText(m_nameStatic) : m_name.str());
    addField(node, L"Value", suffix, m_valueCtrl ? shownText(m_valueCtrl) : m_lastValue.format(2, true));
}
