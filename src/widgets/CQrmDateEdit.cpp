#include "widgets/CQrmDateEdit.h"

#include "platform/SystemSounds.h"
#include "platform/gui/InputMessages.h"

namespace {

constexpr COLORREF kQrmTemplateGrey = 0xC0C0C0;
constexpr unsigned kQrmDateEditBeep = 0x30;

} // namespace

CQrmDateEdit::CQrmDateEdit() : CQrmEdit::DateBehavior(this) {}

CQrmDateEdit::~CQrmDateEdit() = default;

bool CQrmDateEdit::focused() const
{
    const CWnd* focus = GetFocus();
    return focus && GetSafeHwnd() && focus->GetSafeHwnd() == GetSafeHwnd();
}

void CQrmDateEdit::ShowTemplate()
{
    SetWindowText(GetTemplate().str());
    SetTextColor(kQrmTemplateGrey);
}

CString CQrmDateEdit::GetValidText() const
{
    return _GetValidText();
}

void CQrmDateEdit::Redraw()
{
    if (!GetSafeHwnd())
        return;
    if (GetValidText() == GetText())
        return;
    if (focused())
        SetWindowText(L"");
    else
        ShowTemplate();
}

void CQrmDateEdit::OnChar(UINT character, UINT repeatCount, UINT flags)
{
    SetTextColor(0);
    _OnChar(character, repeatCount, flags);
}

void CQrmDateEdit::OnKeyDown(UINT key, UINT repeatCount, UINT flags)
{
    SetTextColor(0);
    _OnKeyDown(key, repeatCount, flags);
}

LRESULT CQrmDateEdit::OnPaste(WPARAM, LPARAM)
{
    SetTextColor(0);
    return _OnPaste(0, 0);
}

void CQrmDateEdit::OnSetFocus(CWnd* oldWindow)
{
    CQrmEdit::OnSetFocus(oldWindow);
    if (GetText() == GetTemplate())
        SetWindowText(L"");
    SetTextColor(0);
}

LRESULT CQrmDateEdit::OnSetText(WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = EditDefault(WM_SETTEXT, wParam, lParam);
    const auto* given = reinterpret_cast<const wchar_t*>(lParam);
    const CString text(given);
    if (text.IsEmpty()) {
        if (focused())
            SetTextColor(kQrmTemplateGrey);
        else if (showsTemplateWhenEmpty())
            ShowTemplate();
    } else if (text == GetTemplate()) {
        SetTextColor(kQrmTemplateGrey);
    } else {
        SetTextColor(0);
        if (!(GetValidText() == text)) {
            if (!focused() && showsTemplateWhenEmpty())
                ShowTemplate();
            else
                SetWindowText(L"");
        }
    }
    return result;
}

void CQrmDateEdit::OnKillFocus(CWnd* newWindow)
{
    CQrmEdit::OnKillFocus(newWindow);
    const UINT flags = GetFlags();
    if (flags & KillFocusNoCheck)
        return;
    const CString text = GetText();
    if (text.IsEmpty() || text == GetTemplate()) {
        if (flags & KillFocusBeepIfEmpty)
            platform::MessageBeep(kQrmDateEditBeep);
        if (flags & KillFocusBlankIfEmpty)
            SetWindowText(L" ");
        if ((flags & KillFocusRefocusIfEmpty) && (flags & KillFocusMessageIfEmpty))
            ShowErrorMessage();
        if (flags & KillFocusRefocusIfEmpty)
            SetFocus();
        if (flags & ShowTemplateWhenEmpty)
            ShowTemplate();
        return;
    }
    if (IsValid())
        return;
    if (flags & KillFocusBeepIfInvalid)
        platform::MessageBeep(kQrmDateEditBeep);
    if (flags & KillFocusRedrawIfInvalid)
        Redraw();
    if ((flags & KillFocusRefocusIfInvalid) && (flags & KillFocusMessageIfInvalid))
        ShowErrorMessage();
    if (flags & KillFocusRefocusIfInvalid)
        SetFocus();
}
