/*
 * Composes the visible status icons into one bitmap and paints it over a gradient. An item's
 * update request reaches the static IssueStatusUpdate, which only posts a message; the window
 * procedure then rebuilds the bitmap and redraws. Draw itself asks no item for anything and just
 * uses the last bitmap.
 */
#include "Zones/CZoneStatus.h"

#include "Zones/CZoneCollection.h"
#include "commonui/CStatusFactory.h"
#include "commonui/IStatusItem.h"
#include "commonui/utilsOrvena.h"
#include "platform/Window.h"
#include "platform/gui/CDC.h"
#include "platform/gui/GdiplusGraphics.h"
#include "platform/gui/GuiMessages.h"
#include "sysutil/VariableUtility.h"

CZoneStatus::CZoneStatus(const ZoneInfo& info) : CZone(info)
{
    // The callback is static and holds no pointer to this zone, so each new zone can install it
    // again.
    IStatusItem::SetStatusCallback(&CZoneStatus::IssueStatusUpdate);
}

void CZoneStatus::GetVariablesToAssign(std::vector<varAssignments>& list)
{
    CZone::GetVariablesToAssign(list);
    for (const char* id : {"Bkg Color 2", "Bkg Color 3", "Bkg Color 4"})
        VariableUtility::AddAssignment(list, id, VARTYPE_COLOR, ACCESS_READ);
}

void CZoneStatus::IssueStatusUpdate()
{
    CZoneCollection* zones = m_pZones;
    if (!zones)
        return;
    // The handle is taken under the collection's lock; a window gone since
    // then simply takes no message.
    if (HWND window = zones->FindTypeWindow(ZONE_STATUS))
        platform::postMessage(window, WM_ZONE_UPDATE_STATUS, 0, 0);
}

int CZoneStatus::OnCreate()
{
    if (CZone::OnCreate() == -1)
        return -1;
    // CreateStatusImage sizes the bitmap from this rectangle, so it has to be read first.
    GetClientRect(&m_clientRect);
    CreateStatusImage();
    return 0;
}

void CZoneStatus::CreateStatusImage()
{
    const int width = m_clientRect.Width();
    const int height = m_clientRect.Height();
    // With no area there is no bitmap, and Draw stops after the gradient.
    if (width <= 0 || height <= 0) {
        m_statusImage.reset();
        return;
    }
    auto composed = std::make_unique<Gdiplus::Bitmap>(width, height, Gdiplus::PixelFormat32bppARGB);
    composed->image().fill(0u); // fully transparent
    // x is the left edge of the space already taken; icons are placed from right to left.
    int x = width;
    for (const std::unique_ptr<IStatusItem>& item : CStatusFactory::getItems()) {
        item->updateVisibleState();
        if (!item->isVisible())
            continue;
        // Each item draws on a copy; one that does not fit leaves no trace.
        Gdiplus::Bitmap working(composed->image());
        int used = 0;
        {
            // The inner block ends the graphics object before the working bitmap is copied.
            Gdiplus::Graphics graphics(&working);
            graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
            CRect space = m_clientRect;
            // The item gets a rectangle of no width at x and returns the width it used.
            space.left = space.right = x;
            used = item->drawIcon(space, graphics);
        }
        // With 176 pixels left, an icon 180 wide is dropped, but a narrower one after it can still
        // be placed.
        if (used > x)
            continue;
        composed = std::make_unique<Gdiplus::Bitmap>(working.image());
        x -= used;
    }
    m_statusImage = std::move(composed);
}

void CZoneStatus::UpdateZone(bool force)
{
    CZone::UpdateZone(force);
    ReadBackgrounds(m_bkgColor, m_bkgColor2, m_bkgColor3, m_bkgColor4);
}

void CZoneStatus::Draw(CDC* dc)
{
    dc->SetBkMode(TRANSPARENT);
    utilsOrvena::DrawDoubleGradient(dc, m_clientRect, m_bkgColor, m_bkgColor2, m_bkgColor3, m_bkgColor4);
    if (!m_statusImage)
        return;
    Gdiplus::Graphics graphics(dc);
    // Keeps the image at the right edge even if its width differs from the zone's.
    graphics.DrawImage(m_statusImage.get(), m_clientRect.right - static_cast<int>(m_statusImage->GetWidth()),
                       m_clientRect.top);
}

LRESULT CZoneStatus::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ERASEBKGND:
        return 1; // erased: the zone paints all of it
    case WM_ZONE_UPDATE_STATUS:
        CreateStatusImage();
        RedrawWindow();
        return 0;
    default:
        return CZone::WindowProc(message, wParam, lParam);
    }
}
