// The painting half of the extended list: each cell by its kind, the
// selection colours, the empty list's message.
#include "widgets/CXListCtrl.h"

#include "platform/WideFormat.h"
#include "platform/gui/CDC.h"
#include "platform/gui/CPen.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr COLORREF kProgressFace = RGB(224, 224, 224);
// Used as an actual colour for the dark edges of the frame, although CXListCtrl::kNoColor has the
// same value.
constexpr COLORREF kProgressFrameTopLeft = 0x010101;
constexpr COLORREF kComboTriangle = RGB(180, 180, 180);
constexpr int kEmptyMessageGap = 10;
const wchar_t* const kDefaultEmptyMessage = L"There are no items to show in this view.";

// A context over a cell-sized image, for text that must be cut at a column.
class XListScratchDC : public CDC {
public:
    // Only borrows the image, which must outlive the context; drawProgress therefore declares the
    // image first, so that it is destroyed last.
    explicit XListScratchDC(QImage* image) { setTarget(image); }
};

} // namespace

// Settles the colours in order, the cell's own first and then the selection's, and leaves the
// drawing to DrawSubItem.
void CXListCtrl::DrawCell(CDC& dc, int item, int sub, const CRect& rect)
{
    XListCtrlCells* cells = GetListItemData(item);
    const XLISTCTRLDATA* data = cellOf(cells, sub);
    if (!data) {
        CListCtrl::DrawCell(dc, item, sub, rect);
        return;
    }
    // Grey is only the starting point: getDrawColors may still replace it, so a disabled cell in a
    // selected row of the focused list shows the highlight text colour.
    COLORREF text = data->bEnabled ? data->crText : GetSysColor(COLOR_GRAYTEXT);
    COLORREF background = data->crBackground;
    getDrawColors(item, sub, text, background);
    // DrawSubItem takes its rectangle by non-const reference, so it gets a copy.
    CRect cellRect = rect;
    DrawSubItem(item, sub, &dc, text, background, cellRect, cells);
}

void CXListCtrl::getDrawColors(int item, int sub, COLORREF& text, COLORREF& background) const
{
    if (!m_bHighlightSelection || !GetItemState(item, LVIS_SELECTED))
        return;
    const bool fullRow = (GetExtendedStyle() & LVS_EX_FULLROWSELECT) != 0;
    // Without full-row selection only the first column shows that the row is selected.
    if (!fullRow && sub != 0)
        return;
    // In a full-row selection a cell with its own colour keeps it, so a yellow cell in column 2
    // stays yellow and only its text changes. Column 0 gives up its colour, which keeps the
    // selected row recognisable.
    const bool keepsBackground = fullRow && sub != 0 && background != m_crWindow;
    // Compares with the list itself, so focus in one of its child windows counts as focus
    // elsewhere. The selection then vanishes, or turns to the button face colour if the list has
    // LVS_SHOWSELALWAYS.
    if (CWnd::GetFocus() != this) {
        if (!(GetStyle() & LVS_SHOWSELALWAYS))
            return;
        text = m_crWindowText;
        if (!keepsBackground)
            background = GetSysColor(COLOR_BTNFACE);
        return;
    }
    text = GetSysColor(COLOR_HIGHLIGHTTEXT);
    if (!keepsBackground)
        background = GetSysColor(COLOR_HIGHLIGHT);
}

void CXListCtrl::DrawSubItem(int item, int sub, CDC* dc, COLORREF text, COLORREF background, CRect& rect,
                             XListCtrlCells* cells)
{
    if (!dc)
        return;
    XLISTCTRLDATA* data = cellOf(cells ? cells : GetListItemData(item), sub);
    if (!data)
        return;
    // The order of these tests is the priority of the kinds: a progress bar hides a box, and
    // either one hides image, button and drop-list triangle.
    if (data->bEnabled && data->bShowProgress) {
        drawProgress(*dc, *data, rect, text);
        return;
    }
    if (data->bEnabled && (data->pCheckbox || data->pRadio)) {
        drawBox(*dc, item, sub, *data, rect, text);
        return;
    }
    // Comes before all the parts, because text is drawn with a transparent background and would
    // otherwise lie over the previous paint.
    dc->FillSolidRect(rect, background);
    CRect textRect = rect;
    // The image goes first so that the button is fitted into what is left. With a spacing of 6 and
    // an image 16 wide, the text area starts 22 pixels further right.
    textRect.left += drawImage(*dc, *data, textRect, background);
    const bool textEmpty = GetItemText(item, sub).empty();
    textRect.right -= drawButton(*dc, *data, textRect, textEmpty);
    // Image and button can use up the whole cell; one pixel of width keeps the rectangle from
    // turning inside out.
    if (textRect.right <= textRect.left)
        textRect.right = textRect.left + 1;
    drawText(*dc, item, sub, *data, textRect, text);
    // Uses the full cell and comes last, so the triangle stays at the right edge and lies over
    // long text.
    if (data->bCombo)
        drawComboTriangle(*dc, rect);
}

