/*
 * Keeps a row of column headings, draws them, answers the HDM_ messages and reports clicks to the
 * parent. A heading has two positions: its index in m_items, by which callers name it, and its
 * order, which says where it stands from the left. The orders are the numbers from 0 to the count
 * less one, each used once, and inserting, deleting and placing renumber the neighbours to keep
 * that true. GetItemRect turns orders and widths into rectangles, and painting and hit testing
 * both use it, so a click lands on the heading drawn there.
 */
#include "platform/gui/CHeaderCtrl.h"

#include "platform/gui/CDC.h"
#include "platform/gui/CImageList.h"
#include "platform/gui/CPaintDC.h"
#include "platform/gui/SysColor.h"

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <utility>

namespace {

constexpr int kHeadingTextInset = 6;

// The dark lines are drawn last, so they win the two corners they share with the light ones, top
// right and bottom left.
void drawHeadingEdge(CDC& dc, const CRect& r)
{
    const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT);
    const COLORREF dark = GetSysColor(COLOR_BTNSHADOW);
    dc.FillSolidRect(CRect(r.left, r.top, r.right, r.top + 1), light);
    dc.FillSolidRect(CRect(r.left, r.top, r.left + 1, r.bottom), light);
    dc.FillSolidRect(CRect(r.right - 1, r.top, r.right, r.bottom), dark);
    dc.FillSolidRect(CRect(r.left, r.bottom - 1, r.right, r.bottom), dark);
}

} // namespace

BOOL CHeaderCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateEx(0, L"SysHeader32", nullptr, style, rect, parent, id);
}

// Copies just the fields named in the mask, so the others keep their values. A negative width
// becomes 0 and a null text becomes empty. HDI_ORDER is left to the callers, because a change of
// order also renumbers other headings, which placeAt does.
void CHeaderCtrl::apply(Heading& heading, const HDITEMW& item)
{
    if (item.mask & HDI_WIDTH)
        heading.width = std::max(item.cxy, 0);
    if (item.mask & HDI_TEXT)
        heading.text = item.pszText ? item.pszText : L"";
    if (item.mask & HDI_FORMAT)
        heading.format = item.fmt;
    if (item.mask & HDI_LPARAM)
        heading.param = item.lParam;
    if (item.mask & HDI_BITMAP)
        heading.bitmap = item.hbm;
    if (item.mask & HDI_IMAGE)
        heading.image = item.iImage;
}

int CHeaderCtrl::InsertItem(int index, const HDITEMW* item)
{
    if (!item || index < 0)
        return -1;
    // An index past the end appends; a negative one was refused above.
    index = std::min(index, GetItemCount());
    Heading heading;
    apply(heading, *item);
    // A new heading stands at the place of its index; those from there on
    // move one place right.
    heading.order = index;
    // Inserting at index 1 into orders 0, 1, 2 turns them into 0, 2, 3 and leaves 1 for the new
    // heading. It runs before the insertion, so the new heading is not shifted itself.
    for (Heading& other : m_items)
        if (other.order >= index)
            ++other.order;
    m_items.insert(m_items.begin() + index, heading);
    // Done after the insertion, since placeAt looks the heading up in m_items and limits the order
    // by the new count.
    if (item->mask & HDI_ORDER)
        placeAt(index, item->iOrder);
    Invalidate();
    return index;
}

BOOL CHeaderCtrl::DeleteItem(int index)
{
    if (!valid(index))
        return false;
    // Read before the heading is erased; the loop then closes the gap, so deleting order 1 from 0,
    // 1, 2 leaves 0 and 1.
    const int order = m_items[static_cast<size_t>(index)].order;
    m_items.erase(m_items.begin() + index);
    for (Heading& other : m_items)
        if (other.order > order)
            --other.order;
    Invalidate();
    return true;
}

// Moves one heading to another order and shifts those between by one. With orders 0, 1, 2, 3,
// moving the first heading to order 2 gives 2, 0, 1, 3. An order out of range is brought to the
// nearest end. The index must be valid and is not checked here.
void CHeaderCtrl::placeAt(int index, int order)
{
    order = std::clamp(order, 0, GetItemCount() - 1);
    int& current = m_items[static_cast<size_t>(index)].order;
    for (Heading& other : m_items) {
        if (&other.order == &current)
            continue;
        if (current < order && other.order > current && other.order <= order)
            --other.order;
        else if (current > order && other.order >= order && other.order < current)
            ++other.order;
    }
    // Written only after the loop: current is a reference into m_items, and the comparisons above
    // need the old order.
    current = order;
}

