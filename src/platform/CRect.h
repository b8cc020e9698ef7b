#pragma once

#include "platform/CPoint.h"
#include "platform/CSize.h"
#include "platform/WinGeometry.h"

// A RECT with the operations the window and drawing code use. Like its
// model it is half-open: right and bottom lie outside.
class CRect : public RECT {
public:
    constexpr CRect() : RECT{0, 0, 0, 0} {}
    constexpr CRect(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) : RECT{l, t, r, b} {}
    constexpr CRect(const RECT& rect) : RECT(rect) {}
    constexpr CRect(const POINT& topLeft, const SIZE& size)
        : RECT{topLeft.x, topLeft.y, topLeft.x + size.cx, topLeft.y + size.cy}
    {
    }

    constexpr std::int32_t Width() const { return right - left; }
    constexpr std::int32_t Height() const { return bottom - top; }
    constexpr CSize Size() const { return {Width(), Height()}; }
    constexpr CPoint TopLeft() const { return {left, top}; }
    constexpr CPoint BottomRight() const { return {right, bottom}; }
    constexpr CPoint CenterPoint() const { return {(left + right) / 2, (top + bottom) / 2}; }
    constexpr bool IsRectEmpty() const { return right <= left || bottom <= top; }
    constexpr bool IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    constexpr bool PtInRect(const POINT& p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    // Of the derived type on both sides, so that a == b and b == a are one comparison (a RECT converts).
    constexpr bool operator==(const CRect& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    void SetRect(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) { *this = CRect(l, t, r, b); }
    void OffsetRect(std::int32_t dx, std::int32_t dy)
    {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    void DeflateRect(std::int32_t dx, std::int32_t dy)
    {
        left += dx;
        right -= dx;
        top += dy;
        bottom -= dy;
    }
    void InflateRect(std::int32_t dx, std::int32_t dy) { DeflateRect(-dx, -dy); }
    void SetRectEmpty() { *this = CRect(); }
    void NormalizeRect();
    // False, with an empty result, when the two do not overlap.
    bool IntersectRect(const RECT& a, const RECT& b);
};