int CXListCtrl::drawImage(CDC& dc, const XLISTCTRLDATA& data, const CRect& rect, COLORREF background)
{
    (void)background;
    CImageList* images = GetImageList();
    if (data.nImage < 0 || !images || images == &m_ButtonImageList)
        return 0;
    const CSize size = images->GetImageSize();
    const int spacing = m_HeaderCtrl.GetSpacing();
    images->Draw(&dc, data.nImage, CPoint(rect.left + spacing, rect.top + (rect.Height() - size.cy) / 2));
    return spacing + size.cx;
}

int CXListCtrl::drawButton(CDC& dc, XLISTCTRLDATA& data, const CRect& rect, bool textEmpty)
{
    if (!data.pButton)
        return 0;
    int width = data.pButton->GetWidth();
    // A caption 30 pixels wide gives a button of 41. The limit below then cuts it to the space the
    // image has left.
    if (width <= 0)
        width = dc.GetTextExtent(data.pButton->GetText().str()).cx + 11;
    width = std::min(width, rect.Width());
    CRect button = rect;
    // With no text the button is centred. In a cell from 0 to 100 a button of 40 spans 30 to 70
    // and 72 is returned, which leaves nothing useful for text, but there is none to draw.
    if (textEmpty) {
        button.left = rect.left + (rect.Width() - width) / 2;
        button.right = button.left + width;
        data.pButton->Draw(&dc, button);
        return rect.right - button.left + 2;
    }
    button.right = rect.right - 2;
    button.left = button.right - width;
    data.pButton->Draw(&dc, button);
    return width + 2;
}

void CXListCtrl::drawText(CDC& dc, int item, int sub, const XLISTCTRLDATA& data, const CRect& rect, COLORREF text)
{
    const std::wstring caption = GetItemText(item, sub);
    if (caption.empty())
        return;
    const UINT alignment = data.nTextAlignment;
    // Must be tested before any single flag: -1 has every bit set and would seem to ask for
    // DT_SINGLELINE, DT_BOTTOM and the rest together.
    const bool explicitAlignment = alignment != static_cast<UINT>(-1);
    UINT format = explicitAlignment && (alignment & DT_SINGLELINE) ? DT_SINGLELINE : DT_WORDBREAK;
    if (m_bUseEllipsis)
        format |= DT_END_ELLIPSIS;
    if (!explicitAlignment) {
        const int column = GetColumnFormat(sub);
        format |= (column == LVCFMT_CENTER ? DT_CENTER : column == LVCFMT_RIGHT ? DT_RIGHT : DT_LEFT) | DT_VCENTER;
    } else {
        UINT own = alignment;
        // Centred wins over bottom, and the stored alignment keeps the
        // winner only.
        if ((own & DT_VCENTER) && (own & DT_BOTTOM)) {
            own &= ~DT_BOTTOM;
            // The record arrives here as const, so the change goes through a fresh lookup; this
            // paint already uses the corrected local value.
            if (XLISTCTRLDATA* stored = cell(item, sub))
                stored->nTextAlignment = own;
        }
        // DT_SINGLELINE was already turned into the choice between one line and wrapping above.
        format |= own & ~DT_SINGLELINE;
    }
    // Declared outside the block because it must live until the old font is selected back at the
    // end.
    CFont bold;
    CFont* previous = nullptr;
    if (data.bBold) {
        LOGFONTW description{};
        dc.GetCurrentFont().GetLogFont(&description);
        description.lfWeight = FW_BOLD;
        bold.CreateFontIndirect(&description);
        previous = dc.SelectObject(&bold);
    }
    CRect area = rect;
    area.DeflateRect(m_nPadding, 0);
    if (format & DT_VCENTER) {
        // Wrapped text is centred as a block.
        CRect measured = area;
        // DT_CALCRECT changes the rectangle it is given, hence the copy. Text 12 high in an area
        // of 20 moves down by 4; text taller than the area gives a negative difference, held at 0
        // so that its first line stays visible.
        dc.DrawText(caption, &measured, (format & ~DT_VCENTER) | DT_CALCRECT);
        area.top += std::max((area.Height() - measured.Height()) / 2, 0);
    }
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(text);
    // The offset is already in the rectangle. Leaving DT_VCENTER in would centre a single line a
    // second time, 2 pixels too low in the example above.
    dc.DrawText(caption, area, format & ~DT_VCENTER);
    if (previous)
        dc.SelectObject(previous);
}