CImageList* CHeaderCtrl::SetImageList(CImageList* images)
{
    // Only the pointer is kept, so the caller must keep the list alive for as long as it is set
    // here.
    CImageList* previous = std::exchange(m_images, images);
    Invalidate();
    return previous;
}

BOOL CHeaderCtrl::GetItem(int index, HDITEMW* item) const
{
    if (!valid(index) || !item)
        return false;
    const Heading& heading = m_items[static_cast<size_t>(index)];
    if (item->mask & HDI_WIDTH)
        item->cxy = heading.width;
    if ((item->mask & HDI_TEXT) && item->pszText && item->cchTextMax > 0) {
        // One place is held back for the terminator: with cchTextMax 4, "Width" is returned as
        // "Wid". The text goes into the caller's buffer; pszText itself is not changed.
        const size_t room = static_cast<size_t>(item->cchTextMax) - 1;
        const size_t copied = std::min(room, heading.text.size());
        std::wmemcpy(item->pszText, heading.text.c_str(), copied);
        item->pszText[copied] = L'\0';
    }
    if (item->mask & HDI_FORMAT)
        item->fmt = heading.format;
    if (item->mask & HDI_LPARAM)
        item->lParam = heading.param;
    if (item->mask & HDI_BITMAP)
        item->hbm = heading.bitmap;
    if (item->mask & HDI_IMAGE)
        item->iImage = heading.image;
    if (item->mask & HDI_ORDER)
        item->iOrder = heading.order;
    return true;
}

BOOL CHeaderCtrl::SetItem(int index, const HDITEMW* item)
{
    if (!valid(index) || !item)
        return false;
    apply(m_items[static_cast<size_t>(index)], *item);
    if (item->mask & HDI_ORDER)
        placeAt(index, item->iOrder);
    Invalidate();
    return true;
}

BOOL CHeaderCtrl::GetItemRect(int index, RECT* rect) const
{
    if (!valid(index) || !rect)
        return false;
    CRect client;
    GetClientRect(&client);
    const int order = m_items[static_cast<size_t>(index)].order;
    int left = 0;
    // The left edge is the sum of the widths of all headings with a lower order, whatever their
    // index. With widths 50, 80, 30 and orders 1, 0, 2, heading 0 runs from 80 to 130.
    for (const Heading& other : m_items)
        if (other.order < order)
            left += other.width;
    *rect = CRect(left, 0, left + m_items[static_cast<size_t>(index)].width, client.bottom);
    return true;
}

// Gives an index, not an order, or -1 for a point right of the last heading. A heading of width 0
// holds no point and cannot be hit.
int CHeaderCtrl::headingAt(CPoint point) const
{
    for (int i = 0; i < GetItemCount(); ++i) {
        CRect r;
        GetItemRect(i, &r);
        if (r.PtInRect(point))
            return i;
    }
    return -1;
}

void CHeaderCtrl::Layout(HDLAYOUT* layout)
{
    if (!layout || !layout->prc)
        return;
    RECT& area = *layout->prc;
    // Filled before area.top moves, as it needs the old top. An area 300 wide from y 0 to 200
    // gives a header at y 0, 20 high, and leaves y 20 to 200.
    if (layout->pwpos)
        *layout->pwpos = WINDOWPOS{nullptr, area.left, area.top, area.right - area.left, kDefaultHeight, 0};
    area.top += kDefaultHeight;
}

