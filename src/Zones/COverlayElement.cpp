/*
 * Lets a window either hand its painting to a registered overlay or blit itself through a mask.
 * The stored overlay pointer decides: Paint asks OverlayAlive and goes one way or the other. The
 * overlay must deregister before it is deleted, as the pointer is dereferenced without further
 * checks.
 */
#include "Zones/COverlayElement.h"

#include "platform/CRect.h"

COverlayElement::~COverlayElement()
{
    if (m_registeredOverlay)
        m_registeredOverlay->DeregisterOverlay(this);
    m_registeredOverlay = nullptr;
}

int COverlayElement::OnCreate()
{
    if (CBufferedWnd::OnCreate() == -1)
        return -1;
    CRect client;
    GetClientRect(&client);
    // Starts wholly opaque; RegisterOverlay turns parts of it transparent later.
    FillMask(client, RGB(0, 0, 0));
    return 0;
}

bool COverlayElement::OverlayAlive() const
{
    return m_registeredOverlay && m_registeredOverlay->GetSafeHwnd();
}

void COverlayElement::FillMask(const RECT& rect, COLORREF colour)
{
    // Without a mask bitmap there is nothing to fill, and the call is ignored.
    if (!m_mask.GetSafeHandle())
        return;
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    dc.SelectObject(&m_mask);
    dc.FillSolidRect(rect, colour);
}

void COverlayElement::Paint(CDC* target, CDC* source)
{
    if (OverlayAlive()) {
        m_registeredOverlay->InvalidateFromChild(this);
        return;
    }
    CRect client;
    GetClientRect(&client);
    // With a mask, target pixels stay where it is white and the source is copied where it is
    // black.
    if (IsRectMask() != 0)
        target->BitBlt(0, 0, client.Width(), client.Height(), source, 0, 0, SRCCOPY);
    else
        target->MaskBlt(0, 0, client.Width(), client.Height(), source, 0, 0, m_mask, 0, 0, 0xCCAA0000u);
}

void COverlayElement::RegisterOverlay(CBufferedWnd* overlay)
{
    // Stored before the window checks, so an overlay without a window yet is remembered although
    // the mask stays as it was.
    m_registeredOverlay = overlay;
    if (!overlay || !overlay->GetSafeHwnd() || !GetSafeHwnd())
        return;
    CRect covered;
    overlay->GetWindowRect(&covered);
    CRect own;
    GetWindowRect(&own);
    // Moves the overlay's screen rectangle into this element's coordinates: with the element at
    // (100, 50), an overlay starting at (120, 60) covers the mask from (20, 10).
    covered.OffsetRect(-own.left, -own.top);
    FillMask(covered, RGB(255, 255, 255));
}

void COverlayElement::DeregisterOverlay(CBufferedWnd* overlay)
{
    if (overlay == m_registeredOverlay)
        m_registeredOverlay = nullptr;
}

void COverlayElement::InvalidateFromChild(CBufferedWnd*)
{
}
