#pragma once

#include "platform/gui/CBrush.h"
#include "widgets/IMultiLineEdit.h"

#include <string>

// The edit of one list cell while it is edited: it starts with the cell's
// text all selected and the focus, in the cell's colours, and tells its
// owner (the list) once, by WM_XEDIT_VK_ESCAPE or WM_XEDIT_KILL_FOCUS, how
// editing ended. With keep-focus it takes the focus back whenever it loses
// it while still shown.
class CXEdit : public IMultiLineEdit<CEdit> {
public:
    // The list makes it a child with this id.
    static constexpr UINT kControlId = 99;

    CXEdit(CWnd* owner, const wchar_t* text, COLORREF textColor, COLORREF background, bool keepFocus);
    ~CXEdit() override;

    COLORREF GetTextColor() const { return m_textColor; }
    COLORREF GetBackgroundColor() const { return m_backgroundColor; }
    bool GetKeepFocus() const { return m_bKeepFocus; }
    CWnd* GetOwner() const { return m_pOwner; }

    BOOL PreTranslateMessage(MSG* msg) override;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

protected:
    int OnCreate() override;
    void OnChar(UINT character, UINT repeatCount, UINT flags) override;
    void OnKillFocus(CWnd* newWindow) override;

private:
    void notifyOwner(UINT message);

    CWnd* m_pOwner;
    bool m_bKeepFocus;
    std::wstring m_strInitialText;
    COLORREF m_textColor;
    COLORREF m_backgroundColor;
    bool m_bNotified = false;
    bool m_bCreatedVisible = false;
    CBrush m_backgroundBrush;
};
