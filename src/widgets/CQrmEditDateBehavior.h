#pragma once

#include "platform/CString.h"
#include "platform/CTime.h"
#include "platform/DateTime.h"
#include "widgets/CQrmEdit.h"

#include <string>

// The rules for typing a calendar date into a CQrmEdit: two two-digit
// fields and a four-digit year parted by one separator ("12/25/2015", or
// the day first), each digit checked against the allowed range while it is
// typed, separators put in by themselves, typing over the text instead of
// inserting, Up and Down stepping the field under the caret, and text that
// is not a whole date in range repaired.
class CQrmEdit::DateBehavior : public CQrmEdit::Behavior {
public:
    enum Flags : UINT {
        KillFocusBeepIfInvalid = 0x0001,
        KillFocusBeepIfEmpty = 0x0002,
        KillFocusRedrawIfInvalid = 0x0004,
        KillFocusBlankIfEmpty = 0x0008,
        KillFocusRefocusIfInvalid = 0x0010,
        KillFocusRefocusIfEmpty = 0x0020,
        KillFocusMessageIfInvalid = 0x0040,
        KillFocusMessageIfEmpty = 0x0080,
        ShowTemplateWhenEmpty = 0x0100,
        KillFocusNoCheck = 0x0800,
        DayBeforeMonth = 0x1000,
    };

    // The default range is 1 January 1900 to 31 December 9000; the
    // separator and the order follow the user locale.
    explicit DateBehavior(CQrmEdit* edit);
    DateBehavior(const DateBehavior&) = default;
    DateBehavior& operator=(const DateBehavior&) = default;

    // "first/second/year" in display order, always with '/'.
    CString GetDate() const;
    // The entered values; 0 when absent.
    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    // The entered date at 00:00:00; invalid when it is no real date. The
    // range is not checked.
    COleDateTime GetOleDate() const;
    // The entered date at local midnight; COleException (E_FAIL,
    // E_INVALIDARG) for a date a CTime cannot hold.
    CTime GetTimeDate() const;

    // A real date is written in display order, anything else empties the
    // field; the text then passes through the edit's text rules.
    void SetDate(int year, int month, int day);
    void SetDate(const COleDateTime& date);
    void SetDate(const CTime& date);
    // A date alone, in the user locale's order; null counts as empty.
    void SetDate(const wchar_t* text);
    void SetDateToToday();
    void SetYear(int year);
    void SetMonth(int month);
    void SetDay(int day);

    void GetRange(COleDateTime* min, COleDateTime* max) const;
    // COleException (E_FAIL, E_INVALIDARG) for a bound a CTime cannot hold.
    void GetRange(CTime* min, CTime* max) const;
    void SetRange(const COleDateTime& min, const COleDateTime& max);
    void SetRange(const CTime& min, const CTime& max);

    void SetSeparator(wchar_t separator);
    wchar_t GetSeparator() const { return m_separator; }
    void ShowDayBeforeMonth(bool dayFirst);
    bool IsDayShownBeforeMonth() const { return (m_flags & DayBeforeMonth) != 0; }
    UINT GetFlags() const { return m_flags; }
    void ModifyFlags(UINT add, UINT remove);

    // A whole real date in range.
    bool IsValid() const;
    // True for a disabled field; otherwise IsValid, and when not valid and
    // asked, the range message and the focus back to the field.
    bool CheckIfValid(bool showErrorIfNotValid);
    // Only the template shows.
    bool IsFormatVisible() const;

    static CString GetString(int value, bool twoDigits);
    static bool IsLeapYear(int year);
    static int GetMaxDayOfMonth(int month, int year);

protected:
    // "dd/mm/yyyy" or "mm/dd/yyyy" with the separator in use.
    CString GetTemplate() const;

    bool AdjustMaxDay();
    bool AdjustMaxMonthAndDay();
    int GetDayStartPosition() const;
    int GetMonthStartPosition() const;
    int GetYearStartPosition() const;
    int GetMinDay() const;
    int GetMaxDay() const;
    int GetMinMonth() const;
    int GetMaxMonth() const;
    int GetValidDay() const;
    int GetValidMonth() const;
    int GetValidYear() const;
    wchar_t GetMinDayDigit(int index) const;
    wchar_t GetMaxDayDigit(int index) const;
    wchar_t GetMinMonthDigit(int index) const;
    wchar_t GetMaxMonthDigit(int index) const;
    // refill: the digit that fills the rest of the year after a typed one.
    wchar_t GetMinYearDigit(int index, bool refill = false) const;
    wchar_t GetMaxYearDigit(int index) const;
    bool IsValid(const COleDateTime& date) const;
    bool IsValidDay(int day) const;
    bool IsValidMonth(int month) const;
    bool IsValidYear(int year) const;
    bool IsValidDayDigit(wchar_t c, int index) const;
    bool IsValidMonthDigit(wchar_t c, int index) const;
    bool IsValidYearDigit(wchar_t c, int index) const;
    void ShowErrorMessage();

    CString _GetValidText() const override;
    void _OnChar(UINT character, UINT repeatCount, UINT flags) override;
    void _OnKeyDown(UINT key, UINT repeatCount, UINT flags) override;
    LRESULT _OnPaste(WPARAM wParam, LPARAM lParam) override;

private:
    std::wstring text() const;
    int firstField() const;
    int secondField() const;
    // The character at the field's first position; 0 when the text is
    // that short.
    wchar_t fieldLead(int start) const;
    // Selects [start, end) and puts text in its place, which can be undone.
    void replaceRange(int start, int end, const std::wstring& replacement);
    void overwriteAt(int position, wchar_t character);
    void typeDigit(wchar_t c, int position, int length);
    void typeAtSeparator(wchar_t c, int position, int length);
    std::wstring formatDate(int year, int month, int day) const;

    COleDateTime m_minDate;
    COleDateTime m_maxDate;
    wchar_t m_separator = L'/';
    UINT m_flags = 0;
};
