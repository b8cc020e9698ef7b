#include "Measurements/AreaReduction.h"

#include "Measurements/CCalculation.h"
#include "Measurements/CValueVariant.h"

void PublishAreaReduction(const CMeasurement& tool, CMeasurement::Results& results, const CValue& area1,
                          const CValue& area2)
{
    const CValue zero(0.0f, CValue::UNIT_NONE);
    if (!(area1 != zero) || !(area2 != zero))
        return;
    const std::wstring t1 = CCalculation::createMeasurementTag(tool.GetID(), L"AR1", L"", CValue::UNIT_NONE, -1, -1);
    const std::wstring t2 = CCalculation::createMeasurementTag(tool.GetID(), L"AR2", L"", CValue::UNIT_NONE, -1, -1);
    const std::wstring formula =
        L"(1.0 - (min(" + t1 + L", " + t2 + L") / max(" + t1 + L", " + t2 + L"))) * 100.0";
    const CCalculation reduction(tool.GetID(), L"A-Red", formula, CValue::UNIT_PERCENT);
    results.emplace_back(L"A-Red", CValueVariant(reduction, tool.GetFetus(), tool.GetColumnId()));
}
