/*
 * Paints the viewer and maps between cells and client points with one geometry. OnPaint has Draw
 * fill an off-screen context, and Draw chooses between the full-screen view, the single item and
 * the grid. The item at the collection's m_selected stands in the first cell and the following
 * items run on row by row, m_layout to a row. Hit testing goes through drawRect as the drawing of
 * cells does, so a change to the cell geometry moves both together. A video gets no thumbnail in
 * the single and full-screen views, where the video window shows it.
 */
#include "Reporting/CImageViewWnd.h"

#include "Reporting/ImageItemKind.h"
#include "commonui/ImageFile.h"
#include "commonui/LocalizedText.h"
#include "commonui/MouseCapture.h"
#include "commonui/utilsOrvena.h"
#include "platform/gui/AppMainWindow.h"
#include "platform/gui/CDC.h"
#include "platform/gui/CPaintDC.h"
#include "platform/gui/GdiTypes.h"
#include "platform/gui/GdiplusBitmap.h"
#include "platform/gui/GdiplusGraphics.h"
#include "platform/gui/OffscreenDC.h"
#include "widgets/CImageCollection.h"

#include <algorithm>

namespace {

// Serves as the fill and as the text background, so text drawn on empty areas shows no box around
// it.
constexpr COLORREF kImageViewBlack = RGB(0, 0, 0);
constexpr COLORREF kImageViewWhite = RGB(255, 255, 255);
constexpr Gdiplus::ARGB kImageViewFramePen = 0xFF3C3C3Cu;
// Taken off each cell's width and height, and between neighbouring cells.
constexpr int kImageViewCellMargin = 6;
// Added to the cell size when stepping to the next row or column; the margin taken off each cell
// leaves the room for it.
constexpr int kImageViewCellGap = 2;
constexpr int kImageViewTextInset = 2;
constexpr int kImageViewCloseHintWidth = 150;
constexpr int kImageViewCloseHintHeight = 30;

// Adds the main window's client origin to the point; without a main window that has a handle, the
// point comes back unchanged.
CPoint imageViewOnScreen(CPoint point)
{
    // The full-screen viewer covers the screen from (0, 0): its client
    // points are screen points.
    if (CWnd* main = AfxGetMainWnd(); main && main->GetSafeHwnd())
        main->ClientToScreen(&point);
    return point;
}

} // namespace

CSize CImageViewWnd::defaultImageSize() const
{
    CRect client;
    GetClientRect(&client);
    // A layout below 1 counts as 1, which keeps the divisions below from dividing by zero.
    const int n = std::max(m_layout, 1);
    // A client area of 800 x 600 in layout 2 gives cells of 394 x 294: 400 - 6 by 300 - 6.
    return CSize(client.Width() / n - kImageViewCellMargin, client.Height() / n - kImageViewCellMargin);
}

CRect CImageViewWnd::drawRect(int row, int column) const
{
    CRect client;
    GetClientRect(&client);
    const int n = std::max(m_layout, 1);
    const CSize cell = defaultImageSize();
    // In that 800-wide example 12 pixels are left over, so column 0 starts at 6 and column 1 at 6
    // + 396 = 402, ending at 796, still inside the client area.
    const int left = client.left + (client.Width() - n * cell.cx) / 2 + column * (cell.cx + kImageViewCellGap);
    const int top = client.top + (client.Height() - n * cell.cy) / 2 + row * (cell.cy + kImageViewCellGap);
    return CRect(left, top, left + cell.cx, top + cell.cy);
}

CRect CImageViewWnd::imageRect(int row, int column, const CSize& source) const
{
    const CRect cell = drawRect(row, column);
    // A 200 x 100 source in a 394 x 294 cell keeps its size and stands 97 pixels in from the left
    // and from the top.
    const CSize fitted = utilsOrvena::fitWithAspectRatio(source, CSize(cell.Width(), cell.Height()));
    const int left = cell.left + (cell.Width() - fitted.cx) / 2;
    const int top = cell.top + (cell.Height() - fitted.cy) / 2;
    return CRect(left, top, left + fitted.cx, top + fitted.cy);
}

