/*
 * Chooses the text by the date's status, so year, month and day are read only from a valid date.
 */
#include "studyreview/ReviewDates.h"

#include "platform/UserLocale.h"

namespace studyreview {

CString FormatDateOnly(const COleDateTime& date)
{
    switch (date.GetStatus()) {
    case COleDateTime::null:
        return CString();
    case COleDateTime::valid:
        return CString(UserLocale::FormatDate(date.GetYear(), date.GetMonth(), date.GetDay()));
    default:
        return CString(date.FormatDate());
    }
}

} // namespace studyreview
