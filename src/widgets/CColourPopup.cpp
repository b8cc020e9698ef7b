/*
 * Runs the drop-down colour grid from opening to closing. Open builds the object, makes its
 * window, lays out the grid with its optional boxes, then takes the mouse and the keyboard. Mouse
 * moves and arrow keys go through highlight, which repaints and sends the picker a preview; a
 * button release, Enter, Space, Escape or a deactivation of the application goes through end.
 * There the final colour is sent to the picker and the window destroyed, which deletes the object.
 * Item indexes are shared by layout, drawing and input: 0 and up for cells, negative values for
 * the boxes and for nothing.
 */
#include "widgets/CColourPopup.h"

#include "platform/gui/CColorDialog.h"
#include "platform/gui/CClientDC.h"
#include "platform/gui/CPaintDC.h"
#include "platform/gui/DialogResults.h"
#include "platform/gui/InputMessages.h"
#include "platform/gui/SysColor.h"
#include "platform/gui/SystemMetrics.h"
#include "widgets/CColourPicker.h"
#include "widgets/FrameEdges.h"

#include <QMetaObject>
#include <QString>
#include <QWidget>

#include <algorithm>

namespace {

struct ColourPopupCell {
    COLORREF colour;
    const wchar_t* name;
};

// Reading order, left to right and then down, with the index being row * kColumns + column. The
// array bound is fixed, so a removed entry would still compile and leave a last cell that is black
// with a null name; change kCount together with the list.
constexpr ColourPopupCell kColourPopupPalette[CColourPopup::kCount] = {
    {RGB(0, 0, 0), L"Black"},
    {RGB(165, 42, 0), L"Brown"},
    {RGB(0, 64, 64), L"Dark Olive Green"},
    {RGB(0, 85, 0), L"Dark Green"},
    {RGB(0, 0, 94), L"Dark Teal"},
    {RGB(0, 0, 139), L"Dark blue"},
    {RGB(75, 0, 130), L"Indigo"},
    {RGB(40, 40, 40), L"Dark grey"},
    {RGB(139, 0, 0), L"Dark red"},
    {RGB(255, 104, 32), L"Orange"},
    {RGB(139, 139, 0), L"Dark yellow"},
    {RGB(0, 147, 0), L"Green"},
    {RGB(56, 142, 142), L"Teal"},
    {RGB(0, 0, 255), L"Blue"},
    {RGB(123, 123, 192), L"Blue-grey"},
    {RGB(102, 102, 102), L"Grey - 40"},
    {RGB(255, 0, 0), L"Red"},
    {RGB(255, 173, 91), L"Light orange"},
    {RGB(50, 205, 50), L"Lime"},
    {RGB(60, 179, 113), L"Sea green"},
    {RGB(127, 255, 212), L"Aqua"},
    {RGB(125, 158, 192), L"Light blue"},
    {RGB(128, 0, 128), L"Violet"},
    {RGB(127, 127, 127), L"Grey - 50"},
    {RGB(255, 192, 203), L"Pink"},
    {RGB(255, 215, 0), L"Gold"},
    {RGB(255, 255, 0), L"Yellow"},
    {RGB(0, 255, 0), L"Bright green"},
    {RGB(64, 224, 208), L"Turquoise"},
    {RGB(192, 255, 255), L"Skyblue"},
    {RGB(72, 0, 72), L"Plum"},
    {RGB(192, 192, 192), L"Light grey"},
    {RGB(255, 228, 225), L"Rose"},
    {RGB(210, 180, 140), L"Tan"},
    {RGB(255, 255, 224), L"Light yellow"},
    {RGB(152, 251, 152), L"Pale green "},
    {RGB(175, 238, 238), L"Pale turquoise"},
    {RGB(104, 131, 139), L"Pale blue"},
    {RGB(230, 230, 250), L"Lavender"},
    {RGB(255, 255, 255), L"White"},
};

constexpr int kColourPopupLast = CColourPopup::kCount - 1;

} // namespace

// An index outside the grid, such as one of the negative box indexes, gives 0, which is also the
// value of the Black cell. Check the index first where the two must be told apart.
COLORREF CColourPopup::PaletteColour(int index)
{
    return index >= 0 && index < kCount ? kColourPopupPalette[index].colour : 0;
}

