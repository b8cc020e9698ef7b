/*
 * Answers questions about the current screen by finding zones and reading their state at the
 * moment of the call, with nothing cached in between. An absent zone is an ordinary case and gives
 * false, -1 or a shorter list. MoveInfoZones and DisconnectMeasurementSignals are different in
 * that they act on the zones they find.
 */
#include "Zones/CZoneCollection.h"

#include "Zones/CZoneFocus.h"
#include "Zones/CZoneMeasurementControl.h"
#include "Zones/CZoneMeasurementOverlay.h"
#include "Zones/CZoneNeedleGuide.h"

#include "Presets/CModeVariableCollection.h"
#include "commonui/utilsOrvena.h"

#include <algorithm>
#include <vector>

// Works in two passes: the first sets visibility and gathers the zones to move, the second places
// them against the current system origin. Patient information zones are moved in either case, the
// 3-D ones only when shown.
void CZoneCollection::MoveInfoZones(bool first, bool hide)
{
    const bool show = !hide;
    std::vector<CZone*> marked;
    for (EZoneType type : {ZONE_THUMBNAIL, ZONE_STATUS})
        if (CZone* zone = FindType(type))
            zone->ShowWindow(SW_HIDE);
    // The cine zone stays shown only on the first layout, the notification
    // zone on every later one.
    const std::pair<EZoneType, bool> kept[] = {{ZONE_CINE, first}, {ZONE_NOTIFICATION, !first}};
    for (const auto& [type, stays] : kept) {
        CZone* zone = FindType(type);
        if (!zone)
            continue;
        if (show) {
            marked.push_back(zone);
            zone->ShowWindow(SW_SHOW);
        }
        // With first true and hide false, the cine zone stays shown, while the notification zone
        // is shown and hidden again; both are still moved below. With hide true neither is moved.
        if (hide || !stays)
            zone->ShowWindow(SW_HIDE);
    }
    for (const std::wstring& name : m_3DInfoNames)
        if (CZone* zone = FindName(name.c_str())) {
            if (show)
                marked.push_back(zone);
            zone->ShowWindow(show ? SW_SHOW : SW_HIDE);
        }
    for (const std::wstring& name : m_patientInfoNames)
        if (CZone* zone = FindName(name.c_str()))
            marked.push_back(zone);

    const CSize screen = utilsOrvena::GetMainScreenSize();
    const CPoint origin = utilsOrvena::CalculateSystemOrigin(screen);
    const int imagingRight = origin.x + utilsOrvena::GetImagingSize().cx;
    for (CZone* zone : marked) {
        CRect rect = zone->GetWindowPlacementRect();
        const CPoint from = zone->GetSystemOrigin();
        // The zone keeps its place relative to the origin: laid out for 100 and now at 160, it
        // shifts by 60.
        rect.OffsetRect(origin.x - from.x, origin.y - from.y);
        // A zone that ends exactly at the imaging area's right edge is stretched to the edge of
        // the screen. With the origin at 0, an imaging width of 1024 and a screen of 1280, a zone
        // from 900 to 1024 becomes 900 to 1280.
        if (rect.right == imagingRight)
            rect.right = origin.x + screen.cx;
        zone->MoveWindow(rect.left, rect.top, rect.Width(), rect.Height(), true);
    }
}

// The result has no fixed length: a zone that is not found adds nothing, so a single rectangle may
// belong to either name.
std::vector<CRect> CZoneCollection::GetPatientInfoZoneRects()
{
    std::vector<CRect> rects;
    for (const wchar_t* name : {L"ID:", L"Name:"})
        if (CZone* zone = FindName(name))
            rects.push_back(zone->GetZoneRect());
    return rects;
}

