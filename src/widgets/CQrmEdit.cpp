#include "widgets/CQrmEdit.h"

#include "platform/gui/CDC.h"
#include "platform/gui/InputMessages.h"

#include <utility>

void CQrmEdit::Behavior::_OnKeyDown(UINT, UINT, UINT)
{
    m_edit->DefaultProcessing();
}

LRESULT CQrmEdit::Behavior::_OnPaste(WPARAM wParam, LPARAM lParam)
{
    return m_edit->CQrmEdit::OnPaste(wParam, lParam);
}

LRESULT CQrmEdit::Behavior::_Default()
{
    return m_edit->DefaultProcessing();
}

CQrmEdit::CQrmEdit() = default;

CQrmEdit::~CQrmEdit() = default;

CString CQrmEdit::GetText() const
{
    return CString(GetWindowText());
}

void CQrmEdit::SetText(const CString& text)
{
    SetWindowText(text.str());
    Redraw();
}

COLORREF CQrmEdit::GetTextColor() const
{
    if (!m_textColorSet) {
        m_textColor = DefaultTextColor();
        m_textColorSet = true;
    }
    return m_textColor;
}

void CQrmEdit::SetTextColor(COLORREF color)
{
    m_textColor = color;
    m_textColorSet = true;
    Invalidate();
}

COLORREF CQrmEdit::GetBackgroundColor() const
{
    if (!m_backgroundBrush)
        m_backgroundBrush.emplace(DefaultBkColor());
    return m_backgroundBrush->color();
}

void CQrmEdit::SetBackgroundColor(COLORREF color)
{
    m_backgroundBrush.emplace(color);
    Invalidate();
}

LRESULT CQrmEdit::DefaultProcessing()
{
    return EditDefault(m_current.message, m_current.wParam, m_current.lParam);
}

void CQrmEdit::Redraw()
{
    if (!GetSafeHwnd())
        return;
    const CString valid = GetValidText();
    if (!(valid == GetText()))
        SetWindowText(valid.str());
}

CString CQrmEdit::GetValidText() const
{
    return GetText();
}

bool CQrmEdit::ShouldEnter(wchar_t) const
{
    return true;
}

BOOL CQrmEdit::OnChildNotify(UINT message, WPARAM wParam, LPARAM, LRESULT* result)
{
    if (message != WM_CTLCOLOREDIT && message != WM_CTLCOLORSTATIC)
        return false;
    if (!m_backgroundBrush && !m_textColorSet)
        return false;
    CDC* dc = CDC::FromHandle(reinterpret_cast<HDC>(wParam));
    if (dc && m_textColor != 0)
        dc->SetTextColor(m_textColor);
    const COLORREF background = GetBackgroundColor();
    if (dc)
        dc->SetBkColor(background);
    if (result)
        *result = reinterpret_cast<LRESULT>(&*m_backgroundBrush);
    return true;
}

void CQrmEdit::GetSelection(int& start, int& end)
{
    const LRESULT selection = SendMessage(EM_GETSEL);
    start = LOWORD(selection);
    end = HIWORD(selection);
}

void CQrmEdit::SetSelection(int start, int end)
{
    SendMessage(EM_SETSEL, static_cast<WPARAM>(start), end);
    SendMessage(EM_SCROLLCARET);
}

LRESULT CQrmEdit::OnCut(WPARAM, LPARAM)
{
    int start = 0;
    int end = 0;
    GetSelection(start, end);
    if (start < end) {
        SendMessage(WM_COPY);
        // The deletion passes through the key rules of the behaviour.
        SendMessage(WM_KEYDOWN, VK_DELETE, 1);
    }
    return 0;
}

LRESULT CQrmEdit::OnClear(WPARAM, LPARAM)
{
    int start = 0;
    int end = 0;
    GetSelection(start, end);
    if (start < end)
        SendMessage(WM_KEYDOWN, VK_DELETE, 1);
    return 0;
}

LRESULT CQrmEdit::OnPaste(WPARAM wParam, LPARAM lParam)
{
    int start = 0;
    int end = 0;
    GetSelection(start, end);
    EditDefault(WM_PASTE, wParam, lParam);
    const CString valid = GetValidText();
    if (!(valid == GetText())) {
        SetWindowText(valid.str());
        SetSelection(start, end);
    }
    return 0;
}

LRESULT CQrmEdit::OnSetText(WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = EditDefault(WM_SETTEXT, wParam, lParam);
    const auto* given = reinterpret_cast<const wchar_t*>(lParam);
    const CString valid = GetValidText();
    if (!(valid == CString(given)))
        SetWindowText(valid.str());
    return result;
}

LRESULT CQrmEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Handlers may send further messages; each one's default processing
    // must see its own.
    const CurrentMessage outer = std::exchange(m_current, CurrentMessage{message, wParam, lParam});
    LRESULT result = 0;
    switch (message) {
    case WM_CUT:
        result = OnCut(wParam, lParam);
        break;
    case WM_PASTE:
        result = OnPaste(wParam, lParam);
        break;
    case WM_CLEAR:
        result = OnClear(wParam, lParam);
        break;
    case WM_SETTEXT:
        result = OnSetText(wParam, lParam);
        break;
    case OCM_CTLCOLOREDIT:
    case OCM_CTLCOLORSTATIC:
        if (!OnChildNotify(message - 0x2000, wParam, lParam, &result))
            result = 0;
        break;
    default:
        result = CEdit::WindowProc(message, wParam, lParam);
        break;
    }
    m_current = outer;
    return result;
}

int CQrmEdit::OnCreate()
{
    TakeKeysAsMessages();
    return CEdit::OnCreate();
}

void CQrmEdit::PreSubclassWindow()
{
    TakeKeysAsMessages();
    CEdit::PreSubclassWindow();
}

void CQrmEdit::OnKeyDown(UINT, UINT, UINT)
{
    DefaultProcessing();
}

void CQrmEdit::OnChar(UINT, UINT, UINT)
{
    DefaultProcessing();
}
