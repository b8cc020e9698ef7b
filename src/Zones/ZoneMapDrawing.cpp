/*
 * Draws map bars in two ways: from a colour map prestretched into a bitmap by StretchMap and then
 * blitted by CopyBitmap, or straight from lookup tables by DrawMapTable.
 */
#include "Zones/ZoneMapDrawing.h"

#include "imgchain/ColorMap.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CDC.h"
#include "platform/gui/CPen.h"

namespace zonemaps {

void StretchMap(const ColorMap& map, CBitmap& bitmap, int width, int height)
{
    // Runs before the size check, so an empty size also drops the old picture.
    bitmap.DeleteObject();
    if (width <= 0 || height <= 0 || map.width() <= 0 || map.height() <= 0)
        return;
    CBitmap source;
    source.CreateBitmap(map.width(), map.height(), 1, 32, map.data());
    bitmap.CreateBitmap(width, height, 1, 32, nullptr);
    CDC from;
    from.CreateCompatibleDC(nullptr);
    from.SelectObject(&source);
    CDC to;
    to.CreateCompatibleDC(nullptr);
    to.SelectObject(&bitmap);
    to.SetStretchBltMode(COLORONCOLOR);
    to.StretchBlt(0, 0, width, height, &from, 0, 0, map.width(), map.height(), SRCCOPY);
}

void CopyBitmap(CDC* dc, const CBitmap& bitmap, int x, int y)
{
    BITMAP info{};
    // A bitmap that StretchMap left without a handle draws nothing.
    if (!bitmap.GetSafeHandle() || !bitmap.GetBitmap(&info))
        return;
    CDC from;
    from.CreateCompatibleDC(dc);
    from.SelectObject(const_cast<CBitmap*>(&bitmap));
    dc->BitBlt(x, y, info.bmWidth, info.bmHeight, &from, 0, 0, SRCCOPY);
}

bool DrawMapTable(CDC* dc, const CRect& client, const std::uint8_t* grey, const std::int32_t* colours, int mapType)
{
    const int w = client.Width();
    const int h = client.Height() - 1;
    dc->FillSolidRect(client, RGB(0, 0, 0));
    if (w <= 0)
        return false;
    // The curve is limited to widths up to 2560, where 256.0 / w is 0.1; a wider client gets the
    // bar whatever the map type.
    if (mapType != 0 && 256.0 / w >= 0.1) {
        CPen white(PS_SOLID, 1, RGB(255, 255, 255));
        CPen* previous = dc->SelectObject(&white);
        dc->MoveTo(0, h);
        for (int x = 0; x < w; ++x) {
            const int i = x * 256 / w;
            if (i > 255)
                break;
            // With h = 100, a grey value of 255 rises 99 pixels, to y = 1.
            dc->LineTo(x, h - grey[i] * h / 256);
        }
        dc->SelectObject(previous);
        return false;
    }
    for (int r = 0; r < h; ++r) {
        // Scales rows to the 256 entries: with h = 128, row 1 takes entry 2 and odd entries are
        // skipped.
        const int i = r * 256 / h;
        if (i > 255)
            break;
        // The table holds 0x00RRGGBB pixels.
        const auto entry = static_cast<std::uint32_t>(colours[i]);
        CPen pen(PS_SOLID, 1, RGB((entry >> 16) & 0xFF, (entry >> 8) & 0xFF, entry & 0xFF));
        CPen* previous = dc->SelectObject(&pen);
        // Row 0 lands on y = h, the last client line, because h is the height less one; the top
        // line stays black.
        dc->MoveTo(0, h - r);
        dc->LineTo(w, h - r);
        dc->SelectObject(previous);
    }
    return true;
}

} // namespace zonemaps
