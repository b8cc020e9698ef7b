/*
 * Keeps a record of check box, colour and input permission beside each heading of the base header
 * control, and does the drawing and mouse handling itself. The index ties the two together, so
 * insertions and deletions must reach both. Painting goes from DrawHeading to DrawItem, which also
 * records where each box lies; boxAt uses that place to turn mouse positions into boxes. Mouse
 * moves set the hot heading and box, and a timer notices when the pointer has gone and clears
 * them. One theme handle is shared by the headers.
 */
#include "widgets/CXHeaderCtrl.h"

#include "platform/gui/CPrinterDC.h"

#include "platform/gui/CBitmap.h"
#include "platform/gui/CDC.h"
#include "platform/gui/InputMessages.h"
#include "platform/gui/SysColor.h"
#include "platform/gui/SystemMetrics.h"
#include "widgets/WidgetsMessages.h"

#include <QCursor>

#include <algorithm>

namespace {

constexpr int kXHeaderGrowth = 10;
constexpr std::uintptr_t kXHeaderHoverTimer = 1;
constexpr unsigned kXHeaderHoverMs = 100;
constexpr int kXHeaderThemePart = 1;
constexpr int kXHeaderNormal = 1;
constexpr int kXHeaderHot = 2;
constexpr int kXHeaderThemeLift = 3;
constexpr int kXHeaderTextMax = 256;
constexpr UINT kXHeaderMouseLeave = 0x02A3;

HTHEME g_hThemeHeader = nullptr;

} // namespace

CXHeaderCtrl::CXHeaderCtrl()
    : m_crBackground(GetSysColor(COLOR_BTNFACE)), m_nHeightPerLine(GetSystemMetrics(SM_CYCAPTION)),
      m_colors{GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNFACE), kNoColor}
{
}

CXHeaderCtrl::~CXHeaderCtrl()
{
    m_theme.CloseThemeData(g_hThemeHeader);
    // Cleared so that another header's next DrawHeading opens the theme anew.
    g_hThemeHeader = nullptr;
    // The boxes go first, while the window they name as owner exists; a message during the
    // destruction then finds no column data.
    m_columns.clear();
    DestroyWindow();
}

// Answers null for an index out of range, -1 included, so callers may pass a hit-test result
// straight in.
XHEADERCTRLDATA* CXHeaderCtrl::data(int col) const
{
    return col >= 0 && col < static_cast<int>(m_columns.size()) ? m_columns[static_cast<size_t>(col)].get()
                                                                 : nullptr;
}

void CXHeaderCtrl::grow(int col)
{
    if (col < static_cast<int>(m_columns.size()))
        return;
    // Grows ahead of need: column 3 in an empty vector makes 13 entries, 0 to 12. The vector can
    // therefore be longer than the row of headings, and its size is not the column count.
    while (static_cast<int>(m_columns.size()) < col + kXHeaderGrowth)
        m_columns.push_back(std::make_unique<XHEADERCTRLDATA>());
}

int CXHeaderCtrl::InsertItem(int col, HDITEMW* item)
{
    if (col < 0 || !item)
        return 0;
    // The item's image index carries the check state; without HDI_IMAGE the 2 stands for no box.
    InsertColumn(col, (item->mask & HDI_IMAGE) ? item->iImage : 2);
    return CHeaderCtrl::InsertItem(col, item);
}

void CXHeaderCtrl::InsertColumn(int col, int checkState)
{
    if (col < 0)
        return;
    grow(col);
    if (checkState == 2)
        return;
    auto box = std::make_unique<CXCheckbox>(this);
    box->SetCheck(checkState);
    m_columns[static_cast<size_t>(col)]->pCheckbox = std::move(box);
}

int CXHeaderCtrl::DeleteColumn(int col)
{
    // The item count is checked too, because spare records exist past the last heading.
    if (col < 0 || col >= GetItemCount() || !data(col))
        return 0;
    m_columns.erase(m_columns.begin() + col);
    return 1;
}

int CXHeaderCtrl::DeleteItem(int col)
{
    // The record goes first, since DeleteColumn checks col against the count that still includes
    // this heading.
    if (!DeleteColumn(col))
        return 0;
    return CHeaderCtrl::DeleteItem(col);
}

int CXHeaderCtrl::ColumnHitTest(CPoint point) const
{
    CRect client;
    GetClientRect(&client);
    if (!client.PtInRect(point))
        return -1;
    return headingAt(point);
}

int CXHeaderCtrl::SetItemColor(int col, COLORREF color)
{
    // Column -1 means the colour for headings that have none of their own.
    if (col == -1) {
        m_crText = color;
        Invalidate();
        return 1;
    }
    if (col < 0)
        return 0;
    grow(col);
    m_columns[static_cast<size_t>(col)]->crText = color;
    return 1;
}