const wchar_t* CColourPopup::PaletteName(int index)
{
    return index >= 0 && index < kCount ? kColourPopupPalette[index].name : L"";
}

CColourPopup::CColourPopup(COLORREF colour, CColourPicker* picker, const CString& defaultText,
                           const CString& customText)
    : m_defaultText(defaultText), m_customText(customText), m_initialColour(colour), m_selectedColour(colour),
      m_picker(picker)
{
    // Rounds up so that a partly filled last row still counts: 40 cells in 8 columns give 5 rows,
    // 41 would give 6.
    m_rows = kCount / kColumns + (kCount % kColumns ? 1 : 0);
    m_margin = GetSystemMetrics(SM_CXEDGE);
    // With a margin of 2 the sum is 11, so 18 wins; the cell starts to grow once the margin
    // reaches 6 (2 * 6 + 7 = 19).
    m_boxSize = std::max(18, 2 * m_margin + 7);
}

CColourPopup* CColourPopup::Open(CPoint topLeft, COLORREF colour, CColourPicker* picker, const CString& defaultText,
                                 const CString& customText)
{
    auto* popup = new CColourPopup(colour, picker, defaultText, customText);
    if (!popup->create(topLeft)) {
        delete popup;
        return nullptr;
    }
    return popup;
}

bool CColourPopup::create(CPoint topLeft)
{
    // The flag spans the whole of makeWindow, so it is dropped again whether the window was made
    // or not. WindowProc reads it to ignore deactivations that arrive in between.
    m_creating = true;
    const bool made = makeWindow(topLeft);
    m_creating = false;
    return made;
}

bool CColourPopup::makeWindow(CPoint topLeft)
{
    // A top-most popup is a window of its own above the picker's window.
    if (!CreateEx(WS_EX_TOPMOST, L"KvzColourPopup", L"", WS_POPUP | WS_VISIBLE,
                  CRect(topLeft.x, topLeft.y, topLeft.x + 100, topLeft.y + 100), m_picker, 0))
        return false;
    // The window is created at a provisional 100 by 100, then given its real place here. layout
    // also fills m_windowRect, which OnLButtonUp later compares with the mouse, so it has to run
    // before input is taken.
    layout(topLeft);
    MoveWindow(m_windowRect.left, m_windowRect.top, m_windowRect.Width(), m_windowRect.Height());
    m_chosen = findChosen();
    // With the mouse captured, a release outside the popup arrives here too and can cancel it.
    SetCapture();
    SetFocus();
    Invalidate();
    return true;
}

// Computes the window in screen coordinates and the two boxes in client coordinates. With a margin
// of 2 and cells of 18, the bare grid is 148 wide and 94 high. A label 16 high makes box.cy 26:
// the default box then runs from 2 to 30 and the window grows by 32 to 126, and a custom box runs
// from 126 to 154 and brings the height to 158.
void CColourPopup::layout(CPoint topLeft)
{
    const bool hasDefault = !m_defaultText.IsEmpty();
    const bool hasCustom = !m_customText.IsEmpty();
    CSize box(0, 0);
    if (hasDefault || hasCustom) {
        // Measured with the picker's font because drawItem draws the labels in that font.
        CClientDC dc(m_picker);
        if (m_picker->GetFont())
            dc.SelectObject(m_picker->GetFont());
        const CSize first = dc.GetTextExtent(m_defaultText.str());
        const CSize second = dc.GetTextExtent(m_customText.str());
        box = CSize(std::max(first.cx, second.cx) + 2 * m_margin, std::max(first.cy, second.cy) + 4 * m_margin + 2);
    }
    m_windowRect = CRect(topLeft.x, topLeft.y, topLeft.x + 2 * m_margin + kColumns * m_boxSize,
                         topLeft.y + 2 * m_margin + m_rows * m_boxSize);
    if (hasDefault) {
        // The window is widened for a long label before the box rectangle is taken from its width.
        // The cells keep their size, so the extra space is left at their right.
        if (m_windowRect.Width() < box.cx)
            m_windowRect.right = m_windowRect.left + box.cx;
        m_defaultRect = CRect(m_margin, m_margin, m_margin + m_windowRect.Width() - 2 * m_margin, 2 * m_margin + box.cy);
        m_windowRect.bottom += m_defaultRect.Height() + 2 * m_margin;
    }
    if (hasCustom) {
        if (m_windowRect.Width() < box.cx)
            m_windowRect.right = m_windowRect.left + box.cx;
        const int height = m_windowRect.Height();
        m_customRect = CRect(m_margin, height, m_windowRect.Width() - m_margin, height + m_margin + box.cy);
        m_windowRect.bottom += m_customRect.Height() + 2 * m_margin;
    }
    // Kept on the screen; at its bottom the popup opens above the button.
    const CRect screen = platform::gui::workAreaNearest(m_picker);
    // The right edge is handled before the left, so a popup wider than the screen keeps its left
    // side visible.
    if (m_windowRect.right > screen.right)
        m_windowRect.OffsetRect(screen.right - m_windowRect.right, 0);
    if (m_windowRect.left < screen.left)
        m_windowRect.OffsetRect(screen.left - m_windowRect.left, 0);
    if (m_windowRect.bottom > screen.bottom) {
        CRect picker;
        m_picker->GetWindowRect(&picker);
        // Moves up by both heights, which assumes topLeft lies on the button's lower edge. A popup
        // 158 high opened at y 600 under a button 24 high moves to 418 and ends at 576, the
        // button's top.
        m_windowRect.OffsetRect(0, -(m_windowRect.Height() + picker.Height()));
    }
}

