#pragma once

#include "widgets/AdlApi.h"
#include "widgets/I2CDriver.h"

#include <memory>
#include <vector>

// A monitor found on an AMD adapter.
struct AdlDisplayEntry {
    int adapterIndex = 0;
    int displayIndex = 0; // the display's logical index
    std::string name;
};

// Monitors of AMD cards, reached with the DDC block access of the AMD
// display library; the DDC/CI messages are built here.
class ATII2CDriver : public I2CDriver {
public:
    ATII2CDriver();
    ~ATII2CDriver() override;

    int FindMonitors() override;
    bool SetVcpValue(unsigned int index, unsigned char code, unsigned char value) const override;
    bool GetVcpValue(unsigned int index, unsigned char code, unsigned char& minimum, unsigned char& maximum,
                     unsigned char& current) const override;
    bool GetMonitorName(unsigned int index, std::string& name) const override;
    bool SaveMonitorSettings(unsigned int index) const override;

private:
    std::string DisplayName(int adapterIndex, const ADLDisplayInfo& display) const;

    std::vector<AdlDisplayEntry> m_displays;
    std::unique_ptr<AdlApi> m_api;
};
