#pragma once

// Where the scanner's power comes from, how much charge is left and how
// urgent that is: the smart battery module (BatteryMonitor) or the UPS
// (CUPSMonitor).
class IPowerMonitor {
public:
    enum EPowerSource : int { OnBattery = 0, OnMains = 1, SourceUnknown = 2 };
    enum WarningLevel : int { NoWarning = 0, WarningLow = 1, WarningVeryLow = 2, WarningCritical = 3 };

    IPowerMonitor() = default;
    IPowerMonitor(const IPowerMonitor&) = delete;
    IPowerMonitor& operator=(const IPowerMonitor&) = delete;
    virtual ~IPowerMonitor() = default;

    virtual bool IsBatteryModule() const = 0;
    // Queries the device once. On false the outputs must not be used and
    // the monitor counts as lost. text is static and lives with the process.
    virtual bool GetCurrentStatus(EPowerSource& source, int& level, const wchar_t*& text, WarningLevel& warning) = 0;

    // A monitor of the hardware that answers, the battery module first;
    // null when there is none. Takes seconds: call it off the GUI thread.
    static IPowerMonitor* Create();
};
