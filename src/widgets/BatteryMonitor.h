#pragma once

#include "widgets/BatteryConnection.h"
#include "widgets/BatteryStatus.h"
#include "widgets/IPowerMonitor.h"

#include <string>

// The power monitor of the smart battery module on its USB serial adapter.
class BatteryMonitor : public IPowerMonitor {
public:
    static constexpr int kHistorySize = 5;

    BatteryMonitor() = default;
    ~BatteryMonitor() override = default;

    // Finds the module's adapter, opens its port and pings it; the port
    // stays open only when the module answered.
    bool DetectBattery();
    bool IsValid() const { return connection.IsOpen(); }

    bool IsBatteryModule() const override { return true; }
    bool GetCurrentStatus(EPowerSource& source, int& level, const wchar_t*& text, WarningLevel& warning) override;

    // Process-wide; set before monitoring starts.
    static void SetCallback(void (*callback)(const BatteryStatus&));
    static void SetExtensiveLogging(bool on);
    static bool GetExtensiveLogging();

protected:
    // The serial port of the USB adapter with this vendor, product and
    // serial (blanks in it stand as "_"); -1 when there is none.
    static int GetPortNumber(unsigned short vendorId, unsigned short productId, const std::string& serial);

private:
    void ReportFault(const BatteryStatus& current) const;

    BatteryConnection connection;
    BatteryStatus history[kHistorySize];
    int historyIndex = 0;
};
