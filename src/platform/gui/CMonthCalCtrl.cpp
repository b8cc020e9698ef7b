/*
 * Puts a CWnd face on a QCalendarWidget, converting between its QDate and the SYSTEMTIME and
 * COleDateTime values of callers. Each accessor finds the calendar anew through calendarOf and
 * reports false when there is none.
 */
#include "platform/gui/CMonthCalCtrl.h"

#include <QCalendarWidget>
#include <QDate>

namespace {

// Null when the window has no widget or its widget is of another class.
QCalendarWidget* calendarOf(const CWnd* window)
{
    return qobject_cast<QCalendarWidget*>(window->widget());
}

// The day of a valid date; an invalid QDate otherwise.
QDate calendarDay(const COleDateTime* date)
{
    if (!date || date->GetStatus() != COleDateTime::valid)
        return {};
    return QDate(date->GetYear(), date->GetMonth(), date->GetDay());
}

} // namespace

BOOL CMonthCalCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateEx(0, L"SysMonthCal32", nullptr, style, rect, parent, id);
}

BOOL CMonthCalCtrl::GetCurSel(SYSTEMTIME* day) const
{
    QCalendarWidget* calendar = calendarOf(this);
    if (!calendar || !day)
        return false;
    const QDate selected = calendar->selectedDate();
    *day = SYSTEMTIME{};
    day->wYear = static_cast<uint16_t>(selected.year());
    day->wMonth = static_cast<uint16_t>(selected.month());
    day->wDay = static_cast<uint16_t>(selected.day());
    // Qt counts Monday 1 to Sunday 7, SYSTEMTIME Sunday 0 to Saturday 6; the remainder turns 7
    // into 0 and leaves the others.
    day->wDayOfWeek = static_cast<uint16_t>(selected.dayOfWeek() % 7);
    return true;
}

BOOL CMonthCalCtrl::SetCurSel(const COleDateTime& day)
{
    QCalendarWidget* calendar = calendarOf(this);
    const QDate wanted = calendarDay(&day);
    // The range is tested here because Qt would not report a refused day to the caller.
    if (!calendar || !wanted.isValid() || wanted < calendar->minimumDate() || wanted > calendar->maximumDate())
        return false;
    calendar->setSelectedDate(wanted);
    calendar->setCurrentPage(wanted.year(), wanted.month());
    return true;
}

BOOL CMonthCalCtrl::SetRange(const COleDateTime* first, const COleDateTime* last)
{
    QCalendarWidget* calendar = calendarOf(this);
    if (!calendar)
        return false;
    const QDate low = calendarDay(first);
    const QDate high = calendarDay(last);
    // An unusable bound becomes the outermost day, so passing null for both lifts an earlier
    // restriction.
    calendar->setDateRange(low.isValid() ? low : QDate(100, 1, 1), high.isValid() ? high : QDate(9999, 12, 31));
    return true;
}
