#include "Reporting/CReportPageEmed1Wnd.h"

#include "Reporting/CCustomEdit.h"
#include "Reporting/CMmtDlg.h"
#include "Reporting/CReportWnd.h"
#include "platform/gui/CButton.h"
#include "platform/gui/CComboBox.h"

#include <vector>

namespace {

const std::wstring kExam = L"exam";

bool isChoiceButton(const _controlData& control)
{
    return control.type == eReportCheckbox || control.type == eReportRadio;
}

} // namespace

CReportPageEmed1Wnd::CReportPageEmed1Wnd(const COLORREF colours[4]) : CReportPageWnd(colours)
{
    m_pageType = kPageType;
}

CReportPageEmed1Wnd::~CReportPageEmed1Wnd() = default;

LRESULT CReportPageEmed1Wnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SHOWWINDOW)
        OnShowWindow(static_cast<BOOL>(wParam), static_cast<UINT>(lParam));
    if (message == WM_REPORT_PICK_MEASUREMENT)
        return OnMeasurementRequest(wParam, lParam);
    return CReportPageWnd::WindowProc(message, wParam, lParam);
}

void CReportPageEmed1Wnd::OnShowWindow(BOOL show, UINT)
{
    if (!show || !GetReport())
        return;
    if (GetReport()->GetType() == kReportUserTemplate)
        ShowInUserTemplate();
    else if (GetReport()->GetType() == kReportDocument)
        ShowInReport();
}

void CReportPageEmed1Wnd::ShowInUserTemplate()
{
    SortControls();
    for (int i = 0; i < GetControlCount(); ++i) {
        _controlData* control = GetControl(i);
        const std::wstring& tag2 = control->tag2.str();
        if (isChoiceButton(*control) && (tag2 == kExam || tag2 == L"[RADIO_TOGGLE]"))
            SetReadOnly(control, 0);
        else
            SetReadOnly(control, tag2 == L"setup" ? 0 : 1);
    }
}

void CReportPageEmed1Wnd::ShowInReport()
{
    SortControls();
    // A combo box made again as another kind goes to the end of the page;
    // the walk keeps to the controls as they stood.
    std::vector<_controlData*> controls;
    for (int i = 0; i < GetControlCount(); ++i)
        controls.push_back(GetControl(i));
    std::set<std::wstring> seen;
    for (_controlData* control : controls) {
        const std::wstring& tag2 = control->tag2.str();
        if (tag2 == L"disabled")
            continue;
        if (tag2 == kExam) {
            SetReadOnly(control, 0);
        } else if (tag2 != L"review_feedback") {
            if (control->type == eReportEdit) {
                if (control->wnd)
                    SetReadOnly(control, control->wnd->GetWindowText().empty() ? 0 : 1);
            } else if (control->type == eReportCombo) {
                if (const auto* combo = dynamic_cast<const CComboBox*>(control->wnd)) {
                    const int listOnly = combo->GetCount() > 0 ? 1 : 0;
                    if (control->dropList != listOnly)
                        SetListOnlyCombo(control, listOnly);
                }
                continue;
            } else if (!isChoiceButton(*control)) {
                SetReadOnly(control, 1);
            }
        }
        BindParameterRow(*control, seen);
    }
}

void CReportPageEmed1Wnd::BindParameterRow(_controlData& parameter, std::set<std::wstring>& seen)
{
    if (parameter.tag.str() != L"parameter")
        return;
    const CString name = CReportWnd::GetControlText(parameter);
    if (name.IsEmpty())
        return;
    const bool repeated = !seen.insert(name.str()).second;
    for (int i = 0; i < GetControlCount(); ++i) {
        _controlData& control = *GetControl(i);
        if (control.rect.top != parameter.rect.top)
            continue;
        if (control.type == eReportRadio) {
            control.tag = name;
            control.tag2 = CString(kExam);
            if (auto* radio = dynamic_cast<CButton*>(control.wnd); radio && radio->GetButtonStyle() == BS_RADIOBUTTON)
                radio->ModifyStyle(BS_TYPEMASK, BS_AUTORADIOBUTTON);
            control.printSetting = kPrintVisible;
        }
        if (repeated && control.type == eReportEdit && control.editMode == kEditModeButton) {
            if (control.wnd)
                control.wnd->ShowWindow(SW_HIDE);
            control.printSetting = 0;
        }
    }
    if (repeated && parameter.wnd)
        parameter.wnd->ShowWindow(SW_HIDE);
}

LRESULT CReportPageEmed1Wnd::OnMeasurementRequest(WPARAM wParam, LPARAM)
{
    _controlData* control = GetControlByHWND(reinterpret_cast<HWND>(wParam));
    if (!control || !control->wnd)
        return 0;
    CReportWnd* report = GetReport();
    if (report)
        report->EnableCommands(false);
    CMmtDlg dialog(this);
    dialog.m_tag = control->tag;
    const int result = dialog.DoModal();
    if (result == IDOK || result == CMmtDlg::kDeleted) {
        control->tag = dialog.m_tag;
        control->wnd->SetWindowText(dialog.m_displayText.str());
        SetReadOnly(control, dialog.m_tag.IsEmpty() ? 0 : 1);
    }
    if (report)
        report->EnableCommands(true);
    return 0;
}
