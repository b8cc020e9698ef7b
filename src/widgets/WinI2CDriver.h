#pragma once

#include "platform/gui/DeviceGammaRamp.h"
#include "widgets/I2CDriver.h"

#include <array>

// Stands in for a DDC/CI monitor when none answers: one device, "All
// Displays", whose brightness, contrast, colour temperature and colour gains
// are imitated with the screen's gamma ramp. The values are profile values
// under "Settings\Display", written only by SaveMonitorSettings. The ramp the
// screen had before goes back when the driver is destroyed.
class WinI2CDriver : public I2CDriver {
public:
    explicit WinI2CDriver(bool raisedDefaults);
    ~WinI2CDriver() override;

    int FindMonitors() override;
    bool SetVcpValue(unsigned int index, unsigned char code, unsigned char value) const override;
    bool GetVcpValue(unsigned int index, unsigned char code, unsigned char& minimum, unsigned char& maximum,
                     unsigned char& current) const override;
    bool GetMonitorName(unsigned int index, std::string& name) const override;
    bool SaveMonitorSettings(unsigned int index) const override;

    static constexpr int kPositions = 6;
    static constexpr int kUnknownPosition = 6;
    static int PositionFromCode(unsigned char code);
    static void GetColorTempFactors(int setting, double& red, double& green, double& blue);

private:
    void UpdateGains() const;
    bool ApplyGammaRamp() const;
    void BuildChannelRamp(std::array<std::uint16_t, 256>& ramp, int gainPosition) const;
    void LoadProfileValues(bool raisedDefaults);
    void SaveProfileValues() const;

    // The interface's operations are const; setting a value changes what the
    // driver imitates, not which monitor it is.
    mutable std::array<unsigned char, kPositions> m_values{};
    const std::array<unsigned char, kPositions> m_maxima{200, 200, 6, 100, 100, 100};
    GammaRamp m_savedRamp;
    // Without a ramp read at construction there is nothing to put back: an
    // empty ramp would black the screen out.
    bool m_rampSaved = false;
};
