/*
 * Works out where a zone's window belongs on the main screen, shows or hides it there, and ties it
 * to the base overlay when the two overlap. ShowZone and ReregisterDisplays both start from
 * GetAdjustedRect, so window and registration use the same rectangle.
 */
#include "Zones/CZone.h"

#include "Display/CDisplayCollection.h"
#include "Display/COverlay.h"
#include "commonui/utilsOrvena.h"
#include "platform/gui/AppMainWindow.h"

#include <algorithm>

namespace {

// The main screen's area centred in the main window's client area.
CRect zoneScreenArea()
{
    const CSize screen = utilsOrvena::GetMainScreenSize();
    CRect client(0, 0, screen.cx, screen.cy);
    if (CWnd* main = AfxGetMainWnd(); main && main->GetSafeHwnd())
        main->GetClientRect(&client);
    // A 1920 by 1080 screen in a client area of 2560 by 1440 starts at 320, 180. Without a main
    // window the area starts at 0, 0.
    const int left = client.left + (client.Width() - screen.cx) / 2;
    const int top = client.top + (client.Height() - screen.cy) / 2;
    return {left, top, left + screen.cx, top + screen.cy};
}

} // namespace

CRect CZone::GetAdjustedRect(int containerId)
{
    CRect rect = GetZoneRect();
    if (containerId != 0)
        return rect;
    const CRect area = zoneScreenArea();
    const CSize imaging = utilsOrvena::GetImagingSize();
    const CPoint origin = m_systemOrigin;
    // A thumbnail ignores its own position: it goes below the imaging area or to its left.
    if (m_info.type == ZONE_THUMBNAIL && !rect.IsRectEmpty()) {
        if (utilsOrvena::IsConsoleOnMainScreen())
            return {origin.x + 8, imaging.cy + origin.y + 16, imaging.cx + origin.x - 8, area.bottom - 16};
        return {area.left + 8, origin.y + 66, origin.x - 8, imaging.cy + origin.y - 66};
    }
    rect.OffsetRect(origin.x, origin.y);
    // Moved back inside, with its size kept.
    if (m_info.type == ZONE_MEASUREMENT_CONTROL) {
        if (rect.right > area.right)
            rect.OffsetRect(area.right - rect.right, 0);
        if (rect.bottom > area.bottom)
            rect.OffsetRect(0, area.bottom - rect.bottom);
    }
    if (m_info.type == ZONE_ANNOTATION && utilsOrvena::IsFullscreen() &&
        utilsOrvena::GetConsoleType() == eConsoleStelvo) {
        const CRect mini = utilsOrvena::GetMiniPanelPos();
        // With the panel from 800 to 1000, a zone from 100 to 900 is cut to end at 790, and one
        // from 700 to 1500 starts at 1010.
        if (mini.Width() != 0) {
            if (rect.right < mini.right)
                rect.right = std::min<int>(rect.right, mini.left - 10);
            else
                rect.left = std::max<int>(rect.left, mini.right + 10);
        }
        const CRect keyboard = utilsOrvena::GetKeyboardPanelPos();
        if (keyboard.Height() != 0)
            rect.bottom = std::min<int>(rect.bottom, keyboard.top - 20);
    }
    return rect;
}

COverlay* CZone::BaseOverlay()
{
    return m_displays ? m_displays->GetBaseOverlay() : nullptr;
}

void CZone::RegisterDisplays(int containerId, const CRect& rect)
{
    if (containerId != 0)
        return;
    COverlay* overlay = BaseOverlay();
    if (!overlay || !overlay->GetSafeHwnd())
        return;
    const CRect place = overlay->GetWindowPlacementRect();
    CRect common;
    if (!common.IntersectRect(place, rect))
        return;
    overlay->RegisterOverlay(this);
    RegisterOverlay(overlay);
}

void CZone::ReregisterDisplays()
{
    // The old link is removed first, because RegisterDisplays may return without making a new one.
    if (m_registeredOverlay) {
        m_registeredOverlay->DeregisterOverlay(this);
        m_registeredOverlay = nullptr;
    }
    RegisterDisplays(m_info.container, GetAdjustedRect(m_info.container));
}

void CZone::ShowZone()
{
    if (!GetSafeHwnd())
        return;
    const CRect rect = GetAdjustedRect(m_info.container);
    MoveWindow(rect.left, rect.top, rect.Width(), rect.Height(), true);
    ShowWindow(SW_SHOW);
}

void CZone::HideZone()
{
    if (!GetSafeHwnd())
        return;
    // The window is collapsed as well as hidden; ShowZone computes the rectangle afresh to restore
    // it.
    MoveWindow(0, 0, 0, 0, true);
    ShowWindow(SW_HIDE);
}
