/*
 * Paints the strip and cuts its window to the parts in use. CreateVisibleImages joins the message
 * box, the usable arrows and the thumbnail frames into the window region and requests missing
 * pictures, while Draw paints the same parts. Both rely on DrawMessage and CreateBorderPath, which
 * leave a closed path in the device context: the first caller turns it into a region,
 * DrawThumbnail fills it. Because painting outside the region is not seen, CreateVisibleImages has
 * to run after a change of the list, the geometry or the scroll position.
 */
#include "Zones/CZoneThumbnail.h"

#include "Presets/CModeVariableCollection.h"
#include "commonui/LocalizedText.h"
#include "platform/CString.h"
#include "platform/gui/CBrush.h"
#include "platform/gui/CClientDC.h"
#include "platform/gui/CDC.h"
#include "platform/gui/CPen.h"
#include "platform/gui/CRgn.h"
#include "platform/gui/GdiplusGraphics.h"
#include "widgets/CImageCollection.h"
#include "widgets/CThumbNailer.h"
#include "widgets/MaskedBitmap.h"

#include <string>

namespace {

constexpr COLORREF kThumbnailTextColour = RGB(145, 202, 255);
constexpr COLORREF kThumbnailHighlight = RGB(13, 21, 89);
constexpr COLORREF kThumbnailFrame = RGB(50, 50, 50);

// The context's path becomes the rectangle with rounded corners of the radius.
void roundedRectanglePath(CDC* dc, const CRect& r, int radius)
{
    // The control points of a quarter circle drawn as one Bézier curve.
    const int k = static_cast<int>(radius * 0.5523 + 0.5);
    // Runs clockwise from the top left. For (0, 0)-(100, 60) and radius 10, k is 6: the top edge
    // goes from (10, 0) to (90, 0), and the corner bends through (96, 0) and (100, 4) to (100,
    // 10).
    dc->BeginPath();
    dc->MoveTo(r.left + radius, r.top);
    dc->LineTo(r.right - radius, r.top);
    const POINT topRight[] = {{r.right - radius + k, r.top}, {r.right, r.top + radius - k}, {r.right, r.top + radius}};
    dc->PolyBezierTo(topRight, 3);
    dc->LineTo(r.right, r.bottom - radius);
    const POINT bottomRight[] = {
        {r.right, r.bottom - radius + k}, {r.right - radius + k, r.bottom}, {r.right - radius, r.bottom}};
    dc->PolyBezierTo(bottomRight, 3);
    dc->LineTo(r.left + radius, r.bottom);
    const POINT bottomLeft[] = {
        {r.left + radius - k, r.bottom}, {r.left, r.bottom - radius + k}, {r.left, r.bottom - radius}};
    dc->PolyBezierTo(bottomLeft, 3);
    dc->LineTo(r.left, r.top + radius);
    const POINT topLeft[] = {{r.left, r.top + radius - k}, {r.left + radius - k, r.top}, {r.left + radius, r.top}};
    dc->PolyBezierTo(topLeft, 3);
    dc->CloseFigure();
    // Ending the bracket selects the path into the context, where it stays until a region or a
    // fill uses it up or a new path replaces it.
    dc->EndPath();
}

COLORREF thumbnailBackground()
{
    // Black stands in while no mode variables exist.
    return CZone::m_modevariables ? static_cast<COLORREF>(CZone::m_modevariables->GetBkgColor()) : RGB(0, 0, 0);
}

// The text on the background colour with its top left at the point.
void thumbnailLabel(CDC* dc, int x, int y, const std::wstring& text)
{
    // The extent depends on the selected font, so the caller must have selected the one it wants.
    // The filled box keeps the text readable over a picture.
    const CSize extent = dc->GetTextExtent(text);
    dc->FillSolidRect(CRect(x, y, x + extent.cx, y + extent.cy), thumbnailBackground());
    dc->TextOut(x, y, text);
}

} // namespace

