/*
 * Provides the shared caliper handling, zone geometry and formula helpers for tools with up to two
 * calipers. Move and Trigger drive the placement, and a derived tool supplies CalcValue, which
 * Move runs while a caliper is held. The geometry helpers fall back to a neutral result when there
 * is no zone window.
 */
#include "Measurements/CaliperPairTool.h"

#include "Measurements/CCalculation.h"
#include "foundation/kvzXMLNode.h"
#include "platform/gui/CWnd.h"

#include <cstdlib>

void CaliperPairTool::PlaceFirst(const UPoint& point)
{
    AddCaliper(point);
    LockToCaliper(0);
}

void CaliperPairTool::Move(const UPoint& point)
{
    CMeasurement::Move(point);
    if (GetCaliperCount() == 0)
        PlaceFirst(point);
    // Placing the first caliper also locks it, so the very first move already yields a value.
    if (GetCalMoving() != -1)
        CalcValue();
}

void CaliperPairTool::Trigger()
{
    const unsigned count = GetCaliperCount();
    // Tested before the counts, so that after a finish even a lone caliper is picked up again
    // instead of a second one being added.
    if (GetCalMoving() == -1 && count > 0) {
        LockToNearestCaliper();
    } else if (count == 0) {
        AddCaliper(GetCurrentPt());
    } else if (count == 1) {
        AddCaliper(GetCurrentPt());
        LockToCaliper(1);
    } else {
        LockToCaliper(GetCalMoving() == 0 ? 1 : 0);
    }
    CMeasurement::Trigger();
}

CWnd* CaliperPairTool::Zone() const
{
    return GetZoneHandle() ? CWnd::FromHandle(GetZoneHandle()) : nullptr;
}

bool CaliperPairTool::ClientRect(CRect& client) const
{
    CWnd* zone = Zone();
    if (!zone)
        return false;
    zone->GetClientRect(&client);
    return true;
}

int CaliperPairTool::ClientHeight() const
{
    CRect client;
    return ClientRect(client) ? client.Height() : 0;
}

UPoint CaliperPairTool::OnTopEdge(const UPoint& point) const
{
    CRect client;
    if (!ClientRect(client))
        return point;
    return UPoint(point.x, client.top);
}

void CaliperPairTool::DrawColumnLine(CDC* dc, int column, bool mask)
{
    CRect client;
    if (!ClientRect(client))
        return;
    DrawLine(dc, UPoint(column, client.top), UPoint(column, client.bottom), mask, 3, false, false);
}

std::wstring CaliperPairTool::OwnTag(const std::wstring& itemName, CValue::UnitType unit) const
{
    // Tags carry the tool's own id, so a formula reads this tool's results and not those of
    // another with equal item names.
    return CCalculation::createMeasurementTag(GetID(), itemName, L"", unit, -1, -1);
}

CValueVariant CaliperPairTool::Formula(const std::wstring& name, const std::wstring& text,
                                       CValue::UnitType unit) const
{
    return CValueVariant(CCalculation(GetID(), name, text, unit), GetFetus(), GetColumnId());
}

float CaliperPairTool::ColumnsToSeconds(int columns) const
{
    // The absolute value makes the order of the two columns irrelevant. The period is in
    // microseconds: 200 columns at 5000 give 1 second.
    return static_cast<float>(std::abs(columns) * GetVariable(mvLRP)) / 1000000.0f;
}

void CaliperPairTool::AppendMove(kvzXMLNode& parent, const UPoint& point)
{
    kvzXMLNode move = parent.createElement(L"move", nullptr);
    move.setAttributeInt(L"x", point.x);
    move.setAttributeInt(L"y", point.y);
}
