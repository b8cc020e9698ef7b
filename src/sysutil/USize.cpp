#include "sysutil/USize.h"

#include "foundation/CValueRound.h"
#include "platform/WideFormat.h"
#include "sysutil/UPoint.h"

USize::USize() : cx(0), cy(0) {}
USize::USize(std::int32_t cx_, std::int32_t cy_) : cx(cx_), cy(cy_) {}
USize::USize(const POINT& point) : cx(point.x), cy(point.y) {}
USize::USize(const SIZE& size) : cx(size.cx), cy(size.cy) {}
USize::USize(const UPoint& point) : cx(point.x), cy(point.y) {}
USize::USize(const USize& other) = default;
USize::USize(std::uint32_t value) : cx(static_cast<std::int32_t>(value)), cy(0) {}

USize& USize::operator=(const USize& other) = default;

bool USize::operator==(const SIZE& size) const { return cx == size.cx && cy == size.cy; }
bool USize::operator!=(const SIZE& size) const { return !(*this == size); }

USize USize::operator+(const SIZE& size) const { return USize(cx + size.cx, cy + size.cy); }
USize USize::operator-(const SIZE& size) const { return USize(cx - size.cx, cy - size.cy); }
USize USize::operator-() const { return USize(-cx, -cy); }
POINT USize::operator+(const POINT& point) const { return POINT{point.x + cx, point.y + cy}; }
POINT USize::operator-(const POINT& point) const { return POINT{cx - point.x, cy - point.y}; }

RECT USize::offsetRect(const RECT* rect, std::int32_t sign) const
{
    if (rect == nullptr)
        return RECT{0, 0, cx, cy};
    const std::int32_t dx = sign * cx;
    const std::int32_t dy = sign * cy;
    return RECT{rect->left + dx, rect->top + dy, rect->right + dx, rect->bottom + dy};
}

RECT USize::operator+(const RECT* rect) const { return offsetRect(rect, 1); }
RECT USize::operator-(const RECT* rect) const { return offsetRect(rect, -1); }

USize USize::operator*(float factor) const
{
    return USize(kvz::truncateTowardZero(static_cast<float>(cx) * factor),
                 kvz::truncateTowardZero(static_cast<float>(cy) * factor));
}

USize USize::operator/(float divisor) const
{
    return USize(kvz::truncateTowardZero(static_cast<float>(cx) / divisor),
                 kvz::truncateTowardZero(static_cast<float>(cy) / divisor));
}

USize& USize::operator+=(const SIZE& size)
{
    cx += size.cx;
    cy += size.cy;
    return *this;
}

USize& USize::operator-=(const SIZE& size)
{
    cx -= size.cx;
    cy -= size.cy;
    return *this;
}

USize::operator POINT() const { return POINT{cx, cy}; }

void USize::SetSize(std::int32_t cx_, std::int32_t cy_)
{
    cx = cx_;
    cy = cy_;
}

std::wstring USize::ToString() const
{
    return platform::wformat(L"[SZ] %d, %d", cx, cy);
}
