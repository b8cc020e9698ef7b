#include "Patient/CPatientCreateDlg.h"

#include "Patient/FocusChain.h"
#include "Patient/Patient.h"
#include "platform/CString.h"
#include "platform/gui/CEdit.h"
#include "platform/gui/ComboBoxMessages.h"
#include "platform/gui/GuiMessages.h"
#include "platform/gui/InputMessages.h"
#include "sysutil/sysutil.h"

#include <cwctype>
#include <string>

namespace {

// The characters the operator can insert where the keyboard has none; the
// backslash stands twice, as it always has.
constexpr wchar_t kSymbols[] = {
    L'\'',   L'_',    L'\\',   L'~',    L'`',    L'\\',   L'-',    L'|',    L'{',    L'[',
    L'}',    L']',    L'\xE6', L'\xC6', L'\xF8', L'\xD8', L'\xE5', L'\xC5', L'\xC8', L'\xE8',
    L'\xCA', L'\xEA', L'\xCB', L'\xEB', L'\xC1', L'\xE1', L'\xC2', L'\xE2', L'\xC0', L'\xE0',
    L'\xC9', L'\xE9', L'\xCF', L'\xEF', L'\xC7', L'\xE7', L'\xC3', L'\xE3', L'\xD5', L'\xF5',
};

std::wstring upper(std::wstring text)
{
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
    return text;
}

bool isDropList(const CWnd& window)
{
    return upper(window.GetClassName()) == L"COMBOBOX" && (window.GetStyle() & 0x3) == CBS_DROPDOWNLIST;
}

} // namespace

void CPatientCreateDlg::FillSymbols()
{
    for (wchar_t symbol : kSymbols)
        m_symbols.AddString((std::wstring(L"  ") + symbol).c_str());
    m_symbols.SetCurSel(sysutil::GetProfileIntW(Patient::kSettingsSection, L"LastInsertCharIndex", 0));
}

void CPatientCreateDlg::SaveSymbolIndex()
{
    if (const int selected = m_symbols.GetCurSel(); selected >= 0)
        sysutil::WriteProfileInt(Patient::kSettingsSection, L"LastInsertCharIndex", selected);
}

void CPatientCreateDlg::NoteInsertionTarget()
{
    CWnd* focus = CWnd::GetFocus();
    if (!focus || focus == GetDlgItem(kSymbol) || focus == GetDlgItem(kInsert))
        return;
    const std::wstring kind = upper(focus->GetClassName());
    if (kind == L"COMBOBOX" || kind == L"EDIT")
        m_insertionTarget = focus;
}

void CPatientCreateDlg::OnInsertSymbol()
{
    const int selected = m_symbols.GetCurSel();
    if (selected < 0 || !m_insertionTarget || !m_insertionTarget->IsWindowEnabled())
        return;
    const std::wstring symbol = CString(m_symbols.GetLBText(selected).c_str()).TrimLeft().str();
    if (symbol.empty())
        return;
    // The edit field inside an editable combo box: the box takes the focus.
    CWnd* parent = m_insertionTarget->GetParent();
    const bool inCombo = parent && upper(parent->GetClassName()) == L"COMBOBOX";
    (inCombo ? parent : m_insertionTarget)->SetFocus();
    if (upper(m_insertionTarget->GetClassName()) == L"EDIT") {
        // What a typed character does to an edit field: it goes in at the caret.
        const wchar_t typed[2] = {symbol.front(), L'\0'};
        m_insertionTarget->SendMessage(EM_REPLACESEL, 1, reinterpret_cast<LPARAM>(typed));
        return;
    }
    m_insertionTarget->SendMessage(WM_CHAR, static_cast<WPARAM>(symbol.front()), 1);
}

bool CPatientCreateDlg::StepDropList(CComboBox& list)
{
    const int selection = list.GetCurSel();
    if (selection + 1 >= list.GetCount()) {
        list.SetCurSel(0);
        if (&list == &m_applications)
            OnSelectApplication();
        return true;
    }
    // As the Down key does: the next entry, and the owner hears of it.
    list.SetCurSel(selection + 1);
    SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<int>(list.GetDlgCtrlID()), static_cast<int>(CBN_SELCHANGE)),
                reinterpret_cast<LPARAM>(list.GetSafeHwnd()));
    return true;
}

BOOL CPatientCreateDlg::PreTranslateMessage(MSG* msg)
{
    if (!msg || msg->message != WM_KEYDOWN)
        return CCustomDialog::PreTranslateMessage(msg);
    // Key messages come to the window with the focus.
    CWnd* focus = CWnd::FromHandle(msg->hwnd);
    WPARAM key = msg->wParam;
    if (key == VK_DELETE && focus == &m_list) {
        OnDelete();
        return true;
    }
    if (key == VK_RETURN && focus) {
        if (isDropList(*focus))
            if (auto* list = dynamic_cast<CComboBox*>(focus))
                return StepDropList(*list);
        if (upper(focus->GetClassName()) != L"COMBOBOX")
            key = VK_TAB;
    }
    if (key == VK_TAB && focus == &m_dob && m_dob.IsValid()) {
        m_sex.SetFocus();
        return true;
    }
    if (key == VK_TAB && msg->wParam == VK_RETURN) {
        MoveFocusOnInside(widget());
        return true;
    }
    return CCustomDialog::PreTranslateMessage(msg);
}
