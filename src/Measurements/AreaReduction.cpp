/*
 * Compares two published areas through a formula over their tags instead of a number worked out
 * here, and has a helper that writes one move of a tool's action list.
 */
#include "Measurements/AreaReduction.h"

#include "Measurements/CCalculation.h"
#include "Measurements/CValueVariant.h"
#include "foundation/kvzXMLNode.h"

namespace {

std::wstring AreaTag(const CMeasurement& tool, const CToolItem& item, const wchar_t* fallback)
{
    // An item without an id takes the fallback label as its name.
    const std::wstring name = item.getId().empty() ? std::wstring(fallback) : item.getName();
    return CCalculation::createMeasurementTag(tool.GetID(), name, L"", CValue::UNIT_NONE, -1, -1);
}

} // namespace

void PublishAreaReduction(const CMeasurement& tool, CMeasurement::Results& results, const CValue& area1,
                          const CValue& area2, const CToolItem& item1, const CToolItem& item2)
{
    const CValue zero(0.0f, CValue::UNIT_NONE);
    // With one area at zero the formula would come to 1 - 0/max and report 100 percent, so nothing
    // is appended. Areas of 3 and 4 give (1 - 3/4) * 100 = 25, in either order.
    if (!(area1 != zero) || !(area2 != zero))
        return;
    const std::wstring t1 = AreaTag(tool, item1, L"AR1");
    const std::wstring t2 = AreaTag(tool, item2, L"AR2");
    const std::wstring formula =
        L"(1.0 - (min(" + t1 + L", " + t2 + L") / max(" + t1 + L", " + t2 + L"))) * 100.0";
    const CCalculation reduction(tool.GetID(), L"A-Red", formula, CValue::UNIT_PERCENT);
    results.emplace_back(L"A-Red", CValueVariant(reduction, tool.GetFetus(), tool.GetColumnId()));
}

void AppendMoveAction(kvzXMLNode& parent, const UPoint& point)
{
    kvzXMLNode node = parent.createElement(L"move", nullptr);
    node.setAttributeInt(L"x", point.x);
    node.setAttributeInt(L"y", point.y);
}