void CZoneCollection::GetBoundsRect(CRect& rect)
{
    rect.SetRect(0, 0, 0, 0);
    bool any = false;
    for (const ZonePtr& zone : m_zones) {
        // Zones inside a container are passed over; those with container id 0 make up the bounds.
        if (zone->GetContainerID() != 0)
            continue;
        const CRect own = zone->GetZoneRect();
        if (own.Width() == 0 || own.Height() == 0)
            continue;
        // The first zone replaces the zero rectangle instead of being joined to it, since a union
        // would pull the bounds to 0, 0. The zeros remain when no zone counts.
        if (!any) {
            rect = own;
            any = true;
            continue;
        }
        rect.SetRect(std::min<int>(rect.left, own.left), std::min<int>(rect.top, own.top),
                     std::max<int>(rect.right, own.right), std::max<int>(rect.bottom, own.bottom));
    }
}

// Types are added to whatever the caller's set already holds, and overlays that share a display
// type count once.
void CZoneCollection::GetAvailableDisplays(std::set<EDisplayType>& displays)
{
    constexpr int fourDMode = 13;
    if (ModeID() == fourDMode) {
        displays.insert(EDisplayType(5));
        return;
    }
    int index = 0;
    while (CZone* zone = FindType(ZONE_MEASUREMENT_OVERLAY, &index)) {
        if (const auto* overlay = dynamic_cast<const CZoneMeasurementOverlay*>(zone))
            displays.insert(overlay->GetDisplayType());
    }
}

int CZoneCollection::getActiveDisplay()
{
    if (!std::ranges::count(std::initializer_list<int>{3, 4, 11, 14, 19}, ModeID()))
        return -1;
    // A zone without the variable reads as 0, so -1 is left for modes outside the list and for a
    // missing zone.
    CZone* zone = FindName(L"Active");
    return zone ? zone->GetIntVariable("Value (req)", 0, 0, nullptr, nullptr) : -1;
}

// Each kind answers through its own class where the factory makes it, and
// as an absent zone where it does not yet.
bool CZoneCollection::IsBiopsyOn()
{
    const auto* biopsy = dynamic_cast<const CZoneNeedleGuide*>(FindType(ZONE_BIOPSY));
    return biopsy && biopsy->IsGuideOn();
}

bool CZoneCollection::IsEpiduralOn()
{
    const auto* epidural = dynamic_cast<const CZoneNeedleGuide*>(FindType(ZONE_EPIDURAL));
    return epidural && epidural->IsGuideOn();
}

bool CZoneCollection::IsCineScrollAllowed()
{
    return true;
}

bool CZoneCollection::IsZoomOn()
{
    int index = 0;
    while (CZone* zone = FindType(ZONE_FOCUS, &index)) {
        const auto* focus = dynamic_cast<const CZoneFocus*>(zone);
        // The first live focus zone decides, even when its answer is false.
        if (focus && focus->ZoneLive())
            return focus->IsZoomOn();
    }
    return false;
}

void CZoneCollection::DisconnectMeasurementSignals()
{
    if (auto* control = dynamic_cast<CZoneMeasurementControl*>(FindType(ZONE_MEASUREMENT_CONTROL)))
        control->DisconnectMeasurementSignals();
    if (auto* overlay = dynamic_cast<CZoneMeasurementOverlay*>(FindType(ZONE_MEASUREMENT_OVERLAY)))
        overlay->DisconnectMeasurementSignals();
}

bool CZoneCollection::IsLineActive(bool doppler)
{
    if (!CZone::m_modevariables)
        return false;
    CZone* zone = FindType(doppler ? ZONE_SAMPLE_VOLUME_DOPPLER : ZONE_SAMPLE_VOLUME_M);
    // The line counts as active when the window of its zone is visible, not merely when the zone
    // exists.
    return zone && zone->IsWindowVisible();
}

bool CZoneCollection::IsPanoViewModeActive()
{
    constexpr int panoramicMode = 5;
    if (ModeID() != panoramicMode)
        return false;
    CZone* zone = FindType(ZONE_PANORAMIC);
    return zone && zone->GetIntVariable("Pano View", 0, 0, nullptr, nullptr) != 0;
}

bool CZoneCollection::IsSteeringOn()
{
    return CZone::m_Steering;
}
