#include "Reporting/MmtCtrlInfo.h"

#include "Measurements/CCalculation.h"
#include "Measurements/CMeasurementCollection.h"
#include "Measurements/CMeasurementValue.h"
#include "Reporting/CCustomCombo.h"
#include "platform/WideFormat.h"

#include <algorithm>
#include <cmath>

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

int MmtCtrlInfo::AddValue(CMeasurementValue* result)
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

int MmtCtrlInfo::MaxColumnId() const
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

CValue MmtCtrlInfo::ComputeValue(CValue& value, int method, int count, CValue::UnitType unit)
{
    std::vector<CValue> values;
    const CValue::UnitType toolUnit = m_toolItem ? m_toolItem->getUnit() : unit;
    // A row marked as a calculation without one (the RAP line) summarises
    // its own result like any other row.
    const bool solved = m_calculation != nullptr;
    if (solved) {
        // Six columns counting down from the newest that holds a result.
        const int top = std::max(5, MaxColumnId());
        for (int column = top; column > top - 6; --column) {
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
    value = SummaryOf(values, method, unit);
    if (solved && !values.empty() && (method < 2 || method > 6))
        value.convert(toolUnit);
    m_lastValue = value;
    return value;
}

CValue MmtCtrlInfo::SummaryOf(const std::vector<CValue>& values, int method, CValue::UnitType unit)
{
    // What was taken is counted: a value of -1 is a value like any other.
    if (values.empty())
        return CValue(0, unit);
    CValue result = values.front();
    double sum = 0;
    for (const CValue& each : values) {
        sum += CValue(each).convert(unit).getValue();
        switch (method) {
        case 2:
            if (each < result)
                result = each;
            break;
        case 3:
            if (each > result)
                result = each;
            break;
        case 4:
            result = each;
            break;
        case 5:
            if (std::fabs(each.getValue()) < std::fabs(result.getValue()))
                result = each;
            break;
        case 6:
            if (std::fabs(each.getValue()) > std::fabs(result.getValue()))
                result = each;
            break;
        default:
            break;
        }
    }
    if (method >= 2 && method <= 6)
        return result;
    return CValue(sum / static_cast<double>(values.size()), unit);
}

CString MmtCtrlInfo::FormatRange(int decimals, CValue::UnitType unit, const CString& defaultText) const
{
    if (m_age.getValue() == 0)
        return defaultText;
    CValue low = m_rangeLow;
    CValue high = m_rangeHigh;
    if (unit != CValue::UNIT_UNKNOWN) {
        low.convert(unit);
        high.convert(unit);
    }
    if (low.getValue() <= 0 || low.getValue() >= high.getValue())
        return defaultText;
    const auto places = static_cast<unsigned int>(std::max(decimals, 0));
    return CString(platform::wformat(L"%s - %s", low.format(places, true).c_str(), high.format(places, true).c_str()));
}

int MmtCtrlInfo::GetSelectedMethod() const
{
    if (!m_methodCombo)
        return 1;
    return static_cast<int>(m_methodCombo->GetItemData(m_methodCombo->GetCurSel()));
}

CMeasurementValue* MmtCtrlInfo::GetValueAt(int index) const
{
    return index >= 0 && index < static_cast<int>(m_results.size()) ? m_results[static_cast<std::size_t>(index)]
                                                                    : nullptr;
}

void MmtCtrlInfo::SetProperty(const CString& name, CCustomCombo* control)
{
    if (control)
        m_properties[name.str()] = control;
}
