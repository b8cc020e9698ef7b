/*
 * Draws the drop mark in memory on each paint, copies it to the screen, then cuts the window down
 * to the pixels that are not black. OnPaint takes the outline from BuildMark, fills it with a
 * gradient and hands the finished bitmap to keyOutBlack, which turns it into a window region. The
 * region last set is remembered, so that painting an unchanged mark ends there instead of setting
 * it again.
 */
#include "console/DragHighlight.h"

#include "platform/gui/CBitmap.h"
#include "platform/gui/CDC.h"
#include "platform/gui/CPaintDC.h"
#include "platform/gui/GdiplusBrush.h"
#include "platform/gui/GdiplusGraphics.h"
#include "platform/gui/GdiplusPath.h"
#include "platform/gui/GuiMessages.h"

#include <cstdint>
#include <vector>

// The four arcs are quarter ellipses centred on the left and right edges, each curving from a
// corner in to the bar. A client of 100 x 70 gives a = 10, b = 10, c = 50 and k = 40: the first
// arc runs from (0, 0) to (40, 10), and the bar spans x 40 to 60. The pieces must stay in this
// order, since the path joins each one's end to the next one's start.
void DragHighlight::BuildMark(const CRect& client, Gdiplus::GraphicsPath& path)
{
    const int left = client.left;
    const int top = client.top;
    const int right = client.right;
    const int bottom = client.bottom;
    const int a = client.Height() / 7;
    const int b = client.Width() / 10;
    const int c = (left + right) / 2;
    const int k = c - left - b;
    auto f = [](int value) { return static_cast<float>(value); };
    path.SetFillMode(Gdiplus::FillModeAlternate);
    path.AddArc(f(left - k), f(top), f(2 * k), f(2 * a), 270, 90);
    path.AddLine(f(c - b), f(top + a), f(c - b), f(bottom - a));
    path.AddArc(f(left - k), f(bottom - 2 * a - 1), f(2 * k), f(2 * a), 0, 90);
    path.AddLine(f(left), f(bottom), f(right), f(bottom));
    path.AddArc(f(right - k), f(bottom - 2 * a - 1), f(2 * k), f(2 * a), 90, 90);
    path.AddLine(f(c + b), f(bottom - a), f(c + b), f(top + a));
    path.AddArc(f(right - k), f(top), f(2 * k), f(2 * a), 180, 90);
    path.AddLine(f(right), f(top), f(left), f(top));
}

LRESULT DragHighlight::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The paint covers the whole client area.
    if (message == WM_ERASEBKGND)
        return true;
    return INonActivatableWnd<CWnd>::WindowProc(message, wParam, lParam);
}

void DragHighlight::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    CDC memory;
    memory.CreateCompatibleDC(&dc);
    CBitmap bitmap;
    // Made compatible with the paint DC, because a new memory DC holds a monochrome bitmap and
    // would yield another one.
    bitmap.CreateCompatibleBitmap(&dc, client.Width(), client.Height());
    CBitmap* previous = memory.SelectObject(&bitmap);
    // A new bitmap's contents are undefined; black makes everything outside the path drop out of
    // the region.
    memory.FillSolidRect(client, 0);
    {
        // The inner block destroys the Graphics before the copy, so that GDI+ has finished drawing
        // when GDI uses the DC again.
        Gdiplus::Graphics graphics(&memory);
        Gdiplus::GraphicsPath path;
        BuildMark(client, path);
        // The gradient covers only the left half, black to white; the mirrored tiling runs it back
        // to black over the right half, which puts the brightest column in the centre.
        Gdiplus::LinearGradientBrush brush(Gdiplus::Rect(client.left, client.top, client.Width() / 2, client.Height()),
                                           Gdiplus::Color(255, 0, 0, 0), Gdiplus::Color(255, 255, 255, 255),
                                           Gdiplus::LinearGradientModeHorizontal);
        brush.SetWrapMode(Gdiplus::WrapModeTileFlipX);
        brush.SetBlendBellShape(1.0f, 1.0f);
        graphics.FillPath(&brush, &path);
    }
    dc.BitBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, SRCCOPY);
    // The bitmap is destroyed before the memory DC, and GDI cannot delete a bitmap that is still
    // selected.
    memory.SelectObject(previous);
    keyOutBlack(bitmap, client.Width(), client.Height());
}

void DragHighlight::keyOutBlack(const CBitmap& picture, int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    // The buffer assumes four bytes a pixel. At another colour depth the byte count differs and
    // the window keeps the region it had.
    if (picture.GetBitmapBits(bits.size(), bits.data()) != bits.size())
        return;
    auto black = [&](int x, int y) {
        const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x) * 4;
        return bits[at] == 0 && bits[at + 1] == 0 && bits[at + 2] == 0;
    };
    CRgn shown;
    // CombineRgn needs an existing region as its target, so the union starts from an empty one.
    shown.CreateRectRgn(0, 0, 0, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width;) {
            if (black(x, y)) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < width && !black(x, y))
                ++x;
            CRgn run;
            // Right and bottom are exclusive: with pixels 3 to 6 lit in row y, the run is (3, y,
            // 7, y + 1).
            run.CreateRectRgn(start, y, x, y + 1);
            shown.CombineRgn(&shown, &run, RGN_OR);
        }
    }
    // The same picture again keeps the region, and sends no new paint.
    if (m_keyed && shown.region() == m_shown.region())
        return;
    m_shown = shown;
    m_keyed = true;
    // No redraw is asked for, since this runs inside OnPaint.
    SetWindowRgn(&m_shown, false);
}