CRect CColourPopup::ItemRect(int index) const
{
    if (index == kDefaultBox)
        return m_defaultRect;
    if (index == kCustomBox)
        return m_customRect;
    if (index < 0 || index >= kCount)
        return CRect();
    // Rows start below the default box when there is one. Without it, cell 10 is row 1, column 2,
    // so its corner is at (38, 20) with a margin of 2 and cells of 18; a default box 28 high moves
    // it down by 30.
    const int top = (index / kColumns) * m_boxSize + m_margin +
                    (m_defaultText.IsEmpty() ? 0 : m_defaultRect.Height() + m_margin);
    const int left = (index % kColumns) * m_boxSize + m_margin;
    return CRect(left, top, left + m_boxSize, top + m_boxSize);
}

// Colour 0 belongs to both the default box and the Black cell, and the box wins while it is shown.
// A colour that equals no cell exactly, kNoColour included, marks the custom box if there is one.
int CColourPopup::findChosen() const
{
    if (m_initialColour == 0 && !m_defaultText.IsEmpty())
        return kDefaultBox;
    for (int i = 0; i < kCount; ++i)
        if (kColourPopupPalette[i].colour == m_initialColour)
            return i;
    return m_customText.IsEmpty() ? kNone : kCustomBox;
}

// Common path for mouse and arrow keys. The custom box previews the initial colour and leaves
// m_selectedColour alone, since its real colour comes from the dialog in end. For kNone the
// highlight is cleared but the picker is told nothing, and m_selectedColour keeps its last value.
void CColourPopup::highlight(int index)
{
    m_hot = index;
    if (index >= 0 && widget())
        widget()->setToolTip(QString::fromWCharArray(PaletteName(index)));
    Invalidate();
    COLORREF reported = 0;
    if (index == kCustomBox) {
        reported = m_initialColour;
    } else if (index == kDefaultBox) {
        m_selectedColour = reported = 0;
    } else if (index >= 0 && index < kCount) {
        m_selectedColour = reported = kColourPopupPalette[index].colour;
    } else {
        return;
    }
    m_picker->SendMessage(WM_COLOURPICKER_SELCHANGE, reported, 0);
}

void CColourPopup::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(client, 0);
    if (!m_defaultText.IsEmpty())
        drawItem(dc, kDefaultBox);
    for (int i = 0; i < kCount; ++i)
        drawItem(dc, i);
    if (!m_customText.IsEmpty())
        drawItem(dc, kCustomBox);
    // Drawn last so that the items cannot paint over the outer frame.
    drawFrameEdges(dc, client, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
}