void CZoneThumbnail::DrawMessage(CDC* dc)
{
    std::wstring text;
    if (!m_populated)
        text = GetStr("zones.thumbnail.loadingimages").str();
    else if (m_list.Items().empty())
        text = GetStr("zones.thumbnail.noimages").str();
    // With items in the list there is no message; the function returns before it touches the font,
    // the colours or the path.
    if (text.empty())
        return;
    const int m = m_geometry.Margin();
    CFont* previous = dc->SelectObject(&m_thumbFont);
    const CSize extent = dc->GetTextExtent(text);
    // The box leaves one margin around the text: with a margin of 4 and a text of 80 x 12 it is
    // (4, 4)-(92, 24), and the text starts at (8, 8).
    const CRect box(m, m, 3 * m + extent.cx, 3 * m + extent.cy);
    dc->FillSolidRect(box, RGB(0, 0, 0));
    dc->SetTextColor(kThumbnailTextColour);
    dc->SetBkMode(TRANSPARENT);
    dc->TextOut(2 * m, 2 * m, text);
    dc->SelectObject(previous);
    // Made after the text is drawn, because output inside a path bracket would become part of the
    // path. CreateVisibleImages reads it; Draw does not need it.
    roundedRectanglePath(dc, box, m);
}

bool CZoneThumbnail::CreateBorderPath(CDC* dc, std::size_t index) const
{
    CRect r = GetImageRect(index);
    // Left and right both at -1 are the geometry's sign for a thumbnail that is not shown.
    if (r.left == -1 && r.right == -1)
        return false;
    const int m = m_geometry.Margin();
    // The frame is one margin wider than the picture on each side: (20, 20)-(120, 95) with a
    // margin of 4 becomes (16, 16)-(124, 99).
    r.InflateRect(m, m);
    roundedRectanglePath(dc, r, m);
    return true;
}

void CZoneThumbnail::AddArrowRegions(CRgn& region) const
{
    const bool vertical = isVertical();
    // The same conditions as in Draw, so an arrow that cannot scroll is neither painted nor part
    // of the window.
    if (CanScrollBack()) {
        const CRect r = m_geometry.PreviousArrow();
        // The triangle points in the scroll direction: for (40, 0)-(60, 10) the tip is (50, 0) and
        // the base runs from (59, 10) to (40, 10).
        const POINT up[] = {{(r.left + r.right) / 2, r.top}, {r.right - 1, r.bottom}, {r.left, r.bottom}};
        const POINT left[] = {{r.left, (r.top + r.bottom) / 2}, {r.right - 1, r.top}, {r.right - 1, r.bottom}};
        CRgn triangle;
        triangle.CreatePolygonRgn(vertical ? up : left, 3);
        region.CombineRgn(&region, &triangle, RGN_OR);
    }
    if (CanScrollForward()) {
        const CRect r = m_geometry.NextArrow();
        const POINT down[] = {{r.left + 1, r.top}, {r.right, r.top}, {(r.left + r.right) / 2, r.bottom}};
        const POINT right[] = {{r.right, (r.top + r.bottom) / 2}, {r.left + 1, r.top}, {r.left + 1, r.bottom}};
        CRgn triangle;
        triangle.CreatePolygonRgn(vertical ? down : right, 3);
        region.CombineRgn(&region, &triangle, RGN_OR);
    }
}

void CZoneThumbnail::CreateVisibleImages()
{
    // Without a window there is nothing to shape and no target for the workers' messages.
    if (!GetSafeHwnd())
        return;
    CRgn region;
    {
        CClientDC dc(this);
        // Called here for the path it leaves, which becomes the first part of the region.
        DrawMessage(&dc);
        region.CreateFromPath(&dc);
        if (!AllFit())
            AddArrowRegions(region);
        const std::size_t end = m_list.FirstVisible() + m_geometry.VisibleCount();
        // Two limits are needed, since the list can end before the strip's last place.
        for (std::size_t i = m_list.FirstVisible(); i < end && i < m_list.Items().size(); ++i) {
            if (CreateBorderPath(&dc, i)) {
                CRgn frame;
                frame.CreateFromPath(&dc);
                region.CombineRgn(&region, &frame, RGN_OR);
            }
            const ThumbnailInfo& item = m_list.Items()[i];
            // Scrolling comes through here repeatedly; the requested flag keeps an item from being
            // queued twice.
            if (!item.picture && !item.requested)
                RequestPicture(i);
        }
    }
    // The context is released by the inner block before the window changes its shape.
    SetWindowRgn(&region, true);
}

