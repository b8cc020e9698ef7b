#include "Reporting/CCustomEdit.h"

#include "commonui/IStateChangeConsumer.h"

int CCustomEdit::OnCreate()
{
    if (IMultiLineEdit<CEdit>::OnCreate() == -1)
        return -1;
    if (m_pickerWanted) {
        CRect client;
        GetClientRect(&client);
        const CRect place(client.right - 15, client.top + 2, client.right - 15 + kPickerButtonSize,
                          client.top + 2 + kPickerButtonSize);
        m_pickerButton.Create(L"", WS_CHILD | WS_VISIBLE | BS_FLAT, place, this, kPickerButtonId);
    }
    return 0;
}

LRESULT CCustomEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && LOWORD(static_cast<LPARAM>(wParam)) == static_cast<int>(kPickerButtonId) &&
        m_pickerButton.GetSafeHwnd() && reinterpret_cast<HWND>(lParam) == m_pickerButton.GetSafeHwnd()) {
        if (CWnd* page = GetParent())
            page->PostMessage(WM_REPORT_PICK_MEASUREMENT, reinterpret_cast<WPARAM>(GetSafeHwnd()), 0);
        return 0;
    }
    return IMultiLineEdit<CEdit>::WindowProc(message, wParam, lParam);
}

void CCustomEdit::OnDestroy()
{
    IMultiLineEdit<CEdit>::OnDestroy();
    if (m_pickerButton.GetSafeHwnd())
        m_pickerButton.DestroyWindow();
}

void CCustomEdit::OnSetFocus(CWnd* oldWindow)
{
    IMultiLineEdit<CEdit>::OnSetFocus(oldWindow);
    TellTextEntry(true);
}

void CCustomEdit::OnKillFocus(CWnd* newWindow)
{
    IMultiLineEdit<CEdit>::OnKillFocus(newWindow);
    TellTextEntry(false);
}

void CCustomEdit::TellTextEntry(bool entering)
{
    if (!(GetStyle() & ES_READONLY))
        ISystemStateConsumer::m_onStateChangeSignal(eSystemTextInput, entering);
}
