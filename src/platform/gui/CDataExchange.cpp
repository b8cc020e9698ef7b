/*
 * Moves single values between a dialog's members and its controls, in the direction
 * m_bSaveAndValidate gives. CDialog::UpdateData makes the exchange, passes it to DoDataExchange,
 * where a dialog calls these functions, and reads m_failed at the end. The value functions leave
 * their value alone when the control is missing. A failure does not stop the calls that follow,
 * nor does it take back members already written.
 */
#include "platform/gui/CDataExchange.h"

#include "platform/gui/CButton.h"
#include "platform/gui/CDialog.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/RadioGroups.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>

#include <cerrno>
#include <climits>
#include <cwchar>

void DDX_Text(CDataExchange* exchange, int id, CString& value)
{
    CWnd* control = exchange->m_pDlgWnd->GetDlgItem(id);
    if (!control)
        return;
    if (exchange->m_bSaveAndValidate)
        value = CString(control->GetWindowText());
    else
        control->SetWindowText(value.str());
}

void DDX_Control(CDataExchange* exchange, int id, CWnd& control)
{
    exchange->m_pDlgWnd->bindControl(id, control);
}

void CDataExchange::Fail(const std::wstring& message)
{
    m_failed = true;
    platform::gui::MessageBox(m_pDlgWnd ? m_pDlgWnd->GetSafeHwnd() : nullptr, message, L"", MB_OK | MB_ICONEXCLAMATION);
}

void DDX_Text(CDataExchange* exchange, int id, int& value)
{
    CWnd* control = exchange->m_pDlgWnd->GetDlgItem(id);
    if (!control)
        return;
    if (!exchange->m_bSaveAndValidate) {
        control->SetWindowText(std::to_wstring(value));
        return;
    }
    const std::wstring text = control->GetWindowText();
    const wchar_t* begin = text.c_str();
    // Leading spaces go before parsing so that a text of spaces leaves begin at its end. Otherwise
    // the loop over trailing spaces would move end past begin, and the blank text would pass as 0.
    while (*begin == L' ')
        ++begin;
    wchar_t* end = nullptr;
    errno = 0;
    const long number = std::wcstol(begin, &end, 10);
    while (end && *end == L' ')
        ++end;
    // " 12 " passes, "12a" and an empty text do not. Where long is wider than int, 3000000000
    // parses without ERANGE, and the comparison with INT_MAX rejects it.
    if (end == begin || !end || *end != 0 || errno == ERANGE || number < INT_MIN || number > INT_MAX) {
        exchange->Fail(L"Please enter an integer.");
        return;
    }
    value = static_cast<int>(number);
}

void DDX_Check(CDataExchange* exchange, int id, int& value)
{
    CWnd* control = exchange->m_pDlgWnd->GetDlgItem(id);
    auto* box = control ? qobject_cast<QAbstractButton*>(control->widget()) : nullptr;
    // Plain push buttons are not checkable and are left alone.
    if (!box || !box->isCheckable())
        return;
    if (exchange->m_bSaveAndValidate)
        value = box->isChecked() ? BST_CHECKED : BST_UNCHECKED;
    else
        box->setChecked(value == BST_CHECKED);
}

void DDX_Radio(CDataExchange* exchange, int id, int& value)
{
    CWnd* control = exchange->m_pDlgWnd->GetDlgItem(id);
    if (!control)
        return;
    if (exchange->m_bSaveAndValidate)
        value = platform::gui::checkedRadio(control->widget());
    else
        platform::gui::checkRadio(control->widget(), value);
}

void DDV_MinMaxInt(CDataExchange* exchange, int value, int minimum, int maximum)
{
    // Both limits are allowed values. The check belongs after the DDX_Text that reads the value;
    // if that has already failed, no second message appears.
    if (!exchange->m_bSaveAndValidate || exchange->m_failed || (value >= minimum && value <= maximum))
        return;
    exchange->Fail(L"Please enter an integer between " + std::to_wstring(minimum) + L" and " +
                   std::to_wstring(maximum) + L".");
}

void DDX_CBIndex(CDataExchange* exchange, int id, int& value)
{
    CWnd* control = exchange->m_pDlgWnd->GetDlgItem(id);
    auto* box = control ? qobject_cast<QComboBox*>(control->widget()) : nullptr;
    if (!box)
        return;
    // An index the box does not have, such as 5 among three items, selects nothing.
    if (exchange->m_bSaveAndValidate)
        value = box->currentIndex();
    else
        box->setCurrentIndex(value >= 0 && value < box->count() ? value : -1);
}