CRect CXListCtrl::boxRect(int item, int sub, const XLISTCTRLDATA& data) const
{
    (void)data;
    CRect cellRect;
    // An empty rectangle means the cell has no bounds to place a box in.
    if (!GetSubItemRect(item, sub, LVIR_BOUNDS, cellRect))
        return CRect();
    const int size = CXCheckbox::BoxSize();
    CRect box(cellRect.left + 5, cellRect.top + (cellRect.Height() - size) / 2, 0, 0);
    if (GetItemText(item, sub).empty()) {
        // In a cell 60 wide a box of 13 starts 23 pixels in, and a radio button 22.
        box.left = cellRect.left + (cellRect.Width() - size) / 2 - (data.pRadio ? 1 : 0);
    }
    box.right = box.left + size + 3;
    box.bottom = box.top + size;
    return box;
}

void CXListCtrl::drawBox(CDC& dc, int item, int sub, XLISTCTRLDATA& data, const CRect& rect, COLORREF text)
{
    COLORREF background = data.crBackground;
    // The text colour passed in already reflects the selection. Only the background is worked out
    // again, since DrawSubItem does not hand it over, and this copy takes the result that is not
    // needed.
    COLORREF unused = text;
    getDrawColors(item, sub, unused, background);
    dc.FillSolidRect(rect, background);
    // The box is as high as a line of text, so it grows with the font of the context.
    const int size = dc.GetTextExtent(L"W").cy;
    const std::wstring caption = GetItemText(item, sub);
    CRect box(rect.left + 5, rect.top + (rect.Height() - size) / 2, 0, 0);
    if (caption.empty())
        box.left = rect.left + (rect.Width() - size) / 2 - (data.pRadio ? 1 : 0);
    box.right = box.left + size;
    box.bottom = box.top + size;
    CXCheckbox* control = boxOf(data);
    control->SetEnabled(data.bEnabled);
    control->Draw(&dc, box);
    if (caption.empty())
        return;
    CRect area(box.left + size + 4, rect.top, rect.right, rect.bottom);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(text);
    // Captions beside a box stay on one line and ignore the cell's alignment and bold setting,
    // unlike those from drawText.
    UINT format = DT_SINGLELINE | DT_VCENTER | DT_WORD_ELLIPSIS;
    if (m_bUseEllipsis)
        format |= DT_END_ELLIPSIS;
    dc.DrawText(caption, area, format);
}

