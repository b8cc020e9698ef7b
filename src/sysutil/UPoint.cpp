#include "sysutil/UPoint.h"

#include "platform/WideFormat.h"
#include "sysutil/UTextForm.h"

UPoint::UPoint() : x(0), y(0) {}
UPoint::UPoint(std::int32_t x_, std::int32_t y_) : x(x_), y(y_) {}
UPoint::UPoint(const POINT& point) : x(point.x), y(point.y) {}
UPoint::UPoint(const SIZE& size) : x(size.cx), y(size.cy) {}
UPoint::UPoint(const UPoint& other) = default;

UPoint::UPoint(const std::wstring& text) : UPoint()
{
    const auto members = UTextForm::readMembers(text, L"[P]", 2);
    if (members.empty())
        return;
    x = members[0];
    y = members[1];
}

UPoint& UPoint::operator=(const UPoint& other) = default;

UPoint& UPoint::operator=(const POINT& point)
{
    x = point.x;
    y = point.y;
    return *this;
}

bool UPoint::operator==(const UPoint& other) const { return x == other.x && y == other.y; }
bool UPoint::operator!=(const UPoint& other) const { return !(*this == other); }
bool UPoint::operator==(const POINT& point) const { return x == point.x && y == point.y; }
bool UPoint::operator!=(const POINT& point) const { return !(*this == point); }

UPoint& UPoint::operator+=(const UPoint& other)
{
    x += other.x;
    y += other.y;
    return *this;
}

UPoint& UPoint::operator-=(const UPoint& other)
{
    x -= other.x;
    y -= other.y;
    return *this;
}

UPoint& UPoint::operator+=(const POINT& point) { return *this += UPoint(point); }
UPoint& UPoint::operator-=(const POINT& point) { return *this -= UPoint(point); }

bool UPoint::operator<(const UPoint& other) const
{
    return x != other.x ? x < other.x : y < other.y;
}

UPoint::operator POINT() const { return POINT{x, y}; }
UPoint::operator SIZE() const { return SIZE{x, y}; }

std::wstring UPoint::ToString() const
{
    return platform::wformat(L"[P] %d, %d", x, y);
}
