#include "Reporting/CReportPageWnd.h"

#include "Reporting/CMeasurementControl.h"
#include "Reporting/CReportWnd.h"
#include "platform/gui/CButton.h"
#include "platform/gui/CComboBox.h"
#include "platform/gui/CDC.h"
#include "platform/gui/CEdit.h"
#include "platform/gui/CPen.h"
#include "platform/gui/ComboBoxMessages.h"
#include "platform/gui/InputMessages.h"

namespace reportpagecommands {

constexpr const wchar_t* kRadioToggleTag = L"[RADIO_TOGGLE]";

} // namespace reportpagecommands

void CReportPageWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    CWnd* window = CWnd::FromHandle(reinterpret_cast<HWND>(lParam));
    if (id >= CMeasurementControl::kFirstControlId) {
        OnSectionCommand(id, code, window);
        return;
    }
    _controlData* record = window ? GetControlByHWND(window->GetSafeHwnd()) : nullptr;
    if (code == static_cast<int>(EN_CHANGE)) {
        if (m_report && window)
            m_report->OnChangeEdit(record, CString(window->GetWindowText()));
    } else if (code == static_cast<int>(CBN_KILLFOCUS)) {
        OnComboKillFocus(window);
    } else if (code == static_cast<int>(BN_CLICKED) && record && !record->readOnly) {
        OnButtonClicked(*record);
    }
}

void CReportPageWnd::OnSectionCommand(int id, int code, CWnd* window)
{
    CMeasurementControl* sections = m_report ? m_report->GetMeasurementControl() : nullptr;
    if (!sections)
        return;
    if (code == static_cast<int>(CBN_SELCHANGE))
        sections->OnComboChange(id, window);
    else if (code == static_cast<int>(BN_CLICKED))
        sections->OnButtonClicked(id, window);
    else if (code == static_cast<int>(EN_SETFOCUS))
        sections->OnEditFocusChanged(id, window, true);
    else if (code == static_cast<int>(EN_KILLFOCUS))
        sections->OnEditFocusChanged(id, window, false);
}

void CReportPageWnd::OnComboKillFocus(CWnd* window)
{
    auto* combo = dynamic_cast<CComboBox*>(window);
    if (!combo || !(combo->GetStyle() & CBS_DROPDOWN))
        return;
    // What the box's field shows: its edit field's text, or the selection.
    const std::wstring text = combo->GetWindowText();
    if (text.empty())
        return;
    for (int i = 0; i < combo->GetCount(); ++i)
        if (combo->GetLBText(i) == text)
            return;
    combo->SetCurSel(combo->AddString(text.c_str()));
}

void CReportPageWnd::SetButtonGroup(const CString& tag, const CString& value)
{
    for (const auto& record : m_controls) {
        if (record->type != eReportCombo || record->tag.str() != tag.str())
            continue;
        auto* combo = dynamic_cast<CComboBox*>(record->wnd);
        if (!combo)
            continue;
        int chosen = 0;
        if (!value.IsEmpty())
            for (int i = 0; i < combo->GetCount(); ++i)
                if (combo->GetLBText(i) == value.str()) {
                    chosen = i;
                    break;
                }
        combo->SetCurSel(chosen);
    }
}

void CReportPageWnd::OnButtonClicked(const _controlData& control)
{
    using reportpagecommands::kRadioToggleTag;
    if (control.tag.IsEmpty())
        return;
    if (control.type == eReportButton) {
        const bool normal = control.wnd && control.wnd->GetWindowText() == L"Default";
        SetButtonGroup(control.tag, normal ? CString(L"Normal") : CString());
        return;
    }
    if (control.type != eReportRadio)
        return;
    auto* radio = dynamic_cast<CButton*>(control.wnd);
    if (control.tag.str() == kRadioToggleTag || control.tag2.str() == kRadioToggleTag) {
        if (radio)
            radio->SetCheck(radio->GetCheck() == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
        return;
    }
    for (const auto& record : m_controls)
        if (record->type == eReportRadio && record->id != control.id && record->tag.str() == control.tag.str())
            if (auto* other = dynamic_cast<CButton*>(record->wnd))
                other->SetCheck(BST_UNCHECKED);
}

BOOL CReportPageWnd::PreTranslateMessage(MSG* msg)
{
    // Enter in a measurement field hands the focus to the page, so that the
    // field takes its value.
    if (msg && msg->message == WM_CHAR && msg->wParam == 13) {
        CWnd* focus = CWnd::GetFocus();
        for (CWnd* at = focus; at && at != this; at = at->GetParent())
            if (at->GetParent() == this &&
                static_cast<int>(at->GetDlgCtrlID()) >= CMeasurementControl::kFirstControlId) {
                SetFocus();
                break;
            }
    }
    return CWnd::PreTranslateMessage(msg);
}

void CReportPageWnd::DrawLine(CDC* dc, int x1, int y1, int x2, int y2)
{
    if (!dc)
        return;
    CPen black(PS_SOLID, 1, RGB(0, 0, 0));
    CPen* old = dc->SelectObject(&black);
    dc->MoveTo(x1, y1);
    dc->LineTo(x2, y2);
    CPen shadow(PS_SOLID, 1, 0x808080);
    dc->SelectObject(&shadow);
    dc->MoveTo(x1 + 1, y1 + 1);
    dc->LineTo(x2 + 1, y2 + 1);
    dc->SelectObject(old);
}