void CXListCtrl::drawProgress(CDC& dc, const XLISTCTRLDATA& data, const CRect& rect, COLORREF text)
{
    dc.FillSolidRect(rect, kProgressFace);
    CRect frame = rect;
    frame.bottom -= 1;
    frame.left += 1;
    dc.FillSolidRect(CRect(frame.left, frame.top, frame.right, frame.top + 1), kProgressFrameTopLeft);
    dc.FillSolidRect(CRect(frame.left, frame.top, frame.left + 1, frame.bottom), kProgressFrameTopLeft);
    // Drawn after the dark edges, so the shadow colour wins the corners that both share.
    dc.FillSolidRect(CRect(frame.right - 1, frame.top, frame.right, frame.bottom), GetSysColor(COLOR_BTNSHADOW));
    dc.FillSolidRect(CRect(frame.left, frame.bottom - 1, frame.right, frame.bottom), GetSysColor(COLOR_BTNSHADOW));
    const int percent = data.nProgressPercent;
    // Multiplying before dividing keeps small percentages from rounding to 0. In a frame 101 wide,
    // 40 percent ends the bar 40 pixels from the left, and 100 percent ends it just before the
    // right edge.
    const int filledRight = frame.left + (frame.right - frame.left - 1) * percent / 100;
    CRect filled(frame.left + 1, frame.top + 1, filledRight, frame.bottom - 1);
    if (percent > 0 && filled.right > filled.left)
        dc.FillSolidRect(filled, GetSysColor(COLOR_HIGHLIGHT));
    if (!data.bShowProgressMessage)
        return;
    const wchar_t* format = data.strProgressText.IsEmpty() ? L"%d%%" : static_cast<const wchar_t*>(data.strProgressText);
    // A format that cannot be filled with the one integer leaves the caption empty, and the bar is
    // still drawn.
    const std::wstring caption = platform::wformatChecked(format, {percent}).value_or(L"");
    CRect area = frame;
    area.DeflateRect(1, 1);
    const UINT flags = DT_CENTER | DT_VCENTER | DT_WORDBREAK | DT_SINGLELINE;
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(text);
    dc.DrawText(caption, area, flags);
    // Without an image behind the context there is nothing to copy, so the caption keeps its
    // single colour.
    QImage* target = dc.image();
    if (!target || percent <= 0 || filled.right <= filled.left)
        return;
    // The text over the filled part is drawn again in the highlight text
    // colour, cut at the end of the bar.
    QImage highlighted = target->copy();
    // The scratch image is a full copy of the target, so the same coordinates, font and flags put
    // each letter exactly over the first one.
    XListScratchDC scratch(&highlighted);
    scratch.SelectObject(const_cast<CFont*>(&dc.GetCurrentFont()));
    scratch.SetBkMode(TRANSPARENT);
    scratch.SetTextColor(GetSysColor(COLOR_HIGHLIGHTTEXT));
    // Wipes the first caption from the bar in the copy before it is drawn again; otherwise its
    // edges would show through.
    scratch.FillSolidRect(filled, GetSysColor(COLOR_HIGHLIGHT));
    scratch.DrawText(caption, area, flags);
    // Only the filled rectangle goes back, which cuts a letter at the end of the bar into two
    // colours.
    QPainter painter(target);
    painter.drawImage(QPoint(filled.left, filled.top), highlighted,
                      QRect(filled.left, filled.top, filled.Width(), filled.Height()));
}

void CXListCtrl::drawComboTriangle(CDC& dc, const CRect& rect)
{
    const int h = rect.Height();
    CPen pen(PS_SOLID, 2, kComboTriangle);
    CPen* previous = dc.SelectObject(&pen);
    // Every measure comes from the row height. At a height of 20 the top side runs from 14 to 6
    // pixels off the right edge, 6 down, and the tip lies 10 off the edge, 14 down.
    const int y = rect.top + h * 3 / 10;
    dc.MoveTo(rect.right - h * 7 / 10, y);
    dc.LineTo(rect.right - h * 3 / 10, y);
    dc.LineTo(rect.right - h / 2, rect.top + h * 7 / 10);
    dc.LineTo(rect.right - h * 7 / 10, y);
    // The local pen is about to be destroyed and must not stay selected.
    dc.SelectObject(previous);
}

void CXListCtrl::AfterPaint(CDC& dc)
{
    if (GetItemCount() != 0)
        return;
    CRect client;
    GetClientRect(&client);
    int headerBottom = 0;
    // The window is checked before its visibility is asked for. A hidden or not yet created header
    // leaves the height at 0, and the message moves up; with a header of 24 it starts at 34.
    if (m_HeaderCtrl.GetSafeHwnd() && m_HeaderCtrl.IsWindowVisible()) {
        CRect header;
        m_HeaderCtrl.GetClientRect(&header);
        headerBottom = header.Height();
    }
    client.top = headerBottom + kEmptyMessageGap;
    dc.FillSolidRect(client, m_crWindow);
    const bool own = !m_strEmptyMessage.IsEmpty();
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(own ? m_crEmptyMessage : m_crWindowText);
    dc.DrawText(own ? m_strEmptyMessage.str() : std::wstring(kDefaultEmptyMessage), client,
                DT_CENTER | DT_WORDBREAK);
}
