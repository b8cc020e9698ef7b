#pragma once

#include "platform/gui/CButton.h"

#include <memory>
#include <string>

class CEdit;

// A push-like check button that turns into an edit field over itself when it
// is clicked or Enter is pressed; closing the field copies the typed text
// into the caption. At most one button's field is open at a time: opening
// one closes the last one opened, keeping its text. Escape closes the field
// and discards the typed text. GUI thread only.
class CEditButton : public CButton {
public:
    // The style of a push-like automatic check box.
    static constexpr DWORD kEditButtonStyle = 0x1003;

    CEditButton();
    ~CEditButton() override;

    void ShowEdit(BOOL selectAll);
    // Nothing without a field; with keepText the caption takes its text.
    void HideEdit(BOOL keepText);
    BOOL IsInEditMode() const { return m_edit != nullptr; }
    BOOL EditHasFocus() const;
    CWnd* GetEditHandle();
    std::wstring GetText() const { return GetWindowText(); }
    void SetText(const wchar_t* text) { SetWindowText(text ? text : L""); }
    BOOL GetCheck() const { return m_checked; }

    static CEditButton* GetLastActiveBotton();
    static void ClearLastActiveBotton();

    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    void PreSubclassWindow() override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnKillFocus(CWnd* newWindow) override;
    void OnClicked();

private:
    void SetCheck(bool checked);

    std::unique_ptr<CEdit> m_edit;
    bool m_checked = false;
};
