#include "Reporting/CGraphBuilder.h"

#include "Measurements/COBTable.h"
#include "foundation/CEntity.h"
#include "platform/WideFormat.h"
#include "platform/gui/CWaitCursor.h"
#include "sysutil/sysutil.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace {

// One age step of a growth table; a limit the table does not give stays -1.
struct GrowthTablePoint {
    double age = -1.0;
    double value = -1.0;
    double low = -1.0;
    double high = -1.0;
};

constexpr double kGrowthNoLimit = -1.0;
constexpr int kGrowthCurveOrder = 5;

} // namespace

CGraphBuilder::CGraphBuilder(const COBTable* tables) : m_tables(tables) {}

bool CGraphBuilder::Build(const wchar_t* measurement, const wchar_t* author)
{
    m_xTitle.clear();
    m_yTitle.clear();
    return Load(measurement, author);
}

bool CGraphBuilder::Load(const wchar_t* measurement, const wchar_t* author)
{
    if (!m_tables || !measurement || !author)
        return false;
    const CEntity table = m_tables->GetTable(measurement, author, CValue(0.0, CValue::UNIT_UNKNOWN));
    if (!table.IsValid())
        return false;
    CWaitCursor busy;
    const std::wstring weightUnitText = sysutil::GetProfileStringW(L"Settings\\Reporting", L"EFWUnit", L"g");
    const CValue::UnitType weightUnit = CValue::UnitFromString(weightUnitText.c_str());
    const CValue smallest = m_tables->GetMinInput(measurement, author);
    const CValue largest = m_tables->GetMaxInput(measurement, author);
    m_meanRange.Reset();
    m_meanCurve.Reset();
    m_lowCurve.Reset();
    m_highCurve.Reset();
    m_tableName = table.GetAttribute(L"name", L"");
    m_xTitle = L"GA (wks)";
    m_xUnit = CValue::UNIT_WEEKS;

    const bool weight = std::wstring(measurement) == L"EFW";
    const CValue nothing(0.0, CValue::UNIT_NONE);
    std::vector<GrowthTablePoint> points;
    // The y unit is that of the values drawn; a skipped look-up at the end
    // (no value there) must not name another unit than the weights took.
    CValue::UnitType lookedUpUnit = m_yUnit;
    std::optional<CValue::UnitType> drawnUnit;
    double xMax = 0.0;
    double yMax = 0.0;
    for (double x = smallest.getValue(); x <= largest.getValue(); x += 1.0) {
        CValue low(kGrowthNoLimit, CValue::UNIT_NONE);
        CValue high(kGrowthNoLimit, CValue::UNIT_NONE);
        CValue value = m_tables->GetValue(measurement, CValue(x, CValue::UNIT_NONE), author, &low, &high, false);
        lookedUpUnit = value.getUnit();
        if (value == nothing)
            continue;
        if (weight) {
            value.convert(weightUnit);
            low.convert(weightUnit);
            high.convert(weightUnit);
        }
        drawnUnit = value.getUnit();
        GrowthTablePoint point;
        point.age = CValue(x, smallest.getUnit()).convert(CValue::UNIT_WEEKS).getValue();
        point.value = value.getValue();
        point.low = CValue(low).convert(value.getUnit()).getValue();
        point.high = CValue(high).convert(value.getUnit()).getValue();
        xMax = std::max(xMax, point.age);
        yMax = std::max({yMax, point.value, point.low, point.high});
        points.push_back(point);
    }
    m_yUnit = drawnUnit.value_or(lookedUpUnit);
    m_yTitle = platform::wformat(L"%s (%s)", m_tableName.c_str(), CValue::StringFromUnit(m_yUnit));
    m_xMax = NiceAxisLimit(static_cast<int>(std::floor(xMax)));
    m_yMax = NiceAxisLimit(static_cast<int>(std::floor(yMax)));

    for (const GrowthTablePoint& point : points) {
        m_meanRange.AddItem(point.age, point.value);
        m_meanCurve.AddItem(point.age, point.value);
        if (point.low != kGrowthNoLimit)
            m_lowCurve.AddItem(point.age, point.low);
        if (point.high != kGrowthNoLimit)
            m_highCurve.AddItem(point.age, point.high);
    }
    m_meanCurve.Compute(kGrowthCurveOrder);
    m_lowCurve.Compute(kGrowthCurveOrder);
    m_highCurve.Compute(kGrowthCurveOrder);
    return true;
}

int CGraphBuilder::NiceAxisLimit(int largest)
{
    if (largest >= 150)
        return largest / 100 * 100 + 100;
    struct Step {
        int from;
        int limit;
    };
    static constexpr Step kAxisSteps[] = {{100, 150}, {50, 100}, {30, 50}, {20, 30}, {10, 20}, {5, 10}, {2, 5}, {1, 2}};
    for (const Step& step : kAxisSteps)
        if (largest >= step.from)
            return step.limit;
    return 1;
}
