#include "commonui/utilsOrvena.h"

void utilsOrvena::StlListToMfcList(const std::vector<std::wstring>& list, CStringArray& array)
{
    for (const auto& text : list)
        array.Add(CString(text));
}

int utilsOrvena::GetYearSpan(const COleDateTime& from, const COleDateTime& to)
{
    int years = to.GetYear() - from.GetYear();
    if (to.GetMonth() < from.GetMonth() || (to.GetMonth() == from.GetMonth() && to.GetDay() < from.GetDay()))
        --years;
    return years;
}

int utilsOrvena::GetMonthSpan(const COleDateTime& from, const COleDateTime& to)
{
    int months = to.GetMonth() - from.GetMonth();
    if (months < 0)
        months += 12;
    if (months == 0) {
        if (to.GetDay() == from.GetDay())
            return 0;
        if (to.GetDay() < from.GetDay())
            return 12;
    }
    return to.GetDay() >= from.GetDay() ? months + 1 : months;
}
