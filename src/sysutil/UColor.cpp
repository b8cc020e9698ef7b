#include "sysutil/UColor.h"

#include "platform/WideFormat.h"
#include "sysutil/UTextForm.h"

namespace {

std::uint8_t lowByte(std::uint32_t value)
{
    return static_cast<std::uint8_t>(value & 0xFFu);
}

}  // namespace

UColor::UColor() : red(0), green(0), blue(0) {}
UColor::UColor(std::uint8_t red_, std::uint8_t green_, std::uint8_t blue_) : red(red_), green(green_), blue(blue_) {}

UColor::UColor(int red_, int green_, int blue_)
    : red(lowByte(static_cast<std::uint32_t>(red_))),
      green(lowByte(static_cast<std::uint32_t>(green_))),
      blue(lowByte(static_cast<std::uint32_t>(blue_)))
{
}

UColor::UColor(COLORREF color) : red(lowByte(color)), green(lowByte(color >> 8)), blue(lowByte(color >> 16)) {}
UColor::UColor(const UColor& other) = default;

UColor::UColor(const std::wstring& text) : UColor()
{
    const auto members = UTextForm::readMembers(text, L"[RGB]", 3);
    if (members.empty())
        return;
    *this = UColor(members[0], members[1], members[2]);
}

UColor& UColor::operator=(const UColor& other) = default;

bool UColor::operator==(const UColor& other) const
{
    return red == other.red && green == other.green && blue == other.blue;
}

bool UColor::operator!=(const UColor& other) const { return !(*this == other); }

COLORREF UColor::ToColorRef() const
{
    return static_cast<COLORREF>(red) + 256u * green + 65536u * blue;
}

std::wstring UColor::ToString() const
{
    return platform::wformat(L"[RGB] %d, %d, %d", red, green, blue);
}
