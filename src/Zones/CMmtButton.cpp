/*
 * Paints one flat button in the colours it carries, chosen by its hover, active and light flags.
 * The fill goes down first, then the one-pixel edges, then the caption and the mark on top, so the
 * order of the calls matters.
 */
#include "Zones/CMmtButton.h"

#include "platform/gui/CDC.h"
#include "platform/gui/CPen.h"

namespace {

// Each channel 30 lighter, wrapping at 256.
COLORREF Lighter(COLORREF colour)
{
    // A channel of 100 becomes 130, but 240 becomes 270 % 256 = 14, so very bright channels turn
    // dark.
    return RGB((GetRValue(colour) + 30) % 256, (GetGValue(colour) + 30) % 256, (GetBValue(colour) + 30) % 256);
}

void Edge(CDC* dc, COLORREF colour, int x0, int y0, int x1, int y1)
{
    CPen pen(PS_SOLID, 1, colour);
    CPen* previous = dc->SelectObject(&pen);
    // LineTo leaves out its end point, so callers pass r.right or r.bottom as the end and still
    // stay inside the rectangle.
    dc->MoveTo(x0, y0);
    dc->LineTo(x1, y1);
    // The local pen must be out of the context before it is destroyed.
    dc->SelectObject(previous);
}

} // namespace

void CMmtButton::Draw(CDC* dc) const
{
    if (m_rect.Width() <= 0)
        return;
    const MmtBtnColorInfo& c = m_colours;
    const COLORREF base = m_light ? Lighter(c.background) : c.background;
    const CRect& r = m_rect;
    COLORREF captionColour = c.text;
    // An active button gets no bottom edge, which leaves it open downwards, and it ignores
    // m_light.
    if (m_active) {
        dc->FillSolidRect(r, m_hover ? c.selectedBackground : c.pushedBackground);
        Edge(dc, c.outerEdge, r.left, r.bottom - 1, r.left, r.top);
        Edge(dc, c.outerEdge, r.left, r.top, r.right, r.top);
        Edge(dc, c.outerEdge, r.right - 1, r.top, r.right - 1, r.bottom);
        captionColour = c.selectedText;
    } else {
        dc->FillSolidRect(r, m_hover ? c.selectedBackground : base);
        captionColour = m_hover ? c.selectedText : c.text;
        Edge(dc, c.innerEdge, r.left, r.bottom - 1, r.left, r.top);
        Edge(dc, c.innerEdge, r.left, r.top, r.right, r.top);
        // Twice, on the edge and one inside, for a raised look.
        for (int inset = 1; inset <= 2; ++inset) {
            Edge(dc, c.outerEdge, r.left, r.bottom - inset, r.right, r.bottom - inset);
            Edge(dc, c.outerEdge, r.right - inset, r.top, r.right - inset, r.bottom);
        }
    }
    dc->SetTextColor(captionColour);
    dc->SetBkMode(TRANSPARENT);
    CRect text = r;
    dc->DrawText(m_caption.str(), &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (m_marked)
        dc->TextOut(r.left + 3, r.top + 3, L"*");
}
