// Rectangles of the pen and brush, and the frame controls the controls draw.
#include "platform/gui/CDC.h"

#include "platform/gui/SysColor.h"

#include <algorithm>

// The outline lies wholly inside the rectangle: the brush fills what remains after deflating by
// the pen's width, and four bands make the border. Corners may come in either order; an empty
// rectangle draws nothing and answers false.
BOOL CDC::Rectangle(const RECT& rect)
{
    CRect r(rect);
    r.NormalizeRect();
    if (r.IsRectEmpty())
        return false;
    const int width = m_pen->style() == PS_NULL ? 0 : std::max(m_pen->width(), 1);
    CRect inside(r);
    inside.DeflateRect(width, width);
    if (!m_brush->isNull() && !inside.IsRectEmpty())
        FillSolidRect(inside, m_brush->color());
    if (width == 0)
        return true;
    const COLORREF pen = m_pen->color();
    // A pen thicker than the rectangle is cut down to it. Pen width 3 on a 10 by 2 rectangle
    // leaves no inside to fill, and band becomes 2, so the bands stay within the edges.
    const int band = std::min({width, r.Width(), r.Height()});
    FillSolidRect(CRect(r.left, r.top, r.right, r.top + band), pen);
    FillSolidRect(CRect(r.left, r.bottom - band, r.right, r.bottom), pen);
    FillSolidRect(CRect(r.left, r.top, r.left + band, r.bottom), pen);
    FillSolidRect(CRect(r.right - band, r.top, r.right, r.bottom), pen);
    return true;
}

BOOL CDC::PatBlt(int x, int y, int width, int height, DWORD rop)
{
    if (rop != PATCOPY || m_brush->isNull())
        return false;
    FillSolidRect(CRect(x, y, x + width, y + height), m_brush->color());
    return true;
}

BOOL CDC::DrawFrameControl(RECT* rect, UINT type, UINT state)
{
    if (!rect || type != DFC_SCROLL)
        return false;
    CRect r(*rect);
    if (r.IsRectEmpty())
        return false;
    const bool pushed = (state & DFCS_PUSHED) != 0;
    FillSolidRect(r, GetSysColor(COLOR_BTNFACE));
    // Flat is tested before pushed, so a flat button keeps its plain border when pressed and shows
    // the press by the shifted triangle alone.
    if (state & DFCS_FLAT)
        Draw3dRect(r, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNSHADOW));
    else if (pushed)
        Draw3dRect(r, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
    else
        Draw3dRect(r, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_3DDKSHADOW));
    // A triangle of rows narrowing by two pixels, pointing down or up.
    const int shift = pushed ? 1 : 0;
    const int rows = std::max(1, std::min(r.Width(), r.Height()) / 4);
    const CPoint centre(r.left + r.Width() / 2 + shift, r.top + r.Height() / 2 + shift);
    const bool down = (state & DFCS_SCROLLDOWN) != 0;
    // An unpushed 16 by 16 button at the origin gives 4 rows, 7, 5, 3 and 1 pixels wide: at y 6 to
    // 9 pointing down, at y 10 back to 7 pointing up.
    for (int row = 0; row < rows; ++row) {
        const int half = rows - 1 - row;
        const int y = down ? centre.y - rows / 2 + row : centre.y + rows / 2 - row;
        FillSolidRect(CRect(centre.x - half, y, centre.x + half + 1, y + 1), GetSysColor(COLOR_BTNTEXT));
    }
    return true;
}