COLORREF CXHeaderCtrl::GetItemColor(int col) const
{
    const XHEADERCTRLDATA* column = data(col);
    return column ? column->crText : kNoColor;
}

void CXHeaderCtrl::SetCheck(int col, int state)
{
    HDITEMW item;
    item.mask = HDI_IMAGE;
    item.iImage = state;
    // The state is kept twice, as the item's image and in the box. A column without a box gets
    // only the image; none is made here.
    CHeaderCtrl::SetItem(col, &item);
    if (XHEADERCTRLDATA* column = data(col); column && column->pCheckbox)
        column->pCheckbox->SetCheck(state);
}

int CXHeaderCtrl::GetCheck(int col) const
{
    const XHEADERCTRLDATA* column = data(col);
    return column && column->pCheckbox ? column->pCheckbox->GetCheck() : 2;
}

int CXHeaderCtrl::SetAllowUserInput(int col, int allow)
{
    // The value for -1 is a separate switch for the whole header; a press on a heading needs both
    // this and the column's own.
    if (col == -1) {
        m_bAllowUserInput = allow;
        return 1;
    }
    XHEADERCTRLDATA* column = data(col);
    if (!column)
        return 0;
    column->bAllowUserInput = allow;
    return 1;
}

int CXHeaderCtrl::GetAllowUserInput(int col) const
{
    if (col == -1)
        return m_bAllowUserInput;
    const XHEADERCTRLDATA* column = data(col);
    return column ? column->bAllowUserInput : 0;
}

int CXHeaderCtrl::ModifyProperty(UINT which, LPARAM value)
{
    switch (which) {
    case 1:
        m_nSpacing = static_cast<int>(value);
        break;
    case 2:
        // Two 16-bit halves in one value: 0x00050003 gives 3 and 5.
        m_property2[0] = static_cast<int>(value & 0xFFFF);
        m_property2[1] = static_cast<int>((value >> 16) & 0xFFFF);
        break;
    case 3:
        m_nBorder = static_cast<int>(value);
        break;
    case 4:
        m_property4 = static_cast<int>(value);
        break;
    default:
        return 0;
    }
    Invalidate();
    return 1;
}

void CXHeaderCtrl::Layout(HDLAYOUT* layout)
{
    CHeaderCtrl::Layout(layout);
    if (!layout || !layout->prc || !layout->pwpos)
        return;
    // The spacing comes off each line twice and is added once: spacing 3, line height 19 and two
    // lines give 3 + 13 * 2 = 29, and the area below starts 3 pixels further down.
    const int height = m_nSpacing + (m_nHeightPerLine - 2 * m_nSpacing) * m_nHeightInLines;
    layout->pwpos->cy = height;
    m_nLaidOutHeight = height;
    layout->prc->top = layout->pwpos->y + height + m_nSpacing;
    if (m_nBorder)
        layout->prc->right += 2 * GetSystemMetrics(SM_CXBORDER);
}

void CXHeaderCtrl::DrawHeading(CDC& dc, int index, const CRect& rect)
{
    // Opened only here. DrawItem just tests the handle, so calling it before any heading was drawn
    // gives the flat look.
    if (!g_hThemeHeader)
        g_hThemeHeader = m_theme.OpenThemeData(GetSafeHwnd(), L"Header");
    // A copy, because DrawItem cuts the rectangle down as it places each part.
    CRect r = rect;
    DrawItem(index, &dc, m_crText, m_crBackground, r, nullptr);
}

