#include "Reporting/MmtCtrlInfo.h"

#include "Measurements/CCalculation.h"
#include "Measurements/CMeasurementCollection.h"
#include "Measurements/COBTable.h"

namespace {

// Ages and ranges of the obstetric tables are kept in weeks.
CValue obTableWeeks(CValue value)
{
    if (value.getUnit() != CValue::UNIT_NONE && value.getUnit() != CValue::UNIT_UNKNOWN)
        value.convert(CValue::UNIT_WEEKS);
    return value;
}

// An early gestational sac is dated only while the sac's own age
// calculation solves for its fetus and column.
bool gestationalSacSolves(unsigned int fetus, int column)
{
    const CMeasurementCollection* collection = CMeasurementCollection::getCollection();
    if (!collection)
        return false;
    const auto& calculations = collection->m_calculations.GetCalulations();
    const auto found = calculations.find(L"OB_GS_GA__USER");
    if (found == calculations.end() || !found->second)
        return false;
    CValue solved;
    std::wstring error;
    return found->second->solve(solved, error, static_cast<int>(fetus), column);
}

} // namespace

void MmtCtrlInfo::ComputeGA(const COBTable& tables)
{
    if (m_id.str() == L"OB_EARLYOB_GS" && !gestationalSacSolves(m_fetus, MaxColumnId())) {
        m_age = CValue();
        m_rangeLow = CValue();
        m_rangeHigh = CValue();
        return;
    }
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
