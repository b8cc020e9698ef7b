/*
 * Draws the selected colour map as a bar and steps through the loaded maps. DoAction and the wheel
 * both end in StepMap, which writes only "Map ID"; UpdateZone reads it, rebuilds the bitmap and
 * repaints, and Draw copies that bitmap. Until the map set is loaded, steps do nothing and updates
 * leave the bar alone.
 */
#include "Zones/CZoneOAMap.h"

#include "Zones/ZoneMapDrawing.h"
#include "imgchain/ColorMap.h"
#include "imgchain/mapCollections.h"
#include "platform/gui/CDC.h"
#include "sysutil/VariableUtility.h"

namespace {

constexpr EVarAccess kOAMapReadWrite = static_cast<EVarAccess>(-1);

// The set exists once the image chain has loaded it.
bool oaMapsLoaded()
{
    return mapCollections::m_oaMaps.map(0) != nullptr;
}

} // namespace

CZoneOAMap::CZoneOAMap(const ZoneInfo& info) : CZone(info)
{
}

int CZoneOAMap::OnCreate()
{
    if (CZone::OnCreate() == -1)
        return -1;
    m_background = CBrush(ScreenBackground());
    return 0;
}

void CZoneOAMap::GetDefaultRect(CRect* rect)
{
    rect->SetRect(0, 0, 32, 256);
}

void CZoneOAMap::GetVariablesToAssign(std::vector<varAssignments>& list)
{
    CZone::GetVariablesToAssign(list);
    VariableUtility::AddAssignment(list, "Map ID", VARTYPE_INTEGER, kOAMapReadWrite);
}

void CZoneOAMap::StepMap(bool next)
{
    if (!oaMapsLoaded())
        return;
    const MapCollection& maps = mapCollections::m_oaMaps;
    // With ids 0 to 2, next from 2 tries 3, finds none and takes the first id; previous from 0
    // tries -1 and takes the last.
    const int wanted = next ? m_mapId + 1 : m_mapId - 1;
    const int id = maps.exists(wanted) ? wanted : (next ? maps.firstID() : maps.lastID());
    UpdateVariable("Map ID", id, nullptr);
}

void CZoneOAMap::DoAction(int code, long)
{
    if (!ZoneActivable() || (code != 0 && code != 1))
        return;
    StepMap(code == 0);
}

void CZoneOAMap::WheelChangeVariableValue(int delta)
{
    if (ZoneActivated())
        StepMap(delta > 0);
}

void CZoneOAMap::UpdateZone(bool force)
{
    if (oaMapsLoaded()) {
        m_mapId = GetIntVariable("Map ID", 0, 0, nullptr, nullptr);
        // An id without a map keeps the former bar. Two margins come off the height, so a zone 256
        // high gets a bar of 226, which Draw places one margin down.
        if (const ColorMap* map = mapCollections::m_oaMaps.map(m_mapId))
            zonemaps::StretchMap(*map, m_bar, m_clientRect.Width(), m_clientRect.Height() - 2 * kMargin);
    }
    if (GetSafeHwnd())
        RedrawWindow();
    CZone::UpdateZone(force);
}

void CZoneOAMap::Draw(CDC* dc)
{
    dc->FillRect(m_clientRect, &m_background);
    zonemaps::CopyBitmap(dc, m_bar, m_clientRect.left, m_clientRect.top + kMargin);
}
