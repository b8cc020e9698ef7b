#include "Reporting/MmtCtrlInfo.h"

#include "Measurements/COBTable.h"

namespace {

// Ages and ranges of the obstetric tables are kept in weeks.
CValue obTableWeeks(CValue value)
{
    if (value.getUnit() != CValue::UNIT_NONE && value.getUnit() != CValue::UNIT_UNKNOWN)
        value.convert(CValue::UNIT_WEEKS);
    return value;
}

} // namespace

void MmtCtrlInfo::ComputeObData(const COBTable& tables)
{
    CValue low;
    CValue high;
    const CValue age = tables.GetValue(m_name.str().c_str(), m_lastValue, m_author.str().c_str(), &low, &high, false);
    m_age = age.getValue() == 0 ? CValue() : obTableWeeks(age);
    m_rangeLow = obTableWeeks(low);
    m_rangeHigh = obTableWeeks(high);
}

void MmtCtrlInfo::ComputeRatioRange(const COBTable& tables, const CValue& gestationalAge)
{
    CValue low;
    CValue high;
    m_age = tables.GetValue(m_name.str().c_str(), gestationalAge, m_author.str().c_str(), &low, &high, false);
    m_rangeLow = low;
    m_rangeHigh = high;
}
