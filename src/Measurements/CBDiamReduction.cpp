/*
 * Turns up to four calipers into two diameters and the percentage by which the smaller falls short
 * of the larger. Caliper changes are left to the shared placing code, and CalcValue then hands one
 * Results list through AddDiameters to Publish. Publish treats that list as the whole truth: an
 * item of the tool that it lacks is withdrawn. The reduction goes out as a formula over the tags
 * of the two diameters, not as a finished number.
 */
#include "Measurements/CBDiamReduction.h"

#include "Measurements/CCalculation.h"
#include "Measurements/ImageToolDisplays.h"

#include <algorithm>
#include <cmath>
#include <utility>

void CBDiamReduction::Move(const UPoint& point)
{
    MovePlacingFirstCaliper(point);
}

void CBDiamReduction::Trigger()
{
    TriggerPlacingInTurn(kCalipers);
}

bool CBDiamReduction::GoBack()
{
    // The last caliper goes whichever is active, so the pairs stay intact.
    return DropLastCaliper();
}

bool CBDiamReduction::IsComplete() const
{
    return GetCaliperCount() == kCalipers;
}

void CBDiamReduction::Draw(CDC* dc, bool mask)
{
    // Steps over the second caliper of each pair, so three calipers draw only 0-1 and four draw
    // 2-3 as well.
    for (unsigned i = 1; i < GetCaliperCount() && i < kCalipers; i += 2)
        DrawLine(dc, GetCaliperPt(i - 1), GetCaliperPt(i), mask, LineSpacing(), false, false);
    CMeasurement::Draw(dc, mask);
}

void CBDiamReduction::GetItems(std::vector<CToolItem>& items) const
{
    items.emplace_back(L"In", CValue::UNIT_MM, true);
    items.emplace_back(L"Out", CValue::UNIT_MM, true);
    items.emplace_back(L"D-Red", CValue::UNIT_PERCENT, true);
}

void CBDiamReduction::GetDisplays(std::set<EDisplayType>& displays) const
{
    InsertImageToolDisplays(displays);
}

CValue CBDiamReduction::Diameter(unsigned first) const
{
    return CalcDistance(GetCaliperPt(first), GetCaliperPt(first + 1));
}

bool CBDiamReduction::AddDiameters(Results& results, const wchar_t* smallerName, const wchar_t* largerName,
                                   CValue& smaller, CValue& larger) const
{
    if (GetCaliperCount() < 2)
        return false;
    larger = Diameter(0);
    // A third caliper has no partner yet, so the first diameter goes out alone under the larger
    // name.
    if (GetCaliperCount() < kCalipers) {
        results.emplace_back(largerName, CValueVariant(larger));
        return false;
    }
    smaller = Diameter(2);
    // Either pair may be the larger: 30 on 0-1 and 40 on 2-3 are swapped to smaller 30, larger 40.
    if (smaller.getValue() > larger.getValue())
        std::swap(smaller, larger);
    results.emplace_back(smallerName, CValueVariant(smaller));
    results.emplace_back(largerName, CValueVariant(larger));
    const auto nonZero = [](const CValue& value) { return std::fabs(value.getValue()) > 1e-12; };
    return nonZero(smaller) && nonZero(larger);
}

void CBDiamReduction::CalcValue()
{
    // Leaves before Publish, so results already on show are neither renewed nor withdrawn.
    if (!CanMeasure())
        return;
    Results results;
    CValue in;
    CValue out;
    // The diameters are in the list even when this returns false, so Publish runs either way.
    if (AddDiameters(results, L"In", L"Out", in, out)) {
        auto tag = [this](const wchar_t* id) {
            return CCalculation::createMeasurementTag(GetID(), GetToolItem(id).getName(), L"", CValue::UNIT_NONE, -1,
                                                      -1);
        };
        const std::wstring pair = tag(L"In") + L", " + tag(L"Out");
        // With 30 and 40 this gives (1 - 30 / 40) * 100 = 25; min and max make the order of the
        // tags irrelevant.
        const std::wstring formula = L"(1.0 - (min(" + pair + L") / max(" + pair + L"))) * 100.0";
        const CCalculation reduction(GetID(), L"D-Red", formula, CValue::UNIT_PERCENT);
        results.emplace_back(L"D-Red", CValueVariant(reduction, GetFetus(), GetColumnId()));
    }
    Publish(results);
}

void CBDiamReduction::Publish(Results& results)
{
    // A result left from more calipers would stay on show after an undo, and a
    // reduction left over a zero diameter would read 100 %.
    std::vector<CToolItem> items;
    // GetItems is virtual, so a derived tool has its own items checked here.
    GetItems(items);
    for (const CToolItem& item : items) {
        const bool fresh = std::any_of(results.begin(), results.end(),
                                       [&](const auto& result) { return result.first == item.getId(); });
        if (!fresh)
            DeleteMeasurement(item.getId());
    }
    SetMeasurement(results);
}
