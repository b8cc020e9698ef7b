#include "sysutil/URect.h"

#include "platform/WideFormat.h"
#include "sysutil/UTextForm.h"

#include <algorithm>
#include <utility>

URect::URect() : left(0), top(0), right(0), bottom(0) {}

URect::URect(std::int32_t left_, std::int32_t top_, std::int32_t right_, std::int32_t bottom_)
    : left(left_), top(top_), right(right_), bottom(bottom_)
{
}

URect::URect(const POINT& topLeft, const SIZE& size)
    : left(topLeft.x), top(topLeft.y), right(topLeft.x + size.cx), bottom(topLeft.y + size.cy)
{
}

URect::URect(const RECT& rect) : left(rect.left), top(rect.top), right(rect.right), bottom(rect.bottom) {}
URect::URect(const URect& other) = default;

URect::URect(const std::wstring& text) : URect()
{
    const auto members = UTextForm::readMembers(text, L"[R]", 4);
    if (members.empty())
        return;
    top = members[0];
    bottom = members[1];
    left = members[2];
    right = members[3];
}

URect& URect::operator=(const URect& other) = default;

bool URect::operator==(const URect& other) const
{
    return left == other.left && top == other.top && right == other.right && bottom == other.bottom;
}

bool URect::operator!=(const URect& other) const { return !(*this == other); }

std::int32_t URect::Width(bool inclusive) const
{
    return right - left + (inclusive ? 1 : 0);
}

std::int32_t URect::Height() const { return bottom - top; }

void URect::NormalizeRect()
{
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
}

void URect::OffsetRect(std::int32_t dx, std::int32_t dy)
{
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
}

void URect::OffsetRect(const POINT& point) { OffsetRect(point.x, point.y); }
void URect::OffsetRect(const SIZE& size) { OffsetRect(size.cx, size.cy); }

bool URect::PtInRect(const POINT& point) const
{
    return left < point.x && point.x < right && top < point.y && point.y < bottom;
}

void URect::SetRect(std::int32_t left_, std::int32_t top_, std::int32_t right_, std::int32_t bottom_)
{
    left = left_;
    top = top_;
    right = right_;
    bottom = bottom_;
}

URect& URect::UnionRect(const URect& other)
{
    left = std::min(left, other.left);
    top = std::min(top, other.top);
    right = std::max(right, other.right);
    bottom = std::max(bottom, other.bottom);
    return *this;
}

RECT URect::ToRect() const { return RECT{left, top, right, bottom}; }

std::wstring URect::ToString() const
{
    return platform::wformat(L"[R] %d, %d, %d, %d", top, bottom, left, right);
}
