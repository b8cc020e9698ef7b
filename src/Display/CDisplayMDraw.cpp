// The M display's drawing: the sweep in place behind an erase bar or
// scrolled with the newest column at the right, mirrored when flipped.
#include "Display/CDisplayM.h"

namespace {

constexpr int kEraseBarWidth = 4;
constexpr int kUpDownFlip = 2;

} // namespace

void CDisplayM::CopyFlipped(CDC& to, CDC& from, int x, int sx, int width)
{
    if (width <= 0)
        return;
    const int h = m_clientRect.Height();
    // The negative source height, started at the bottom row, turns the copy upside down: with h =
    // 100, source row 99 lands on row 0 and source row 0 on row 99.
    if (m_flip & kUpDownFlip)
        to.StretchBlt(x, 0, width, h, &from, sx, h - 1, width, -h, SRCCOPY);
    else
        to.BitBlt(x, 0, width, h, &from, sx, 0, SRCCOPY);
}

void CDisplayM::Draw(CDC* dc)
{
    if (!dc || !m_imageBuffer.Ptr())
        return;
    // Queued columns must reach the buffer before it is copied to the bitmap, or this draw would
    // miss them.
    WritePendingColumns();
    const int w = m_clientRect.Width(), h = m_clientRect.Height();
    m_imageBitmap.SetBitmapBits(static_cast<std::size_t>(m_pixelCount) * 4, m_imageBuffer.Ptr());
    CDC image;
    image.CreateCompatibleDC(dc);
    image.SelectObject(&m_imageBitmap);
    CDC flipped;
    if (m_flip) {
        flipped.CreateCompatibleDC(dc);
        flipped.SelectObject(&m_flipBitmap);
    }
    CDC* target = m_flip ? &flipped : &image;

    if (IsImageFrozen()) {
        CDisplay::Draw(&image);
        if (m_flip)
            CopyFlipped(flipped, image, 0, 0, w);
        DrawWithOverlay(dc, target, 0, 0, 0, 0, 0, 0);
        return;
    }

    const int p = GetSweepLine();
    if (m_lastDrawnLine >= 0 && m_lastDrawnLine > p)
        ComputeRealtimeLR();
    else if (m_lineRate <= 0 && m_active)
        RecordDrawLineTime();
    m_lastDrawnLine = p;
    m_sweepLine = p;

    if (m_eraseBar) {
        // The bar goes on the bitmap only, which is reloaded from the buffer at the next Draw, so
        // it wipes no stored column.
        image.FillSolidRect(CRect(p, 0, p + kEraseBarWidth, h), RGB(0, 0, 0));
        if (m_flip)
            CopyFlipped(flipped, image, 0, 0, w);
    } else if (m_flip) {
        // Unrolls the sweep while copying: with w = 200 and p = 50, columns 0 to 49 go to 150 to
        // 199 and columns 51 to 199 go to 0 to 148; the sweep column itself is in neither part.
        CopyFlipped(flipped, image, w - p, 0, p);
        CopyFlipped(flipped, image, 0, p, w - p - 1);
    }
    CDisplay::Draw(target);
    if (!m_eraseBar && !m_flip) {
        // A width of 0 would mean the whole client to the blit: skip empty parts.
        if (p > 0)
            DrawWithOverlay(dc, &image, w - p, 0, p, h, 0, 0);
        if (w - p - 1 > 0)
            DrawWithOverlay(dc, &image, 0, 0, w - p - 1, h, p, 0);
        return;
    }
    DrawWithOverlay(dc, target, 0, 0, 0, 0, 0, 0);
}