void CXHeaderCtrl::DrawItem(int col, CDC* dc, COLORREF text, COLORREF background, CRect& rect, HDITEMW* item)
{
    if (!dc)
        return;
    // One more than the length given to GetItem, and zeroed, so the text stays terminated at full
    // length.
    wchar_t buffer[kXHeaderTextMax + 1] = {};
    HDITEMW fetched;
    if (!item) {
        fetched.mask = HDI_WIDTH | HDI_TEXT | HDI_FORMAT | HDI_LPARAM | HDI_BITMAP | HDI_IMAGE;
        fetched.pszText = buffer;
        fetched.cchTextMax = kXHeaderTextMax;
        GetItem(col, &fetched);
        item = &fetched;
    }
    // 1. The background.
    if (g_hThemeHeader && m_theme.IsAppThemed()) {
        CRect client;
        GetClientRect(&client);
        CPoint cursor(QCursor::pos().x(), QCursor::pos().y());
        ScreenToClient(&cursor);
        int state = kXHeaderNormal;
        // The real pointer position decides, not the last mouse message, so a repaint from any
        // cause shows the right heading hot.
        if (rect.PtInRect(cursor) && client.PtInRect(cursor)) {
            state = kXHeaderHot;
            m_nHotItem = col;
        } else if (m_nHotItem == col) {
            m_nHotItem = -1;
        }
        m_theme.DrawThemeBackground(g_hThemeHeader, dc->GetSafeHdc(), kXHeaderThemePart, state, &rect,
                                           nullptr);
        // Taken off after the background is drawn, so the box, bitmap and text are centred a
        // little higher.
        rect.bottom -= kXHeaderThemeLift;
    } else {
        dc->FillSolidRect(rect, background);
    }
    // 2. and 3. The spacing, then the heading's box.
    rect.left += m_nSpacing;
    if (XHEADERCTRLDATA* column = data(col); column && column->pCheckbox)
        rect.left += column->pCheckbox->Draw(dc, rect);
    // 4. A bitmap at the right, when it fits.
    if ((item->fmt & HDF_BITMAP) && item->hbm) {
        CBitmap picture;
        // Only borrowed: the bitmap belongs to the item, and the Detach below keeps the destructor
        // of picture from deleting it.
        picture.Attach(item->hbm);
        BITMAP info{};
        picture.GetBitmap(&info);
        if (info.bmWidth <= rect.Width()) {
            CDC memory;
            memory.CreateCompatibleDC(dc);
            memory.SelectObject(&picture);
            const int top = rect.top + (rect.Height() - info.bmHeight) / 2;
            dc->BitBlt(rect.right - info.bmWidth, top, info.bmWidth, info.bmHeight, &memory, 0, 0, SRCCOPY);
            // What follows gets the room that is left: a 16 pixel bitmap in a heading ending at
            // 100 is drawn from 84, and the text must end before that.
            rect.right -= info.bmWidth;
        }
        picture.Detach();
    }
    // 5. The text.
    const bool hasText = (item->mask & HDI_TEXT) && (item->fmt & HDF_STRING) && item->pszText && *item->pszText;
    if (rect.Width() <= m_nSpacing || !hasText)
        return;
    rect.right -= m_nSpacing;
    UINT format = m_nFormat;
    // No format set for the whole header: the alignment comes from the item's own flags.
    if (format == static_cast<UINT>(-1)) {
        const int justify = item->fmt & HDF_JUSTIFYMASK;
        format = justify == HDF_CENTER ? DT_CENTER | DT_VCENTER : justify == HDF_RIGHT ? DT_RIGHT : DT_LEFT;
    }
    if (format & DT_VCENTER)
        format &= ~DT_BOTTOM;
    const XHEADERCTRLDATA* column = data(col);
    const COLORREF ink = column && column->crText != static_cast<COLORREF>(-1) ? column->crText : text;
    dc->FillSolidRect(rect, background);
    // A printout keeps the font it chose: the window's is sized for the screen.
    CFont* const font = dynamic_cast<CPrinterDC*>(dc) ? nullptr : GetFont();
    CFont* oldFont = font ? dc->SelectObject(font) : nullptr;
    const COLORREF oldInk = dc->SetTextColor(ink);
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    const std::wstring caption(item->pszText);
    CRect textRect = rect;
    if (format & DT_VCENTER) {
        // Several lines are centred by measuring them first.
        CRect measured = rect;
        dc->DrawText(caption, &measured, (format & ~DT_VCENTER) | DT_WORDBREAK | DT_CALCRECT);
        // Text 26 high in a heading of 40 moves down by 7; text taller than the heading starts at
        // its top instead of above it.
        textRect.top += std::max((rect.Height() - measured.Height()) / 2, 0);
        format &= ~DT_VCENTER;
    }
    dc->DrawText(caption, textRect, format | DT_WORDBREAK);
    dc->SetBkMode(oldMode);
    dc->SetTextColor(oldInk);
    if (font)
        dc->SelectObject(oldFont);
}

// Finds the box under point, or null. The sides come from the last drawing and the height from the
// heading as it is now: 16 pixels in a heading from 0 to 29 cover 6 to 21. A box in state 2 is not
// hit.
CXCheckbox* CXHeaderCtrl::boxAt(int col, CPoint point) const
{
    const XHEADERCTRLDATA* column = data(col);
    if (!column || !column->pCheckbox || column->pCheckbox->GetCheck() == 2)
        return nullptr;
    CRect heading;
    if (!GetItemRect(col, &heading))
        return nullptr;
    const CRect drawn = column->pCheckbox->GetRect();
    const int size = CXCheckbox::BoxSize();
    const int top = heading.top + (heading.Height() - size) / 2;
    const CRect box(drawn.left, top, drawn.right, top + size);
    return box.PtInRect(point) ? column->pCheckbox.get() : nullptr;
}

void CXHeaderCtrl::repaintHeading(int)
{
    Invalidate();
}