int CImageViewWnd::GetImageIndex(CPoint point) const
{
    if (!m_collection)
        return -1;
    const int n = std::max(m_layout, 1);
    for (int row = 0; row < n; ++row) {
        for (int column = 0; column < n; ++column) {
            // This numbering has to match the one in Draw: in layout 2 with item 3 selected, row
            // 1, column 0 is item 3 + 2 + 0 = 5.
            const int index = m_collection->m_selected + row * n + column;
            // Indices rise from cell to cell, so once one is past the end the remaining cells are
            // empty as well and the search can stop.
            if (index >= m_collection->GetCount())
                return -1;
            if (drawRect(row, column).PtInRect(point))
                return index;
        }
    }
    return -1;
}

void CImageViewWnd::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    // Drawing off-screen first keeps the black fill from flashing on the window before the
    // pictures cover it.
    OffscreenDC memory(&dc, client.Width(), client.Height());
    Draw(&memory);
    // The video window shows its own pictures: its rectangle stays out of
    // the copy.
    memory.CopyAround(*this, dc, m_mciWnd);
}

// Null also comes back when the icon's bitmap is not there, so callers test the pointer rather
// than the kind. The viewer keeps ownership of the bitmap.
Gdiplus::Bitmap* CImageViewWnd::iconFor(const CString& path, bool withMovie) const
{
    switch (imageItemKind(path)) {
    case ImageItemKind::Video: return withMovie ? m_movieIcon.get() : nullptr;
    case ImageItemKind::Volume: return m_volumeIcon.get();
    case ImageItemKind::Raw: return m_rawIcon.get();
    default: return nullptr;
    }
}

void CImageViewWnd::Draw(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(client, kImageViewBlack);
    // The fill comes before this test, so an empty viewer is plain black. The drawing methods
    // called below rely on it and use m_collection without a test of their own.
    if (!m_collection || m_collection->GetCount() == 0)
        return;
    dc->SetTextColor(kImageViewWhite);
    dc->SetBkColor(kImageViewBlack);
    // Full screen is decided before the layout, which therefore has no effect on what is drawn
    // there.
    if (m_fullScreen) {
        drawFullScreen(dc);
        return;
    }
    const int selected = m_collection->m_selected;
    if (m_layout == 1) {
        // The cell of a video stays black, as the video window is placed over it.
        if (imageItemKind(m_collection->GetPath(selected)) != ImageItemKind::Video)
            drawItem(dc, selected, 0, 0, 1);
        return;
    }
    const int n = m_layout;
    for (int cell = 0; cell < n * n; ++cell) {
        // Cell 5 in layout 3 is row 1, column 2. Cells past the last item stay black and get no
        // frame.
        const int index = selected + cell;
        if (index >= m_collection->GetCount())
            continue;
        drawItem(dc, index, cell / n, cell % n, n);
    }
}

