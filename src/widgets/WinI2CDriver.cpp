#include "widgets/WinI2CDriver.h"

#include "sysutil/sysutil.h"

#include <algorithm>

namespace {

enum GammaPosition { kGammaBrightness, kGammaContrast, kGammaColourTemp, kGammaRed, kGammaGreen, kGammaBlue };

constexpr const wchar_t* kGammaSection = L"Settings\\Display";
constexpr const wchar_t* kGammaKeys[WinI2CDriver::kPositions] = {L"Brightness", L"Contrast", L"ColorTemp",
                                                                 L"RedGain",    L"GreenGain", L"BlueGain"};

constexpr double kColourTempFactors[7][3] = {
    {1.0, 0.96, 0.9021},   {1.0, 1.0, 1.0},       {0.9201, 0.9514, 1.0}, {0.8097, 0.8805, 1.0},
    {0.7385, 0.8327, 1.0}, {0.6602, 0.778, 1.0}, {1.0, 1.0, 1.0},
};

// A stored value limited to 0 .. maximum as a whole number: a value out of
// range must not wrap into a dark screen.
unsigned char gammaProfileValue(int position, int defaultValue, unsigned char maximum)
{
    const int stored = sysutil::GetProfileIntW(kGammaSection, kGammaKeys[position], defaultValue);
    return static_cast<unsigned char>(std::clamp(stored, 0, static_cast<int>(maximum)));
}

} // namespace

WinI2CDriver::WinI2CDriver(bool raisedDefaults)
{
    m_rampSaved = GetDeviceGammaRamp(m_savedRamp);
    LoadProfileValues(raisedDefaults);
    ApplyGammaRamp();
}

WinI2CDriver::~WinI2CDriver()
{
    if (m_rampSaved)
        SetDeviceGammaRamp(m_savedRamp);
}

int WinI2CDriver::PositionFromCode(unsigned char code)
{
    switch (code) {
    case 0x10: return kGammaBrightness;
    case 0x12: return kGammaContrast;
    case 0x14: return kGammaColourTemp;
    case 0x16: return kGammaRed;
    case 0x18: return kGammaGreen;
    case 0x1A: return kGammaBlue;
    default: return kUnknownPosition;
    }
}

void WinI2CDriver::GetColorTempFactors(int setting, double& red, double& green, double& blue)
{
    const int row = std::clamp(setting, 0, 6);
    red = kColourTempFactors[row][0];
    green = kColourTempFactors[row][1];
    blue = kColourTempFactors[row][2];
}

void WinI2CDriver::LoadProfileValues(bool raisedDefaults)
{
    m_values[kGammaBrightness] = gammaProfileValue(kGammaBrightness, raisedDefaults ? 115 : 100, m_maxima[0]);
    m_values[kGammaContrast] = gammaProfileValue(kGammaContrast, raisedDefaults ? 180 : 100, m_maxima[1]);
    m_values[kGammaColourTemp] = gammaProfileValue(kGammaColourTemp, 6, m_maxima[2]);
    UpdateGains();
    for (int position : {kGammaRed, kGammaGreen, kGammaBlue})
        m_values[position] = gammaProfileValue(position, 100, m_maxima[position]);
}

void WinI2CDriver::SaveProfileValues() const
{
    for (int position = 0; position < kPositions; ++position)
        sysutil::WriteProfileInt(kGammaSection, kGammaKeys[position], m_values[position]);
}

void WinI2CDriver::UpdateGains() const
{
    double factors[3];
    GetColorTempFactors(m_values[kGammaColourTemp], factors[0], factors[1], factors[2]);
    for (int channel = 0; channel < 3; ++channel)
        m_values[kGammaRed + channel] = static_cast<unsigned char>(m_maxima[kGammaRed + channel] * factors[channel]);
}

void WinI2CDriver::BuildChannelRamp(std::array<std::uint16_t, 256>& ramp, int gainPosition) const
{
    const double brightness = m_values[kGammaBrightness], contrast = m_values[kGammaContrast];
    const double gain = m_values[gainPosition];
    const double brightnessMax = m_maxima[kGammaBrightness], contrastMax = m_maxima[kGammaContrast];
    const double gainMax = m_maxima[gainPosition];
    const double slope = contrast * 0.5 / contrastMax + 0.75;
    double offset = brightness * 100 / brightnessMax - 50 - (gainMax - gain) * 25 / gainMax;
    // The top entry never falls below 128 x 256.
    offset = std::max(offset, 128 - slope * 255);
    for (int i = 0; i < 256; ++i) {
        const int entry = sysutil::round((i * slope + offset) * 256);
        ramp[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(std::clamp(entry, 0, 65535));
    }
}

bool WinI2CDriver::ApplyGammaRamp() const
{
    GammaRamp ramp;
    BuildChannelRamp(ramp.red, kGammaRed);
    BuildChannelRamp(ramp.green, kGammaGreen);
    BuildChannelRamp(ramp.blue, kGammaBlue);
    return SetDeviceGammaRamp(ramp);
}

int WinI2CDriver::FindMonitors()
{
    return 1;
}

bool WinI2CDriver::GetMonitorName(unsigned int, std::string& name) const
{
    name = "All Displays";
    return true;
}

bool WinI2CDriver::GetVcpValue(unsigned int, unsigned char code, unsigned char& minimum, unsigned char& maximum,
                               unsigned char& current) const
{
    const int position = PositionFromCode(code);
    if (position == kUnknownPosition)
        return false;
    minimum = 0;
    maximum = m_maxima[static_cast<std::size_t>(position)];
    current = m_values[static_cast<std::size_t>(position)];
    return true;
}

bool WinI2CDriver::SetVcpValue(unsigned int, unsigned char code, unsigned char value) const
{
    const int position = PositionFromCode(code);
    if (position == kUnknownPosition)
        return false;
    m_values[static_cast<std::size_t>(position)] = std::min(value, m_maxima[static_cast<std::size_t>(position)]);
    if (position == kGammaColourTemp)
        UpdateGains();
    else if (position >= kGammaRed)
        m_values[kGammaColourTemp] = 6;
    return ApplyGammaRamp();
}

bool WinI2CDriver::SaveMonitorSettings(unsigned int) const
{
    SaveProfileValues();
    return true;
}
