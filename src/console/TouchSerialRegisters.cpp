#include "console/TouchSerial.h"

#include "foundation/CriticalSectionLock.h"

namespace {

constexpr unsigned long kRegisterTimeout = 1000;
constexpr unsigned char kPowerRegister = 38;

unsigned char contrastOf(unsigned char value)
{
    return static_cast<unsigned char>(255 - value);
}

unsigned char brightnessOf(unsigned char value)
{
    return static_cast<unsigned char>(((255 - value) * 2) & 0xFF);
}

} // namespace

bool CTouchSerial::WriteRegister(const unsigned char* data, unsigned char count)
{
    return Request(67, data, count, 3, kRegisterTimeout).Succeeded();
}

bool CTouchSerial::ApplyRegister()
{
    return Request(118, nullptr, 0, 0, kRegisterTimeout).Succeeded();
}

bool CTouchSerial::ToggleLcdPowerState(bool on)
{
    if (!IsQuarro())
        return true;
    CriticalSectionLock lock(m_lock);
    const unsigned char value = on ? 1 : (m_powerUpValue == 255 ? 8 : m_powerUpValue);
    const unsigned char data[2] = {kPowerRegister, value};
    return WriteRegister(data, 2);
}

bool CTouchSerial::SetColourRegister(unsigned char quarroRegister, unsigned char value, const unsigned char* data,
                                     unsigned char count, bool stagingCounts)
{
    CriticalSectionLock lock(m_lock);
    ToggleLcdPowerState(true);
    bool done = false;
    if (IsQuarro()) {
        const bool staged = WriteEEPROM(kStagedRegister, quarroRegister) && WriteEEPROM(kStagedValue, value);
        done = ApplyRegister() && (staged || !stagingCounts);
    } else {
        done = WriteRegister(data, count);
    }
    ToggleLcdPowerState(false);
    return done;
}

bool CTouchSerial::SetRedContrast(unsigned char value)
{
    const unsigned char data[2] = {8, contrastOf(value)};
    return SetColourRegister(5, value, data, 2, false);
}

bool CTouchSerial::SetGreenContrast(unsigned char value)
{
    const unsigned char data[2] = {9, contrastOf(value)};
    return SetColourRegister(6, value, data, 2, false);
}

bool CTouchSerial::SetBlueContrast(unsigned char value)
{
    const unsigned char data[2] = {10, contrastOf(value)};
    return SetColourRegister(7, value, data, 2, true);
}

bool CTouchSerial::SetRedBrightness(unsigned char value)
{
    const unsigned char data[2] = {11, brightnessOf(value)};
    return SetColourRegister(9, value, data, 2, true);
}

bool CTouchSerial::SetGreenBrightness(unsigned char value)
{
    const unsigned char data[2] = {12, brightnessOf(value)};
    return SetColourRegister(11, value, data, 2, false);
}

bool CTouchSerial::SetBlueBrightness(unsigned char value)
{
    const unsigned char data[2] = {13, brightnessOf(value)};
    return SetColourRegister(13, value, data, 2, false);
}

bool CTouchSerial::SetContrast(unsigned char red, unsigned char green, unsigned char blue)
{
    CriticalSectionLock lock(m_lock);
    if (IsQuarro()) {
        const bool r = SetRedContrast(red);
        const bool g = SetGreenContrast(green);
        const bool b = SetBlueContrast(blue);
        return r && g && b;
    }
    const unsigned char data[4] = {8, contrastOf(red), contrastOf(green), contrastOf(blue)};
    return SetColourRegister(0, 0, data, 4, false);
}

bool CTouchSerial::SetBrightness(unsigned char red, unsigned char green, unsigned char blue)
{
    CriticalSectionLock lock(m_lock);
    if (IsQuarro()) {
        const bool r = SetRedBrightness(red);
        const bool g = SetGreenBrightness(green);
        const bool b = SetBlueBrightness(blue);
        return r && g && b;
    }
    const unsigned char data[4] = {11, brightnessOf(red), brightnessOf(green), brightnessOf(blue)};
    return SetColourRegister(0, 0, data, 4, false);
}
