/*
 * Pins caliper pairs to a column and turns their row gap into microns. The scale is worked out
 * from the zone window's current height on each call, so CanMeasure has to hold before Diameter is
 * used.
 */
#include "Measurements/CMDiamReduction.h"

#include "platform/gui/CWnd.h"

#include <cstdlib>

void CMDiamReduction::Move(const UPoint& point)
{
    UPoint pinned = point;
    const int active = GetCalMoving();
    // Once a pair is complete, either end slides only up and down; the first is pinned to the
    // column it already has.
    if (GetCaliperCount() >= 2 && (active == 0 || active == 1))
        pinned.x = GetCaliperPt(0).x;
    else if (GetCaliperCount() >= kCalipers && (active == 2 || active == 3))
        pinned.x = GetCaliperPt(2).x;
    CBDiamReduction::Move(pinned);
}

void CMDiamReduction::GetDisplays(std::set<EDisplayType>& displays) const
{
    displays.insert(static_cast<EDisplayType>(1));
}

int CMDiamReduction::ClientHeight() const
{
    CWnd* zone = GetZoneHandle() ? CWnd::FromHandle(GetZoneHandle()) : nullptr;
    if (!zone)
        return -1;
    CRect client;
    zone->GetClientRect(&client);
    return client.Height();
}

bool CMDiamReduction::CanMeasure() const
{
    // A zero height would make every diameter infinite.
    return ClientHeight() > 0;
}

CValue CMDiamReduction::Diameter(unsigned first) const
{
    const float scale = static_cast<float>(GetVariable(mvSV)) / static_cast<float>(ClientHeight());
    // With a depth of 40000 over 400 rows, a row is 100 microns and 25 rows give 2500.
    const float rows = static_cast<float>(std::abs(GetCaliperPt(first + 1).y - GetCaliperPt(first).y));
    return CValue(static_cast<double>(rows * scale), CValue::UNIT_UM);
}