void CHeaderCtrl::DrawHeading(CDC& dc, int index, const CRect& rect)
{
    const Heading& heading = m_items[static_cast<size_t>(index)];
    dc.FillSolidRect(rect, GetSysColor(COLOR_BTNFACE));
    drawHeadingEdge(dc, rect);
    CRect text = rect;
    text.DeflateRect(kHeadingTextInset, 0);
    // Null when there is no image list, the format lacks HDF_IMAGE or the list has no such image;
    // the text then has the full inset width.
    const QImage* image = m_images && (heading.format & HDF_IMAGE) ? m_images->image(heading.image) : nullptr;
    if (image) {
        const int width = image->width();
        const bool right = (heading.format & HDF_BITMAP_ON_RIGHT) != 0;
        // In a heading from x 0 to 100, a 16 wide image on the left is drawn at 6 and the text
        // starts at 28. On the right it is drawn at 78 and the text ends at 72.
        const int x = right ? text.right - width : text.left;
        m_images->Draw(&dc, heading.image, CPoint(x, rect.top + (rect.Height() - image->height()) / 2));
        if (right)
            text.right = x - kHeadingTextInset;
        else
            text.left = x + width + kHeadingTextInset;
    }
    if (!(heading.format & HDF_STRING) || heading.text.empty())
        return;
    const int justify = heading.format & HDF_JUSTIFYMASK;
    // A justify value that is neither centre nor right is drawn to the left.
    const UINT align = justify == HDF_CENTER ? DT_CENTER : justify == HDF_RIGHT ? DT_RIGHT : DT_LEFT;
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(GetSysColor(COLOR_BTNTEXT));
    dc.SelectObject(GetFont());
    dc.DrawText(heading.text, text, align | DT_SINGLELINE | DT_VCENTER);
}

void CHeaderCtrl::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    // Covers the whole client area first, because the headings may end before its right edge.
    dc.FillSolidRect(client, GetSysColor(COLOR_BTNFACE));
    for (int i = 0; i < GetItemCount(); ++i) {
        CRect r;
        GetItemRect(i, &r);
        DrawHeading(dc, i, r);
    }
}

void CHeaderCtrl::OnLButtonDown(UINT flags, CPoint point)
{
    // Remembers the index for the release to compare with. The capture brings that release here
    // even when the mouse has left the header.
    m_pressed = headingAt(point);
    if (m_pressed >= 0)
        SetCapture();
    CWnd::OnLButtonDown(flags, point);
}

void CHeaderCtrl::OnLButtonUp(UINT flags, CPoint point)
{
    // Cleared before the parent is told, so a handler that causes more mouse messages does not
    // find the old press.
    const int pressed = std::exchange(m_pressed, -1);
    if (GetCapture() == this)
        ReleaseCapture();
    // A click counts only if the release is over the heading that was pressed; dragging off it
    // cancels the click.
    if (pressed >= 0 && pressed == headingAt(point) && (GetStyle() & HDS_BUTTONS) && GetParent()) {
        NMHEADERW notice;
        notice.hdr = NMHDR{GetSafeHwnd(), GetDlgCtrlID(), HDN_ITEMCLICKW};
        notice.iItem = pressed;
        // The notice lives on this stack frame, which suffices because SendMessage returns only
        // after the parent has handled it. The parent must not keep the pointer.
        GetParent()->SendMessage(WM_NOTIFY, GetDlgCtrlID(), reinterpret_cast<LPARAM>(&notice));
    }
    CWnd::OnLButtonUp(flags, point);
}

LRESULT CHeaderCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Going through the signed pointer-sized type keeps a -1 sent in wParam as -1, which the item
    // methods then refuse.
    const int index = static_cast<int>(static_cast<std::intptr_t>(wParam));
    switch (message) {
    case HDM_GETITEMCOUNT:
        return GetItemCount();
    case HDM_INSERTITEMW:
        return InsertItem(index, reinterpret_cast<const HDITEMW*>(lParam));
    case HDM_DELETEITEM:
        return DeleteItem(index);
    case HDM_GETITEMW:
        return GetItem(index, reinterpret_cast<HDITEMW*>(lParam));
    case HDM_SETITEMW:
        return SetItem(index, reinterpret_cast<const HDITEMW*>(lParam));
    case HDM_GETITEMRECT:
        return GetItemRect(index, reinterpret_cast<RECT*>(lParam));
    case HDM_SETIMAGELIST:
        return reinterpret_cast<LRESULT>(SetImageList(reinterpret_cast<CImageList*>(lParam)));
    case HDM_LAYOUT:
        Layout(reinterpret_cast<HDLAYOUT*>(lParam));
        return 1;
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}