void CXHeaderCtrl::OnLButtonDown(UINT flags, CPoint point)
{
    const int col = ColumnHitTest(point);
    // Returning before the base class means that a locked heading takes no part in the press at
    // all.
    if (!m_bAllowUserInput || (col >= 0 && !GetAllowUserInput(col)))
        return;
    if (CXCheckbox* box = boxAt(col, point)) {
        box->SetPressed(true);
        repaintHeading(col);
    }
    CHeaderCtrl::OnLButtonDown(flags, point);
}

void CXHeaderCtrl::OnLButtonUp(UINT flags, CPoint point)
{
    const int col = ColumnHitTest(point);
    if (CXCheckbox* box = boxAt(col, point)) {
        const bool wasPressed = box->IsPressed();
        box->SetPressed(false);
        // A click counts only when the press was on this box too; a release after a press
        // elsewhere changes nothing.
        if (wasPressed) {
            // Changed before the list is told, so its handler reads the new state.
            SetCheck(col, box->GetCheck() == 0 ? 1 : 0);
            if (m_pListCtrl && m_pListCtrl->GetSafeHwnd())
                m_pListCtrl->SendMessage(WM_XHEADERCTRL_CHECKBOX_CLICKED, static_cast<WPARAM>(-1), col);
        }
        repaintHeading(col);
    }
    CHeaderCtrl::OnLButtonUp(flags, point);
}

void CXHeaderCtrl::OnMouseMove(UINT flags, CPoint point)
{
    const int col = ColumnHitTest(point);
    if (col >= 0) {
        m_bMouseInside = 1;
        // Each move over a heading starts the timer again; OnTimer then looks for the pointer
        // until it has left.
        SetTimer(kXHeaderHoverTimer, kXHeaderHoverMs);
    }
    if (g_hThemeHeader && m_theme.IsAppThemed()) {
        if (col != m_nHotItem) {
            m_nHotItem = col;
            Invalidate();
        }
        CXCheckbox* hot = boxAt(col, point);
        // Also taken when col is -1, so moving off the headings cools the old box.
        if (m_nHotCheckbox >= 0 && m_nHotCheckbox != col) {
            if (XHEADERCTRLDATA* before = data(m_nHotCheckbox); before && before->pCheckbox) {
                before->pCheckbox->SetHot(false);
                before->pCheckbox->SetPressed(false);
                repaintHeading(m_nHotCheckbox);
            }
        }
        // Repaints only when the hot state really changes, not on each move within the box.
        if (XHEADERCTRLDATA* column = data(col); column && column->pCheckbox &&
                                                 column->pCheckbox->IsHot() != (hot != nullptr)) {
            column->pCheckbox->SetHot(hot != nullptr);
            repaintHeading(col);
        }
        m_nHotCheckbox = hot ? col : -1;
    }
    CHeaderCtrl::OnMouseMove(flags, point);
}

void CXHeaderCtrl::OnTimer(std::uintptr_t id)
{
    if (id != kXHeaderHoverTimer) {
        CHeaderCtrl::OnTimer(id);
        return;
    }
    CPoint cursor(QCursor::pos().x(), QCursor::pos().y());
    ScreenToClient(&cursor);
    if (ColumnHitTest(cursor) >= 0)
        return;
    KillTimer(kXHeaderHoverTimer);
    SendMessage(kXHeaderMouseLeave);
}

void CXHeaderCtrl::mouseLeft()
{
    m_bMouseInside = 0;
    if (XHEADERCTRLDATA* column = data(m_nHotCheckbox); column && column->pCheckbox) {
        column->pCheckbox->SetHot(false);
        // Dropping the press here means that leaving the header and coming back to release does
        // not toggle the box.
        column->pCheckbox->SetPressed(false);
    }
    m_nHotCheckbox = -1;
    m_nHotItem = -1;
    Invalidate();
}

LRESULT CXHeaderCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case kXHeaderMouseLeave:
        mouseLeft();
        return 0;
    case WM_LBUTTONDBLCLK:
        // The second press of a double click counts as an ordinary one, so quick clicks on a box
        // toggle it each time.
        return SendMessage(WM_LBUTTONDOWN, wParam, lParam);
    case WM_SYSCOLORCHANGE: {
        const COLORREF oldFace = m_colors[2];
        m_colors[0] = GetSysColor(COLOR_BTNHIGHLIGHT);
        m_colors[1] = GetSysColor(COLOR_BTNSHADOW);
        m_colors[2] = GetSysColor(COLOR_BTNFACE);
        // Only a background that still equals the old face colour follows the change; a different
        // one is kept. That is why the old value is read before the refresh.
        if (m_crBackground == oldFace)
            m_crBackground = m_colors[2];
        return CHeaderCtrl::WindowProc(message, wParam, lParam);
    }
    default:
        return CHeaderCtrl::WindowProc(message, wParam, lParam);
    }
}
