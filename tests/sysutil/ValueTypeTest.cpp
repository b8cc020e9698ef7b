/*
 * Checks the arithmetic, comparison, ordering and conversions of the small geometry and colour
 * types, mostly against the plain POINT, SIZE, RECT and COLORREF values they mix with. Each test
 * builds its values from literals, applies the operators in sequence and compares the result with
 * numbers worked out by hand. The tests share no state, so they can run in any order, but within
 * one test a later expectation often depends on the steps before it.
 */
#include "sysutil/UColor.h"
#include "sysutil/ULine.h"
#include "sysutil/UPoint.h"
#include "sysutil/URect.h"
#include "sysutil/USize.h"

#include <gtest/gtest.h>

#include <iterator>
#include <map>

TEST(UPointValue, ConversionsAndArithmetic)
{
    UPoint p(POINT{1, 2});
    // Per axis: x is 1 + 10 - 1 = 10 and y is 2 + 20 - 1 = 21.
    p += POINT{10, 20};
    p -= UPoint(1, 1);
    EXPECT_EQ(p, UPoint(10, 21));
    EXPECT_TRUE(p == (POINT{10, 21}));
    EXPECT_TRUE(p != (POINT{10, 22}));
    const SIZE s = p;
    EXPECT_EQ(s.cx, 10);
    EXPECT_EQ(s.cy, 21);
    EXPECT_EQ(UPoint(SIZE{4, 5}), UPoint(4, 5));
    p = POINT{-3, 3};
    EXPECT_EQ(p, UPoint(-3, 3));

    // Points order by x, then y, so they can key a map.
    std::map<UPoint, int> byPoint{{UPoint(1, 5), 1}, {UPoint(1, 2), 2}, {UPoint(0, 9), 3}};
    EXPECT_EQ(byPoint.begin()->first, UPoint(0, 9));
    EXPECT_EQ(std::next(byPoint.begin())->first, UPoint(1, 2));
}

TEST(USizeValue, Arithmetic)
{
    // Scaling cuts the fraction off towards zero: 3.5 becomes 3 here, and -3.5 becomes -3 below,
    // where rounding down would give -4.
    EXPECT_TRUE((USize(7, 9) * 0.5f == SIZE{3, 4}));
    EXPECT_TRUE((USize(-7, 9) / 2.0f == SIZE{-3, 4}));
    const POINT diff = USize(4, 4) - POINT{1, 2};
    EXPECT_EQ(diff.x, 3);
    EXPECT_EQ(diff.y, 2);
    const POINT sum = USize(4, 4) + POINT{1, 2};
    EXPECT_EQ(sum.x, 5);
    EXPECT_EQ(sum.y, 6);
    EXPECT_TRUE((USize(1, 2) + SIZE{3, 4} == SIZE{4, 6}));
    EXPECT_TRUE((USize(1, 2) - SIZE{3, 4} == SIZE{-2, -2}));
    EXPECT_TRUE(-USize(1, -2) == (SIZE{-1, 2}));

    const RECT r{1, 2, 3, 4};
    const RECT moved = USize(10, 20) + &r;
    EXPECT_EQ(URect(moved), URect(11, 22, 13, 24));
    EXPECT_EQ(URect(USize(10, 20) - &r), URect(-9, -18, -7, -16));
    // A null rectangle yields the size itself as a rectangle at the origin, for plus and minus
    // alike.
    EXPECT_EQ(URect(USize(10, 20) + static_cast<const RECT*>(nullptr)), URect(0, 0, 10, 20));
    EXPECT_EQ(URect(USize(10, 20) - static_cast<const RECT*>(nullptr)), URect(0, 0, 10, 20));

    USize s(1, 1);
    s += SIZE{2, 3};
    s -= SIZE{1, 1};
    EXPECT_TRUE(s == (SIZE{2, 3}));
    s.SetSize(8, 9);
    const POINT asPoint = s;
    EXPECT_EQ(asPoint.x, 8);
    EXPECT_EQ(asPoint.y, 9);
    // A 32-bit value is not split into words.
    EXPECT_TRUE(USize(std::uint32_t{0x00050003}) == (SIZE{0x00050003, 0}));
    EXPECT_TRUE(USize(UPoint(5, 6)) == (SIZE{5, 6}));
}

TEST(URectValue, Geometry)
{
    URect r(0, 0, 10, 10);
    // A point on the left, right or top edge counts as outside.
    EXPECT_FALSE(r.PtInRect(POINT{0, 5}));
    EXPECT_FALSE(r.PtInRect(POINT{10, 5}));
    EXPECT_FALSE(r.PtInRect(POINT{5, 0}));
    EXPECT_TRUE(r.PtInRect(POINT{5, 5}));
    // Passing true counts both edges, so 0 to 10 gives 11 instead of 10.
    EXPECT_EQ(r.Width(true), 11);
    EXPECT_EQ(r.Width(false), 10);
    EXPECT_EQ(r.Height(), 10);

    URect inverted(10, 20, 0, 5);
    inverted.NormalizeRect();
    // Each axis is swapped on its own: 10 and 0 trade places, and so do 20 and 5.
    EXPECT_EQ(inverted, URect(0, 5, 10, 20));

    r.OffsetRect(1, 2);
    EXPECT_EQ(r, URect(1, 2, 11, 12));
    r.OffsetRect(POINT{-1, -2});
    r.OffsetRect(SIZE{3, 3});
    EXPECT_EQ(r, URect(3, 3, 13, 13));

    URect u(0, 0, 5, 5);
    // The union takes the smaller left and top and the larger right and bottom: min(0, -2) = -2
    // for top, max(5, 4) = 5 for bottom.
    EXPECT_EQ(u.UnionRect(URect(3, -2, 8, 4)), URect(0, -2, 8, 5));
    u.SetRect(1, 2, 3, 4);
    const RECT raw = u.ToRect();
    EXPECT_EQ(raw.left, 1);
    EXPECT_EQ(raw.top, 2);
    EXPECT_EQ(raw.right, 3);
    EXPECT_EQ(raw.bottom, 4);
    EXPECT_EQ(URect(POINT{1, 2}, SIZE{10, 20}), URect(1, 2, 11, 22));
    EXPECT_NE(URect(1, 2, 3, 4), URect(1, 2, 3, 5));
}

TEST(UColorValue, ColorRefAndLowBytes)
{
    const UColor c(COLORREF{0x112233});
    // Red sits in the lowest byte of a COLORREF and blue in the third.
    EXPECT_EQ(c.red, 0x33);
    EXPECT_EQ(c.green, 0x22);
    EXPECT_EQ(c.blue, 0x11);
    EXPECT_EQ(c.ToColorRef(), COLORREF{0x112233});
    // Integer components keep only their low byte instead of being clamped: 263 becomes 7, -1
    // becomes 255 and 512 becomes 0.
    EXPECT_EQ(UColor(256 + 7, -1, 512), UColor(std::uint8_t{7}, std::uint8_t{255}, std::uint8_t{0}));
    EXPECT_NE(UColor(1, 2, 3), UColor(1, 2, 4));
}

TEST(ULineValue, HoldsTwoPoints)
{
    const ULine line(UPoint(1, 2), UPoint(3, 4));
    ULine copy;
    EXPECT_EQ(copy.start, UPoint());
    copy = line;
    EXPECT_EQ(copy.start, UPoint(1, 2));
    EXPECT_EQ(copy.end, UPoint(3, 4));
}
