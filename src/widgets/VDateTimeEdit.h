#pragma once

#include "platform/CString.h"
#include "platform/DateTime.h"
#include "platform/gui/CEdit.h"

// An edit that always shows a whole date and time laid out by a mask
// ("DD/MM/YYYY hh:mm:ss" by default: D day, M month, Y year, h hour,
// m minute, s second; a run of one letter is a field, every other
// character a literal). Digits are typed over the text, Up and Down step
// the field under the caret, nothing is inserted or deleted. Every text it
// writes is announced to the parent with a posted WM_DATETIME_EDIT (1, 0).
class VDateTimeEdit : public CEdit {
public:
    VDateTimeEdit();
    ~VDateTimeEdit() override;

    void SetDateTime(COleDateTime value);
    COleDateTime GetDateTime();
    // Invalid (value 0) when the text does not fit the mask or names no
    // real date and time; fields the mask lacks come from now.
    COleDateTime GetDateTime(CString text);
    CString GetMask() const { return CString(m_mask); }
    // The value read with the old mask is written with the new one.
    void SetMask(CString mask);

protected:
    void PreSubclassWindow() override;
    int OnCreate() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnChar(UINT character, UINT repeatCount, UINT flags) override;
    void OnKeyDown(UINT key, UINT repeatCount, UINT flags) override;

private:
    void takeOver();
    int caret() const;
    void moveCaret(int position);
    // The caret one place right, then past the mask's literals.
    void stepRight(int position);

    std::wstring m_mask = L"DD/MM/YYYY hh:mm:ss";
};