void CColourPopup::drawItem(CDC& dc, int index)
{
    const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT);
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    // The hot item and the chosen one get the same frame with the two colours swapped. An item
    // that is both is drawn as hot.
    const auto edges = [&](const CRect& r) {
        if (index == m_hot)
            drawFrameEdges(dc, r, light, shadow);
        else if (index == m_chosen)
            drawFrameEdges(dc, r, shadow, light);
    };
    if (index >= 0) {
        const CRect cell = ItemRect(index);
        dc.FillSolidRect(cell, 0);
        edges(cell);
        CRect inner = cell;
        // Leaves a black rim in which the edges stay visible: a cell of 18 with a margin of 2
        // loses 3 on each side, giving a swatch of 12.
        inner.DeflateRect(m_margin + 1, m_margin + 1);
        dc.FillSolidRect(inner, kColourPopupPalette[index].colour);
        const CBrush frame(shadow);
        dc.FrameRect(inner, &frame);
        return;
    }
    CRect box = ItemRect(index);
    if (index == kCustomBox) {
        const CRect lines = box;
        // The strip above the lowered top holds the separator, a shadow line with a light line
        // under it. Lowering the top first keeps the fill and the edges off that strip.
        box.top += 2 * m_margin;
        dc.FillSolidRect(box, 0);
        const int left = lines.left + 2 * m_margin;
        const int width = lines.Width() - 4 * m_margin;
        dc.FillSolidRect(CRect(left, lines.top, left + width, lines.top + 1), shadow);
        dc.FillSolidRect(CRect(left, lines.top + 1, left + width, lines.top + 2), light);
    } else {
        dc.FillSolidRect(box, 0);
    }
    box.DeflateRect(1, 1);
    if (index == kDefaultBox) {
        CRect frameRect = box;
        frameRect.DeflateRect(2 * m_margin, 2 * m_margin);
        const CBrush frame(shadow);
        dc.FrameRect(frameRect, &frame);
    }
    edges(box);
    // The labels stand on the black fill: drawn light so they can be read.
    if (m_picker->GetFont())
        dc.SelectObject(m_picker->GetFont());
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(light);
    dc.DrawText((index == kDefaultBox ? m_defaultText : m_customText).str(), box,
                DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void CColourPopup::OnMouseMove(UINT, CPoint point)
{
    CPoint p(point.x - m_margin, point.y - m_margin);
    int index = kNone;
    if (!m_customText.IsEmpty() && m_customRect.PtInRect(p)) {
        index = kCustomBox;
    } else if (!m_defaultText.IsEmpty() && m_defaultRect.PtInRect(p)) {
        index = kDefaultBox;
    } else {
        if (!m_defaultText.IsEmpty())
            p.y -= m_defaultRect.Height();
        // The sign is tested before dividing because integer division truncates towards zero: -5 /
        // 18 is 0 and would count as the first row. Such points do arrive, as the mouse is
        // captured.
        const int row = p.y >= 0 ? p.y / m_boxSize : -1;
        const int column = p.x >= 0 ? p.x / m_boxSize : -1;
        if (row >= 0 && row < m_rows && column >= 0 && column < kColumns && row * kColumns + column < kCount)
            index = row * kColumns + column;
    }
    // Moves within one item are dropped here, sparing a repaint and a preview message to the
    // picker for each.
    if (index != m_hot)
        highlight(index);
}

// The release may lie outside the window because of the capture, so the point is compared in
// screen coordinates, those of m_windowRect.
void CColourPopup::OnLButtonUp(UINT, CPoint point)
{
    ClientToScreen(&point);
    end(m_windowRect.PtInRect(point) ? WM_COLOURPICKER_SELENDOK : WM_COLOURPICKER_SELENDCANCEL);
}

// Treats the items as a ring: default box, cells, custom box, then round again, with absent boxes
// left out. Down from cell 35 would be 43, past 39, so it goes to afterLast; Up from cell 3 would
// be -5, so it goes to beforeFirst. The boxes are tested before h < 0 because their indexes are
// negative as well; what is left there is kNone, from which any arrow goes to cell 0.
int CColourPopup::keyTarget(UINT key) const
{
    const bool hasDefault = !m_defaultText.IsEmpty();
    const bool hasCustom = !m_customText.IsEmpty();
    const int h = m_hot;
    const int afterLast = hasCustom ? kCustomBox : hasDefault ? kDefaultBox : 0;
    const int beforeFirst = hasDefault ? kDefaultBox : hasCustom ? kCustomBox : kColourPopupLast;
    switch (key) {
    case VK_DOWN:
        if (h == kCustomBox)
            return hasDefault ? kDefaultBox : 0;
        if (h == kDefaultBox || h < 0)
            return 0;
        return h + kColumns <= kColourPopupLast ? h + kColumns : afterLast;
    case VK_UP:
        if (h == kCustomBox)
            return kColourPopupLast;
        if (h == kDefaultBox)
            return hasCustom ? kCustomBox : kColourPopupLast;
        if (h < 0)
            return 0;
        return h - kColumns >= 0 ? h - kColumns : beforeFirst;
    case VK_RIGHT:
        if (h == kCustomBox)
            return hasDefault ? kDefaultBox : 0;
        if (h == kDefaultBox || h < 0)
            return 0;
        return h + 1 <= kColourPopupLast ? h + 1 : afterLast;
    case VK_LEFT:
        if (h == kCustomBox)
            return kColourPopupLast;
        if (h == kDefaultBox)
            return hasCustom ? kCustomBox : kColourPopupLast;
        if (h < 0)
            return 0;
        return h - 1 >= 0 ? h - 1 : beforeFirst;
    default:
        return kNone;
    }
}

void CColourPopup::OnKeyDown(UINT key, UINT, UINT)
{
    switch (key) {
    case VK_RETURN:
    case VK_SPACE:
        end(WM_COLOURPICKER_SELENDOK);
        return;
    case VK_ESCAPE:
        m_selectedColour = m_initialColour;
        end(WM_COLOURPICKER_SELENDCANCEL);
        return;
    case VK_DOWN:
    case VK_UP:
    case VK_RIGHT:
    case VK_LEFT:
        highlight(keyTarget(key));
        return;
    default:
        return;
    }
}

// Gives the mouse back but leaves the popup open, as the colour dialog started from end may take
// the focus while the popup is still needed as its parent.
void CColourPopup::OnKillFocus(CWnd* newWindow)
{
    CWnd::OnKillFocus(newWindow);
    if (GetCapture() == this)
        ReleaseCapture();
}

void CColourPopup::end(UINT message)
{
    if (m_ended)
        return;
    // Set before anything that can let other events in. While the colour dialog runs, a queued
    // deactivation or another key would call end again and destroy the popup beneath it; the test
    // above turns those calls away.
    m_ended = true;
    if (GetCapture() == this)
        ReleaseCapture();
    if (message == WM_COLOURPICKER_SELENDCANCEL) {
        m_selectedColour = m_initialColour;
    } else if (m_hot == kCustomBox) {
        CColorDialog dialog(m_initialColour, CC_FULLOPEN | CC_ANYCOLOR, this);
        if (dialog.DoModal() == IDOK) {
            m_selectedColour = dialog.GetColor();
        } else {
            // Cancelling the dialog cancels the whole choice: the picker gets the initial colour
            // back with the cancel message.
            message = WM_COLOURPICKER_SELENDCANCEL;
            m_selectedColour = m_initialColour;
        }
    }
    // Has to precede DestroyWindow, which leads to PostNcDestroy and deletes this object. No
    // member may be used after that call.
    m_picker->SendMessage(message, m_selectedColour, 0);
    DestroyWindow();
}

LRESULT CColourPopup::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ACTIVATEAPP) {
        // A deactivation that arrives while the popup is being made dates
        // from before it (the last popup's window going, say) and is not
        // this popup's to act on. Any other ends the popup once the current
        // event is over, and only when the application has not become
        // active again meanwhile: never in the middle of making a window.
        m_deactivated = !wParam && !m_creating;
        if (m_deactivated && widget()) {
            // The window handle is captured instead of this, since the popup may be gone when the
            // queued call runs. The lookup and the cast then give null and nothing happens.
            HWND self = GetSafeHwnd();
            QMetaObject::invokeMethod(
                widget(),
                [self] {
                    auto* popup = dynamic_cast<CColourPopup*>(FromHandle(self));
                    if (popup && popup->m_deactivated)
                        popup->end(WM_COLOURPICKER_SELENDCANCEL);
                },
                Qt::QueuedConnection);
        }
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// The window's end is the object's end, so a popup has to come from new, as Open makes it; the
// private constructor keeps outside code from putting one on the stack.
void CColourPopup::PostNcDestroy()
{
    delete this;
}