// The item's thumbnail fitted into its cell, or the loading text, in a frame
// with the item's icon in the frame's bottom-right corner, divided in size
// by iconDivisor; a grid (iconDivisor above 1) also marks videos.
void CImageViewWnd::drawItem(CDC* dc, int index, int row, int column, int iconDivisor)
{
    const CRect cell = drawRect(row, column);
    // Null while there is no thumbnail to show; the frame and the icon are still drawn then, and
    // the loading text takes the picture's place.
    Gdiplus::Bitmap* bitmap = m_collection->GetBitmap(index);
    {
        // GDI+ first and done, so that the context can draw its text.
        Gdiplus::Graphics graphics(dc);
        if (bitmap) {
            const int width = static_cast<int>(bitmap->GetWidth());
            const int height = static_cast<int>(bitmap->GetHeight());
            graphics.DrawImage(bitmap, toGdiplus(imageRect(row, column, CSize(width, height))), 0, 0, width, height,
                               Gdiplus::UnitPixel);
        }
        const Gdiplus::Pen pen(Gdiplus::Color(kImageViewFramePen), 1.0f);
        // GDI+ draws the right and bottom lines at X + Width and Y + Height. A cell from 6 to 400
        // thus has its lines at 5 and 401, and the neighbour starting at 402 has its left line at
        // 401 too: adjoining frames share one line.
        const Gdiplus::Rect frame(cell.left - 1, cell.top - 1, cell.Width() + 2, cell.Height() + 2);
        graphics.DrawRectangle(&pen, static_cast<float>(frame.X), static_cast<float>(frame.Y),
                               static_cast<float>(frame.Width), static_cast<float>(frame.Height));
        if (Gdiplus::Bitmap* icon = iconFor(m_collection->GetPath(index), iconDivisor > 1)) {
            const int width = static_cast<int>(icon->GetWidth()) / iconDivisor;
            const int height = static_cast<int>(icon->GetHeight()) / iconDivisor;
            // With the frame at 5, 396 wide, and a 64-pixel icon halved to 32, x is 368, so the
            // icon ends on pixel 399, the last one inside the cell.
            const int x = frame.X + frame.Width - width - 1;
            const int y = frame.Y + frame.Height - height - 1;
            if (iconDivisor > 1) {
                // Only a reduced icon needs the smoother mode; the earlier mode is put back after
                // it.
                const Gdiplus::InterpolationMode before = graphics.GetInterpolationMode();
                graphics.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBilinear);
                graphics.DrawImage(icon, Gdiplus::Rect(x, y, width, height), 0, 0, static_cast<int>(icon->GetWidth()),
                                   static_cast<int>(icon->GetHeight()), Gdiplus::UnitPixel);
                graphics.SetInterpolationMode(before);
            } else {
                graphics.DrawImage(icon, x, y);
            }
        }
    }
    if (!bitmap)
        dc->TextOut(cell.left + kImageViewTextInset, cell.top + kImageViewTextInset,
                    GetStr("zones.thumbnail.loading").str());
}

void CImageViewWnd::drawFullScreen(CDC* dc)
{
    // Unlike a cell, this view draws the picture at its own size without fitting it.
    const int selected = m_collection->m_selected;
    const CString path = m_collection->GetPath(selected);
    if (imageItemKind(path) != ImageItemKind::Video) {
        Gdiplus::Bitmap* bitmap = m_collection->GetBitmap(selected);
        // Without a thumbnail the size of a cell stands in for the picture's, so that the icon and
        // the loading text still have a place.
        const CSize size = bitmap ? CSize(static_cast<int>(bitmap->GetWidth()), static_cast<int>(bitmap->GetHeight()))
                                  : defaultImageSize();
        // The origin is a screen position, while the context draws relative to the client area,
        // hence the conversion.
        const CPoint origin = imageViewOnScreen(utilsOrvena::CalculateSystemOrigin(size));
        {
            Gdiplus::Graphics graphics(dc);
            if (bitmap)
                graphics.DrawImage(bitmap, origin.x, origin.y);
            if (Gdiplus::Bitmap* icon = iconFor(path, false))
                graphics.DrawImage(icon, origin.x + size.cx - static_cast<int>(icon->GetWidth()) - 1,
                                   origin.y + size.cy - static_cast<int>(icon->GetHeight()) - 1);
        }
        if (!bitmap)
            dc->TextOut(origin.x + kImageViewTextInset, origin.y + kImageViewTextInset,
                        GetStr("zones.thumbnail.loading").str());
    }
    // The hint lies outside the test for videos and is therefore drawn for them as well. On a 1920
    // x 1080 screen with its origin at (0, 0) it runs from (1770, 1050) to (1920, 1080).
    const CSize screen = utilsOrvena::GetMainScreenSize();
    const CPoint origin = imageViewOnScreen(utilsOrvena::CalculateSystemOrigin(screen));
    const CRect hint(origin.x + screen.cx - kImageViewCloseHintWidth, origin.y + screen.cy - kImageViewCloseHintHeight,
                     origin.x + screen.cx, origin.y + screen.cy);
    // Input other than touch gets the mouse wording.
    const char* key = MouseCapture::GetInput() == eInputTouch ? "zones.thumbnail.closemsg.touch"
                                                              : "zones.thumbnail.closemsg.mouse";
    dc->DrawText(GetStr(key).str(), hint, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
}