void CZoneThumbnail::Draw(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(client, thumbnailBackground());
    DrawMessage(dc);
    if (!m_populated || m_list.Items().empty())
        return;
    CFont* previousFont = dc->SelectObject(&m_thumbFont);
    if (!AllFit()) {
        const bool vertical = isVertical();
        if (CanScrollBack()) {
            const CRect r = m_geometry.PreviousArrow();
            MaskedBitmap::Draw(dc, vertical ? m_topH : m_leftH, r.left, r.top);
        }
        if (CanScrollForward()) {
            const CRect r = m_geometry.NextArrow();
            MaskedBitmap::Draw(dc, vertical ? m_bottomH : m_rightH, r.left, r.top);
        }
    }
    // Set again here because DrawMessage returns early when there are items and then sets no
    // colours.
    dc->SetTextColor(kThumbnailTextColour);
    dc->SetBkMode(TRANSPARENT);
    const std::size_t end = m_list.FirstVisible() + m_geometry.VisibleCount();
    for (std::size_t i = m_list.FirstVisible(); i < end && i < m_list.Items().size(); ++i)
        DrawThumbnail(dc, i);
    dc->SelectObject(previousFont);
}

void CZoneThumbnail::DrawThumbnail(CDC* dc, std::size_t index)
{
    ThumbnailInfo& item = m_list.Items()[index];
    const CRect r = GetImageRect(index);
    // Filled before the picture is drawn over it, so that only the margin around the picture shows
    // the frame colour.
    if (CreateBorderPath(dc, index)) {
        CBrush frame(item.highlighted ? kThumbnailHighlight : kThumbnailFrame);
        CBrush* previous = dc->SelectObject(&frame);
        dc->FillPath();
        // The brush must be out of the context before it is destroyed at the end of the block; the
        // pen below follows the same rule.
        dc->SelectObject(previous);
    }
    if (item.picture) {
        MaskedBitmap::Draw(dc, *item.picture, r.left, r.top);
    } else {
        dc->FillSolidRect(r, thumbnailBackground());
        if (item.requested) {
            // A requested item without a picture is either still loading or, if its side file says
            // done, empty. An item whose request was not accepted gets the delete message.
            dc->TextOut(r.left + 2, r.top + 2,
                        GetStr(item.done ? "zones.thumbnail.empty" : "zones.thumbnail.loading").str());
        } else {
            CRect text = r;
            dc->DrawText(GetStr("zones.thumbnail.deletemsg").str(), &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        }
    }
    const CString path(item.path);
    CString extension = CThumbNailer::GetExtension(path);
    // Lower case lets "AVI" match as well as "avi".
    extension.MakeLower();
    const Gdiplus::Bitmap* icon = nullptr;
    if (extension == L"avi")
        icon = m_movieIcon.get();
    else if (extension == L"mpg" || extension == L"mkv")
        icon = m_movieVcrIcon.get();
    else if (extension == L"vol")
        icon = m_volumeIcon.get();
    else if (extension == L"raw")
        icon = m_rawIcon.get();
    const int lineHeight = dc->GetTextExtent(L"0").cy;
    // Research files show their extension as text instead of an icon; other types without an icon
    // show neither.
    if (CThumbNailer::IsResearchExtension(extension)) {
        thumbnailLabel(dc, r.left, r.bottom - lineHeight, CThumbNailer::GetResearchExtension(path).str());
    } else if (icon) {
        Gdiplus::Graphics graphics(dc);
        graphics.DrawImage(icon, r.left + 1, r.bottom - static_cast<int>(icon->GetHeight()) - 1);
    }
    // Counts from 1 over the whole list, so the number stays with the item while the strip
    // scrolls.
    const std::wstring number = std::to_wstring(index + 1);
    // Right-aligned with 2 pixels to spare: a right edge of 120 and a text 14 wide start the label
    // at 104.
    thumbnailLabel(dc, r.right - dc->GetTextExtent(number).cx - 2, r.bottom - lineHeight, number);
    if (!item.highlighted)
        return;
    // MouseChangeVariableValue tests the same rectangle, so the painted box and the clickable one
    // agree.
    const CRect box = ThumbnailStripGeometry::GetDelRect(r);
    CBrush white(RGB(255, 255, 255));
    dc->FrameRect(box, &white);
    CPen red(PS_SOLID, 2, RGB(255, 0, 0));
    CPen* previousPen = dc->SelectObject(&red);
    dc->MoveTo(box.left + 3, box.top + 3);
    dc->LineTo(box.right - 3, box.bottom - 3);
    dc->MoveTo(box.left + 3, box.bottom - 3);
    dc->LineTo(box.right - 3, box.top + 3);
    dc->SelectObject(previousPen);
}
