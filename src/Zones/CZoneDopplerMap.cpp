/*
 * Rebuilds a grey table and a colour table from preset variables on every update, and draws them
 * as a map. UpdateZone does all the reading and computing; Draw uses only the stored tables and
 * map type, so a changed variable shows once an update has run.
 */
#include "Zones/CZoneDopplerMap.h"

#include "Zones/ZoneMapDrawing.h"
#include "imgchain/ChromaMap.h"
#include "imgchain/GrayMap.h"
#include "sysutil/VariableUtility.h"

#include <algorithm>

CZoneDopplerMap::CZoneDopplerMap(const ZoneInfo& info) : CZone(info)
{
}

void CZoneDopplerMap::GetVariablesToAssign(std::vector<varAssignments>& list)
{
    CZone::GetVariablesToAssign(list);
    // "Pivot Point", "Spectrum Dynamic Range" and "Spectrum Reject" are not
    // read: their changes only bring the zone an update.
    for (const char* id : {"Map Type", "Gamma", "Noise Level", "Saturation Level", "Pivot Point", "Chroma",
                           "Spectrum Dynamic Range", "Spectrum Reject", "Saturation", "Hue"})
        VariableUtility::AddAssignment(list, id, VARTYPE_INTEGER, ACCESS_READ);
}

void CZoneDopplerMap::UpdateZone(bool force)
{
    CZone::UpdateZone(force);
    GrayMap map;
    map.InitLog(GetIntVariable("Gamma", 0, 0, nullptr, nullptr), GetIntVariable("Saturation Level", 0, 0, nullptr, nullptr),
                GetIntVariable("Noise Level", 0, 0, nullptr, nullptr));
    // The 256 entries are copied because map is local to this call. They must be in place before
    // ChromaMap::Load, which takes m_grey as its input.
    std::copy(map.GetMap(), map.GetMap() + 256, m_grey);
    m_mapType = GetIntVariable("Map Type", 0, 0, nullptr, nullptr);
    m_chroma = GetIntVariable("Chroma", 0, 0, nullptr, nullptr);
    ChromaMap::Load(m_grey, m_colours, m_chroma, GetIntVariable("Saturation", 0, 0, nullptr, nullptr),
                    GetIntVariable("Hue", 0, 0, nullptr, nullptr));
    // Without a window the tables are still refreshed, ready for the first drawing.
    if (GetSafeHwnd())
        RedrawWindow();
}

void CZoneDopplerMap::Draw(CDC* dc)
{
    zonemaps::DrawMapTable(dc, m_clientRect, m_grey, m_colours, m_mapType);
}
