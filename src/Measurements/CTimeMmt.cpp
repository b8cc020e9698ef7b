/*
 * Offers one item, TM, and fills it from Interval() once two calipers exist.
 */
#include "Measurements/CTimeMmt.h"

void CTimeMmt::GetItems(std::vector<CToolItem>& items) const
{
    items.emplace_back(L"TM", CValue::UNIT_S, true);
}

void CTimeMmt::CalcValue()
{
    if (GetCaliperCount() < 2)
        return;
    SetMeasurement(L"TM", CValue(static_cast<double>(Interval()), CValue::UNIT_S));
}
