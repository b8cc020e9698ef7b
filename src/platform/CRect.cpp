/*
 * Puts swapped edges in order and intersects rectangles, resetting an empty overlap to all zeros.
 */
#include "platform/CRect.h"

#include <algorithm>
#include <utility>

void CRect::NormalizeRect()
{
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
}

bool CRect::IntersectRect(const RECT& a, const RECT& b)
{
    *this = CRect(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                  std::min(a.bottom, b.bottom));
    // Rectangles that only touch, such as 0..10 and 10..20, count as not overlapping.
    if (IsRectEmpty()) {
        *this = CRect();
        return false;
    }
    return true;
}
