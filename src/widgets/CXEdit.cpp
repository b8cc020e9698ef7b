/*
 * Runs a cell's edit from creation to the single message that ends it. OnCreate settles the owner,
 * takes its font, applies the colours and the text, and only then asks for the focus. Escape and
 * the loss of the focus both end in notifyOwner, which lets the first of them through.
 */
#include "widgets/CXEdit.h"

#include "platform/gui/InputMessages.h"
#include "widgets/WidgetsMessages.h"

#include <QColor>
#include <QPalette>
#include <QWidget>

#include <utility>

namespace {

QColor xEditColor(COLORREF color)
{
    return QColor(GetRValue(color), GetGValue(color), GetBValue(color));
}

} // namespace

CXEdit::CXEdit(CWnd* owner, const wchar_t* text, COLORREF textColor, COLORREF background, bool keepFocus)
    : m_pOwner(owner), m_bKeepFocus(keepFocus), m_strInitialText(text ? text : L""), m_textColor(textColor),
      m_backgroundColor(background), m_backgroundBrush(background)
{
}

CXEdit::~CXEdit()
{
    DestroyWindow();
}

BOOL CXEdit::PreCreateWindow(CREATESTRUCT& cs)
{
    m_bCreatedVisible = (cs.style & WS_VISIBLE) != 0;
    return IMultiLineEdit<CEdit>::PreCreateWindow(cs);
}

int CXEdit::OnCreate()
{
    if (IMultiLineEdit<CEdit>::OnCreate() == -1)
        return -1;
    if (!m_pOwner)
        m_pOwner = GetParent();
    // An owner without a window is dropped for good, so notifyOwner later has nobody to tell.
    if (m_pOwner && m_pOwner->GetSafeHwnd())
        SetFont(m_pOwner->GetFont(), true);
    else
        m_pOwner = nullptr;
    // The cell's colours, which the platform's edit asks its parent for.
    if (QWidget* w = widget()) {
        QPalette colors = w->palette();
        colors.setColor(QPalette::Text, xEditColor(m_textColor));
        colors.setColor(QPalette::Base, xEditColor(m_backgroundBrush.color()));
        w->setPalette(colors);
        w->setAutoFillBackground(true);
    }
    SetWindowText(m_strInitialText);
    SetSel(0, -1);
    ScrollCaret();
    // A window made visible is shown only after its creation; the focus
    // needs it shown.
    if (m_bCreatedVisible)
        ShowWindow(SW_SHOW);
    SetFocus();
    return 0;
}

void CXEdit::notifyOwner(UINT message)
{
    // The flag is set before sending: if the owner closes the edit while handling Escape, the
    // focus loss this causes sends no second message.
    if (std::exchange(m_bNotified, true))
        return;
    if (m_pOwner && m_pOwner->GetSafeHwnd())
        m_pOwner->SendMessage(message);
}

BOOL CXEdit::PreTranslateMessage(MSG* msg)
{
    if (msg && msg->hwnd == GetSafeHwnd() && msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE) {
        notifyOwner(WM_XEDIT_VK_ESCAPE);
        return true;
    }
    return IMultiLineEdit<CEdit>::PreTranslateMessage(msg);
}

void CXEdit::OnChar(UINT character, UINT repeatCount, UINT flags)
{
    // The second way Escape can arrive, as a character; without an owner it goes to the base
    // class.
    if (character == VK_ESCAPE && m_pOwner) {
        notifyOwner(WM_XEDIT_VK_ESCAPE);
        return;
    }
    IMultiLineEdit<CEdit>::OnChar(character, repeatCount, flags);
}

void CXEdit::OnKillFocus(CWnd* newWindow)
{
    IMultiLineEdit<CEdit>::OnKillFocus(newWindow);
    // A hidden or destroyed edit must not reclaim the focus, or it could not be closed.
    if (m_bKeepFocus && GetSafeHwnd() && IsWindowVisible()) {
        SetFocus();
        return;
    }
    m_bKeepFocus = false;
    notifyOwner(WM_XEDIT_KILL_FOCUS);
}
