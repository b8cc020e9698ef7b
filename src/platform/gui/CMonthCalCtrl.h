#pragma once

#include "platform/DateTime.h"
#include "platform/SystemTime.h"
#include "platform/gui/CWnd.h"

// A month calendar (Qt's) showing one month, with one selected day. Dialog
// templates name it "SysMonthCal32".
class CMonthCalCtrl : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    // The selected day, its time of day 0; false without a calendar.
    BOOL GetCurSel(SYSTEMTIME* day) const;
    // Selects the valid date's day (and shows its month); false otherwise or
    // outside the range.
    BOOL SetCurSel(const COleDateTime& day);
    // The days that may be selected; a null or missing bound leaves that
    // side open (as far as the calendar reaches, years 100 to 9999).
    BOOL SetRange(const COleDateTime* first, const COleDateTime* last);
};
