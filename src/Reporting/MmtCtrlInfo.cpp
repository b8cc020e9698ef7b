#include "Reporting/MmtCtrlInfo.h"

#include "Measurements/CCalculation.h"
#include "Measurements/CMeasurementCollection.h"
#include "Measurements/CMeasurementValue.h"
#include "platform/WideFormat.h"

#include <algorithm>

MmtCtrlInfo::MmtCtrlInfo(CMeasurementValue* result, int isOb)
    : m_isOb(isOb),
      m_showHeading(result->getShowHeading() ? 1 : 0),
      m_name(result->getName()),
      m_toolName(result->getToolName()),
      m_packageName(result->getPackageName()),
      m_id(result->getId()),
      m_mapId(result->getMapId()),
      m_commonTitle(result->getCommonTitle()),
      m_appId(result->getAppId()),
      m_fetus(result->getFetus()),
      m_calculation(result->getValueVariant().getCalculation()),
      m_toolItem(result->getToolItem()),
      m_mmtType(static_cast<int>(result->getMmtType()))
{
    m_results.push_back(result);
}

MmtCtrlInfo::MmtCtrlInfo(const CCalculation* calculation, const CToolItem* toolItem, const CString& packageName,
                         const CString& commonTitle, int isOb, unsigned int fetus, const CString& ownerId)
    : m_isOb(isOb),
      m_packageName(packageName),
      m_commonTitle(commonTitle),
      m_fetus(fetus),
      m_calculation(calculation),
      m_ownerId(ownerId)
{
    if (toolItem) {
        m_toolItem = *toolItem;
        m_name = toolItem->getName();
    }
    if (calculation)
        m_id = calculation->getId();
}

MmtCtrlInfo::~MmtCtrlInfo() = default;

int MmtCtrlInfo::AcceptResult(CMeasurementValue* result)
{
    if (!result)
        return 0;
    const bool same = m_name.str() == result->getName() && m_id.str() == result->getId() &&
                      m_fetus == result->getFetus() && m_appId == result->getAppId();
    const bool mapped = !result->getMapId().empty() && m_mapId.str() == result->getMapId();
    if (!same && !mapped)
        return 0;
    m_results.push_back(result);
    return 1;
}

int MmtCtrlInfo::HighestColumnId() const
{
    if (m_results.empty())
        return 0;
    int highest = m_results.front() ? m_results.front()->getColumnId() : 0;
    for (const CMeasurementValue* result : m_results)
        if (result)
            highest = std::max(highest, result->getColumnId());
    return highest;
}

CValue::UnitType MmtCtrlInfo::ToolUnit() const
{
    return m_toolItem ? m_toolItem->getUnit() : CValue::UNIT_UNKNOWN;
}

int MmtCtrlInfo::ToolPrecision() const
{
    return m_toolItem ? m_toolItem->getPrecision() : 2;
}

CValue MmtCtrlInfo::ComputeRowValue(CValue& value, int method, int count, CValue::UnitType unit)
{
    std::vector<CValue> values;
    if (m_calculation) {
        // Six columns counting down from the newest that holds a result.
        const int top = std::max(5, HighestColumnId());
        const CValue::UnitType toolUnit = m_toolItem ? m_toolItem->getUnit() : unit;
        for (int column = top - 5; column <= top; ++column) {
            CValue solved;
            std::wstring error;
            if (m_calculation->solve(solved, error, static_cast<int>(m_fetus), column))
                values.push_back(solved.convert(toolUnit));
        }
    } else {
        const std::size_t taken = static_cast<std::size_t>(std::max(count, 0));
        const std::size_t first = m_results.size() > taken ? m_results.size() - taken : 0;
        for (std::size_t i = first; i < m_results.size(); ++i)
            if (m_results[i] && !m_results[i]->isNull())
                values.push_back(m_results[i]->getValue().convert(unit));
    }
    const int known = method >= 1 && method <= 6 ? method : 1;
    const CMeasurementCollection* collection = CMeasurementCollection::getCollection();
    value = values.empty() || !collection ? CValue() : collection->CalculateMethodValue(values, known);
    m_lastValue = value;
    return value;
}

void MmtCtrlInfo::RowRangeText(CString& text, int decimals, CValue::UnitType unit, const CString& defaultText) const
{
    text = defaultText;
    if (m_age.getValue() == 0)
        return;
    CValue low = m_rangeLow;
    CValue high = m_rangeHigh;
    if (unit != CValue::UNIT_UNKNOWN) {
        low.convert(unit);
        high.convert(unit);
    }
    if (low.getValue() <= 0 || high.getValue() <= 0 || low.getValue() >= high.getValue())
        return;
    const auto places = static_cast<unsigned int>(std::max(decimals, 0));
    text = CString(platform::wformat(L"%s - %s", low.format(places, true).c_str(), high.format(places, true).c_str()));
}
