/*
 * Keeps a bitmap of the selected elastography map and draws it between two labels, with the
 * threshold box on top. Actions and the wheel go through StepMap, which writes just the "Map ID"
 * variable; UpdateZone then reads it, rebuilds the bitmap and repaints.
 */
#include "Zones/CZoneElastoMap.h"

#include "Zones/ZoneMapDrawing.h"
#include "commonui/LocalizedText.h"
#include "imgchain/ColorMap.h"
#include "imgchain/mapCollections.h"
#include "platform/gui/CDC.h"
#include "platform/gui/CPen.h"
#include "sysutil/VariableUtility.h"

namespace {

constexpr EVarAccess kElastoMapReadWrite = static_cast<EVarAccess>(-1);
// A label line above and below the bar.
constexpr int kElastoMapLabel = 15;

} // namespace

CZoneElastoMap::CZoneElastoMap(const ZoneInfo& info) : CZone(info)
{
}

// In the default size of 32 by 256, the two label lines of 15 leave 226 rows for the bar.
void CZoneElastoMap::GetDefaultRect(CRect* rect)
{
    if (rect)
        rect->SetRect(0, 0, 32, 256);
}

void CZoneElastoMap::GetVariablesToAssign(std::vector<varAssignments>& list)
{
    CZone::GetVariablesToAssign(list);
    // StepMap writes this variable, whereas the thresholds are read and never changed here.
    VariableUtility::AddAssignment(list, "Map ID", VARTYPE_INTEGER, kElastoMapReadWrite);
    VariableUtility::AddAssignment(list, "Thresh 1", VARTYPE_INTEGER, ACCESS_READ);
    VariableUtility::AddAssignment(list, "Thresh 2", VARTYPE_INTEGER, ACCESS_READ);
}

int CZoneElastoMap::OnCreate()
{
    if (CZone::OnCreate() == -1)
        return -1;
    // The size is in tenths of a point, so 80 means 8 points.
    m_textFont.CreatePointFont(80, L"Arial");
    m_background = CBrush(ScreenBackground());
    return 0;
}

void CZoneElastoMap::UpdateZone(bool force)
{
    m_thresh1 = GetIntVariable("Thresh 1", 0, m_thresh1, nullptr, nullptr);
    m_thresh2 = GetIntVariable("Thresh 2", 0, m_thresh2, nullptr, nullptr);
    m_mapId = GetIntVariable("Map ID", 0, m_mapId, nullptr, nullptr);
    // An id without a map leaves the previous bar in place. The bar is built for the current
    // client size, so a new size takes effect at the next update.
    if (const ColorMap* map = mapCollections::m_elastoMaps.map(m_mapId))
        zonemaps::StretchMap(ColorMap(*map, 0, true), m_bar, m_clientRect.Width(),
                             m_clientRect.Height() - 2 * kElastoMapLabel);
    if (GetSafeHwnd())
        RedrawWindow();
    CZone::UpdateZone(force);
}

void CZoneElastoMap::Draw(CDC* dc)
{
    const CRect& c = m_clientRect;
    dc->FillRect(c, &m_background);
    const int barHeight = c.Height() - 2 * kElastoMapLabel;
    if (m_bar.GetSafeHandle()) {
        CFont* previous = dc->SelectObject(&m_textFont);
        dc->SetTextColor(RGB(255, 255, 255));
        dc->SetBkColor(m_background.color());
        CRect soft(0, 0, c.right, c.top + kElastoMapLabel);
        dc->DrawText(GetStr("zones.elasto.soft").str(), &soft, DT_CENTER);
        CRect hard(0, c.bottom - kElastoMapLabel, c.right, c.bottom);
        // DT_BOTTOM works only together with DT_SINGLELINE.
        dc->DrawText(GetStr("zones.elasto.hard").str(), &hard, DT_CENTER | DT_BOTTOM | DT_SINGLELINE);
        dc->SelectObject(previous);
        zonemaps::CopyBitmap(dc, m_bar, c.left, c.top + kElastoMapLabel);
    }
    CPen dotted(PS_DOT, 1, kThresholdColor);
    CPen* previous = dc->SelectObject(&dotted);
    const int base = c.bottom - kElastoMapLabel;
    // Thresholds run from 0 at the foot of the bar to 255 at its top. In the default size the base
    // is 256 - 15 = 241, so 128 gives 241 - 113 = 128 and 255 gives 15.
    const int y1 = base - static_cast<int>(m_thresh1 / 255.0 * barHeight);
    const int y2 = base - static_cast<int>(m_thresh2 / 255.0 * barHeight);
    dc->MoveTo(c.left, y1);
    dc->LineTo(c.right - 1, y1);
    dc->LineTo(c.right - 1, y2);
    dc->LineTo(c.left, y2);
    dc->LineTo(c.left, y1);
    dc->SelectObject(previous);
}

void CZoneElastoMap::StepMap(bool next)
{
    const MapCollection& maps = mapCollections::m_elastoMaps;
    // The step starts from the variable and not from m_mapId, which changes only in UpdateZone;
    // two quick steps therefore both count.
    const int current = GetIntVariable("Map ID", 0, 0, nullptr, nullptr);
    int id = next ? current + 1 : current - 1;
    // With ids 1 to 5, next from 5 tries 6, finds no map and takes 1; previous from 1 takes 5.
    if (!maps.exists(id))
        id = next ? maps.firstID() : maps.lastID();
    UpdateVariable("Map ID", id, nullptr);
}

void CZoneElastoMap::DoAction(int code, long)
{
    if (!ZoneActivable())
        return;
    if (code == 0 || code == 1)
        StepMap(code == 0);
}

// A delta of 0 or less steps back. The wheel asks for an activated zone, while DoAction asks for
// ZoneActivable.
void CZoneElastoMap::WheelChangeVariableValue(int delta)
{
    if (ZoneActivated())
        StepMap(delta > 0);
}
