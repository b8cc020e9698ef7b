/*
 * Paints the whole group box itself, in client coordinates: background, frame, title and two inner
 * text lines. FrameRect gives the outline, and the measured title sets x0 and x1, between which
 * the top line is left open. Text, pens and frame all depend on the window's current styles, which
 * are read anew at each paint.
 */
#include "studyreview/CTGroupBox.h"

#include "platform/WideFormat.h"
#include "platform/gui/CDC.h"
#include "platform/gui/CFont.h"
#include "platform/gui/CPaintDC.h"
#include "platform/gui/CPen.h"
#include "platform/gui/DialogTemplate.h"
#include "platform/gui/SysColor.h"
#include "platform/gui/SystemMetrics.h"

#include <initializer_list>

namespace {

constexpr COLORREF kGroupBoxTitleColour = 0xF0F0F0;
constexpr DWORD kGroupBoxTitleHidden = 0x40 | 0x80;
constexpr UINT kGroupBoxTextFormat = DT_SINGLELINE | DT_VCENTER | DT_NOCLIP;

int groupBoxShare(int perMille, int extent)
{
    // The result is cut towards zero: 250 per mille of 202 is 50.5 and gives 50.
    return static_cast<int>(perMille / 1000.0 * extent);
}

// A polyline in the pen's colour through the points.
void groupBoxLine(CDC& dc, std::initializer_list<CPoint> points)
{
    // Needs at least one point, since the first is read before the loop.
    auto point = points.begin();
    dc.MoveTo(point->x, point->y);
    for (++point; point != points.end(); ++point)
        dc.LineTo(point->x, point->y);
}

} // namespace

void CTGroupBox::PreSubclassWindow()
{
    ModifyStyle(0, 0x000F);
    CButton::PreSubclassWindow();
}

CRect CTGroupBox::FrameRect() const
{
    // The window rectangle in client coordinates.
    CRect frame;
    GetWindowRect(&frame);
    ScreenToClient(&frame);
    const DWORD ex = GetExStyle();
    if (ex & WS_EX_DLGMODALFRAME) {
        // With an edge of 2 pixels this takes 4 from each side; moving left back by 1 leaves a net
        // 3 there.
        frame.DeflateRect(2 * GetSystemMetrics(SM_CXEDGE), 2 * GetSystemMetrics(SM_CYEDGE));
        frame.left -= 1;
    }
    if (ex & WS_EX_CLIENTEDGE) {
        frame.DeflateRect(GetSystemMetrics(SM_CXEDGE) + 1, GetSystemMetrics(SM_CYEDGE) + 1);
        frame.left -= 1;
        // With both styles the two deflations add up. For 2-pixel edges the left side moves in by
        // 3 + 2 = 5 and the right by 4 + 3 - 1 = 6.
        if (ex & WS_EX_DLGMODALFRAME)
            frame.right += 1;
    }
    if (ex & WS_EX_STATICEDGE) {
        frame.DeflateRect(2 * GetSystemMetrics(SM_CXBORDER), 2 * GetSystemMetrics(SM_CYBORDER));
        frame.left -= 1;
    }
    return frame;
}

void CTGroupBox::OnPaint()
{
    CPaintDC dc(this);
    CFont font;
    // The size is in tenths of a point, so 100 means 10 points.
    font.CreatePointFont(100, L"Arial");
    CFont* oldFont = dc.SelectObject(&font);

    CRect whole;
    GetWindowRect(&whole);
    ScreenToClient(&whole);
    dc.FillSolidRect(whole, m_bkColor);

    // The added spaces are measured with the title and keep the frame line clear of its letters.
    const std::wstring title = platform::wformat(L" %s ", GetWindowText().c_str());
    const CSize extent = dc.GetTextExtent(title);
    const int half = extent.cy / 2;
    const CRect frame = FrameRect();
    // The top line runs through the middle of the title: a text 16 pixels high puts it 8 below the
    // frame's top.
    const int y = frame.top + half;
    const DWORD style = GetStyle();
    int x0 = frame.left + 10;
    int x1 = x0 + extent.cx;
    // BS_CENTER is BS_LEFT and BS_RIGHT together, so the full mask is tested first; otherwise a
    // centred title would count as right-aligned.
    if ((style & BS_CENTER) == BS_CENTER) {
        x0 = frame.left + (frame.right - frame.left - extent.cx) / 2;
        x1 = x0 + extent.cx;
    } else if (style & BS_RIGHT) {
        x1 = frame.right - 10;
        x0 = x1 - extent.cx;
    }

    CPen black(PS_SOLID, 1, RGB(0, 0, 0));
    CPen shadow(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    CPen highlight(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
    const int l = frame.left;
    const int r = frame.right;
    const int b = frame.bottom;
    CPen* oldPen = nullptr;
    if (style & BS_FLAT) {
        oldPen = dc.SelectObject(&black);
        groupBoxLine(dc, {{x0, y}, {l, y}, {l, b}, {r, b}, {r, y}, {x1, y}});
        dc.SelectObject(&highlight);
        groupBoxLine(dc, {{x0, y + 1}, {l + 1, y + 1}, {l + 1, b - 1}, {r - 1, b - 1}, {r - 1, y + 1}, {x1, y + 1}});
    } else {
        // The etched look comes from a shadow outline with a highlight one pixel beside it. Both
        // start and end at the title's gap.
        oldPen = dc.SelectObject(&shadow);
        groupBoxLine(dc, {{x0, y}, {l, y}, {l, b - 1}, {r - 1, b - 1}, {r - 1, y}, {x1, y}});
        dc.SelectObject(&highlight);
        groupBoxLine(dc, {{x0, y + 1}, {l + 1, y + 1}, {l + 1, b - 1}});
        groupBoxLine(dc, {{l, b}, {r, b}, {r, y - 1}});
        groupBoxLine(dc, {{r - 2, y + 1}, {x1, y + 1}});
    }

    if (!(GetExStyle() & kGroupBoxTitleHidden)) {
        if (IsWindowEnabled()) {
            dc.SetBkMode(TRANSPARENT);
            dc.SetTextColor(kGroupBoxTitleColour);
            // The rectangle has no height: DT_VCENTER centres the text on y, and DT_NOCLIP lets it
            // reach above and below.
            dc.DrawText(title, CRect(x0, y, x1, y), kGroupBoxTextFormat);
        } else {
            // DrawState takes the top left corner and does not centre, hence the step up by half
            // the text height.
            dc.DrawState(CPoint(x0, y - half), extent, title, DST_PREFIXTEXT | DSS_DISABLED);
        }
    }

    // Shares are taken of the frame's right and bottom coordinates, not of its width and height.
    // With right 400 and bottom 200 both lines span x 40 to 360, the first from y 20 to 50 and the
    // second from 50 to 80.
    const auto lineRect = [&frame](int top, int bottom) {
        return CRect(groupBoxShare(100, frame.right), groupBoxShare(top, frame.bottom), groupBoxShare(900, frame.right),
                     groupBoxShare(bottom, frame.bottom));
    };
    if (!m_line1.IsEmpty())
        dc.DrawText(m_line1.str(), lineRect(100, 250), kGroupBoxTextFormat);
    if (!m_line2.IsEmpty())
        dc.DrawText(m_line2.str(), lineRect(250, 400), kGroupBoxTextFormat);

    // The original pen and font go back before the local ones are destroyed, as a GDI object must
    // not be deleted while selected.
    dc.SelectObject(oldPen);
    dc.SelectObject(oldFont);
}
