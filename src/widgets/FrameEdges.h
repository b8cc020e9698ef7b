#pragma once

#include "platform/CRect.h"
#include "platform/gui/CDC.h"

// A one-pixel frame: the top and left edges in one colour, the right and
// bottom ones in the other.
inline void drawFrameEdges(CDC& dc, const CRect& r, COLORREF topLeft, COLORREF bottomRight)
{
    dc.FillSolidRect(CRect(r.left, r.top, r.right - 1, r.top + 1), topLeft);
    dc.FillSolidRect(CRect(r.left, r.top, r.left + 1, r.bottom - 1), topLeft);
    dc.FillSolidRect(CRect(r.right - 1, r.top, r.right, r.bottom), bottomRight);
    dc.FillSolidRect(CRect(r.left, r.bottom - 1, r.right, r.bottom), bottomRight);
}
