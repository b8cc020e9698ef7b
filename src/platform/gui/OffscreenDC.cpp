/*
 * Builds a memory context with its own bitmap selected, and copies the finished drawing to a
 * window in one piece or in strips around a child. The bitmap stays selected for the object's
 * whole life.
 */
#include "platform/gui/OffscreenDC.h"

#include "platform/CRect.h"
#include "platform/gui/CWnd.h"

OffscreenDC::OffscreenDC(CDC* target, int width, int height)
{
    CreateCompatibleDC(target);
    m_bitmap.CreateCompatibleBitmap(target, width, height);
    m_previous = SelectObject(&m_bitmap);
}

OffscreenDC::~OffscreenDC()
{
    // Runs before m_bitmap is destroyed, so the bitmap is no longer selected when it goes.
    SelectObject(m_previous);
}

void OffscreenDC::CopyAround(CWnd& window, CDC& target, HWND child)
{
    CRect client;
    window.GetClientRect(&client);
    CRect hole;
    if (CWnd* shown = child ? CWnd::FromHandle(child) : nullptr) {
        shown->GetWindowRect(&hole);
        window.ScreenToClient(&hole);
        hole.IntersectRect(hole, client);
    }
    // Empty without a child, for an unknown handle, or when the child lies outside the client
    // area.
    if (hole.IsRectEmpty()) {
        target.BitBlt(0, 0, client.Width(), client.Height(), this, 0, 0, SRCCOPY);
        return;
    }
    // The strips do not overlap: for a 100 by 80 client and a hole (20, 10, 60, 50) they are (0,
    // 0, 100, 10), (0, 50, 100, 80), (0, 10, 20, 50) and (60, 10, 100, 50).
    const CRect around[] = {CRect(client.left, client.top, client.right, hole.top),
                            CRect(client.left, hole.bottom, client.right, client.bottom),
                            CRect(client.left, hole.top, hole.left, hole.bottom),
                            CRect(hole.right, hole.top, client.right, hole.bottom)};
    for (const CRect& part : around)
        if (!part.IsRectEmpty())
            target.BitBlt(part.left, part.top, part.Width(), part.Height(), this, part.left, part.top, SRCCOPY);
}
